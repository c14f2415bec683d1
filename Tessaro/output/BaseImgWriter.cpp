// Raster engine of the page file writers: page graphics, colour conversion, patch bands,
// borders, separators and the target frame, one output line at a time.
#include "BaseImgWriter.h"

#include "BandedPageImage.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "TargetSettings.h"
#include "Units.h"
#include "PagePainter.h"
#include "TargetPatchGrid.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// Splits a pixel length into its whole pixels and the fraction the accumulators carry.
struct PixelLength
{
    int whole = 0;
    double fraction = 0.0;
};

// Distributes fractional pixel lengths over consecutive cells: each step adds the
// fraction, and a carry of a whole pixel widens that cell by one.
struct Accumulator
{
    double size = 0.0;
    double gap = 0.0;

    void step(const PixelLength &s, const PixelLength &g, int &sizeOut, int &gapOut)
    {
        size += s.fraction;
        gap += g.fraction;
        sizeOut = s.whole;
        gapOut = g.whole;
        if (static_cast<int>(size) == 1) {
            ++sizeOut;
            size -= 1.0;
        }
        if (static_cast<int>(gap) == 1) {
            ++gapOut;
            gap -= 1.0;
        }
    }
};

// The pixel length of `um` at `dpi`: the whole pixels and the fraction left over.
PixelLength LengthOf(double um, double dpi)
{
    const double p = Units::PixelsFromMicrometres(std::trunc(um), dpi);
    PixelLength length;
    length.whole = static_cast<int>(p);
    length.fraction = p - length.whole;
    return length;
}

// The patch grid of a page on the raster: origin, patch sizes and gaps with the fractions
// the accumulators carry, the frame thickness and the area the rows and columns fill.
struct PageGeometry
{
    int ox = 0, oy = 0;            // patch-area origin, pixels
    PixelLength sizeX, gapX, sizeY, gapY;
    int frame = 1;                 // frame thickness, pixels
    int areaWidth = 0, areaHeight = 0;
};

PageGeometry GeometryOf(const TargetSettings &s)
{
    PageGeometry g;
    const QPoint origin = s.patchAreaOrigin();
    g.ox = LengthOf(origin.x(), s.resolution).whole;
    g.oy = LengthOf(origin.y(), s.resolution).whole;
    if (s.startingLinesTintoraDesk)
        g.ox += static_cast<int>(Units::PixelsPerMillimetre(s.resolution));
    g.sizeX = LengthOf(s.patchSizeX, s.resolution);
    g.gapX = LengthOf(s.patchMarginX, s.resolution);
    g.sizeY = LengthOf(s.patchSizeY, s.resolution);
    g.gapY = LengthOf(s.patchMarginY, s.resolution);
    g.frame = std::max(1, static_cast<int>(Units::PixelsPerQuarterMillimetre(s.resolution)));

    Accumulator cols, rows;
    long long sumX = 0, sumY = 0;
    for (int c = 0; c < s.patchesX; ++c) {
        int sz = 0, gp = 0;
        cols.step(g.sizeX, g.gapX, sz, gp);
        sumX += sz + gp;
    }
    for (int r = 0; r < s.patchesY; ++r) {
        int sz = 0, gp = 0;
        rows.step(g.sizeY, g.gapY, sz, gp);
        sumY += sz + gp;
    }
    g.areaWidth = static_cast<int>(static_cast<double>(sumX) - g.gapX.fraction);
    g.areaHeight = static_cast<int>(static_cast<double>(sumY) - g.gapY.fraction);
    return g;
}

// Device values of the painted colours met so far: a direct-mapped table on the 32-bit
// source pixel. Samples a transform leaves alone (extra channels) start as 0.
class ConversionCache
{
public:
    explicit ConversionCache(int pixelBytes)
        : m_pixelBytes(static_cast<std::size_t>(pixelBytes))
        , m_keys(kSlots, 0)
        , m_used(kSlots, 0)
        , m_values(kSlots * m_pixelBytes, 0)
    {
    }

