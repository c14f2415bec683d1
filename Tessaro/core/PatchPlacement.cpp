// Placement of the reference's sets on the target's pages.
#include "PatchPlacement.h"

#include "GFileFormatTool.h"
#include "ReferenceFileData.h"
#include "TargetSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Layout name used when sets are read by format, in compute and as the fallback in
// placeInsideFrame.
const char *const kHorizontalLayout = GFileFormatTool::kHorizontalDefault;

} // namespace

int PatchPlacement::orderFlags(const TargetSettings &settings)
{
    // RowByRow and ColumnByColumn exclude each other; each mirror adds its own bit, so column by
    // column mirrored both ways gives 2 + 4 + 8 = 14.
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
    // Without a grid the placement keeps its sizes but has no slots, no placed sets and a print
    // order size of 0.
    if (columns <= 0 || rows <= 0)
        return p;
    // All slots start null; with no pages m_slots stays empty, so setAt returns null everywhere.
    if (p.m_pages > 0)
        p.m_slots.assign(static_cast<size_t>(p.m_pages) * static_cast<size_t>(columns) * static_cast<size_t>(rows),
                         nullptr);

    const long perPage = static_cast<long>(columns) * rows;
    const int count = std::max(0, settings.patchCount);
    // Single precision, as the print order table has always been sized.
    const long tablePages = static_cast<long>(std::ceil(static_cast<float>(count) / static_cast<float>(perPage)));
    p.m_printOrderSize = tablePages > 0 ? tablePages * perPage : 0;

    // The frame path is taken only when the reference's frame matches the grid exactly and there
    // is at least one page.
    if (settings.hasVerificationFrame() && reference.verificationFrame && reference.frameColumns == columns &&
        reference.frameRows == rows && p.m_pages > 0) {
        p.placeInsideFrame(reference);
        return p;
    }

    // A layout with a row length of 0 falls back to the file's order.
    const bool byLayout = reference.arrangeByLayout && reference.lgoRowLength != 0;
    p.m_placed.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ReferenceFileSet *set =
            byLayout ? reference.GetFileSetByFormat(true, static_cast<unsigned int>(i), kHorizontalLayout)
                     : reference.GetSet(i);
        const Cell cell = p.cellAt(i);
        p.place({i, set, cell.col, cell.row});
    }
    return p;
}

PatchPlacement::Cell PatchPlacement::cellAt(long i) const
{
    const long perPage = static_cast<long>(m_columns) * m_rows;
    long col, row;
    // Column by column runs down each column of a page: with 3 columns and 2 rows, i = 0..5 gives
    // (0,0), (0,1), (1,0), (1,1), (2,0), (2,1), and i = 6 gives (0,2), the first cell of page 2.
    if (m_flags & ColumnByColumn) {
        col = (i % perPage) / m_rows;
        row = (i / perPage) * m_rows + i % m_rows;
    } else {
        // Row by row keeps counting rows across pages: with 3 columns, i = 6 gives (0,2), the
        // first row of page 2 when a page has 2 rows.
        col = i % m_columns;
        row = i / m_columns;
    }
    if (m_flags & MirrorLeftRight)
        col = m_columns - 1 - col;
    // The flip stays within the row's page: with 2 rows per page, row 2 becomes 3 and row 3
    // becomes 2.
    if (m_flags & MirrorTopBottom) {
        const long m = row % m_rows;
        row = row - m + (m_rows - 1 - m);
    }
    return {static_cast<int>(col), static_cast<int>(row)};
}

bool PatchPlacement::isFrameCell(int col, int row) const
{
    // The row is taken per page, so each page has its own top and bottom frame rows; with one row
    // or one column, every cell is a frame cell.
    const int r = row % m_rows;
    return col == 0 || col == m_columns - 1 || r == 0 || r == m_rows - 1;
}

void PatchPlacement::place(const PlacedSet &placed)
{
    m_placed.push_back(placed);
    // Because rows run on across pages, col + columns x row is the same flat index that slotIndex
    // gives for page 1.
    const long slot = placed.col + static_cast<long>(m_columns) * placed.row;
    // A null set, or a position past the last page, is recorded in m_placed only.
    if (placed.set && slot >= 0 && slot < static_cast<long>(m_slots.size()))
        m_slots[static_cast<size_t>(slot)] = placed.set;
}

