// LcmsSupport: an lcms2 memory handler on the C allocator, and a read-only I/O handler over
// bytes that stay where they are.
#include "LcmsSupport.h"

#include <lcms2_plugin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The handler and its read position in one block; lcms2 closes the handler with the profile.
struct InPlaceStream
{
    cmsIOHANDLER io;
    const unsigned char* data;
    cmsUInt32Number size;
    cmsUInt32Number position;
};

InPlaceStream& StreamOf(cmsIOHANDLER* io) { return *static_cast<InPlaceStream*>(io->stream); }

// Same results and messages as lcms2's memory handler: `count` on success, 0 when the
// block runs past the end.
cmsUInt32Number ReadInPlace(cmsIOHANDLER* io, void* buffer, cmsUInt32Number size, cmsUInt32Number count)
{
    InPlaceStream& s = StreamOf(io);
    const std::uint64_t length = std::uint64_t(size) * count;
    if (length > std::uint64_t(s.size - s.position)) {
        cmsSignalError(io->ContextID, cmsERROR_READ, "Read from memory error. Got %u bytes, block should be of %llu bytes",
                       s.size - s.position, static_cast<unsigned long long>(length));
        return 0;
    }
    if (length > 0) std::memcpy(buffer, s.data + s.position, std::size_t(length));
    s.position += cmsUInt32Number(length);
    return count;
}

cmsBool SeekInPlace(cmsIOHANDLER* io, cmsUInt32Number offset)
{
    InPlaceStream& s = StreamOf(io);
    if (offset > s.size) {
        cmsSignalError(io->ContextID, cmsERROR_SEEK, "Too few data; probably corrupted profile");
        return FALSE;
    }
    s.position = offset;
    return TRUE;
}

cmsUInt32Number TellInPlace(cmsIOHANDLER* io) { return StreamOf(io).position; }

cmsBool WriteInPlace(cmsIOHANDLER*, cmsUInt32Number, const void*) { return FALSE; }

cmsBool CloseInPlace(cmsIOHANDLER* io)
{
    _cmsFree(io->ContextID, io);
    return TRUE;
}

}  // namespace

cmsContext CreateLcmsContext(void* userData) { return cmsCreateContext(&g_memory, userData); }

cmsHPROFILE OpenProfileInPlace(cmsContext context, const unsigned char* data, cmsUInt32Number size)
{
    if (!data || size == 0) return nullptr;
    auto* stream = static_cast<InPlaceStream*>(_cmsMallocZero(context, sizeof(InPlaceStream)));
    if (!stream) return nullptr;
    stream->data = data;
    stream->size = size;
    cmsIOHANDLER& io = stream->io;
    io.stream = stream;
    io.ContextID = context;
    io.ReportedSize = size;
    io.Read = ReadInPlace;
    io.Seek = SeekInPlace;
    io.Close = CloseInPlace;
    io.Tell = TellInPlace;
    io.Write = WriteInPlace;
    // lcms2 closes the handler with the profile, also when the header cannot be read. Only
    // when it cannot allocate the profile itself does the handler stay behind (a few bytes).
    return cmsOpenProfileFromIOhandlerTHR(context, &io);
}

namespace
{

void QuietErrors(cmsContext, cmsUInt32Number, const char*) {}

It8TokeniserFaults ProbeIt8Tokeniser()
{
    // Row 1: a quoted cell, an empty quoted cell after it, "7e1"; row 2: "1A1".
    static const char kText[] =
        "CGATS.17\nNUMBER_OF_FIELDS\t4\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tNAME2\tVALUE\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS\t2\nBEGIN_DATA\n1\t\"abc\"\t\"\"\t7e1\n2\tXY\t1A1\t5\nEND_DATA\n";
    It8TokeniserFaults faults;
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context)
        return faults;   // unknown: every workaround stays
    cmsSetLogErrorHandlerTHR(context, QuietErrors);
    if (cmsHANDLE it8 = cmsIT8LoadFromMem(context, kText, sizeof kText - 1)) {
        auto cell = [it8](int row, int col) {
            const char* v = cmsIT8GetDataRowCol(it8, row, col);
            return v ? std::string(v) : std::string("(none)");
        };
        const std::string exponent = cell(0, 3);
        faults.digitLedIdentifiers = cell(1, 2) != "1A1" || (exponent != "7e1" && exponent != "70");
        faults.emptyQuotedCells = !cell(0, 2).empty();
        cmsIT8Free(it8);
    }
    cmsDeleteContext(context);
    return faults;
}

}  // namespace

const It8TokeniserFaults& LoadedIt8TokeniserFaults()
{
    static const It8TokeniserFaults faults = ProbeIt8Tokeniser();
    return faults;
}
