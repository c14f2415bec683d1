// Tests of the named patch orders: the layout table, grid mapping and the reference
// look-ups by position (vertical and horizontal).
#include "GFileFormatTool.h"
#include "ReferenceFileData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The layout names are keys into the tool's table, which tells names apart byte by byte, so these
// strings must match the table exactly, case and spacing included.
const char* const kHorizontalDefault = "QUORVANE - Horizontal (default)";
const char* const kHorizontalRightLeft = "QUORVANE - Horizontal (right left)";
const char* const kVerticalLeftRight = "QUORVANE - Vertical (left - right), ProfileMaker Reference File";
const char* const kVerticalRightLeft = "QUORVANE - Vertical (right - left)";

// A reference of n sets whose old IDs equal their file index.
void Fill(ReferenceFileData& d, int n, int rowLength)
{
    // Sets are appended in order, so the set at file index i also has old ID i. That lets every
    // expected result below be written as a plain integer. Nothing here deletes the sets after
    // AppendSet.
    for (int i = 0; i < n; ++i) {
        auto* s = new ReferenceFileSet(&d, i, false);
        s->SetOldID(i);
        d.AppendSet(s);
    }
    // lgoRowLength is the row length the position look-ups use. The cases below with a length of 0
    // show that the look-ups needing rows then return no set.
    d.lgoRowLength = rowLength;
}

// A null set maps to -1, so the expected tables can write -1 for "no set at this position".
int IndexOf(ReferenceFileSet* s) { return s ? s->GetIdxInFile() : -1; }
} // namespace

// Each row gives a layout's start and step. In every row where stepX is -1, startX is 1: those are
// the right-to-left layouts, whose first patch lands in the last column (see SdIndexTable: index 0
// of a 4-column grid gives x = 3).
TEST(LayoutOrders, TableHoldsTheEightLayouts)
{
    struct Row
    {
        const char* name;
        int startX, startY, stepX, stepY;
        bool vertical;
    } const rows[] = {
        {"default", 0, 0, 1, 1, false},
        {kHorizontalDefault, 0, 0, 1, 1, false},
        {kHorizontalRightLeft, 1, 0, -1, 1, false},
        {kVerticalLeftRight, 0, 0, 1, 1, true},
        {kVerticalRightLeft, 1, 0, -1, 1, true},
        {"MonacoPROFILER", 0, 0, 1, 1, true},
        {"MonacoProfiler (default, Vertical left - right)", 0, 0, 1, 1, true},
        {"MonacoProfiler (Horizontal right - left)", 1, 0, -1, 1, false},
    };
    // A freshly made tool has a 0 x 0 grid until the caller sets gridColumns and gridRows.
    GFileFormatTool tool;
    EXPECT_EQ(tool.gridColumns, 0);
    EXPECT_EQ(tool.gridRows, 0);
    // FormatMap is static and shared by every tool. GetSDMap adds a record for a name it lacks, so
    // the count is asserted first; a missing name then stops the loop before a lookup could insert
    // it.
    auto& map = GFileFormatTool::FormatMap();
    for (const auto& r : rows) {
        ASSERT_EQ(map.count(r.name), 1u) << r.name;
        const auto rec = tool.GetSDMap(r.name);
        EXPECT_EQ(rec.startX, r.startX) << r.name;
        EXPECT_EQ(rec.startY, r.startY) << r.name;
        EXPECT_EQ(rec.stepX, r.stepX) << r.name;
        EXPECT_EQ(rec.stepY, r.stepY) << r.name;
        EXPECT_EQ(rec.isVertical, r.vertical) << r.name;
    }
    // Names are told apart byte by byte: case matters.
    EXPECT_NE(tool.GetSDMap("MonacoPROFILER").isVertical, tool.GetSDMap("MONACOPROFILER").isVertical);
}

// The table is iterated in byte order of its keys. These comparisons pin that order, which the
// lookups rely on when names differ only in case.
TEST(LayoutOrders, TableIsOrderedByteWise)
{
    GFileFormatTool tool;
    std::vector<std::string> names;
    // Names are collected in the map's iteration order, so a name's position in the vector is its
    // rank in that order.
    for (const auto& entry : GFileFormatTool::FormatMap())
        names.push_back(entry.first);
    // Upper case sorts before lower case, "P" before "r", "default" after every capital.
    const auto pos = [&](const std::string& n) {
        // pos gives the first position of a name, or -1 when the table lacks it.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == n)
                return static_cast<int>(i);
        return -1;
    };
    // The names agree up to index 7, where 'P' (0x50) comes before 'r' (0x72).
    EXPECT_LT(pos("MonacoPROFILER"), pos("MonacoProfiler (Horizontal right - left)"));
    // After "MonacoProfiler (", 'H' (0x48) comes before 'd' (0x64).
    EXPECT_LT(pos("MonacoProfiler (Horizontal right - left)"), pos("MonacoProfiler (default, Vertical left - right)"));
    EXPECT_LT(pos(kHorizontalDefault), pos(kHorizontalRightLeft));
    EXPECT_LT(pos(kVerticalLeftRight), pos(kVerticalRightLeft));
    // "QUORVANE..." starts with 'Q' (0x51), which is below 'd' (0x64), so "default" comes after
    // it.
    EXPECT_LT(pos(kVerticalRightLeft), pos("default"));
}

