// Main window: the page painter in the page area, the page update after each refresh (the
// session's placement handed to the painter, page navigation) and turning pages.
#include "Tessaro.h"

#include "TargetPage.h"
#include "TargetPatchGrid.h"

#include <QLabel>
#include <QScrollArea>
#include <QSlider>

#include <algorithm>

void Tessaro::createTargetPage()
{
    targetPage = new TargetPage(ui.pageHolder, &session.liveRecord());
    targetPage->setObjectName(QStringLiteral("targetPage"));
    // The page follows the size of the visible page area and centres itself in it.
    ui.scrollArea_2->installEventFilter(targetPage);
    targetPage->show();
    ui.scrollArea_2->resize(ui.scrollArea_2->size());
    fitPageIntoContainer();
}

void Tessaro::fitPageIntoContainer()
{
    if (!targetPage)
        return;
    targetPage->fitIntoContainer(ui.scrollArea_2->size());
    // A hidden page gets its resize event only when shown; the scale is needed before.
    targetPage->scaleToSize(targetPage->width(), targetPage->height());
}

void Tessaro::updatePages()
{
    handReferenceToPainter();

    // The painter and the writers expect at least one page.
    const int pages = std::max(1, settings.numberOfPages);
    {
        const QSignalBlocker blocker(ui.horizontalSliderPage);
        ui.horizontalSliderPage->setMaximum(pages);
        ui.horizontalSliderPage->setValue(1);
    }
    setPageLabel(1, pages);
    showPainterPage(1);
}

void Tessaro::showPainterPage(int page)
{
    if (targetPage)
        targetPage->showPage(page);
    ui.pageHolder->update();
}

void Tessaro::relabelPatches()
{
    if (targetPage && targetPage->grid()) {
        targetPage->grid()->assignIdsAndNames(!settings.useReferenceID, !settings.useReferenceName);
        targetPage->update();
    }
}

void Tessaro::handReferenceToPainter()
{
    if (!targetPage || !session.reference())
        return;
    // The window may have grown since the last fit; the grid takes the page's scale.
    fitPageIntoContainer();
    targetPage->setupPatches(session.reference(), session.placement());
    targetPage->update();
}
