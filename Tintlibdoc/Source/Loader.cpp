// Loader: the placements of measured sets onto the target grid.
#include "Loader.h"

#include "GFileFormatTool.h"
#include "PrintedChart.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "Utils.h"

#include <algorithm>
#include <map>

// Builds the layout-name to load-case map at once, so GetLoadCases is already filled before any
// Load call.
Loader::Loader(Tintora_target* target_, ReferenceFileData* source_) : target(target_), source(source_)
{
    MapValues();
}

// The load cases are a view of the layout table: the placement itself always reads the
// description of the layout name, the same one the reference look-up reads.
void Loader::MapValues()
{
    // Clearing first makes the map hold only the current FormatMap entries when MapValues is
    // called again.
    loadCases.clear();
    for (const auto& entry : GFileFormatTool::FormatMap()) {
        const GFileFormatTool::GFileFormatToolSDMap& r = entry.second;
        // Table entries without a name get no load case and are absent from the map.
        if (!r.named)
            continue;
        // The checks run in priority order: located wins over vertical, and a start column above 0
        // picks the right-to-left case. Example: a vertical entry with startX 3 maps to
        // eThirdLoadCase, and a horizontal one with startX 0 maps to eGeneralLoadCase.
        LoadCase c = eGeneralLoadCase;
        if (r.located)
            c = eFirstLoadCase;
        else if (r.isVertical)
            c = r.startX > 0 ? eThirdLoadCase : eSecondLoadCase;
        else if (r.startX > 0)
            c = eFourthLoadCase;
        loadCases[entry.first] = c;
    }
}

bool Loader::Load(const std::string& layoutName)
{
    if (!target || !source)
        return false;
    // An order we do not know cannot tell where the instrument measured a patch.
    if (!GFileFormatTool::IsNamedLayout(layoutName.c_str()))
        return false;
    // The grid is allocated only when the target has no rows yet; an already allocated grid is
    // filled in place.
    if (!target->rows && !Tintora_InitTarget(target))
        return false;
    // Layouts whose names start with QUORVANE carry 41 spectral values per patch, and every other
    // layout carries 36; Store pads or cuts each set to this count.
    spectralCount = layoutName.compare(0, 8, "QUORVANE") == 0 ? 41 : 36;
    GFileFormatTool tool;
    // Located layouts place each set by its own page and location. Every other layout, whatever
    // its load case in the map, goes through the table's reading order for this same name.
    if (tool.GetSDMap(layoutName.c_str()).located)
        return FirstLoadCase();
    return PlaceInReadingOrder(layoutName.c_str());
}

void Loader::Store(const ReferenceFileSet& set, Tintora_patch& patch) const
{
    // Lab is read as three consecutive values: L, a, b.
    const double* lab = set.GetValuesLAB();
    patch.L = lab[0];
    patch.a = lab[1];
    patch.b = lab[2];
    // The comparison skips any cell whose measured flag is 0, so this flag is what makes the patch
    // count.
    patch.measured = 1;
    // A plain set holds fewer values than a QUORVANE layout expects: the rest stays 0.
    int count = std::min(spectralCount, set.SpectralCount());
    // The clamp keeps the copy within the patch's spectrum array and turns a negative set count
    // into no copy. Example: a 36-value set in a QUORVANE layout copies 36 values and zeroes
    // entries 36 to 40.
    count = std::clamp(count, 0, int(TINTORA_MAX_SPECTRAL));
    const double* spectrum = set.GetValuesSpectral();
    for (int k = 0; k < count; ++k)
        patch.spectrum[k] = spectrum[k];
    for (int k = count; k < spectralCount; ++k)
        patch.spectrum[k] = 0.0;
    patch.spectralCount = spectralCount;
}

