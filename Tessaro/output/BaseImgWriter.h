// BaseImgWriter: the raster engine shared by the page file writers. It turns one page of
// the target into device raster lines at the output resolution and hands them, one at a
// time, to a ScanlineOutput that only stores them.
//
// Glossary: device values = the samples a patch must carry exactly (the reference set's
// 8- or 16-bit array); black pixel = the device value of black page graphics, frames,
// borders and separators; column cell = patch plus gap of one column; gap band = the gap
// rows between two patch rows, split between the row above and the row below.
//
// All conversion to the file's pixel format happens here: the painted page graphics go
// through the page transform (lcms2), black is replaced, patch values are copied in and
// channels a format stores as "0 = full ink" are inverted before any output sees a line.
#pragma once

#include <QObject>
#include <QString>

#include <lcms2.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QSize;
class ReferenceFileData;
class ReferenceFileSet;
class PagePainter;
class TargetSettings;

// One small output interface: a format is opened by its own means, then receives
// finished lines top to bottom and is closed. Lines hold `width` pixels of interleaved
// samples in the file's own format.
class ScanlineOutput
{
public:
    virtual ~ScanlineOutput() = default;
    virtual bool writeScanline(const uint8_t *line, int row) = 0;
    virtual bool close() = 0;
    virtual QString errorString() const = 0;
};

// The page as the raster engine sees it. The application adapts PagePainter to it; tests
// hand in pages of their own. Rows are counted within a page and may run one past its
// last row: such look-ups follow the grid's flat index into the next page. Every call may
// come from any thread, several at once.
class RasterPageSource
{
public:
    virtual ~RasterPageSource() = default;
    virtual const TargetSettings &settings() const = 0;
    // The reference of the first placed set in grid order; null when none is placed.
    virtual ReferenceFileData *firstReference() const = 0;
    // Paints page `pageNumber` (1-based) into a surface of imageSize pixels without patch
    // fills, target frame and auto-positioning borders.
    virtual void paintGraphics(QPainter &painter, const QSize &imageSize, int pageNumber) const = 0;
    // Size in pixels of the page as shown on screen, and the page painted as on screen
    // (patches in display colours) at that size.
    virtual QSize screenSize() const = 0;
    virtual void paintScreen(QPainter &painter, int pageNumber) const = 0;

    virtual bool patchExists(int page, int col, int row) const = 0;
    virtual const ReferenceFileSet *patchSet(int page, int col, int row) const = 0;
    virtual bool patchSeparator(int page, int col, int row) const = 0;
    virtual bool hasBorder(int page, int row, int col) const = 0;
};

// The patch grid of a page on the raster's pixel grid, as the line loop lays it out, for
// formats that draw patches themselves: column c's cell (patch plus gap) starts at
// columns[c].cell, its patch at columns[c].start, `size` pixels wide, followed by `gap`
// pixels; rows likewise. The frame of `frame` pixels surrounds ox, oy, areaWidth x areaHeight.
struct RasterSpan
{
    int cell = 0, start = 0, size = 0, gap = 0; // pixels
};
struct RasterPatchLayout
{
    int ox = 0, oy = 0, areaWidth = 0, areaHeight = 0, frame = 1; // pixels
    std::vector<RasterSpan> columns, rows;
};
RasterPatchLayout ComputeRasterPatchLayout(const TargetSettings &settings);

// The application's page painter as a page source (the painter is not owned).
std::unique_ptr<RasterPageSource> MakePainterPageSource(const PagePainter &painter);

class BaseImgWriter : public QObject
{
public:
    static constexpr int kMaxSamples = 12;

    // Writer on the application's page painter (not owned).
    BaseImgWriter(const PagePainter &painter, bool sixteenBit);
    // Writer on any page source (not owned, must outlive the writer).
    BaseImgWriter(const RasterPageSource &source, bool sixteenBit);
    ~BaseImgWriter() override;

    BaseImgWriter(const BaseImgWriter &) = delete;
    BaseImgWriter &operator=(const BaseImgWriter &) = delete;

