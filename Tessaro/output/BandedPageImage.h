#pragma once
// The painted page graphics of a raster page, held a band of rows at a time.
//
// The image spans the whole page in address space (a reserved mapping, never committed as
// a whole), so every band is painted in page coordinates with the painter clipped to the
// band's rows (plus a margin above and below, painted and not used). Only those rows take
// memory; a band's rows are given back before the next band is painted. The memory of a
// band is one buffer (a memfd), mapped in at each band's rows, so a band costs one
// mapping instead of a fault and a cleared memory page per 4 KiB.
//
// Where a clip edge cuts an aliased shape or a stroke, the rasterisers step its edges from
// another row and may round a pixel differently from the whole-page painting. Such shapes
// (all but rectangles and straight lines on the pixel grid, unscaled images and
// anti-aliased text) are kept together: a band never ends inside one of their row ranges,
// so each is painted whole within one band's clip. A band grows past its height for a
// shape taller than it.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QSize;

class BandedPageImage
{
public:
    static constexpr std::size_t kBandBytes = std::size_t(8) << 20; // rows of a band, ARGB32
    static constexpr int kMargin = 16; // rows painted on each side of a band and not used

    // A page of width x height pixels painted `bandRows` rows at a time (0: as many rows as
    // fit in kBandBytes; height or more: the whole page at once).
    BandedPageImage(int width, int height, int bandRows = 0);
    ~BandedPageImage();
    BandedPageImage(const BandedPageImage &) = delete;
    BandedPageImage &operator=(const BandedPageImage &) = delete;

    using Painter = std::function<void(QPainter &)>;
    // The row ranges of the shapes `paint` draws on a page of `pageSize` that a clip edge
    // may not cut, with a few rows to spare.
    static std::vector<std::pair<int, int>> shapeRows(const QSize &pageSize, const Painter &paint);
    // Row ranges, first and last row inclusive, that no band edge may cut.
    void setKeepTogether(std::vector<std::pair<int, int>> rows) { m_keepTogether = std::move(rows); }

    // False when the address space could not be reserved.
    bool isNull() const { return m_image.isNull(); }
    int bandRows() const { return m_bandRows; }

    // The painted row y (0 ≤ y < height), ARGB32. Paints the band holding y first, when
    // y lies past the band painted last; rows are asked for top to bottom.
    const uint32_t *line(int y);

    // Paints one band: `paint` draws the whole page on a painter clipped to the band.
    void setPainter(Painter paint) { m_paint = std::move(paint); }

private:
    // Bytes of one row, ARGB32.
    std::size_t rowBytes() const { return std::size_t(4) * static_cast<std::size_t>(m_width); }
    void paintBand(int top);
    int bandEndFrom(int top) const;
    void release(int firstRow, int endRow);
    bool mapBand(int firstRow, int endRow);

    void *m_memory = nullptr;
    std::size_t m_mappedBytes = 0;
    int m_bandFd = -1;                        // the band buffer; -1: bands fault in anonymous memory
    std::size_t m_bandFdBytes = 0;
    std::size_t m_bandFrom = 0, m_bandTo = 0; // bytes of the reservation mapped to the buffer
    QImage m_image;
    int m_width = 0, m_height = 0, m_bandRows = 0;
    int m_paintedFirst = 0, m_paintedEnd = 0; // rows painted last, margins included
    int m_bandTop = 0, m_bandEnd = 0;         // rows of the band painted last, margins not counted
    std::vector<std::pair<int, int>> m_keepTogether;
    Painter m_paint;
};
