#include "BandedPageImage.h"

#include "PageFurnitureRecorder.h"
#include "SpeedMechanisms.h"

#include <QPainter>
#include <QPainterPath>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {
// The raw pixel a band starts from, as the whole-page image was filled.
constexpr uint32_t kBackground = 255u;

std::size_t PageBytes() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
}

BandedPageImage::BandedPageImage(int width, int height, int bandRows)
    : m_width(std::max(0, width))
    , m_height(std::max(0, height))
{
    if (m_width == 0 || m_height == 0)
        return;
    const std::size_t fitting = std::max<std::size_t>(1, kBandBytes / rowBytes());
    const std::size_t rows = bandRows > 0 ? static_cast<std::size_t>(bandRows) : fitting;
    m_bandRows = static_cast<int>(std::min<std::size_t>(rows, static_cast<std::size_t>(m_height)));

    // Reserved, not committed: untouched rows cost no memory.
    m_mappedBytes = rowBytes() * static_cast<std::size_t>(m_height);
    void *memory = mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (memory == MAP_FAILED) {
        m_mappedBytes = 0;
        return;
    }
    m_memory = memory;
    m_image = QImage(static_cast<uchar *>(m_memory), m_width, m_height, static_cast<qsizetype>(rowBytes()),
                     QImage::Format_ARGB32);
}

BandedPageImage::~BandedPageImage()
{
    m_image = QImage();
    if (m_memory)
        munmap(m_memory, m_mappedBytes);
    if (m_bandFd >= 0)
        close(m_bandFd);
}

const uint32_t *BandedPageImage::line(int y)
{
    if (y >= m_bandEnd || y < m_bandTop)
        paintBand(y);
    return reinterpret_cast<const uint32_t *>(m_image.constScanLine(y));
}

void BandedPageImage::release(int firstRow, int endRow)
{
    // Whole memory pages only: a page shared with a row that stays is kept.
    const std::size_t pageBytes = PageBytes();
    std::size_t from = rowBytes() * static_cast<std::size_t>(firstRow);
    std::size_t to = rowBytes() * static_cast<std::size_t>(endRow);
    from = (from + pageBytes - 1) / pageBytes * pageBytes;
    to = to / pageBytes * pageBytes;
    if (from < to)
        madvise(static_cast<char *>(m_memory) + from, to - from, MADV_DONTNEED);
}

