// The recording paint engine: every primitive becomes a path, a text run or an image in
// device pixels, with the painter's transform already applied.
#include "PageFurnitureRecorder.h"

#include "Units.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>
#include <QTransform>

#include <cmath>

// Draw calls arrive in untransformed coordinates, so the engine keeps the painter's pen, brush and
// transform from updateState and applies the transform to each recorded item; items go straight
// into the recorder's list through friend access.
class PageFurnitureEngine : public QPaintEngine
{
public:
    // Claiming every feature makes QPainter pass each primitive here instead of breaking it down
    // itself.
    explicit PageFurnitureEngine(PageFurnitureRecorder &recorder)
        : QPaintEngine(QPaintEngine::AllFeatures), m_recorder(recorder)
    {
    }

    bool begin(QPaintDevice *) override
    {
        setActive(true);
        return true;
    }
    bool end() override
    {
        setActive(false);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    // Only pen, brush and transform are kept; clipping, opacity and composition changes are not
    // recorded.
    void updateState(const QPaintEngineState &state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            m_pen = state.pen();
        if (dirty & DirtyBrush)
            m_brush = state.brush();
        if (dirty & DirtyTransform)
            m_transform = state.transform();
    }

    void drawPath(const QPainterPath &path) override { add(path, true); }

    // A polyline stays open and is recorded as a stroke only; the other modes close the path,
    // which may then also be filled with their fill rule.
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override
    {
        if (pointCount <= 0)
            return;
        QPainterPath path;
        path.moveTo(points[0]);
        for (int i = 1; i < pointCount; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        add(path, mode != PolylineMode);
    }

    // The integer overloads convert to floating point and forward, so each primitive is recorded
    // in one place.
    void drawPolygon(const QPoint *points, int pointCount, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < pointCount; ++i)
            polygon.append(QPointF(points[i]));
        drawPolygon(polygon.constData(), pointCount, mode);
    }

    void drawRects(const QRectF *rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            add(path, true);
        }
    }

    void drawRects(const QRect *rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    // Lines are never filled, only stroked.
    void drawLines(const QLineF *lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i) {
            QPainterPath path;
            path.moveTo(lines[i].p1());
            path.lineTo(lines[i].p2());
            add(path, false);
        }
    }

    void drawLines(const QLine *lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }

    void drawEllipse(const QRectF &rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        add(path, true);
    }

    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        // A null image or an empty target rectangle records nothing.
        if (image.isNull() || r.isEmpty())
            return;
        FurnitureItem item;
        item.kind = FurnitureItem::Image;
        // imageSize is the source rectangle rounded out to whole pixels; target is the bounding
        // rectangle of the mapped draw rectangle.
        item.imageSize = sr.toAlignedRect().size();
        item.target = m_transform.mapRect(r);
        // Without image pixels, the item records only where the image goes and how many source
        // pixels it had.
        if (!m_recorder.m_imagePixels) {
            m_recorder.m_items.push_back(std::move(item));
            return;
        }
        QImage part = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
        // No transparency in the output: alpha is flattened over the white paper here.
        QImage opaque(part.size(), QImage::Format_RGB888);
        // Drawing the ARGB part over white flattens alpha; a half-transparent black pixel becomes
        // mid grey.
        opaque.fill(Qt::white);
        {
            QPainter p(&opaque);
            p.drawImage(0, 0, part);
        }
        item.image = opaque;
        m_recorder.m_items.push_back(std::move(item));
    }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        const QString text = textItem.text();
        // Text drawn with no pen is invisible on the raster page, so it is not recorded.
        if (text.isEmpty() || m_pen.style() == Qt::NoPen)
            return;
        const QFont font = textItem.font();
        // The em size comes from the pixel size or from points at the device's logical dpi: 12 pt
        // at 96 dpi is 16 px, and a transform scale of 2 makes it 32.
        double pixels = font.pixelSize() > 0 ? font.pixelSize()
                                              : font.pointSizeF() * m_recorder.logicalDpiY() / 72.0;
        FurnitureItem item;
        item.kind = FurnitureItem::Text;
        item.color = m_pen.color();
        item.text = text;
        item.font = font;
        item.pixelSize = pixels * scale();
        item.baseline = m_transform.map(p);
        m_recorder.m_items.push_back(std::move(item));
    }

private:
    // Uniform scale of the transform (the page painter neither rotates nor shears).
    double scale() const { return std::sqrt(std::abs(m_transform.determinant())); }

    // One path may yield a fill and a stroke item; the fill is pushed first so a replay strokes
    // over it.
    void add(const QPainterPath &path, bool fillable)
    {
        if (fillable && m_brush.style() != Qt::NoBrush) {
            FurnitureItem item;
            item.kind = FurnitureItem::Fill;
            item.color = m_brush.color();
            item.path = m_transform.map(path);
            item.path.setFillRule(path.fillRule());
            m_recorder.m_items.push_back(std::move(item));
        }
        if (m_pen.style() != Qt::NoPen && m_pen.brush().style() != Qt::NoBrush) {
            FurnitureItem item;
            item.kind = FurnitureItem::Stroke;
            item.color = m_pen.color();
            item.path = m_transform.map(path);
            // A cosmetic pen is one device pixel wide whatever the transform.
            item.penWidth = m_pen.isCosmetic() ? std::max(1.0, m_pen.widthF()) : m_pen.widthF() * scale();
            // A width of 0 after scaling falls back to one device pixel.
            if (item.penWidth <= 0.0)
                item.penWidth = 1.0;
            item.cap = m_pen.capStyle();
            item.join = m_pen.joinStyle();
            m_recorder.m_items.push_back(std::move(item));
        }
    }

    PageFurnitureRecorder &m_recorder;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

// The recorder owns its engine; the engine keeps a reference back to push items.
PageFurnitureRecorder::PageFurnitureRecorder(const QSize &size)
    : m_size(size), m_engine(std::make_unique<PageFurnitureEngine>(*this))
{
}

PageFurnitureRecorder::~PageFurnitureRecorder() = default;

// Any curve element fails the test; a line passes when it keeps the x or the y of the element
// before it: (0,0) to (10,0) passes, (0,0) to (10,5) does not.
bool IsAxisAligned(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo() || e.type == QPainterPath::CurveToDataElement)
            return false;
        if (i > 0 && e.isLineTo()) {
            const QPainterPath::Element from = path.elementAt(i - 1);
            if (from.x != e.x && from.y != e.y)
                return false;
        }
    }
    return true;
}

QPaintEngine *PageFurnitureRecorder::paintEngine() const
{
    return m_engine.get();
}

int PageFurnitureRecorder::metric(PaintDeviceMetric metric) const
{
    // At 96 dpi a width of 960 pixels is 10 inches, which the mm cases below turn into millimetres
    // with Units::kMillimetresPerInch.
    constexpr int kLogicalDpi = 96; // as a QImage with its default dots per metre
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return qRound(m_size.width() * Units::kMillimetresPerInch / kLogicalDpi);
    case PdmHeightMM:
        return qRound(m_size.height() * Units::kMillimetresPerInch / kLogicalDpi);
    case PdmNumColors:
        return 0;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kLogicalDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The device ratio is 1, reported in the fixed-point form Qt expects for this metric.
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    // Metrics not listed above report 0.
    return 0;
}