namespace
{
// Grid arithmetic runs in 64 bits; the results are bounded by the set index.
struct GridPosition
{
    long long strip, row, column;
};
GridPosition At(long long strip, long long row, long long column) { return {strip, row, column}; }

// A set counts as colourless only when L, a and b are all exactly 255.
bool HasNoLab(const ReferenceFileSet& set)
{
    const double* lab = set.GetValuesLAB();
    return lab[0] == 255.0 && lab[1] == 255.0 && lab[2] == 255.0;
}
}

template <typename PositionOf>
bool Loader::Place(PositionOf positionOf)
{
    // Without an allocated grid there is nothing to fill; the call reports success with no cell
    // written.
    if (!target || !source || !target->rows)
        return true;
    // Only the first min(patchCount, set count) sets are visited, so extra sets in the source are
    // ignored.
    int count = std::min(target->patchCount, source->GetSetCount());
    for (int i = 0; i < count; ++i) {
        const ReferenceFileSet* set = source->GetSet(i);
        // A patch the instrument left without a colour (Lab unset) is no measurement: its
        // cell stays unmeasured instead of holding (255, 255, 255).
        if (!set || HasNoLab(*set))
            continue;
        // The callback turns set index i, and the set itself, into strip, row and column.
        GridPosition p = positionOf(i, *set);
        // The loop ends at the first position past the last strip, and no later set is placed even
        // if its own position would fit.
        if (p.strip >= target->stripCount)
            break;
        // A row or column outside the strip drops only this set.
        if (p.row >= target->rowsPerStrip || p.column >= target->patchesPerRow)
            continue;
        Tintora_patch* patch = Tintora_PatchAt(target, int(p.strip), int(p.row), int(p.column));
        if (patch) {
            Store(*set, *patch);
            // The patch also records its own grid coordinates for later look-ups.
            patch->strip = int(p.strip);
            patch->row = int(p.row);
            patch->column = int(p.column);
        }
    }
    return true;
}

// A set without its strip and cell cannot be placed: the whole measurement is refused
// rather than stacked on one cell.
bool Loader::FirstLoadCase()
{
    if (!source)
        return false;
    // Every set is checked before any is placed, so a refused measurement writes no cell.
    for (int i = 0; i < source->GetSetCount(); ++i) {
        const ReferenceFileSet* set = source->GetSet(i);
        if (set && (set->GetPage() < 0 || set->GetLoc_x() < 0 || set->GetLoc_y() < 0))
            return false;
    }
    // Page is the strip, LOC_Y the row and LOC_X the column.
    return Place([](int, const ReferenceFileSet& set) { return At(set.GetPage(), set.GetLoc_y(), set.GetLoc_x()); });
}

bool Loader::PlaceInReadingOrder(const char* layoutName)
{
    // The grid tool is sized to the target, so GetGridCell turns a set index into a cell of this
    // grid.
    GFileFormatTool grid;
    grid.gridColumns = target ? target->patchesPerRow : 0;
    grid.gridRows = target ? target->rowsPerStrip : 0;
    // A target with no columns or no rows yields success without placing anything.
    if (grid.gridColumns <= 0 || grid.gridRows <= 0)
        return true;
    return Place([&grid, layoutName](int i, const ReferenceFileSet&) {
        GFileFormatTool::GridCell cell;
        grid.GetGridCell(layoutName, i, cell);
        return At(cell.strip, cell.y, cell.x);
    });
}

// Each fixed load case is a reading-order placement under the table's layout name for that
// direction.
bool Loader::SecondLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kVerticalLeftRight); }
bool Loader::ThirdLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kVerticalRightLeft); }
bool Loader::FourthLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kHorizontalRightLeft); }
bool Loader::GeneralLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kHorizontalDefault); }

// ---------------------------------------------------------------------------------------
// Placement on the printed chart