bool BandedPageImage::mapBand(int firstRow, int endRow)
{
    const std::size_t pageBytes = PageBytes();
    const std::size_t from = rowBytes() * static_cast<std::size_t>(firstRow) / pageBytes * pageBytes;
    const std::size_t to = (rowBytes() * static_cast<std::size_t>(endRow) + pageBytes - 1) / pageBytes * pageBytes;
    if (m_bandFd < 0) {
        m_bandFd = memfd_create("vantrel-band", MFD_CLOEXEC);
        if (m_bandFd < 0)
            return false;
    }
    if (to - from > m_bandFdBytes) {
        if (ftruncate(m_bandFd, static_cast<off_t>(to - from)) != 0)
            return false;
        m_bandFdBytes = to - from;
    }
    char *base = static_cast<char *>(m_memory);
    // Rows of the buffer go back to reserved, uncommitted memory.
    auto unmapBuffer = [base](std::size_t a, std::size_t b) {
        if (a < b)
            mmap(base + a, b - a, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    };
    // The rows of the last band outside this one first: a page mapped at two places
    // counts twice in the resident size.
    unmapBuffer(m_bandFrom, std::min(m_bandTo, from));
    unmapBuffer(std::max(m_bandFrom, to), m_bandTo);
    m_bandFrom = m_bandTo = 0;
    // The buffer's pages are already there after the first band: populating maps them.
    if (mmap(base + from, to - from, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_POPULATE, m_bandFd, 0)
        == MAP_FAILED) {
        // A failed fixed mapping may have dropped what was there.
        unmapBuffer(from, to);
        return false;
    }
    m_bandFrom = from;
    m_bandTo = to;
    return true;
}

int BandedPageImage::bandEndFrom(int top) const
{
    // The band ends before the first row of a shape it would cut; when that leaves it
    // empty (a shape taller than a band starts at its top), it ends after the shape.
    int end = std::min(m_height, top + m_bandRows);
    for (bool moved = true; moved && end > top && end < m_height;) {
        moved = false;
        for (const auto &[first, last] : m_keepTogether) {
            if (first < end && end <= last) {
                end = std::max(first, top);
                moved = true;
            }
        }
    }
    if (end > top)
        return end;
    end = std::min(m_height, top + m_bandRows);
    for (bool moved = true; moved && end < m_height;) {
        moved = false;
        for (const auto &[first, last] : m_keepTogether) {
            if (first < end && end <= last) {
                end = std::min(m_height, last + 1);
                moved = true;
            }
        }
    }
    return end;
}

void BandedPageImage::paintBand(int top)
{
    const int bandEnd = bandEndFrom(top);
    const bool wholePage = top == 0 && bandEnd >= m_height;
    const int margin = wholePage ? 0 : kMargin;
    const int first = std::max(0, top - margin);
    const int end = std::min(m_height, bandEnd + margin);
    if (wholePage || SpeedMechanisms::Off("memfd") || !mapBand(first, end)) {
        if (m_paintedEnd > m_paintedFirst)
            release(m_paintedFirst, m_paintedEnd);
    }
    for (int y = first; y < end; ++y)
        std::fill_n(reinterpret_cast<uint32_t *>(m_image.scanLine(y)), m_width, kBackground);
    m_paintedFirst = first;
    m_paintedEnd = end;
    m_bandTop = top;
    m_bandEnd = bandEnd;
    if (!m_paint)
        return;
    QPainter painter(&m_image);
    if (!wholePage)
        painter.setClipRect(QRect(0, first, m_width, end - first));
    m_paint(painter);
}

std::vector<std::pair<int, int>> BandedPageImage::shapeRows(const QSize &pageSize, const Painter &paint)
{
    PageFurnitureRecorder recorder(pageSize);
    recorder.setRecordImagePixels(false);
    {
        QPainter painter(&recorder);
        paint(painter);
    }
    constexpr int kSpare = 2;
    std::vector<std::pair<int, int>> rows;
    auto keep = [&rows](const QRectF &box) {
        if (!box.isNull())
            rows.emplace_back(static_cast<int>(std::floor(box.top())) - kSpare,
                              static_cast<int>(std::ceil(box.bottom())) + kSpare);
    };
    for (const FurnitureItem &item : recorder.items()) {
        QRectF box;
        switch (item.kind) {
        case FurnitureItem::Fill: {
            box = item.path.boundingRect();
            QPainterPath rect;
            rect.addRect(box);
            const bool wholePixels = QRectF(box.toRect()) == box;
            if (wholePixels && item.path.simplified() == rect.simplified())
                continue;
            break;
        }
        case FurnitureItem::Stroke:
            if (IsAxisAligned(item.path)) {
                // Straight edges cut anywhere alike; only the joins and caps at the
                // corners have slanted edges.
                for (int i = 0; i < item.path.elementCount(); ++i) {
                    const double y = item.path.elementAt(i).y;
                    keep(QRectF(0, y - item.penWidth, 1, 2 * item.penWidth));
                }
                continue;
            }
            box = item.path.boundingRect().adjusted(-item.penWidth, -item.penWidth, item.penWidth, item.penWidth);
            break;
        case FurnitureItem::Text:
            // Glyphs are anti-aliased: blitted from the glyph cache or filled by the
            // coverage rasteriser, which computes each pixel alike wherever a clip cuts.
            continue;
        case FurnitureItem::Image:
            // An unscaled image on whole pixels is copied, not resampled.
            if (item.target == QRectF(item.target.toRect()) && item.target.size() == QSizeF(item.imageSize))
                continue;
            box = item.target;
            break;
        }
        keep(box);
    }
    return rows;
}
