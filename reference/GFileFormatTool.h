// GFileFormatTool: the named patch orders (layouts) and the mapping of a position in a
// layout's reading order to a grid cell (column x, row y, both from 0).
//
// The one table of layouts serves both sides of a measurement: where the instrument put
// the k-th measured patch (the report library's measurement mapping) and which reference
// set stands at a grid cell. Strips (pages) of gridColumns x gridRows follow one another;
// every reading order finishes one strip before it starts the next.
#pragma once

#include <functional>
#include <map>
#include <string>

class GFileFormatTool
{
public:
    // Layout names as stored references and jobs carry them.
    static constexpr const char* kHorizontalDefault = "QUORVANE - Horizontal (default)";
    static constexpr const char* kHorizontalRightLeft = "QUORVANE - Horizontal (right left)";
    static constexpr const char* kVerticalLeftRight = "QUORVANE - Vertical (left - right), ProfileMaker Reference File";
    static constexpr const char* kVerticalRightLeft = "QUORVANE - Vertical (right - left)";
    static constexpr const char* kDensity = "QUORVANE Density";

    struct GFileFormatToolSDMap
    {
        GFileFormatToolSDMap() : GFileFormatToolSDMap(0, 0, false) {}
        GFileFormatToolSDMap(int startX_, int startY_, bool vertical, bool located_ = false, bool named_ = false)
            : startX(startX_), startY(startY_), stepX(startX_ > 0 ? -1 : 1), stepY(startY_ > 0 ? -1 : 1),
              isVertical(vertical), located(located_), named(named_)
        {
        }
        int startX;
        int startY;
        int stepX;
        int stepY;
        bool isVertical;
        // Positions are not in a reading order: each measured patch carries its own
        // strip and cell (page, LOC_X, LOC_Y).
        bool located;
        // One of the layouts the table was built with (false for the default record a
        // look-up of an unknown name adds).
        bool named;
    };

    // One cell of a grid of strips.
    struct GridCell
    {
        int strip = 0;
        int x = 0;   // column
        int y = 0;   // row within the strip
    };

    GFileFormatTool();

    // Copy of the record of `name`; an unknown name is added with the default record.
    GFileFormatToolSDMap GetSDMap(const char* name);
    // True when `name` is one of the built layouts; adds nothing to the table.
    static bool IsNamedLayout(const char* name);
    int MapHorizontalToVerticalIndex(const char* name, int index);
    bool GetSDIndex(const char* name, int index, int& x, int& y);

    // Cell of position `index` of `name`'s reading order, strips one after another. False
    // without a grid, for a negative index and for a located layout.
    bool GetGridCell(const char* name, long index, GridCell& cell);
    // Position of `cell` in `name`'s reading order; -1 outside the grid, without a grid
    // and for a located layout. The inverse of GetGridCell.
    long GetGridPosition(const char* name, const GridCell& cell);

    int gridColumns = 0;
    int gridRows = 0;

    // Looked up by name without building a string per call (std::less<>).
    using FormatTable = std::map<std::string, GFileFormatToolSDMap, std::less<>>;
    static FormatTable& FormatMap();

private:
    static FormatTable sFormatMap;
    static bool sFormatMapBuilt;
};