// The reference holds one set per cell, row by row over the pages, the frame's sets at
// the outer cells (ReferenceFileData::AddVerificationFrame). Those stay in their cells; the
// patches fill the inner cells in the order of the order options, then the white sets that
// fill the inner cells after the last patch. The rank of each placed set is its position in
// the reference's list.
void PatchPlacement::placeInsideFrame(ReferenceFileData &reference)
{
    const long cells = static_cast<long>(m_pages) * m_columns * m_rows;
    // The table covers every cell of every page and replaces the rounded-up size set in compute.
    m_printOrderSize = cells;
    std::vector<int> patches;
    std::vector<int> fills;
    // Verification sets at inner cells become fills in list order; a verification set at a frame
    // cell or past the last cell is neither a patch nor a fill.
    for (int k = 0; k < reference.GetSetCount(); ++k) {
        if (!reference.GetSet(k)->IsVerification())
            patches.push_back(k);
        else if (k < cells && !isFrameCell(static_cast<int>(k % m_columns), static_cast<int>(k / m_columns)))
            fills.push_back(k);
    }
    // Reorders the patches into the layout's vertical reading order; a negative answer from
    // VerticalReadingIndex puts -1 in that place.
    if (reference.arrangeByLayout && reference.lgoRowLength != 0) {
        const char *layout = reference.hasFileFormat ? reference.fileFormat : kHorizontalLayout;
        std::vector<int> read(patches.size(), -1);
        const long n = static_cast<long>(patches.size());
        for (long i = 0; i < n; ++i) {
            const long k = reference.VerticalReadingIndex(i, n, layout);
            read[static_cast<size_t>(i)] = k >= 0 ? patches[static_cast<size_t>(k)] : -1;
        }
        patches = std::move(read);
    }

    size_t nextPatch = 0;
    size_t nextFill = 0;
    m_placed.reserve(static_cast<size_t>(cells));
    for (long i = 0; i < cells; ++i) {
        const Cell cell = cellAt(i);
        int k = -1;
        // A frame cell takes the set at the same position in the list, since the reference holds
        // one set per cell row by row; frame cells use up no patch or fill.
        if (isFrameCell(cell.col, cell.row))
            k = static_cast<int>(cell.col + static_cast<long>(m_columns) * cell.row);
        else if (nextPatch < patches.size())
            k = patches[nextPatch++];
        else if (nextFill < fills.size())
            k = fills[nextFill++];
        ReferenceFileSet *set = reference.GetSet(k);
        // A frame cell holds the frame's own set, never a patch.
        if (set && isFrameCell(cell.col, cell.row) && !set->IsVerification())
            set = nullptr;
        // The index is the set's position k in the reference's list, or -1 when the cell has no
        // set.
        place({set ? k : -1, set, cell.col, cell.row});
    }
}

void PatchPlacement::applyPrintOrder(ReferenceFileData &reference) const
{
    // Without a grid there is no print order to make; the old one stays.
    if (m_columns <= 0 || m_rows <= 0)
        return;
    // Every placed set then writes its index into its slot; slots with no placed set keep what
    // ResetPrintOrder leaves there.
    if (m_printOrderSize > 0)
        reference.ResetPrintOrder(static_cast<int>(m_printOrderSize));
    else
        reference.printOrder.clear();
    for (const PlacedSet &placed : m_placed) {
        const long slot = placed.col + static_cast<long>(m_columns) * placed.row;
        // Placed sets whose slot lies past the table are skipped.
        if (slot >= 0 && slot < static_cast<long>(reference.printOrder.size()))
            reference.printOrder[static_cast<size_t>(slot)] = placed.index;
    }
}

long PatchPlacement::slotIndex(int page, int col, int row) const
{
    // Pages are 1-based: page 2, col 1, row 0 with 3 columns and 2 rows gives 1 + (0 + 2) x 3 = 7.
    return col + (row + static_cast<long>(page - 1) * m_rows) * static_cast<long>(m_columns);
}

bool PatchPlacement::hasSlot(int page, int col, int row) const
{
    const long slot = slotIndex(page, col, row);
    // A row past the page's last row still counts while it lands inside a later page.
    return slot >= 0 && slot < static_cast<long>(m_slots.size());
}

const ReferenceFileSet *PatchPlacement::setAt(int page, int col, int row) const
{
    return hasSlot(page, col, row) ? m_slots[static_cast<size_t>(slotIndex(page, col, row))] : nullptr;
}

const ReferenceFileSet *PatchPlacement::firstSet() const
{
    // Slot order is page by page and row by row, so the first set found is the earliest one in the
    // top-left reading order.
    for (const ReferenceFileSet *set : m_slots)
        if (set)
            return set;
    return nullptr;
}