    const uint8_t *lookup(uint32_t colour, cmsHTRANSFORM transform)
    {
        const std::size_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
        uint8_t *value = m_values.data() + slot * m_pixelBytes;
        if (!m_used[slot] || m_keys[slot] != colour) {
            std::memset(value, 0, m_pixelBytes);
            cmsDoTransform(transform, &colour, value, 1);
            m_keys[slot] = colour;
            m_used[slot] = 1;
        }
        return value;
    }

private:
    static constexpr int kSlotBits = 12;
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
    std::size_t m_pixelBytes;
    std::vector<uint32_t> m_keys;
    std::vector<uint8_t> m_used;
    std::vector<uint8_t> m_values;
};

// Repeats the pixel at `run` over `count` pixels, doubling the copied span each step.
void fillRun(uint8_t *run, std::size_t pixelBytes, std::size_t count)
{
    const std::size_t total = pixelBytes * count;
    for (std::size_t done = pixelBytes; done < total;) {
        const std::size_t n = std::min(done, total - done);
        std::memcpy(run + done, run, n);
        done += n;
    }
}

// The application's page painter as a raster page source.
class PainterPageSource : public RasterPageSource
{
public:
    explicit PainterPageSource(const PagePainter &painter)
        : m_painter(painter)
    {
    }

    const TargetSettings &settings() const override { return m_painter.settings(); }

    ReferenceFileData *firstReference() const override
    {
        const ReferenceFileSet *set = m_painter.grid() ? m_painter.placement().firstSet() : nullptr;
        return set ? set->GetData() : nullptr;
    }

    void paintGraphics(QPainter &painter, const QSize &imageSize, int pageNumber) const override
    {
        m_painter.paintOutput(painter, imageSize, pageNumber);
    }

    QSize screenSize() const override { return m_painter.screenSize(); }

    void paintScreen(QPainter &painter, int pageNumber) const override
    {
        m_painter.paintScreen(painter, m_painter.screenSize(), pageNumber);
    }

    // Where the sets are comes from the placement; separators and borders are the grid's
    // colour decisions.
    bool patchExists(int page, int col, int row) const override
    {
        return m_painter.grid() && m_painter.placement().hasSlot(page, col, row);
    }

    const ReferenceFileSet *patchSet(int page, int col, int row) const override
    {
        return m_painter.grid() ? m_painter.placement().setAt(page, col, row) : nullptr;
    }

    bool patchSeparator(int page, int col, int row) const override
    {
        const TargetPatchGrid *grid = m_painter.grid();
        const TargetPatch *p = grid ? grid->patchAt(col, row, page) : nullptr;
        return p && p->separator;
    }

    bool hasBorder(int page, int row, int col) const override
    {
        const TargetPatchGrid *grid = m_painter.grid();
        return grid && grid->hasBorder(page, row, col);
    }

private:
    const PagePainter &m_painter;
};

} // namespace

std::unique_ptr<RasterPageSource> MakePainterPageSource(const PagePainter &painter)
{
    return std::make_unique<PainterPageSource>(painter);
}

RasterPatchLayout ComputeRasterPatchLayout(const TargetSettings &s)
{
    const PageGeometry g = GeometryOf(s);
    RasterPatchLayout layout;
    layout.ox = g.ox;
    layout.oy = g.oy;
    layout.frame = g.frame;
    layout.areaWidth = g.areaWidth;
    layout.areaHeight = g.areaHeight;

    // Columns: each patch after half its own gap. Rows: the first gap band is half the
    // whole gap, then every row's patch rows and its full gap.
    Accumulator cols, rows;
    int x = layout.ox;
    for (int c = 0; c < s.patchesX; ++c) {
        RasterSpan span;
        cols.step(g.sizeX, g.gapX, span.size, span.gap);
        span.cell = x;
        span.start = x + span.gap / 2;
        x += span.size + span.gap;
        layout.columns.push_back(span);
    }
    int y = layout.oy + g.gapY.whole / 2;
    for (int r = 0; r < s.patchesY; ++r) {
        RasterSpan span;
        rows.step(g.sizeY, g.gapY, span.size, span.gap);
        span.cell = y - (r == 0 ? g.gapY.whole / 2 : layout.rows.back().gap / 2);
        span.start = y;
        y += span.size + span.gap;
        layout.rows.push_back(span);
    }
    return layout;
}

