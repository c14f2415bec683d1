// PagePainter: paints one page of a colour target (positioning marks, reference area,
// headers, logo, footer, Desk labels, patches, starting lines, borders) onto any paint
// device, for the preview widget and the page writers alike. It is a plain object: the page
// number and the surface size are arguments of each paint, so pages can be painted on
// several threads at once, each with its own QPainter.
//
// Glossary: mark origin = the header offset of the page (borders plus the left furniture);
// patch-area origin = the mark origin moved past the auto-positioning band; px(v) = a
// length v in um times the paint's scale (pixels per um); font unit = the point size that
// makes a font of size f about f mm high on the page; screen size = the size in pixels the
// page is shown at, which the preview bitmap and the DCS composite are painted from.
#pragma once

#include "PatchPlacement.h"
#include "TargetPatchGrid.h"

#include <QPointF>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class ReferenceFileData;
class TargetSettings;

class PagePainter
{
public:
    explicit PagePainter(const TargetSettings &settings);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // Builds a new grid of `reference`'s sets where `placement` puts them (the placement is
    // kept for the page writers).
    void setupPatches(ReferenceFileData *reference, const PatchPlacement &placement);

    // The page as shown on screen: white, furniture, the patches in display colours, the
    // target frame and the auto-positioning borders, scaled to `size`.
    void paintScreen(QPainter &painter, const QSize &size, int page) const;
    // The page for output into a surface of imageSize pixels: everything but the patch
    // fills, the target frame and the borders, which the writers draw themselves.
    void paintOutput(QPainter &painter, const QSize &imageSize, int page) const;

    // Pixels per um of a w x h surface (the page fitted to its limiting side); `fallback`
    // for a page of no size.
    static double scaleFor(const TargetSettings &settings, int w, int h, double fallback);
    // The size of the page fitted into a container (5 px kept free on every side).
    static QSize fittedSize(const TargetSettings &settings, const QSize &container);

    // The size the page is shown at; the preview bitmap and the DCS composite follow it.
    void setScreenSize(const QSize &size) { m_screenSize = size; }
    // Shows the page at `size` and returns the scale it is shown at, which the target
    // definition records (the settings' scaleFactor).
    double showAt(const QSize &size);
    QSize screenSize() const { return m_screenSize; }

    // The footer text of `page` (also drawn on the page).
    QString footerText(int page) const;
    // Tooltip text at a position of the page painted at `size`; empty outside the patches or
    // over an empty slot.
    QString tooltipTextAt(const QPointF &position, const QSize &size, int page) const;

    TargetPatchGrid *grid() { return m_grid.get(); }
    const TargetPatchGrid *grid() const { return m_grid.get(); }
    // The placement of the last setupPatches (empty before).
    const PatchPlacement &placement() const { return m_placement; }
    const TargetSettings &settings() const { return m_settings; }

private:
    struct Painting;

    void paintPage(Painting &p, bool screen) const;
    static void drawAutopositioningMarks(Painting &p);
    static void drawManualMarks(Painting &p);
    static void drawReferenceArea(Painting &p);
    static void drawLeftHeader(Painting &p);
    static void drawLogo(Painting &p);
    static void drawRightHeader(Painting &p);
    void drawFooter(Painting &p) const;
    static void drawDeskLabels(Painting &p);
    void drawPatchesAndFrame(Painting &p) const;
    static void drawStartingLines(Painting &p);
    void drawAutopositioningBorders(Painting &p) const;

    const TargetSettings &m_settings;
    std::unique_ptr<TargetPatchGrid> m_grid;
    PatchPlacement m_placement;
    QSize m_screenSize;
    // Survives the grids, so every refresh after the first finds its ink mixtures.
    DisplayColourCache m_colourCache;
};
