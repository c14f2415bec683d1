// Loader: copies the measured colours of a CxF measurement into the patch grid of a
// Tintora_target in the reading order of the target's layout.
//
// Grid terms: W patches per row, H rows per strip, S strips, N patches; set i of the
// measurement goes to strip s, row r, column c as the layout's load case prescribes.
#pragma once

#include "GFileFormatTool.h"
#include "Tintlib.h"

#include <map>
#include <string>
#include <vector>

class PrintedChart;
class ReferenceFileData;
class ReferenceFileSet;

class Loader
{
public:
    enum LoadCase
    {
        eFirstLoadCase,     // position as located in the file (page, LOC_Y, LOC_X)
        eSecondLoadCase,    // column by column, top to bottom, left to right
        eThirdLoadCase,     // column by column, top to bottom, right to left
        eFourthLoadCase,    // row by row, right to left
        eGeneralLoadCase    // row by row, left to right
    };

    // One measured set at the cell it was measured at; `patch` is the printed patch there
    // (PrintedChart), -1 for an empty cell, whose measurement is not used.
    struct Placement
    {
        int set = 0;
        GFileFormatTool::GridCell cell;
        int patch = -1;
    };

    Loader(Tintora_target* target, ReferenceFileData* source);

    // Fills the grid for `layoutName` as the layout table describes it: set i at position
    // i of the reading order over every cell. False when there is no target or source,
    // the grid cannot be allocated, the name is not a layout of the table, or a located
    // layout meets a set without page and location.
    bool Load(const std::string& layoutName);

    // Where the instrument measured every set of the source on the printed chart: an
    // instrument reads the printed patches, so set k was measured at the k-th printed cell
    // of the layout's reading order; a measurement of every cell puts set k at the k-th
    // cell; a layout that locates puts each set at the cell its measurement names (page and
    // location), else at the cell of the job's PATCH line k. False, with the reason as a
    // sentence, for an unknown layout, any other number of sets, a located set at an empty
    // cell or outside the grid, or two sets at one cell.
    bool Plan(const std::string& layoutName, const PrintedChart& chart,
              const std::vector<GFileFormatTool::GridCell>& patchLines, std::vector<Placement>& placements,
              std::string& reason) const;
    // Plan, then, where the measurement names every printed patch once by its chart name,
    // the check that each set was measured at the cell of its name (the reason names a
    // layout that fits the names, when one does); then the measured colours are copied
    // into the grid. Nothing is copied when it returns false.
    bool Load(const std::string& layoutName, const PrintedChart& chart,
              const std::vector<GFileFormatTool::GridCell>& patchLines, std::string& reason);

    void MapValues();
    bool FirstLoadCase();
    bool SecondLoadCase();
    bool ThirdLoadCase();
    bool FourthLoadCase();
    bool GeneralLoadCase();

    const std::map<std::string, LoadCase>& GetLoadCases() const { return loadCases; }
    int GetSpectralCount() const { return spectralCount; }

private:
    // Visits the sets in source order; stops at the first position beyond the last
    // strip, skips positions outside a row or strip.
    template <typename PositionOf>
    bool Place(PositionOf positionOf);
    void Store(const ReferenceFileSet& set, Tintora_patch& patch) const;
    // Set i goes to the cell of position i of the layout's reading order.
    bool PlaceInReadingOrder(const char* layoutName);
    // True when every set placed at a printed patch carries that patch's chart name.
    bool NamesFit(const PrintedChart& chart, const std::vector<Placement>& placements) const;
    // True when the source names every printed patch of `chart` exactly once.
    bool NamesEveryPrintedPatch(const PrintedChart& chart) const;

    std::map<std::string, LoadCase> loadCases;
    Tintora_target* target;
    ReferenceFileData* source;
    int spectralCount = 36;
};
