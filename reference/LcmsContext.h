// LcmsContext: the lcms2 contexts of the reference library.
#pragma once

#include <lcms2.h>

// A new context whose zero-filled blocks come from calloc instead of malloc and memset.
// The IT8 parser asks for a zero-filled handle of about 256 KB per file and touches a few
// pages of it; calloc hands out pages the kernel has already cleared, so the untouched
// ones are never faulted in. Blocks above lcms2's own limit of 512 MiB are refused, as
// lcms2's default allocator does. Null when lcms2 cannot make the context.
cmsContext CreateLcmsContext(void* userData);