namespace
{
// Example: Count(1, ...) gives "1 patch" and Count(3, ...) gives "3 patches"; zero takes the
// plural form.
std::string Count(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A set is located when page, LOC_X and LOC_Y are all non-negative.
bool Located(const ReferenceFileSet& set) { return set.GetPage() >= 0 && set.GetLoc_x() >= 0 && set.GetLoc_y() >= 0; }
}   // namespace

bool Loader::Plan(const std::string& layoutName, const PrintedChart& chart,
                  const std::vector<GFileFormatTool::GridCell>& patchLines, std::vector<Placement>& placements,
                  std::string& reason) const
{
    // Placements start empty on every call. On a false return they may still hold the entries made
    // before the failing set.
    placements.clear();
    if (!source) {
        reason = "There is no measurement.";
        return false;
    }
    if (!GFileFormatTool::IsNamedLayout(layoutName.c_str())) {
        reason = "The job names the layout " + Quoted(layoutName) + ", which is not a known patch order.";
        return false;
    }
    // k is the number of measured sets and printed is the number of patches the chart prints; the
    // branches below compare the two counts.
    const long k = source->GetSetCount();
    const long printed = static_cast<long>(chart.Patches().size());
    GFileFormatTool grid;
    grid.gridColumns = chart.Columns();
    grid.gridRows = chart.Rows();
    const std::string layout = " (layout " + Quoted(layoutName) + ")";

    // Located layouts: the cells come from the sets when every set is located, otherwise from the
    // job's PATCH lines, one line per set in order.
    if (grid.GetSDMap(layoutName.c_str()).located) {
        // An empty source never counts as located, so it falls back to PATCH lines.
        bool fromSets = k > 0;
        for (long i = 0; i < k && fromSets; ++i)
            fromSets = Located(*source->GetSet(static_cast<int>(i)));
        if (!fromSets && patchLines.empty()) {
            reason = "The layout " + Quoted(layoutName) +
                     " places every patch at its own cell, but the job's TintoraTarget has no PATCH lines and the "
                     "measurement's patches carry no page and location.";
            return false;
        }
        if (!fromSets && static_cast<long>(patchLines.size()) != k) {
            reason = "It holds " + Count(k, "patch", "patches") + " for the job's " +
                     Count(static_cast<long>(patchLines.size()), "PATCH line", "PATCH lines") + layout + ".";
            return false;
        }
        // Whichever source gives the cells, the set count must equal the printed patch count.
        if (k != printed) {
            reason = "It holds " + Count(k, "patch", "patches") + ", but the target prints " + std::to_string(printed) +
                     layout + ".";
            return false;
        }
        // taken marks printed patches already claimed, which catches two sets on one cell.
        std::vector<bool> taken(static_cast<std::size_t>(printed), false);
        for (long i = 0; i < k; ++i) {
            const ReferenceFileSet& set = *source->GetSet(static_cast<int>(i));
            GFileFormatTool::GridCell cell;
            // The cell is built as strip, x, y from page, LOC_X and LOC_Y; a PATCH line gives the
            // same three fields.
            if (fromSets)
                cell = {set.GetPage(), set.GetLoc_x(), set.GetLoc_y()};
            else
                cell = patchLines[static_cast<std::size_t>(i)];
            const std::string where = fromSets ? "Patch " + std::to_string(i + 1) + " of the measurement names"
                                               : "PATCH line " + std::to_string(i + 1) + " of the job names";
            // The message counts from one: strip 0, row 0, column 0 reads as page 1, row 1, column
            // 1.
            const std::string at = "page " + std::to_string(cell.strip + 1) + ", row " + std::to_string(cell.y + 1) +
                                   ", column " + std::to_string(cell.x + 1);
            if (cell.strip < 0 || cell.strip >= chart.Strips() || cell.y < 0 || cell.y >= chart.Rows() || cell.x < 0 ||
                cell.x >= chart.Columns()) {
                reason = where + " " + at + ", outside the target's grid of " + chart.GridText() + layout + ".";
                return false;
            }
            // A negative index means the chart prints nothing at that cell.
            const int patch = chart.PatchAt(cell);
            if (patch < 0) {
                reason = where + " the cell " + chart.CellName(cell) + " (" + at +
                         "), where the chart reference prints no patch" + layout + ".";
                return false;
            }
            if (taken[static_cast<std::size_t>(patch)]) {
                reason = where + " the cell " + chart.CellName(cell) + " (" + at + ") a second time" + layout + ".";
                return false;
            }
            taken[static_cast<std::size_t>(patch)] = true;
            placements.push_back({static_cast<int>(i), cell, patch});
        }
        return true;
    }

    // One set per printed patch: set i goes to the i-th printed patch of the layout's reading
    // order. This case is tried before the per-cell case, so when every cell is printed the
    // printed-patch reading order is used.
    if (k == printed) {
        const std::vector<int> order = chart.ReadingOrder(layoutName.c_str());
        // A reading order that does not cover every printed patch means the layout cannot read
        // this grid.
        if (static_cast<long>(order.size()) != printed) {
            reason = "The layout " + Quoted(layoutName) + " reads no order on the target's grid of " + chart.GridText() + ".";
            return false;
        }
        for (long i = 0; i < k; ++i) {
            const int patch = order[static_cast<std::size_t>(i)];
            placements.push_back({static_cast<int>(i), chart.Patches()[static_cast<std::size_t>(patch)].cell, patch});
        }
        return true;
    }
    // One set per cell: set i goes to the i-th cell of the layout. An empty cell gets patch -1
    // from PatchAt, and Load later skips that placement.
    if (k == chart.CellCount()) {
        for (long i = 0; i < k; ++i) {
            GFileFormatTool::GridCell cell;
            if (!grid.GetGridCell(layoutName.c_str(), i, cell)) {
                reason = "The layout " + Quoted(layoutName) + " reads no order on the target's grid of " + chart.GridText() + ".";
                return false;
            }
            placements.push_back({static_cast<int>(i), cell, chart.PatchAt(cell)});
        }
        return true;
    }
    reason = "It holds " + Count(k, "patch", "patches") + ", but the target prints " +
             Count(printed, "patch", "patches") + " on a grid of " + chart.GridText() + layout +
             "; a measurement holds one patch per printed patch, or one per cell.";
    return false;
}

bool Loader::NamesEveryPrintedPatch(const PrintedChart& chart) const
{
    // Counts how often each name occurs among the measured sets.
    std::map<std::string, int> measured;
    for (int i = 0; i < source->GetSetCount(); ++i)
        ++measured[source->GetSet(i)->GetName()];
    std::map<std::string, int> printed;
    for (const PrintedChart::Patch& patch : chart.Patches()) {
        const std::string name = patch.chartSet->GetName();
        // A printed patch with no name, or a name printed twice, means names cannot identify
        // cells, so the name check is not applied.
        if (name.empty() || ++printed[name] > 1)
            return false;
        const auto found = measured.find(name);
        // Each printed name must occur in the measurement exactly once.
        if (found == measured.end() || found->second != 1)
            return false;
    }
    return true;
}

bool Loader::NamesFit(const PrintedChart& chart, const std::vector<Placement>& placements) const
{
    for (const Placement& p : placements) {
        // Empty cells have no chart name and are not compared.
        if (p.patch < 0)
            continue;
        if (std::string(source->GetSet(p.set)->GetName()) !=
            chart.Patches()[static_cast<std::size_t>(p.patch)].chartSet->GetName())
            return false;
    }
    return true;
}

bool Loader::Load(const std::string& layoutName, const PrintedChart& chart,
                  const std::vector<GFileFormatTool::GridCell>& patchLines, std::string& reason)
{
    if (!target) {
        reason = "There is no measured target.";
        return false;
    }
    std::vector<Placement> placements;
    if (!Plan(layoutName, chart, patchLines, placements, reason))
        return false;
    // The name check applies only when names identify every printed patch. When they do and the
    // plan disagrees, the first placement whose names differ is reported.
    if (NamesEveryPrintedPatch(chart) && !NamesFit(chart, placements)) {
        // NamesFit returned false, so at least one placement with a patch and a differing name
        // exists, and wrong ends up set.
        const Placement* wrong = nullptr;
        for (const Placement& p : placements)
            if (!wrong && p.patch >= 0 &&
                std::string(source->GetSet(p.set)->GetName()) !=
                    chart.Patches()[static_cast<std::size_t>(p.patch)].chartSet->GetName())
                wrong = &p;
        // A layout under which every name meets its own cell, the suite's own names first.
        std::string fits;
        // Two passes run, first over layouts whose names start with QUORVANE and then over the
        // rest. The first layout whose plan succeeds and whose names fit is kept, and once fits is
        // set every later entry is skipped.
        for (bool suite : {true, false})
            for (const auto& entry : GFileFormatTool::FormatMap()) {
                if (!entry.second.named || entry.first == layoutName || !fits.empty() ||
                    (entry.first.compare(0, 8, "QUORVANE") == 0) != suite)
                    continue;
                std::vector<Placement> other;
                std::string ignored;
                if (Plan(entry.first, chart, patchLines, other, ignored) && NamesFit(chart, other))
                    fits = entry.first;
            }
        reason = "Patch " + std::to_string(wrong->set + 1) + " of the measurement is named " +
                 Quoted(source->GetSet(wrong->set)->GetName()) + ", but the job's layout " + Quoted(layoutName) +
                 " places it at the cell " + chart.CellName(wrong->cell) + ", where the chart reference prints " +
                 Quoted(chart.Patches()[static_cast<std::size_t>(wrong->patch)].chartSet->GetName()) + "; " +
                 (fits.empty() ? std::string("no known layout fits the measurement's names.")
                               : "the names fit the layout " + Quoted(fits) + ".");
        return false;
    }
    // A value no instrument gives would make every difference meaningless.
    for (const Placement& p : placements) {
        // Every placed, coloured set is checked for implausible values before any cell is written.
        const ReferenceFileSet* set = source->GetSet(p.set);
        if (p.patch < 0 || !set || HasNoLab(*set))
            continue;
        const std::string value = Utils::ImplausibleColourValue(set->GetValuesLAB(), set->GetValuesSpectral(),
                                                                std::min(set->SpectralCount(), int(TINTORA_MAX_SPECTRAL)));
        if (!value.empty()) {
            reason = "Patch " + std::to_string(p.set + 1) + " (" + Quoted(set->GetName()) + ") of the measurement has " +
                     value + ", beyond any measured colour (at most " +
                     std::to_string(static_cast<int>(Utils::LARGEST_COLOUR_VALUE)) + " in magnitude).";
            return false;
        }
    }
    // Allocation waits until every check has passed, so a failure above leaves the grid untouched.
    if (!target->rows && !Tintora_InitTarget(target)) {
        reason = "The target's grid of " + chart.GridText() + " cannot be allocated.";
        return false;
    }
    // This uses the same spectral count rule as the single-argument Load.
    spectralCount = layoutName.compare(0, 8, "QUORVANE") == 0 ? 41 : 36;
    for (const Placement& p : placements) {
        const ReferenceFileSet* set = source->GetSet(p.set);
        // An empty cell's reading is paper, and a patch without a colour stays unmeasured.
        if (p.patch < 0 || !set || HasNoLab(*set))
            continue;
        // The cell's strip, y and x address strip, row and column of the grid.
        Tintora_patch* patch = Tintora_PatchAt(target, p.cell.strip, p.cell.y, p.cell.x);
        if (patch) {
            Store(*set, *patch);
            patch->strip = p.cell.strip;
            patch->row = p.cell.y;
            patch->column = p.cell.x;
        }
    }
    return true;
}