BaseImgWriter::BaseImgWriter(const PagePainter &painter, bool sixteenBitSamples)
    : m_ownedSource(std::make_unique<PainterPageSource>(painter))
    , m_source(m_ownedSource.get())
{
    init(sixteenBitSamples);
}

BaseImgWriter::BaseImgWriter(const RasterPageSource &source, bool sixteenBitSamples)
    : m_source(&source)
{
    init(sixteenBitSamples);
}

BaseImgWriter::~BaseImgWriter()
{
    if (pageTransform)
        cmsDeleteTransform(pageTransform);
    if (displayProfile)
        cmsCloseProfile(displayProfile);
    if (outputProfile)
        cmsCloseProfile(outputProfile);
}

void BaseImgWriter::init(bool sixteenBitSamples)
{
    sixteenBit = sixteenBitSamples ? 1 : 0;
    bytesPerSample = sixteenBit + 1;
    blackPixel.assign(static_cast<std::size_t>(kMaxSamples * bytesPerSample), 0);
    displayProfile = cmsCreate_sRGBProfile();
    if (!displayProfile)
        setError(QStringLiteral("Cannot create the sRGB display profile"));
    reference = m_source->firstReference();
    if (!reference) {
        setError(QStringLiteral("The target has no placed reference set"));
        return;
    }
    const int extra = std::clamp(reference->extraChannelCount, 0, kMaxSamples);
    channels = reference->isCMYK ? std::min(kMaxSamples, extra + 4) : extra;
    m_invertMask.assign(kMaxSamples, 0);
}

int BaseImgWriter::umToPixels(double um, double *fraction) const
{
    const PixelLength length = LengthOf(um, m_source->settings().resolution);
    if (fraction)
        *fraction = length.fraction;
    return length.whole;
}

void BaseImgWriter::prepareBlackPixel(bool rgbOutput)
{
    std::fill(blackPixel.begin(), blackPixel.end(), uint8_t(0));
    if (rgbOutput || !reference)
        return;
    auto setSample = [this](int i, unsigned value) {
        if (sixteenBit) {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(&blackPixel[static_cast<std::size_t>(i) * 2], &v, 2);
        } else {
            blackPixel[static_cast<std::size_t>(i)] = static_cast<uint8_t>(value);
        }
    };
    const unsigned maximum = sixteenBit ? 65535u : 255u;
    const int black = reference->GetBlackChannel();
    if (black >= 0) {
        // A black channel outside the written channels cannot carry black.
        if (black < channels)
            setSample(black, maximum);
        return;
    }
    const int percent = std::clamp(reference->blackInkPercent, 0, 100);
    const unsigned value = static_cast<unsigned>(percent) * maximum / 100u;
    for (int i = 0; i < channels; ++i)
        setSample(i, value);
}

bool BaseImgWriter::createPageTransform(cmsHPROFILE output, cmsUInt32Number outputFormat)
{
    if (pageTransform) {
        cmsDeleteTransform(pageTransform);
        pageTransform = nullptr;
    }
    if (!displayProfile || !output) {
        setError(QStringLiteral("Cannot create the page transform: a profile is missing"));
        return false;
    }
    pageTransform = cmsCreateTransform(displayProfile, TYPE_BGRA_8, output, outputFormat,
                                       INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!pageTransform) {
        setError(QStringLiteral("Cannot create the page transform for the output profile"));
        return false;
    }
    return true;
}

void BaseImgWriter::setInvertedChannels(int first, int last)
{
    for (int i = std::max(0, first); i <= last && i < kMaxSamples; ++i)
        m_invertMask[static_cast<std::size_t>(i)] = 1;
}