// Asking about a name with IsNamedLayout leaves the table alone; looking it up with GetSDMap
// inserts a record for it.
TEST(LayoutOrders, UnknownNameIsAddedWithDefaultRecord)
{
    GFileFormatTool tool;
    auto& map = GFileFormatTool::FormatMap();
    // The size is taken before any lookup so the single insertion can be counted.
    const std::size_t before = map.size();
    const char* const unknown = "Press 4 strip order";
    ASSERT_EQ(map.count(unknown), 0u);
    EXPECT_FALSE(GFileFormatTool::IsNamedLayout(unknown));
    EXPECT_EQ(map.size(), before);
    // The first lookup of an unknown name inserts a record like "default": not located, starting
    // at 0,0, stepping 1,1, horizontal.
    const auto rec = tool.GetSDMap(unknown);
    EXPECT_EQ(map.size(), before + 1);
    ASSERT_EQ(map.count(unknown), 1u);
    // Added, but still not one of the layouts.
    EXPECT_FALSE(GFileFormatTool::IsNamedLayout(unknown));
    EXPECT_FALSE(rec.located);
    EXPECT_EQ(rec.startX, 0);
    EXPECT_EQ(rec.startY, 0);
    EXPECT_EQ(rec.stepX, 1);
    EXPECT_EQ(rec.stepY, 1);
    EXPECT_FALSE(rec.isVertical);
    // A second lookup finds the inserted entry, so the table does not grow again.
    tool.GetSDMap(unknown);
    EXPECT_EQ(map.size(), before + 1);
    // Constructing another tool does not rebuild or shrink the table.
    GFileFormatTool second;
    EXPECT_EQ(map.size(), before + 1);
}

// The layouts of the measuring programs share the table: one description per name.
TEST(LayoutOrders, TableHoldsTheMeasuringProgramsLayouts)
{
    GFileFormatTool tool;
    struct Row
    {
        const char* name;
        int startX;
        // located marks a layout without a reading order. GetGridCell refuses such a layout (see
        // "Agfa ColorTune" in the grid test below).
        bool vertical, located;
    } const rows[] = {
        {"Curve2", 1, false, false},          {"QUORVANE Density", 0, false, false},
        {"Onyx", 0, false, false},            {"Bodoni Systems pressSIGN", 0, false, false},
        {"Agfa ColorTune", 0, false, true},   {"MonacoPROFILER", 0, true, false},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(GFileFormatTool::IsNamedLayout(r.name)) << r.name;
        const auto rec = tool.GetSDMap(r.name);
        EXPECT_EQ(rec.startX, r.startX) << r.name;
        EXPECT_EQ(rec.isVertical, r.vertical) << r.name;
        EXPECT_EQ(rec.located, r.located) << r.name;
    }
}

