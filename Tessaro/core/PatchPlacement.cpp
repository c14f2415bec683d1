// Placement of the reference's sets on the target's pages.
#include "PatchPlacement.h"

#include "GFileFormatTool.h"
#include "ReferenceFileData.h"
#include "TargetSettings.h"

#include <algorithm>
#include <cmath>

namespace {

const char *const kHorizontalLayout = GFileFormatTool::kHorizontalDefault;

} // namespace

int PatchPlacement::orderFlags(const TargetSettings &settings)
{
    int flags = settings.rowByRow ? RowByRow : ColumnByColumn;
    if (settings.invertHorizontal)
        flags += MirrorLeftRight;
    if (settings.invertVertical)
        flags += MirrorTopBottom;
    return flags;
}

PatchPlacement PatchPlacement::compute(const TargetSettings &settings, ReferenceFileData &reference, int flags)
{
    PatchPlacement p;
    p.m_columns = settings.patchesX;
    p.m_rows = settings.patchesY;
    p.m_pages = settings.numberOfPages;
    p.m_flags = flags;
    const int columns = p.m_columns;
    const int rows = p.m_rows;
    if (columns <= 0 || rows <= 0)
        return p;
    if (p.m_pages > 0)
        p.m_slots.assign(static_cast<size_t>(p.m_pages) * static_cast<size_t>(columns) * static_cast<size_t>(rows),
                         nullptr);

    const long perPage = static_cast<long>(columns) * rows;
    const int count = std::max(0, settings.patchCount);
    // Single precision, as the print order table has always been sized.
    const long tablePages = static_cast<long>(std::ceil(static_cast<float>(count) / static_cast<float>(perPage)));
    p.m_printOrderSize = tablePages > 0 ? tablePages * perPage : 0;

    const bool byLayout = reference.arrangeByLayout && reference.lgoRowLength != 0;
    const bool byColumn = (flags & ColumnByColumn) != 0;
    const bool mirrorX = (flags & MirrorLeftRight) != 0;
    const bool mirrorY = (flags & MirrorTopBottom) != 0;
    p.m_placed.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ReferenceFileSet *set =
            byLayout ? reference.GetFileSetByFormat(true, static_cast<unsigned int>(i), kHorizontalLayout)
                     : reference.GetSet(i);
        long col, row;
        if (byColumn) {
            col = (i % perPage) / rows;
            row = (i / perPage) * rows + i % rows;
        } else {
            col = i % columns;
            row = i / columns;
        }
        if (mirrorX)
            col = columns - 1 - col;
        if (mirrorY) {
            const long m = row % rows;
            row = row - m + (rows - 1 - m);
        }
        p.m_placed.push_back({i, set, static_cast<int>(col), static_cast<int>(row)});
        const long slot = col + static_cast<long>(columns) * row;
        if (set && slot >= 0 && slot < static_cast<long>(p.m_slots.size()))
            p.m_slots[static_cast<size_t>(slot)] = set;
    }
    return p;
}

void PatchPlacement::applyPrintOrder(ReferenceFileData &reference) const
{
    // Without a grid there is no print order to make; the old one stays.
    if (m_columns <= 0 || m_rows <= 0)
        return;
    if (m_printOrderSize > 0)
        reference.ResetPrintOrder(static_cast<int>(m_printOrderSize));
    else
        reference.printOrder.clear();
    for (const PlacedSet &placed : m_placed) {
        const long slot = placed.col + static_cast<long>(m_columns) * placed.row;
        if (slot >= 0 && slot < static_cast<long>(reference.printOrder.size()))
            reference.printOrder[static_cast<size_t>(slot)] = placed.index;
    }
}

long PatchPlacement::slotIndex(int page, int col, int row) const
{
    return col + (row + static_cast<long>(page - 1) * m_rows) * static_cast<long>(m_columns);
}

bool PatchPlacement::hasSlot(int page, int col, int row) const
{
    const long slot = slotIndex(page, col, row);
    return slot >= 0 && slot < static_cast<long>(m_slots.size());
}

const ReferenceFileSet *PatchPlacement::setAt(int page, int col, int row) const
{
    return hasSlot(page, col, row) ? m_slots[static_cast<size_t>(slotIndex(page, col, row))] : nullptr;
}

const ReferenceFileSet *PatchPlacement::firstSet() const
{
    for (const ReferenceFileSet *set : m_slots)
        if (set)
            return set;
    return nullptr;
}