void BaseImgWriter::invertLine(uint8_t *line) const
{
    bool any = false;
    for (int i = 0; i < channels; ++i)
        any = any || m_invertMask[static_cast<std::size_t>(i)];
    if (!any)
        return;
    if (sixteenBit) {
        uint16_t *s = reinterpret_cast<uint16_t *>(line);
        for (int x = 0; x < width; ++x, s += channels)
            for (int i = 0; i < channels; ++i)
                if (m_invertMask[static_cast<std::size_t>(i)])
                    s[i] = static_cast<uint16_t>(65535 - s[i]);
    } else {
        uint8_t *s = line;
        for (int x = 0; x < width; ++x, s += channels)
            for (int i = 0; i < channels; ++i)
                if (m_invertMask[static_cast<std::size_t>(i)])
                    s[i] = static_cast<uint8_t>(255 - s[i]);
    }
}

bool BaseImgWriter::rasterizePage(ScanlineOutput &output, int pageNumber)
{
    // Font engines live per thread and keep state from what the thread drew before, which
    // changes how glyphs too large for the glyph cache are laid out and filled. Each page
    // is rasterised on a thread of its own, so it meets fresh engines whatever the process
    // painted before: a page's bytes do not depend on earlier pages, saves or the window's
    // painting.
    bool ok = false;
    std::thread worker([&] { ok = rasterizePageOnThisThread(output, pageNumber); });
    worker.join();
    return ok;
}

// The rows of one page as rasterizePageOnThisThread hands them out: the painted graphics
// converted to the output's samples, then the patches, borders and separators of the patch
// row or gap band the row lies in, and the target frame on top.
class BaseImgWriter::PageRows
{
public:
    PageRows(const BaseImgWriter &writer, BandedPageImage &image, int pageNumber)
        : m_writer(writer), m_image(image), m_s(writer.m_source->settings()), m_g(GeometryOf(m_s)),
          m_page(pageNumber), m_width(writer.width), m_bytes(static_cast<std::size_t>(writer.bytesPerPixel())),
          m_lineBytes(static_cast<std::size_t>(writer.width) * m_bytes), m_black(writer.blackPixel.data()),
          m_cache(writer.bytesPerPixel()), m_line(m_lineBytes), m_convertedLine(m_lineBytes)
    {
        m_rowAcc.step(m_g.sizeY, m_g.gapY, m_sRow, m_mRow);
        m_bandRows = m_g.gapY.whole / 2;
    }

    // Makes row y (rows are made top to bottom) in line().
    void make(int y)
    {
        convertGraphics(y);
        if (y >= m_g.oy && m_row <= m_s.patchesY)
            advanceBand();
        if (y >= m_g.oy && m_row <= m_s.patchesY) {
            if (m_inGap) {
                if (m_s.autopositioningBorders)
                    paintGapBorders();
                ++m_bandIndex;
            } else {
                if (m_row < m_s.patchesY)
                    paintPatchRow();
                ++m_patchIndex;
            }
        }
        paintFrame(y);
    }
    uint8_t *line() { return m_line.data(); }

private:
    // Fills `count` pixels from `x` with one pixel value, clipped to the line.
    void fill(int x, int count, const uint8_t *pixel)
    {
        const int from = std::max(0, x);
        const int to = std::min(m_width, x + count);
        if (from >= to)
            return;
        uint8_t *p = m_line.data() + static_cast<std::size_t>(from) * m_bytes;
        std::memcpy(p, pixel, m_bytes);
        fillRun(p, m_bytes, static_cast<std::size_t>(to - from));
    }
    const uint8_t *patchPixel(const ReferenceFileSet *set) const
    {
        return m_writer.sixteenBit ? reinterpret_cast<const uint8_t *>(set->GetColors16Bit()) : set->GetColors8Bit();
    }

