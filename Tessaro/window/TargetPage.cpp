// The preview widget of a target page.
#include "TargetPage.h"

#include "TargetSettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include <climits>

// `settings` is kept as a pointer so scaleToSize can write its scaleFactor, and the painter also
// receives the same record.
TargetPage::TargetPage(QWidget *parent, TargetSettings *settings)
    : QWidget(parent), m_settings(settings), m_painter(*settings)
{
    // Without mouse tracking, move events arrive only while a button is held, and the patch
    // tooltips would not follow the pointer.
    setMouseTracking(true);
}

TargetPage::~TargetPage() = default;

void TargetPage::setupPatches(ReferenceFileData *reference, const PatchPlacement &placement)
{
    m_painter.setupPatches(reference, placement);
    m_page = 1;
}

void TargetPage::showPage(int page)
{
    m_page = page;
    update();
}

int TargetPage::heightForWidth(int w) const
{
    // The 10 pixels added match the 10 that fitIntoContainer keeps back, so this is the height the
    // page gets in a container w + 10 wide with no height limit.
    return PagePainter::fittedSize(*m_settings, QSize(w + 10, INT_MAX)).height();
}

void TargetPage::scaleToSize(int w, int h)
{
    m_settings->scaleFactor = m_painter.showAt(QSize(w, h));
}

void TargetPage::fitIntoContainer(const QSize &containerSize)
{
    const QSize fitted = PagePainter::fittedSize(*m_settings, containerSize);
    resize(fitted);
    // Centres the page inside the container less a 10-pixel margin; a 800 x 600 container with a
    // fitted 700 x 500 page moves it to (45, 45).
    move((containerSize.width() - 10 - fitted.width()) / 2, (containerSize.height() - 10 - fitted.height()) / 2);
}

QString TargetPage::tooltipTextAt(const QPointF &position) const
{
    return m_painter.tooltipTextAt(position, size(), m_page);
}

bool TargetPage::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of the watched object refits the page to that object's new size; the event is still
    // passed on, not consumed.
    if (event->type() == QEvent::Resize)
        fitIntoContainer(static_cast<QResizeEvent *>(event)->size());
    return QWidget::eventFilter(watched, event);
}

void TargetPage::resizeEvent(QResizeEvent *event)
{
    // The scale is recomputed before the base handler, so the next paint and tooltip lookups use
    // the new size.
    scaleToSize(width(), height());
    QWidget::resizeEvent(event);
}

void TargetPage::mouseMoveEvent(QMouseEvent *event)
{
    const QString text = tooltipTextAt(event->position());
    // An empty text leaves any tooltip already shown alone; a timeout of -1 lets Qt choose how
    // long it stays.
    if (!text.isEmpty())
        QToolTip::showText(event->globalPosition().toPoint(), text, nullptr, QRect(), -1);
    QWidget::mouseMoveEvent(event);
}

void TargetPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paintScreen(painter, size(), m_page);
}
