// LcmsContext: an lcms2 memory handler on the C allocator.
#include "LcmsContext.h"

#include <lcms2_plugin.h>

#include <cstdlib>

namespace
{

// lcms2's MAX_MEMORY_FOR_ALLOC: a larger request is a corrupt count, not a real need.
constexpr cmsUInt32Number kMaxBlock = cmsUInt32Number(512) << 20;

void* Malloc(cmsContext, cmsUInt32Number size)
{
    return size > kMaxBlock ? nullptr : std::malloc(size);
}

void* MallocZero(cmsContext, cmsUInt32Number size)
{
    return size > kMaxBlock ? nullptr : std::calloc(1, size);
}

void* Realloc(cmsContext, void* block, cmsUInt32Number size)
{
    return size > kMaxBlock ? nullptr : std::realloc(block, size);
}

void Free(cmsContext, void* block) { std::free(block); }

// lcms2 supplies calloc (size checks, then MallocZero) and dup (Malloc, then copy).
cmsPluginMemHandler g_memory = {
    {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginMemHandlerSig, nullptr}, Malloc, Free, Realloc, MallocZero,
    nullptr, nullptr};

}  // namespace

cmsContext CreateLcmsContext(void* userData) { return cmsCreateContext(&g_memory, userData); }