    // Page graphics hold few colours (white, black, the anti-aliasing greys of texts and
    // the logo's colours): each is converted once and then looked up. Most rows repeat the
    // row above (patch rows, margins): such a row takes the converted line of the last row
    // that was converted.
    void convertGraphics(int y)
    {
        const uint32_t *src = m_image.line(y);
        const std::size_t sourceBytes = std::size_t(4) * static_cast<std::size_t>(m_width);
        if (!m_convertedSource.empty() && std::memcmp(src, m_convertedSource.data(), sourceBytes) == 0) {
            std::memcpy(m_line.data(), m_convertedLine.data(), m_lineBytes);
            return;
        }
        // ... and mostly in long runs of one colour, which are copied, not converted.
        uint8_t *out = m_line.data();
        for (int x = 0; x < m_width;) {
            const uint32_t colour = src[x];
            int end = x + 1;
            while (end < m_width && src[end] == colour)
                ++end;
            if ((colour & 0x00FFFFFFu) == 0)
                std::memcpy(out, m_black, m_bytes);
            else
                std::memcpy(out, m_cache.lookup(colour, m_writer.pageTransform), m_bytes);
            fillRun(out, m_bytes, static_cast<std::size_t>(end - x));
            out += m_bytes * static_cast<std::size_t>(end - x);
            x = end;
        }
        m_convertedSource.assign(src, src + m_width);
        std::memcpy(m_convertedLine.data(), m_line.data(), m_lineBytes);
    }

    // Moves on to the gap band or patch rows the row lies in, skipping bands of zero rows so
    // the row is processed in the right phase.
    void advanceBand()
    {
        for (;;) {
            if (m_inGap && m_bandIndex >= m_bandRows) {
                m_inGap = false;
                m_patchIndex = 0;
            } else if (!m_inGap && m_patchIndex >= m_sRow) {
                const int finishedGap = m_mRow;
                m_rowAcc.step(m_g.sizeY, m_g.gapY, m_sRow, m_mRow);
                ++m_row;
                m_inGap = true;
                m_firstBand = false;
                m_bandRows = finishedGap;
                m_bandIndex = 0;
                if (m_row > m_s.patchesY)
                    return;
            } else {
                return;
            }
        }
    }

    // A gap band: the borders of the patches above (its upper part) or below it.
    void paintGapBorders()
    {
        const bool upper = !m_firstBand && m_bandIndex < m_bandRows - m_bandRows / 2;
        const bool afterLast = m_row == m_s.patchesY;
        const int owner = upper ? m_row - 1 : m_row;
        Accumulator colAcc;
        int x = m_g.ox;
        for (int c = 0; c < m_s.patchesX; ++c) {
            if (!m_writer.m_source->patchExists(m_page, c, m_row) && !(upper && afterLast))
                continue;
            int sCol = 0, mCol = 0;
            colAcc.step(m_g.sizeX, m_g.gapX, sCol, mCol);
            if (!(afterLast && !upper) && m_writer.m_source->hasBorder(m_page, owner, c))
                fill(x, mCol + sCol, m_black);
            x += mCol + sCol;
        }
    }

    // A row of patches. Every patch is placed in its own column cell, so a border or a
    // separator never shifts the patches after it.
    void paintPatchRow()
    {
        const RasterPageSource &source = *m_writer.m_source;
        Accumulator colAcc;
        int cell = m_g.ox;
        int sCol = 0, mCol = 0;
        colAcc.step(m_g.sizeX, m_g.gapX, sCol, mCol);
        for (int c = 0; c < m_s.patchesX; ++c) {
            const int half = mCol / 2;
            const int patchStart = cell + half;
            const int patchEnd = patchStart + sCol;
            const int cellEnd = cell + sCol + mCol;
            int nextS = 0, nextM = 0;
            if (c + 1 < m_s.patchesX)
                colAcc.step(m_g.sizeX, m_g.gapX, nextS, nextM);
            if (m_s.autopositioningBorders && source.hasBorder(m_page, m_row, c)) {
                fill(cell, half, m_black);
                fill(patchEnd, cellEnd - patchEnd, m_black);
            }
            if (const ReferenceFileSet *set = source.patchSet(m_page, c, m_row))
                fill(patchStart, sCol, patchPixel(set));
            if (source.patchSeparator(m_page, c, m_row)) {
                const int nextStart = c + 1 < m_s.patchesX ? cellEnd + nextM / 2 : cellEnd;
                fill(patchEnd, nextStart - patchEnd, m_black);
            }
            cell = cellEnd;
            sCol = nextS;
            mCol = nextM;
        }
    }