// Grid cells over strips, written out for a 3 x 2 grid of two strips, and the inverse.
TEST(LayoutOrders, GridCellsRunStripByStripAndInvert)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> cells;   // {strip, x, y} of positions 0, 1, 2, ...
    } const cases[] = {
        {kHorizontalDefault, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 0}, {1, 1, 0}}},
        {kHorizontalRightLeft, {{0, 2, 0}, {0, 1, 0}, {0, 0, 0}, {0, 2, 1}, {0, 1, 1}, {0, 0, 1}, {1, 2, 0}}},
        {"Curve2", {{0, 2, 0}, {0, 1, 0}, {0, 0, 0}, {0, 2, 1}}},
        {kVerticalLeftRight, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 2, 0}, {0, 2, 1}, {1, 0, 0}, {1, 0, 1}}},
        {kVerticalRightLeft, {{0, 2, 0}, {0, 2, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 0}, {0, 0, 1}, {1, 2, 0}, {1, 2, 1}}},
        {"MonacoPROFILER", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
    };
    // On a 3 x 2 grid each strip holds six cells, so positions 6 and 7 spill into strip 1. For
    // example, horizontal right-left position 4 is row 1, second from the right: x = 2 - 4 % 3 =
    // 1. Vertical left-right position 3 is column 3 / 2 = 1, y = 3 % 2 = 1.
    for (const auto& c : cases) {
        GFileFormatTool tool;
        tool.gridColumns = 3;
        tool.gridRows = 2;
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            GFileFormatTool::GridCell cell;
            ASSERT_TRUE(tool.GetGridCell(c.name, static_cast<long>(k), cell)) << c.name << " " << k;
            EXPECT_EQ(cell.strip, c.cells[k][0]) << c.name << " " << k;
            EXPECT_EQ(cell.x, c.cells[k][1]) << c.name << " " << k;
            EXPECT_EQ(cell.y, c.cells[k][2]) << c.name << " " << k;
            // GetGridPosition must invert GetGridCell for every listed position of every layout.
            EXPECT_EQ(tool.GetGridPosition(c.name, cell), static_cast<long>(k)) << c.name;
        }
    }
    GFileFormatTool tool;
    tool.gridColumns = 3;
    tool.gridRows = 2;
    GFileFormatTool::GridCell cell;
    EXPECT_FALSE(tool.GetGridCell("Agfa ColorTune", 0, cell));   // located: no reading order
    // A negative position gives no cell.
    EXPECT_FALSE(tool.GetGridCell(kHorizontalDefault, -1, cell));
    // x = 3 lies outside a 3-column grid, and y = 2 outside a 2-row grid; both give -1 rather than
    // a wrapped position.
    cell.x = 3;
    EXPECT_EQ(tool.GetGridPosition(kHorizontalDefault, cell), -1);
    cell.x = 0;
    cell.y = 2;
    EXPECT_EQ(tool.GetGridPosition(kHorizontalDefault, cell), -1);
}

// A reference without a layout in its header lists its sets row by row over the strips
// (the printed order); with one, in that layout's order.
TEST(LayoutOrders, CellLookUpFollowsTheFilesOwnOrder)
{
    // Without a header layout, set i sits at strip * 6 + y * 3 + x on a 3 x 2 grid. For example,
    // set 10 is strip 1, y 1, x 1.
    ReferenceFileData plain;
    Fill(plain, 12, 3);
    ReferenceFileData vertical;
    Fill(vertical, 12, 3);
    // With a header layout set, both look-ups follow that layout's order instead of the printed
    // row order.
    vertical.hasFileFormat = true;
    CopyFixedText(vertical.fileFormat, kVerticalRightLeft);
    for (int i = 0; i < 12; ++i) {
        GFileFormatTool::GridCell cell;
        ASSERT_TRUE(plain.GetCellOfSet(3, 2, i, cell));
        EXPECT_EQ(cell.strip * 6 + cell.y * 3 + cell.x, i);
        EXPECT_EQ(IndexOf(plain.GetFileSetAtCell(3, 2, cell)), i);
        ASSERT_TRUE(vertical.GetCellOfSet(3, 2, i, cell));
        // Vertical right-left fills each strip column by column from the right. Set 9 is the
        // fourth in strip 1 (9 % 6 = 3), so x = 2 - 3 / 2 = 1 and y = 3 % 2 = 1.
        const int within = i % 6;
        EXPECT_EQ(cell.strip, i / 6);
        EXPECT_EQ(cell.x, 2 - within / 2);
        EXPECT_EQ(cell.y, within % 2);
        EXPECT_EQ(IndexOf(vertical.GetFileSetAtCell(3, 2, cell)), i);
    }
    // Strip 2 would start at set 12, past the 12 sets, so no set is found there.
    GFileFormatTool::GridCell beyond{2, 0, 0};
    EXPECT_EQ(plain.GetFileSetAtCell(3, 2, beyond), nullptr);
    GFileFormatTool::GridCell cell;
    // Index 12 is one past the last set, and a grid of 0 columns has no cells; both are refused.
    EXPECT_FALSE(plain.GetCellOfSet(3, 2, 12, cell));
    EXPECT_FALSE(plain.GetCellOfSet(0, 2, 1, cell));
}

