// PrintedChart: the printed cells of a chart reference and the DOC set of each.
#include "PrintedChart.h"

#include "EmptyPositions.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "Utils.h"

#include <algorithm>
#include <map>

namespace
{
// Joins a count with the singular or plural noun, e.g. Count(1, "page", "pages") gives "1 page"
// and Count(3, ...) gives "3 pages".
std::string Count(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A null text yields a pair of quotes with nothing between, so error messages can quote set names
// that may be missing.
std::string Quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

// Index of every name; false when a name is empty or used twice.
bool UniqueNames(const std::vector<const ReferenceFileSet*>& sets, std::map<std::string, int>& index)
{
    // Stops at the first empty or repeated name (emplace reports false for a key already present),
    // leaving the map partly filled; callers use it only when true is returned.
    index.clear();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const char* name = sets[i]->GetName();
        if (name == nullptr || *name == '\0' || !index.emplace(name, static_cast<int>(i)).second)
            return false;
    }
    return true;
}
}   // namespace

long PrintedChart::CellIndex(const GridCell& cell) const
{
    // Flattens the cell strip-major, then row, then column. With 10 columns and 5 rows, strip 1, y
    // 2, x 3 gives (1*5+2)*10+3 = 73. Any coordinate outside the grid gives -1.
    if (cell.strip < 0 || cell.strip >= strips || cell.y < 0 || cell.y >= rows || cell.x < 0 || cell.x >= columns)
        return -1;
    return (static_cast<long>(cell.strip) * rows + cell.y) * columns + cell.x;
}

std::string PrintedChart::CellName(const GridCell& cell) const
{
    // Same flattening as CellIndex but without its range check, so it can also name a cell outside
    // the grid; it is used only in messages.
    const long index = (static_cast<long>(cell.strip) * rows + cell.y) * columns + cell.x;
    return ReferenceFileData::PositionName(index, columns, rows);
}

std::string PrintedChart::GridText() const
{
    return std::to_string(columns) + " x " + std::to_string(rows) + " cells on " + Count(strips, "page", "pages") + " (" +
           std::to_string(CellCount()) + " cells)";
}

int PrintedChart::PatchAt(const GridCell& cell) const
{
    const long i = CellIndex(cell);
    // The size check makes a lookup before IndexCells has run return -1 instead of reading past
    // the vector.
    return i >= 0 && static_cast<std::size_t>(i) < patchAtCell.size() ? patchAtCell[static_cast<std::size_t>(i)] : -1;
}

ReferenceFileSet* PrintedChart::ChartSetAt(const GridCell& cell) const
{
    const long i = CellIndex(cell);
    return i >= 0 && static_cast<std::size_t>(i) < chartSetAtCell.size() ? chartSetAtCell[static_cast<std::size_t>(i)]
                                                                         : nullptr;
}

void PrintedChart::IndexCells()
{
    // Rebuilds the map from flattened cell to position in patches, with -1 for cells without a
    // printed patch. It must run again whenever patches is reordered. It relies on every patch
    // cell lying inside the grid.
    patchAtCell.assign(static_cast<std::size_t>(CellCount()), -1);
    for (std::size_t p = 0; p < patches.size(); ++p)
        patchAtCell[static_cast<std::size_t>(CellIndex(patches[p].cell))] = static_cast<int>(p);
}

bool PrintedChart::ReadChart(int columns_, int rows_, int strips_, int printedCount, ReferenceFileData& chart,
                             std::string& reason)
{
    // Grid sizes and all vectors are reset before any check, so a failed read leaves an empty
    // chart rather than the previous one.
    columns = columns_;
    rows = rows_;
    strips = strips_;
    patches.clear();
    patchAtCell.clear();
    chartSetAtCell.clear();
    if (columns <= 0 || rows <= 0 || strips <= 0) {
        reason = "the target's grid of " + std::to_string(columns) + " x " + std::to_string(rows) + " cells on " +
                 std::to_string(strips) + " pages holds no cell";
        return false;
    }
    std::vector<bool> empty;
    // One flag per chart set; index j below selects the flag of set j.
    if (!EmptyPositions::Find(chart, columns, rows, printedCount, empty, reason))
        return false;
    // Every chart set is recorded at its cell, printed or not, while only non-empty sets become
    // patches; their DOC set stays null until ReadDocReference.
    chartSetAtCell.assign(static_cast<std::size_t>(CellCount()), nullptr);
    for (int j = 0; j < chart.GetSetCount(); ++j) {
        GridCell cell;
        if (!chart.GetCellOfSet(columns, rows, j, cell) || CellIndex(cell) < 0) {
            reason = "its set " + std::to_string(j + 1) + " (" + Quoted(chart.GetSet(j)->GetName()) +
                     ") lies beyond the target's grid of " + GridText();
            return false;
        }
        chartSetAtCell[static_cast<std::size_t>(CellIndex(cell))] = chart.GetSet(j);
        if (!empty[static_cast<std::size_t>(j)])
            patches.push_back({cell, chart.GetSet(j), nullptr});
    }
    // The non-empty chart sets must match the job's printed count exactly.
    if (static_cast<int>(patches.size()) != printedCount) {
        reason = "it lists " + Count(static_cast<long>(patches.size()), "printed patch", "printed patches") +
                 ", the job's GRID " + std::to_string(printedCount);
        return false;
    }
    IndexCells();
    return true;
}

