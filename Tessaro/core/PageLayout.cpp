// Page layout run, tightening step and reset of the patch settings.
#include "PageLayout.h"

#include "InstrumentCatalogue.h"
#include "TargetSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How many cells of `step` um fit in `length` um; below 2 (zero, negative, or
// an unusable step) it is 1, and huge values are clamped to stay an int.
int cellsThatFit(double length, double step)
{
    if (!(step > 0) || !std::isfinite(length) || !std::isfinite(step))
        return 1;
    const double count = std::trunc(length / step);
    if (count < 2)
        return 1;
    if (count > std::numeric_limits<int>::max() / 4)
        return std::numeric_limits<int>::max() / 4;
    return static_cast<int>(count);
}

int ceilDiv(long long a, long long b)
{
    return static_cast<int>((a + b - 1) / b);
}

struct Grid
{
    int columns = 1;
    int rows = 1;
};

// Columns and rows that fit the available area at the base patch size, less any wished
// counts (the tightening limits are not applied here).
Grid wishedGrid(const TargetSettings &s)
{
    const QSizeF area = s.availableTargetSize();
    Grid g{cellsThatFit(area.width(), s.minPatchSizeX + s.patchMarginX),
           cellsThatFit(area.height(), s.minPatchSizeY + s.patchMarginY)};
    if (s.desiredPatchesX > 0 && s.desiredPatchesX < g.columns)
        g.columns = s.desiredPatchesX;
    if (s.desiredPatchesY > 0 && s.desiredPatchesY < g.rows)
        g.rows = s.desiredPatchesY;
    return g;
}

// The least grid that reaches the instrument's minimum target size, as far as `wished`
// allows; 1 x 1 for instruments without a minimum.
Grid minimumGrid(const TargetSettings &s, const Grid &wished)
{
    if (!s.hasMinimumTargetSize())
        return {};
    auto cells = [](double step, int most) {
        if (!(step > 0) || !std::isfinite(step))
            return 1;
        const double needed = std::ceil(TargetSettings::kMinTargetSize / step);
        return std::clamp(static_cast<int>(std::min(needed, 1e6)), 1, std::max(most, 1));
    };
    return {cells(s.minPatchSizeX + s.patchMarginX, wished.columns),
            cells(s.minPatchSizeY + s.patchMarginY, wished.rows)};
}

} // namespace

int PageLayout::runLayout(TargetSettings &s, int depth)
{
    const bool again = runOnce(s);
    int deepest = depth;
    if (again && depth < kMaxDepth)
        deepest = runLayout(s, depth + 1);
    if (depth == 0) {
        s.columnLimit = 0;
        s.rowLimit = 0;
    }
    return deepest;
}

bool PageLayout::runOnce(TargetSettings &s)
{
    // Every run starts again from the base size: an earlier enlargement is dropped.
    s.patchSizeX = s.minPatchSizeX;
    s.patchSizeY = s.minPatchSizeY;

    const Grid wished = wishedGrid(s);
    int columns = wished.columns;
    int rows = wished.rows;
    if (s.columnLimit > 0 && s.columnLimit < columns)
        columns = s.columnLimit;
    if (s.rowLimit > 0 && s.rowLimit < rows)
        rows = s.rowLimit;

    const int count = s.patchCount;
    bool again = false;
    if (count <= 0) {
        // Nothing to place: one empty cell on one page keeps the painter and
        // the writers, which expect a page, out of divisions by zero.
        s.patchesX = 1;
        s.patchesY = 1;
        s.numberOfPages = 1;
    } else {
        // A verification frame takes the outer cells of every page: the patches go inside.
        const bool framed = s.verificationPatches && columns >= 3 && rows >= 3;
        const int frame = framed ? 2 : 0;
        const int rowsNeeded = ceilDiv(count, columns - frame) + frame;
        rows = std::min(rowsNeeded, rows);
        if (rows == 1 + frame)
            columns = std::min(columns, count + frame);
        // A short reference would make a strip below the instrument's minimum target
        // size: fewer columns give it more rows, and a grid still too small keeps empty
        // cells, as far as the page and the wished counts allow.
        const Grid least = minimumGrid(s, wished);
        if (rows < least.rows) {
            columns = std::max(least.columns, std::min(columns, ceilDiv(count, least.rows)));
            rows = std::max(std::min(ceilDiv(count, columns), wished.rows), least.rows);
        }
        columns = std::max(columns, least.columns);
        if (framed) {
            columns = std::max(columns, 3);
            rows = std::max(rows, 3);
        }
        s.patchesX = columns;
        s.patchesY = rows;

        // With a frame, every page holds (columns - 2) x (rows - 2) patches: enough pages
        // for all of them (a count from the share of frame cells could leave the last ones out).
        const long long perPage = static_cast<long long>(columns) * rows;
        if (s.hasVerificationFrame())
            s.numberOfPages = ceilDiv(count, static_cast<long long>(columns - 2) * (rows - 2));
        else
            s.numberOfPages = ceilDiv(count, perPage);
        s.numberOfPages = std::max(s.numberOfPages, 1);

        if (s.optimizeTilePosition)
            again = tighten(s);
    }

    s.targetSize = QSizeF((s.patchSizeX + s.patchMarginX) * s.patchesX,
                          (s.patchSizeY + s.patchMarginY) * s.patchesY);
    return again;
}

bool PageLayout::tighten(TargetSettings &s)
{
    const long long pages = s.numberOfPages;
    const long long freePlaces = static_cast<long long>(s.patchesY) * s.patchesX * pages
                                 - (s.patchCount + static_cast<long long>(s.verificationPatchCount()) * pages);

    // Rows and columns that the minimum target size needs are never free.
    const Grid least = minimumGrid(s, wishedGrid(s));
    const int freeRows = std::min(static_cast<int>(std::trunc(static_cast<double>(freePlaces) /
                                                              static_cast<double>(s.patchesX * pages))),
                                  s.patchesY - least.rows);
    if (freeRows > 0) {
        s.rowLimit = s.patchesY - freeRows;
        return true;
    }
    const int freeColumns = std::min(static_cast<int>(std::trunc(static_cast<double>(freePlaces) /
                                                                 static_cast<double>(s.patchesY * pages))),
                                     s.patchesX - least.columns);
    if (freeColumns > 0) {
        s.columnLimit = s.patchesX - freeColumns;
        return true;
    }
    if (s.fillPage) {
        // The separators are deliberately not subtracted: the filled grid is
        // wider than the area by the separators.
        const QSizeF area = s.availableTargetSize();
        s.patchSizeX = std::max(std::round(area.width() / s.patchesX), s.minPatchSizeX);
        s.patchSizeY = std::max(std::round(area.height() / s.patchesY), s.minPatchSizeY);
    }
    return false;
}

void PageLayout::resetToDefault(TargetSettings &s, DevOption instrument)
{
    s.patchMarginX = 0;
    s.patchMarginY = 0;
    InstrumentCatalogue::updateMinimumPatchSize(s);
    s.patchSizeX = s.minPatchSizeX;
    s.patchSizeY = s.minPatchSizeY;
    if (instrument == DevOption::TintoraVestraZqTextile) {
        s.patchMarginX = 1000;
        s.patchMarginY = 1000;
    }
    s.desiredPatchesX = 0;
    s.desiredPatchesY = 0;
    s.rowByRow = true;
    s.invertHorizontal = false;
    s.invertVertical = false;
}
