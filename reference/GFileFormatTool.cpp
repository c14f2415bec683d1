// GFileFormatTool: the process-wide table of named patch orders and the mapping of a
// position in a layout's reading order to a grid cell. Glossary: vertical layout =
// positions run down a column first; startX/startY = 1 when reading starts at the
// rightmost column / bottom row; located layout = every measured patch names its cell.
#include "GFileFormatTool.h"

#include <string_view>

GFileFormatTool::FormatTable GFileFormatTool::sFormatMap;
bool GFileFormatTool::sFormatMapBuilt = false;

namespace
{
using Record = GFileFormatTool::GFileFormatToolSDMap;
Record Rows(int startX) { return Record(startX, 0, false, false, true); }
Record Columns(int startX) { return Record(startX, 0, true, false, true); }
}

GFileFormatTool::FormatTable& GFileFormatTool::FormatMap()
{
    if (!sFormatMapBuilt) {
        sFormatMap["default"] = Rows(0);
        sFormatMap[kHorizontalDefault] = Rows(0);
        sFormatMap[kHorizontalRightLeft] = Rows(1);
        sFormatMap[kVerticalLeftRight] = Columns(0);
        sFormatMap[kVerticalRightLeft] = Columns(1);
        sFormatMap["MonacoPROFILER"] = Columns(0);
        sFormatMap["MonacoProfiler (default, Vertical left - right)"] = Columns(0);
        sFormatMap["MonacoProfiler (Horizontal right - left)"] = Rows(1);
        // The layouts named by measuring programs: all read row by row, "Curve2" from the
        // right like the other right-to-left layouts.
        sFormatMap["Curve2"] = Rows(1);
        for (const char* name :
             {kDensity, "Onyx", "ColorGATE", "Scanvec Amiable", "ColorBurst", "Roland VersaWorks",
              "DURST_DENSTEST", "GMG_Color", "DuPont Cromanet CS", "Ergosoft PosterPrint V9", "Mimaki RasterLink",
              "Mimaki Profiling", "Bodoni Systems pressSIGN"})
            sFormatMap[name] = Rows(0);
        sFormatMap["Agfa ColorTune"] = Record(0, 0, false, true, true);
        sFormatMapBuilt = true;
    }
    return sFormatMap;
}

GFileFormatTool::GFileFormatTool() { FormatMap(); }

// A missing name (null) reads like "default" rather than adding an empty key.
GFileFormatTool::GFileFormatToolSDMap GFileFormatTool::GetSDMap(const char* name)
{
    FormatTable& map = FormatMap();
    const std::string_view key = name ? name : "default";
    auto it = map.find(key);
    if (it == map.end())
        it = map.emplace(std::string(key), GFileFormatToolSDMap()).first;
    return it->second;
}

bool GFileFormatTool::IsNamedLayout(const char* name)
{
    const auto& map = FormatMap();
    const auto it = map.find(name ? name : "default");
    return it != map.end() && it->second.named;
}

int GFileFormatTool::MapHorizontalToVerticalIndex(const char* name, int index)
{
    const GFileFormatToolSDMap r = GetSDMap(name);
    if (r.isVertical)
        return index;
    // Without rows there is no stored row to map into.
    if (gridRows <= 0)
        return -1;
    return (index % gridRows) * gridColumns + index / gridRows;
}

bool GFileFormatTool::GetSDIndex(const char* name, int index, int& x, int& y)
{
    if (gridColumns <= 0 || gridRows <= 0)
        return false;
    const GFileFormatToolSDMap r = GetSDMap(name);
    int column;
    int row;
    if (r.isVertical) {
        column = index / gridRows;
        row = index % gridRows;
    } else {
        row = index / gridColumns;
        column = index % gridColumns;
    }
    x = (gridColumns - 1) * r.startX + column * r.stepX;
    y = (gridRows - 1) * r.startY + row * r.stepY;
    return true;
}

bool GFileFormatTool::GetGridCell(const char* name, long index, GridCell& cell)
{
    if (gridColumns <= 0 || gridRows <= 0 || index < 0 || GetSDMap(name).located)
        return false;
    const long perStrip = static_cast<long>(gridColumns) * gridRows;
    int x = 0;
    int y = 0;
    if (!GetSDIndex(name, static_cast<int>(index % perStrip), x, y))
        return false;
    cell.strip = static_cast<int>(index / perStrip);
    cell.x = x;
    cell.y = y;
    return true;
}

long GFileFormatTool::GetGridPosition(const char* name, const GridCell& cell)
{
    if (gridColumns <= 0 || gridRows <= 0 || cell.strip < 0 || cell.x < 0 || cell.x >= gridColumns || cell.y < 0 ||
        cell.y >= gridRows)
        return -1;
    const GFileFormatToolSDMap r = GetSDMap(name);
    if (r.located)
        return -1;
    const long column = r.startX > 0 ? gridColumns - 1 - cell.x : cell.x;
    const long row = r.startY > 0 ? gridRows - 1 - cell.y : cell.y;
    const long within = r.isVertical ? column * gridRows + row : row * gridColumns + column;
    return static_cast<long>(cell.strip) * gridColumns * gridRows + within;
}
