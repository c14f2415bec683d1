// Loader: the placements of measured sets onto the target grid.
#include "Loader.h"

#include "GFileFormatTool.h"
#include "ReferenceFileData.h"
#include "Utils.h"

#include <algorithm>

Loader::Loader(Tintora_target* target_, ReferenceFileData* source_) : target(target_), source(source_)
{
    MapValues();
}

// The load cases are a view of the layout table: the placement itself always reads the
// description of the layout name, the same one the reference look-up reads.
void Loader::MapValues()
{
    loadCases.clear();
    for (const auto& entry : GFileFormatTool::FormatMap()) {
        const GFileFormatTool::GFileFormatToolSDMap& r = entry.second;
        if (!r.named)
            continue;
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
    if (!target->rows && !Tintora_InitTarget(target))
        return false;
    spectralCount = layoutName.compare(0, 8, "QUORVANE") == 0 ? 41 : 36;
    GFileFormatTool tool;
    if (tool.GetSDMap(layoutName.c_str()).located)
        return FirstLoadCase();
    return PlaceInReadingOrder(layoutName.c_str());
}

void Loader::Store(const ReferenceFileSet& set, Tintora_patch& patch) const
{
    const double* lab = set.GetValuesLAB();
    patch.L = lab[0];
    patch.a = lab[1];
    patch.b = lab[2];
    patch.measured = 1;
    // A plain set holds fewer values than a QUORVANE layout expects: the rest stays 0.
    int count = std::min(spectralCount, set.SpectralCount());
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

bool HasNoLab(const ReferenceFileSet& set)
{
    const double* lab = set.GetValuesLAB();
    return lab[0] == 255.0 && lab[1] == 255.0 && lab[2] == 255.0;
}
}

template <typename PositionOf>
bool Loader::Place(PositionOf positionOf)
{
    if (!target || !source || !target->rows)
        return true;
    int count = std::min(target->patchCount, source->GetSetCount());
    for (int i = 0; i < count; ++i) {
        const ReferenceFileSet* set = source->GetSet(i);
        // A patch the instrument left without a colour (Lab unset) is no measurement: its
        // cell stays unmeasured instead of holding (255, 255, 255).
        if (!set || HasNoLab(*set))
            continue;
        GridPosition p = positionOf(i, *set);
        if (p.strip >= target->stripCount)
            break;
        if (p.row >= target->rowsPerStrip || p.column >= target->patchesPerRow)
            continue;
        Tintora_patch* patch = Tintora_PatchAt(target, int(p.strip), int(p.row), int(p.column));
        if (patch) {
            Store(*set, *patch);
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
    for (int i = 0; i < source->GetSetCount(); ++i) {
        const ReferenceFileSet* set = source->GetSet(i);
        if (set && (set->GetPage() < 0 || set->GetLoc_x() < 0 || set->GetLoc_y() < 0))
            return false;
    }
    return Place([](int, const ReferenceFileSet& set) { return At(set.GetPage(), set.GetLoc_y(), set.GetLoc_x()); });
}

bool Loader::PlaceInReadingOrder(const char* layoutName)
{
    GFileFormatTool grid;
    grid.gridColumns = target ? target->patchesPerRow : 0;
    grid.gridRows = target ? target->rowsPerStrip : 0;
    if (grid.gridColumns <= 0 || grid.gridRows <= 0)
        return true;
    return Place([&grid, layoutName](int i, const ReferenceFileSet&) {
        GFileFormatTool::GridCell cell;
        grid.GetGridCell(layoutName, i, cell);
        return At(cell.strip, cell.y, cell.x);
    });
}

bool Loader::SecondLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kVerticalLeftRight); }
bool Loader::ThirdLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kVerticalRightLeft); }
bool Loader::FourthLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kHorizontalRightLeft); }
bool Loader::GeneralLoadCase() { return PlaceInReadingOrder(GFileFormatTool::kHorizontalDefault); }
