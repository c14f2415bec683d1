// LcmsSupport: how the reference library creates lcms2 contexts and opens profiles.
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
