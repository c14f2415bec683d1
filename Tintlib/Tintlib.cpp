// Instrument access and the buffers of the measured-target record.
#include "MeasurementText.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
std::atomic<int> gMeasuringMode{1};

// The patch records of a target are one block behind a header that keeps the block's size.
// A released block of up to kSpareBytes is kept for the next target: a report parses the
// job's measurement text and then fills a target of the same grid, and pages already in
// the process are cleared far faster than fresh ones are faulted in.
struct alignas(16) BlockHeader
{
    size_t bytes;   // room for records behind the header
};
constexpr size_t kSpareBytes = size_t(16) << 20;
std::mutex gSpareMutex;
BlockHeader* gSpare = nullptr;

void FreeBlock(BlockHeader* block) { std::free(block); }

// A zero-filled block for `bytes` of records.
BlockHeader* NewBlock(size_t bytes)
{
    auto* block = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + bytes));
    if (block)
        block->bytes = bytes;
    return block;
}

Tintora_patch* RecordsOf(BlockHeader* block) { return reinterpret_cast<Tintora_patch*>(block + 1); }

BlockHeader* BlockOf(Tintora_patch* records) { return reinterpret_cast<BlockHeader*>(records) - 1; }

void ReleaseBlock(BlockHeader* block)
{
    if (block && block->bytes <= kSpareBytes) {
        const std::lock_guard<std::mutex> lock(gSpareMutex);
        std::swap(block, gSpare);
    }
    FreeBlock(block);
}

// Zero-filled room for `bytes` of records.
Tintora_patch* AcquireRecords(size_t bytes)
{
    BlockHeader* block = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gSpareMutex);
        if (gSpare && gSpare->bytes >= bytes)
            std::swap(block, gSpare);
    }
    if (block) {
        std::memset(static_cast<void*>(RecordsOf(block)), 0, bytes);
        return RecordsOf(block);
    }
    block = NewBlock(bytes);
    return block ? RecordsOf(block) : nullptr;
}
}

namespace tintlib
{
bool GridIsAllocatable(int32_t patchesPerRow, int32_t rowsPerStrip, int32_t stripCount)
{
    if (patchesPerRow < 1 || rowsPerStrip < 1 || stripCount < 1)
        return false;
    // 64-bit products: three counts below 2^31 cannot overflow them.
    int64_t positions = int64_t(patchesPerRow) * rowsPerStrip * stripCount;
    return positions <= TINTORA_MAX_PATCHES;
}

bool GridIsValid(int32_t patchesPerRow, int32_t rowsPerStrip, int32_t patchCount, int32_t stripCount)
{
    return GridIsAllocatable(patchesPerRow, rowsPerStrip, stripCount) && patchCount >= 1 &&
           int64_t(patchCount) <= int64_t(patchesPerRow) * rowsPerStrip * stripCount;
}

void StoreMeasuringMode(int mode) { gMeasuringMode.store(mode); }
}

extern "C" {

TINTLIB_API int Tintora_GetInstrument(int /*port*/, int /*model*/) { return 0; }

TINTLIB_API int Tintora_Get_MeasuringMode(void) { return gMeasuringMode.load(); }

// The patch records of all rows are one block (Tintora_InitTarget): row 0 points at it.
static void FreeRows(Tintora_target* target)
{
    if (target->rows) {
        if (target->rowTableSize > 0 && target->rows[0])
            ReleaseBlock(BlockOf(target->rows[0]));
        std::free(target->rows);
    }
    target->rows = nullptr;
    target->rowTableSize = 0;
}

TINTLIB_API void Tintora_FreeTarget(Tintora_target* target)
{
    if (!target)
        return;
    FreeRows(target);
    std::free(target->stripStatus);
    target->stripStatus = nullptr;
    target->stripStatusSize = 0;
}

TINTLIB_API int Tintora_InitTarget(Tintora_target* target)
{
    if (!target)
        return 0;
    FreeRows(target);
    if (!tintlib::GridIsAllocatable(target->patchesPerRow, target->rowsPerStrip, target->stripCount))
        return 0;
    int32_t rowCount = target->rowsPerStrip * target->stripCount;
    auto** rows = static_cast<Tintora_patch**>(std::calloc(size_t(rowCount), sizeof(Tintora_patch*)));
    if (!rows)
        return 0;
    const size_t perRow = size_t(target->patchesPerRow);
    Tintora_patch* records = AcquireRecords(size_t(rowCount) * perRow * sizeof(Tintora_patch));
    if (!records) {
        std::free(rows);
        return 0;
    }
    for (int32_t i = 0; i < rowCount; ++i)
        rows[i] = records + size_t(i) * perRow;
    target->rows = rows;
    target->rowTableSize = rowCount;
    return 1;
}
}
