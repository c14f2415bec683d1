// LcmsSupport: how the reference library creates lcms2 contexts, opens profiles, and what
// the loaded lcms2's IT8 parser misreads.
#pragma once

#include <lcms2.h>

// A new context whose zero-filled blocks come from calloc instead of malloc and memset.
// The IT8 parser asks for a zero-filled handle of about 256 KB per file and touches a few
// pages of it; calloc hands out pages the kernel has already cleared, so the untouched
// ones are never faulted in. Blocks above lcms2's own limit of 512 MiB are refused, as
// lcms2's default allocator does. Null when lcms2 cannot make the context.
cmsContext CreateLcmsContext(void* userData);

// Opens the ICC profile in `data` without copying it: lcms2 reads the header and the tag
// table now and each tag where it lies when it is first needed, so the bytes must stay
// valid and unchanged until the profile is closed. Reads past `size` fail as they do on
// lcms2's own copy. Null when the bytes are not a profile.
cmsHPROFILE OpenProfileInPlace(cmsContext context, const unsigned char* data, cmsUInt32Number size);

// Data cells the IT8 tokeniser of the loaded lcms2 misreads, found once per process by
// reading a small text with one cell of each kind:
// - an identifier that starts with a digit ("1A1", "6CLR_1", also "7e1": digits and then a
//   letter) is glued to the text of the identifier read before it (lcms2 2.14 and 2.15;
//   upstream issue mm2/Little-CMS#397);
// - an empty quoted cell after a quoted cell reads as that cell's text (lcms2 2.14).
// The reader quotes cells of a kind only while the library misreads it.
struct It8TokeniserFaults
{
    bool digitLedIdentifiers = true;
    bool emptyQuotedCells = true;
};
const It8TokeniserFaults& LoadedIt8TokeniserFaults();