bool PrintedChart::ReadDocReference(ReferenceFileData& doc, std::string& reason)
{
    // Expects a successful ReadChart. Fewer DOC sets than printed patches fails; more is allowed
    // only up to one set per grid cell.
    const long n = static_cast<long>(patches.size());
    const long d = doc.GetSetCount();
    if (d < n) {
        reason = "it holds " + Count(d, "set", "sets") + " for " + Count(n, "printed patch", "printed patches");
        return false;
    }
    if (d > n && d > CellCount()) {
        reason = "it holds " + Count(d, "set", "sets") + ", more than the " + Count(n, "printed patch", "printed patches") +
                 " and more than the cells of the target's grid of " + GridText();
        return false;
    }
    // Every printed cell's position in the DOC reference's own order.
    std::vector<std::pair<long, int>> byPosition;
    byPosition.reserve(patches.size());
    for (std::size_t p = 0; p < patches.size(); ++p) {
        // Position of the printed cell in the DOC layout's own order; a negative value means the
        // layout cannot order cells.
        const long position = doc.GetPositionOfCell(columns, rows, patches[p].cell);
        if (position < 0) {
            reason = "its layout " + Quoted(doc.fileFormat) + " lists no cell in an order";
            return false;
        }
        byPosition.emplace_back(position, static_cast<int>(p));
    }
    // Sorting the (position, patch) pairs puts the printed patches in DOC order.
    std::sort(byPosition.begin(), byPosition.end());
    std::vector<Patch> ordered;
    ordered.reserve(patches.size());
    for (std::size_t r = 0; r < byPosition.size(); ++r) {
        Patch patch = patches[static_cast<std::size_t>(byPosition[r].second)];
        // One set per printed patch, or one per cell up to the last printed one.
        const long i = d == n ? static_cast<long>(r) : byPosition[r].first;
        // With d == n, the r-th patch in DOC order takes set r. Otherwise each patch takes the set
        // at its own position. For n = 3, d = 10 and positions 2, 5 and 12, the third fails here
        // because 12 >= 10.
        if (i >= d) {
            reason = "it holds " + Count(d, "set", "sets") + ", neither one per printed patch (" + std::to_string(n) +
                     ") nor one per cell up to the printed patch at cell " + CellName(patch.cell) + " (" +
                     std::to_string(i + 1) + ")";
            return false;
        }
        patch.docSet = doc.GetSet(static_cast<int>(i));
        ordered.push_back(patch);
    }

    // The expected colour of every printed patch.
    if (!doc.hasLab) {
        reason = "it holds no LAB_L, LAB_A and LAB_B values to compare the measurement with";
        return false;
    }
    for (const Patch& patch : ordered) {
        const double* lab = patch.docSet->GetValuesLAB();
        // A set with 255 in all three components counts as having no Lab values.
        if (lab[0] == 255.0 && lab[1] == 255.0 && lab[2] == 255.0) {
            reason = "its set " + Quoted(patch.docSet->GetName()) + " for the printed patch at cell " +
                     CellName(patch.cell) + " has no Lab values";
            return false;
        }
        // A non-empty result names a component out of range, which is quoted in the message.
        const std::string value = Utils::ImplausibleColourValue(lab, nullptr, 0);
        if (!value.empty()) {
            reason = "its set " + Quoted(patch.docSet->GetName()) + " for the printed patch at cell " +
                     CellName(patch.cell) + " has " + value + ", beyond any colour (at most " +
                     std::to_string(static_cast<int>(Utils::LARGEST_COLOUR_VALUE)) + " in magnitude)";
            return false;
        }
    }

    // Where the DOC reference names its sets as the chart does, each must name its own cell.
    std::vector<const ReferenceFileSet*> chartSets;
    // Names are cross-checked only when both sides have unique, non-empty names forming the same
    // set. A DOC reference with its own naming skips the check.
    std::vector<const ReferenceFileSet*> docSets;
    for (const Patch& patch : ordered) {
        chartSets.push_back(patch.chartSet);
        docSets.push_back(patch.docSet);
    }
    std::map<std::string, int> chartNames;
    std::map<std::string, int> docNames;
    if (UniqueNames(chartSets, chartNames) && UniqueNames(docSets, docNames) && chartNames.size() == docNames.size() &&
        std::equal(chartNames.begin(), chartNames.end(), docNames.begin(),
                   [](const auto& a, const auto& b) { return a.first == b.first; })) {
        for (const Patch& patch : ordered) {
            if (std::string(patch.docSet->GetName()) != patch.chartSet->GetName()) {
                reason = "it lists " + Quoted(patch.docSet->GetName()) + " where the chart reference prints " +
                         Quoted(patch.chartSet->GetName()) + " (cell " + CellName(patch.cell) + ")";
                return false;
            }
        }
    }
    // Patches are replaced only after every check passes, so a failure keeps the chart order from
    // ReadChart. IndexCells must follow because the positions changed.
    patches = std::move(ordered);
    IndexCells();
    return true;
}

std::vector<int> PrintedChart::ReadingOrder(const char* layout) const
{
    // The tool gets only this grid's columns and rows. Each reading position t is mapped to a cell
    // and the patch there is collected. Cells without a printed patch are skipped, and any
    // position the layout cannot map makes the whole result empty.
    GFileFormatTool grid;
    grid.gridColumns = columns;
    grid.gridRows = rows;
    std::vector<int> order;
    order.reserve(patches.size());
    for (long t = 0; t < CellCount(); ++t) {
        GridCell cell;
        if (!grid.GetGridCell(layout, t, cell))
            return {};
        const int p = PatchAt(cell);
        if (p >= 0)
            order.push_back(p);
    }
    return order;
}
