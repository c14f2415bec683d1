// PrintedChart: the printed patches of a measured chart, with the chart set and the DOC
// set of each.
//
// The target's grid has W x H cells per strip and S strips. The chart reference lists the
// sets of its cells in its storage order (the layout its header names, else row by row over
// the strips, as a saved target lists them), with filler rows for the empty cells of its
// pages (EmptyPositions.h); every other set is a printed patch. The DOC reference gives
// each printed patch its expected colour: one set per printed patch, listed in the DOC
// reference's storage order over the printed cells, or one set per cell in its storage
// order, as many as reach the last printed cell (a copy of the saved reference's rows);
// sets at empty cells are then not used.
//
// Glossary: patch index = place of a printed patch in the DOC reference's order, the index
// of the report's lines; cell index = strip x W x H + row x W + column.
#pragma once

#include "GFileFormatTool.h"

#include <string>
#include <vector>

class ReferenceFileData;
class ReferenceFileSet;

class PrintedChart
{
public:
    using GridCell = GFileFormatTool::GridCell;

    struct Patch
    {
        GridCell cell;
        ReferenceFileSet* chartSet = nullptr;
        ReferenceFileSet* docSet = nullptr;   // null until the DOC reference is read
    };

    // Finds the printed cells of the W x H x S grid in `chart`; `printedCount` is the job's
    // patch count. False, with the reason, when the chart does not describe that many
    // printed patches on the grid.
    bool ReadChart(int columns, int rows, int strips, int printedCount, ReferenceFileData& chart,
                   std::string& reason);
    // Gives every printed patch its DOC set and puts the patches in the DOC reference's
    // order. False, with the reason, when the DOC reference does not fit the printed cells or
    // names a patch the chart prints elsewhere.
    bool ReadDocReference(ReferenceFileData& doc, std::string& reason);

    const std::vector<Patch>& Patches() const { return patches; }
    int Columns() const { return columns; }
    int Rows() const { return rows; }
    int Strips() const { return strips; }
    long CellCount() const { return static_cast<long>(columns) * rows * strips; }
    // Patch index at `cell`; -1 for an empty cell or one outside the grid.
    int PatchAt(const GridCell& cell) const;
    // The chart's set at `cell`, a filler included; null when the chart lists none there.
    ReferenceFileSet* ChartSetAt(const GridCell& cell) const;
    // Patch indices in the reading order of `layout` (a layout that reads positions).
    std::vector<int> ReadingOrder(const char* layout) const;
    // "1B3": page, row letters and column of `cell`, all from 1.
    std::string CellName(const GridCell& cell) const;
    // "8 x 7 cells on 1 page (56 cells)".
    std::string GridText() const;

private:
    long CellIndex(const GridCell& cell) const;
    void IndexCells();

    int columns = 0;
    int rows = 0;
    int strips = 0;
    std::vector<Patch> patches;
    std::vector<int> patchAtCell;                     // per cell index, -1 = empty
    std::vector<ReferenceFileSet*> chartSetAtCell;    // per cell index, fillers included
};
