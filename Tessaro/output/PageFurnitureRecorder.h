// PageFurnitureRecorder: a paint device that keeps what the page painter draws as vector
// items (filled and stroked paths, text runs, images) instead of pixels, so a vector page
// format can replay the page furniture exactly where the raster writers put it.
//
// Glossary: furniture = everything on a page but the patches (marks, bars, labels, texts,
// logo, header images); device pixel = one pixel of the raster page at the same size, the
// unit of every recorded coordinate (x to the right, y down).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

struct FurnitureItem
{
    enum Kind { Fill, Stroke, Text, Image };

    Kind kind = Fill;
    QColor color;                    // fill, stroke or text colour
    QPainterPath path;               // Fill: the area; Stroke: the centre line (device pixels)
    double penWidth = 0.0;           // Stroke, device pixels
    Qt::PenCapStyle cap = Qt::SquareCap;
    Qt::PenJoinStyle join = Qt::BevelJoin;
    QString text;                    // Text: one run on one baseline
    QFont font;                      // Text: family, weight and style
    double pixelSize = 0.0;          // Text: em size, device pixels
    QPointF baseline;                // Text: start of the baseline, device pixels
    QImage image;                    // Image: opaque RGB888 (alpha flattened over white)
    QSize imageSize;                 // Image: the source pixels drawn
    QRectF target;                   // Image: where it lands, device pixels
};

// Whether `path` is made of horizontal and vertical lines only (no curve, no slant).
bool IsAxisAligned(const QPainterPath &path);

class PageFurnitureEngine;

class PageFurnitureRecorder : public QPaintDevice
{
public:
    // A surface of `size` device pixels. Fonts resolve as on a QImage (96 dpi logical), so
    // texts get the sizes they get on the raster page.
    explicit PageFurnitureRecorder(const QSize &size);
    ~PageFurnitureRecorder() override;

    QPaintEngine *paintEngine() const override;
    const std::vector<FurnitureItem> &items() const { return m_items; }
    std::vector<FurnitureItem> &items() { return m_items; }
    QSize size() const { return m_size; }
    // Off: Image items carry their place and size only, not the pixels.
    void setRecordImagePixels(bool on) { m_imagePixels = on; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class PageFurnitureEngine;
    QSize m_size;
    std::vector<FurnitureItem> m_items;
    bool m_imagePixels = true;
    std::unique_ptr<PageFurnitureEngine> m_engine;
};