// For horizontal layouts, x = index % columns and y = index / columns, with x mirrored for
// right-left. For example, "default" index 5 on 4 columns gives 1,1, and right-left gives 3 - 1 =
// 2. For vertical layouts the roles swap on the row count: left-right index 3 with 3 rows gives x
// = 1, y = 0.
TEST(LayoutOrders, SdIndexTable)
{
    struct Case
    {
        const char* name;
        int columns, rows, index, x, y;
    } const cases[] = {
        {"Onyx", 4, 3, 5, 1, 1},   // unknown: reads like "default"
        {"default", 4, 3, 5, 1, 1},
        {"default", 4, 3, 11, 3, 2},
        {kHorizontalRightLeft, 4, 3, 0, 3, 0},
        {kHorizontalRightLeft, 4, 3, 5, 2, 1},
        {kVerticalLeftRight, 4, 3, 1, 0, 1},
        {kVerticalLeftRight, 4, 3, 3, 1, 0},
        {kVerticalRightLeft, 4, 3, 0, 3, 0},
        {kVerticalRightLeft, 4, 3, 4, 2, 1},
        {"MonacoProfiler (Horizontal right - left)", 5, 2, 7, 2, 1},
    };
    for (const auto& c : cases) {
        GFileFormatTool tool;
        tool.gridColumns = c.columns;
        tool.gridRows = c.rows;
        // The outputs start at -9 so that a call reporting success without writing them would
        // fail.
        int x = -9, y = -9;
        ASSERT_TRUE(tool.GetSDIndex(c.name, c.index, x, y)) << c.name;
        EXPECT_EQ(x, c.x) << c.name << " " << c.index;
        EXPECT_EQ(y, c.y) << c.name << " " << c.index;
    }
}

// Any grid dimension of zero or below makes GetSDIndex fail. The 42 and 43 sentinels show that the
// outputs are left untouched on failure.
TEST(LayoutOrders, SdIndexNeedsAGrid)
{
    for (auto dims : {std::pair<int, int>{0, 3}, {4, 0}, {0, 0}, {-1, 3}}) {
        GFileFormatTool tool;
        tool.gridColumns = dims.first;
        tool.gridRows = dims.second;
        int x = 42, y = 43;
        EXPECT_FALSE(tool.GetSDIndex("default", 1, x, y));
        EXPECT_EQ(x, 42);
        EXPECT_EQ(y, 43);
    }
}

// For a horizontal layout on a 4 x 3 grid, the result is (i % 3) * 4 + i / 3. For example, i = 5
// gives 2 * 4 + 1 = 9. A vertical layout returns the index unchanged.
TEST(LayoutOrders, MapHorizontalToVerticalIndex)
{
    GFileFormatTool tool;
    tool.gridColumns = 4;
    tool.gridRows = 3;
    const int expected[12] = {0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(tool.MapHorizontalToVerticalIndex(kHorizontalDefault, i), expected[i]) << i;
    EXPECT_EQ(tool.MapHorizontalToVerticalIndex("MonacoPROFILER", 7), 7);
    // No rows: no division by zero, no index.
    tool.gridRows = 0;
    EXPECT_EQ(tool.MapHorizontalToVerticalIndex(kHorizontalDefault, 5), -1);
    EXPECT_EQ(tool.MapHorizontalToVerticalIndex(kVerticalLeftRight, 5), 5);
}

TEST(LayoutOrders, VerticalLookUp)
{
    struct Case
    {
        const char* fileFormat;   // header layout, or null
        const char* name;
        int rowLength;
        std::vector<std::pair<unsigned, int>> positions;   // position -> file index (-1 none)
    } const cases[] = {
        {nullptr, kHorizontalDefault, 4, {{0, 0}, {1, 4}, {2, 8}, {3, 1}, {11, 11}}},
        {"MonacoPROFILER", kHorizontalDefault, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, 11}}},
        {kHorizontalDefault, "MonacoPROFILER", 4, {{1, 4}, {3, 1}}},   // the header layout wins
        {nullptr, kHorizontalDefault, 0, {{0, -1}, {1, -1}}},          // no row length: none
        {nullptr, kVerticalLeftRight, 0, {{0, 0}, {5, 5}, {12, -1}}},
        {nullptr, nullptr, 4, {{1, 4}}},                                // no name reads like "default"
    };
    // Each case loads 12 sets. A non-null fileFormat is copied into the fixed-size header field,
    // and hasFileFormat is set so the look-up uses it.
    for (const auto& c : cases) {
        ReferenceFileData d;
        Fill(d, 12, c.rowLength);
        if (c.fileFormat) {
            d.hasFileFormat = true;
            CopyFixedText(d.fileFormat, c.fileFormat);
        }
        for (const auto& p : c.positions)
            EXPECT_EQ(IndexOf(d.GetFileSetByFormat(true, p.first, c.name)), p.second)
                << (c.name ? c.name : "(null)") << " position " << p.first;
    }
}