    // False when the writer cannot work: no placed reference set, a profile or transform
    // that could not be made. errorString() tells why.
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }

    int imageWidth() const { return width; }
    int imageHeight() const { return height; }
    int channelCount() const { return channels; }
    int bytesPerPixel() const { return channels * static_cast<int>(bytesPerSample); }
    const ReferenceFileData *referenceData() const { return reference; }
    const uint8_t *blackPixelBytes() const { return blackPixel.data(); }

    // Renders page `pageNumber` (1-based) and hands every line, top to bottom, to
    // `output`. Stops at the first line the output refuses (its error is taken over).
    // The page graphics are painted in bands of rows (see BandedPageImage); the lines do not
    // depend on the band height.
    bool rasterizePage(ScanlineOutput &output, int pageNumber);

    // Rows painted at once: 0 for the page image's own choice, the image height or more
    // for the whole page at once.
    void setBandRows(int rows) { m_bandRows = rows < 0 ? 0 : rows; }

    // A page being rasterised stops at the next row once `*flag` is true (not owned; null:
    // never). The page then fails with the error "Cancelled".
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancel = flag; }

    // Sets pageDone() to 0 for the page the writer is given next; called before the page's
    // thread starts, so no other thread sees the share of the page before.
    virtual void beginPage()
    {
        m_rowsDone.store(0, std::memory_order_relaxed);
        m_pageRows.store(0, std::memory_order_relaxed);
    }
    // The share (0..1) of the page being written that is done: here its rows made so far.
    // Another thread may ask while the page is made.
    virtual double pageDone() const
    {
        const int rows = m_pageRows.load(std::memory_order_relaxed);
        return rows > 0 ? static_cast<double>(m_rowsDone.load(std::memory_order_relaxed)) / rows : 0.0;
    }

    // p = Units::PixelsFromMicrometres(trunc(um), resolution); returns trunc(p) and stores the rest in `fraction`.
    int umToPixels(double um, double *fraction = nullptr) const;

    // Black pixel of the current reference (see the .cpp for the rule); public for tests.
    void prepareBlackPixel(bool rgbOutput);

protected:
    // Page transform from the painted BGRA image to `outputFormat`; replaces an old one.
    bool createPageTransform(cmsHPROFILE output, cmsUInt32Number outputFormat);
    // Channels the file stores inverted (255 - v / 65535 - v), e.g. spot channels of a
    // TIFF or every plate of a CMYK DCS file.
    void setInvertedChannels(int first, int last);
    // setError: the writer cannot work at all; setPageError: one page failed.
    void setError(const QString &text) { m_error = text; m_valid = false; }
    void setPageError(const QString &text) { m_error = text; }
    bool hasRGBOutput() const { return m_rgbOutput; }
    void setRGBOutput(bool rgb) { m_rgbOutput = rgb; }
    const RasterPageSource &pageSource() const { return *m_source; }

    std::vector<uint8_t> blackPixel;   // kMaxSamples samples of bytesPerSample bytes
    int width = 0;                     // pixels, set by the subclass
    int height = 0;                    // pixels
    int channels = 0;                  // samples per pixel
    uint8_t sixteenBit = 0;
    int64_t bytesPerSample = 1;
    ReferenceFileData *reference = nullptr;
    cmsHPROFILE outputProfile = nullptr;
    cmsHPROFILE displayProfile = nullptr;
    cmsHTRANSFORM pageTransform = nullptr;

private:
    class PageRows;
    void init(bool sixteenBit);
    bool rasterizePageOnThisThread(ScanlineOutput &output, int pageNumber);
    void invertLine(uint8_t *line) const;

    std::unique_ptr<RasterPageSource> m_ownedSource;
    const RasterPageSource *m_source = nullptr;
    std::vector<uint8_t> m_invertMask;   // per channel: 1 when stored inverted
    int m_bandRows = 0;                  // 0: the page image's choice
    const std::atomic<bool> *m_cancel = nullptr;
    std::atomic<int> m_rowsDone{0}; // of m_pageRows, for pageDone() on another thread
    std::atomic<int> m_pageRows{0};
    bool m_rgbOutput = false;
    bool m_valid = true;
    QString m_error;
};