    void paintFrame(int y)
    {
        const int top = m_g.oy, bottom = m_g.oy + m_g.areaHeight;
        const int left = m_g.ox, right = m_g.ox + m_g.areaWidth;
        if ((y > top - m_g.frame && y <= top) || (y > bottom - m_g.frame && y <= bottom)) {
            fill(left, right - left + 1, m_black);
        } else if (y > top && y < bottom) {
            fill(left, m_g.frame, m_black);
            fill(right - m_g.frame + 1, m_g.frame, m_black);
        }
    }

    const BaseImgWriter &m_writer;
    BandedPageImage &m_image;
    const TargetSettings &m_s;
    const PageGeometry m_g;
    const int m_page;
    const int m_width;
    const std::size_t m_bytes;      // of a pixel
    const std::size_t m_lineBytes;
    const uint8_t *m_black;
    ConversionCache m_cache;
    std::vector<uint8_t> m_line;

    // Band state: patch row m_row, whether its gap band or its patch rows are being walked.
    Accumulator m_rowAcc;
    int m_row = 0;
    int m_sRow = 0, m_mRow = 0;
    bool m_inGap = true;
    bool m_firstBand = true;
    int m_bandRows = 0;
    int m_bandIndex = 0;
    int m_patchIndex = 0;

    std::vector<uint32_t> m_convertedSource;
    std::vector<uint8_t> m_convertedLine;
};

bool BaseImgWriter::rasterizePageOnThisThread(ScanlineOutput &output, int pageNumber)
{
    if (!m_valid)
        return false;
    if (width <= 0 || height <= 0 || channels <= 0 || !pageTransform) {
        setPageError(QStringLiteral("The page has no pixels to write"));
        return false;
    }
    m_pageRows.store(height, std::memory_order_relaxed);
    prepareBlackPixel(m_rgbOutput);

    // The painted page graphics at full resolution, a band of rows at a time.
    BandedPageImage image(width, height, m_bandRows);
    if (image.isNull()) {
        setPageError(QStringLiteral("Cannot reserve the page image of %1 x %2 pixels").arg(width).arg(height));
        return false;
    }
    const QSize pageSize(width, height);
    // A band's painting leaves the engines in a state that depends on which glyphs its clip
    // let through. Every band is therefore preceded by the same text layout, the page
    // painted on a one-pixel image, so every band starts as the whole page does and a
    // row's pixels do not depend on the band height.
    image.setKeepTogether(BandedPageImage::shapeRows(
        pageSize, [&](QPainter &painter) { m_source->paintGraphics(painter, pageSize, pageNumber); }));
    image.setPainter([&](QPainter &painter) {
        {
            QImage layout(1, 1, QImage::Format_ARGB32);
            QPainter layoutPainter(&layout);
            m_source->paintGraphics(layoutPainter, pageSize, pageNumber);
        }
        m_source->paintGraphics(painter, pageSize, pageNumber);
    });

    PageRows rows(*this, image, pageNumber);
    for (int y = 0; y < height; ++y) {
        m_rowsDone.store(y, std::memory_order_relaxed);
        if (m_cancel && m_cancel->load(std::memory_order_relaxed)) {
            setPageError(QStringLiteral("Cancelled"));
            return false;
        }
        rows.make(y);
        invertLine(rows.line());
        if (!output.writeScanline(rows.line(), y)) {
            setPageError(output.errorString());
            return false;
        }
    }
    m_rowsDone.store(height, std::memory_order_relaxed);
    return true;
}
