// TargetPage: the main window's preview of one page of the target. It shows the page its
// PagePainter paints at the widget's size, fits itself into its container and shows the
// patch tooltips; the page writers paint from the same PagePainter, never from the widget.
#pragma once

#include "PagePainter.h"

#include <QWidget>

class ReferenceFileData;
class TargetSettings;

class TargetPage : public QWidget
{
public:
    // Patch order flags (PatchPlacement's).
    enum OrderFlag {
        RowByRow = PatchOrderFlag::RowByRow,
        ColumnByColumn = PatchOrderFlag::ColumnByColumn,
        MirrorLeftRight = PatchOrderFlag::MirrorLeftRight,
        MirrorTopBottom = PatchOrderFlag::MirrorTopBottom,
    };

    // `settings` is the record the page is painted from; its scaleFactor follows the
    // widget's size (the on-screen scale the target definition records).
    TargetPage(QWidget *parent, TargetSettings *settings);
    ~TargetPage() override;

    // Builds the painter's grid of `reference`'s sets where `placement` puts them; the page
    // shown becomes 1.
    void setupPatches(ReferenceFileData *reference, const PatchPlacement &placement);

    const PagePainter &painter() const { return m_painter; }
    TargetPatchGrid *grid() { return m_painter.grid(); }
    const PatchPlacement &placement() const { return m_painter.placement(); }
    TargetSettings *targetSettings() const { return m_settings; }
    const TargetSettings &settings() const { return *m_settings; }

    // The page shown (1-based).
    int page() const { return m_page; }
    void showPage(int page);

    int heightForWidth(int w) const override;

    // The footer text of the page shown (also drawn on the page).
    QString footerText() const { return m_painter.footerText(m_page); }
    // Tooltip text for a widget position; empty outside the patches or over an empty slot.
    QString tooltipTextAt(const QPointF &position) const;
    // Sets the record's scaleFactor and the painter's screen size for w x h pixels.
    void scaleToSize(int w, int h);
    // Fits the page into a container of the given size (resizes and moves the page).
    void fitIntoContainer(const QSize &containerSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TargetSettings *m_settings;
    PagePainter m_painter;
    int m_page = 0;
};