// Read column by column, a file whose last row is short gives every set exactly once: the
// columns that reach into the short row are one set taller (50 sets of rows of 9 used to
// give four sets twice and four not at all).
TEST(LayoutOrders, VerticalLookUpWithAShortLastRowGivesEverySetOnce)
{
    // Ten sets in rows of 4 leave a last row of two (8, 9). Columns 0 and 1 then hold three sets
    // each and columns 2 and 3 two each, giving the expected order.
    ReferenceFileData ten;
    Fill(ten, 10, 4);
    const int expected[10] = {0, 4, 8, 1, 5, 9, 2, 6, 3, 7};
    for (unsigned p = 0; p < 10; ++p)
        EXPECT_EQ(IndexOf(ten.GetFileSetByFormat(true, p, kHorizontalDefault)), expected[p]) << p;
    // Position 10 is past the last of the ten sets, so no set is found.
    EXPECT_EQ(ten.GetFileSetByFormat(true, 10, kHorizontalDefault), nullptr);

    // This is an exhaustive sweep of 1 to 60 sets with rows of 1 to 12: every set must be read
    // exactly once, whatever the short last row.
    for (int sets = 1; sets <= 60; ++sets)
        for (int rowLength = 1; rowLength <= 12; ++rowLength) {
            ReferenceFileData d;
            Fill(d, sets, rowLength);
            // times counts how often each file index is returned. It must end as all ones.
            std::vector<int> times(static_cast<std::size_t>(sets), 0);
            for (int p = 0; p < sets; ++p) {
                const int index = IndexOf(d.GetFileSetByFormat(true, static_cast<unsigned>(p), kHorizontalDefault));
                ASSERT_GE(index, 0) << sets << " sets, rows of " << rowLength << ", position " << p;
                ++times[static_cast<std::size_t>(index)];
                // Down a column: the set below the previous one, or the top of the next column.
                if (p > 0) {
                    const int before =
                        IndexOf(d.GetFileSetByFormat(true, static_cast<unsigned>(p - 1), kHorizontalDefault));
                    // The next set is either the one below (previous + rowLength) or the top of
                    // the next column. In the ten-set case, 2 follows 9 because 9 % 4 + 1 = 2.
                    EXPECT_TRUE(index == before + rowLength || (index < rowLength && index == before % rowLength + 1))
                        << sets << " sets, rows of " << rowLength << ", position " << p;
                }
            }
            EXPECT_EQ(times, std::vector<int>(static_cast<std::size_t>(sets), 1))
                << sets << " sets, rows of " << rowLength;
        }
}

TEST(LayoutOrders, HorizontalLookUp)
{
    struct Case
    {
        const char* name;
        int sets, rowLength;
        std::vector<std::pair<unsigned, int>> positions;
    } const cases[] = {
        {kHorizontalRightLeft, 12, 4, {{0, 3}, {5, 6}, {11, 8}, {12, -1}, {40, -1}}},
        {kVerticalLeftRight, 12, 3, {{1, 4}, {3, 1}, {11, 11}, {12, -1}}},
        {kVerticalRightLeft, 12, 3, {{0, 3}, {1, 7}, {3, 2}}},
        {kVerticalRightLeft, 13, 3, {{11, 8}, {12, -1}}},   // past the last full column
        {"default", 13, 4, {{12, 12}}},                      // a partial last row still reads
        {"default", 12, 4, {{0, 0}, {7, 7}, {12, -1}}},
        {"default", 12, 0, {{0, -1}, {3, -1}}},
        {kVerticalLeftRight, 12, 0, {{0, -1}}},
        {"default", 0, 4, {{0, -1}}},
        {"default", 12, 4, {{0x80000000u, -1}, {0xFFFFFFFFu, -1}}},
    };
    // Right-left with rows of 4 reads each row from its end. Position 5 is row 1, second from the
    // right, so 4 + 2 = 6. Position 11 is row 2, last from the right, so it is 8.
    for (const auto& c : cases) {
        ReferenceFileData d;
        Fill(d, c.sets, c.rowLength);
        for (const auto& p : c.positions)
            EXPECT_EQ(IndexOf(d.GetFileSetByFormat(false, p.first, c.name)), p.second)
                << c.name << " position " << p.first;
    }
}

// The look-up hands back the very set the reference holds, the same pointer GetSet gives, not a
// new one.
TEST(LayoutOrders, LookUpReturnsTheOwnedSet)
{
    ReferenceFileData d;
    Fill(d, 6, 3);
    ReferenceFileSet* s = d.GetFileSetByFormat(false, 4, "default");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, d.GetSet(4));
    // The largest unsigned position finds nothing, rather than wrapping to a valid index.
    EXPECT_EQ(d.GetFileSetByFormat(true, 0xFFFFFFFFu, "default"), nullptr);
}
