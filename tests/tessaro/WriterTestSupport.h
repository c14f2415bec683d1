// Shared pieces of the page file writer tests: a page source of our own (graphics and
// patches fully known), references with spot channels, libtiff read-back and the
// external readers (tiffinfo, ImageMagick, Ghostscript).
#pragma once

#include "PainterTestSupport.h"

#include "TargetSettings.h"
#include "BaseImgWriter.h"
#include "PagePainter.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace writertest {

// A page whose graphics are one black bar and one mid-gray bar above the patch area,
// and whose patches are the reference's sets in row-major order.
class SyntheticPage : public RasterPageSource
{
public:
    // Fixes the grid geometry the writer tests rely on: 5500 um patches with 500 um margins, which
    // at 300 dpi is 64.96 pixels a patch and 5.9 pixels a margin. Every paper whose name starts
    // with "A4" is selected and all others are cleared.
    SyntheticPage(ReferenceFileData &reference, int patchesX, int patchesY, int dpi)
        : ref(reference)
    {
        s.resolution = dpi;
        s.patchesX = patchesX;
        s.patchesY = patchesY;
        s.numberOfPages = 1;
        s.patchSizeX = s.patchSizeY = 5500;
        s.patchMarginX = s.patchMarginY = 500;
        for (PaperSize &p : s.papers)
            p.selected = p.name.startsWith(QStringLiteral("A4"));
    }

    const TargetSettings &settings() const override { return s; }
    // Returns null when the reference holds no sets. NoPlacedSetIsRefused builds a page this way
    // and expects the writer to be invalid.
    ReferenceFileData *firstReference() const override { return ref.GetSetCount() ? &ref : nullptr; }
    void paintGraphics(QPainter &painter, const QSize &size, int) const override
    {
        painter.fillRect(QRect(0, 0, size.width(), size.height()), Qt::white);
        painter.fillRect(blackBar(size), Qt::black);
        painter.fillRect(grayBar(size), QColor(128, 128, 128));
    }
    // paintScreen fills exactly this 594 x 420 area, white with one red rectangle.
    QSize screenSize() const override { return QSize(594, 420); }
    void paintScreen(QPainter &painter, int) const override
    {
        painter.fillRect(QRect(0, 0, 594, 420), Qt::white);
        painter.fillRect(QRect(100, 100, 200, 100), Qt::red);
    }
    // Only page 1 has patches, and only inside the patchesX x patchesY grid. Any other page, or a
    // negative or out-of-grid cell, has none.
    bool patchExists(int page, int col, int row) const override
    {
        return page == 1 && col >= 0 && col < s.patchesX && row >= 0 && row < s.patchesY;
    }
    const ReferenceFileSet *patchSet(int page, int col, int row) const override
    {
        if (!patchExists(page, col, row))
            return nullptr;
        // Row-major: in a 6-wide grid, cell (col 2, row 1) takes set 1 * 6 + 2 = 8. The tests
        // build references with exactly patchesX * patchesY sets, so every index exists.
        return ref.GetSet(row * s.patchesX + col);
    }
    bool patchSeparator(int page, int col, int row) const override
    {
        return patchExists(page, col, row) && separators.count({col, row});
    }
    // The parameters come as (row, col) here, unlike patchSeparator, but the set is still keyed by
    // (col, row).
    bool hasBorder(int page, int row, int col) const override
    {
        return patchExists(page, col, row) && borders.count({col, row});
    }

    // Graphics in image pixels: both bars lie above the patch area of every test page.
    static QRect blackBar(const QSize &size) { return QRect(size.width() / 20, size.height() / 100, size.width() / 10, size.height() / 200 + 2); }
    // On a 3507 x 2480 image the black bar starts at (175, 24) and the gray bar at (876, 24). Both
    // are 350 wide and 2480 / 200 + 2 = 14 tall, far above the patch area.
    static QRect grayBar(const QSize &size) { return QRect(size.width() / 4, size.height() / 100, size.width() / 10, size.height() / 200 + 2); }

    // Public and mutable, so a test can change the geometry or switches (autopositioningBorders,
    // for example) before it builds a writer.
    mutable TargetSettings s;
    ReferenceFileData &ref;
    // Tests insert (col, row) cells here to ask for a separator or a border; a cell outside the
    // grid is ignored by patchExists.
    std::set<std::pair<int, int>> separators; // (col, row)
    std::set<std::pair<int, int>> borders;
};

// Centre of patch (col, row) in output pixels, computed from the geometry alone.
inline QPoint patchCentre(const TargetSettings &s, int col, int row)
{
    // Pixels per micrometre. The patch-area origin is truncated to whole pixels before the
    // per-cell offset is added, so the result matches the pixel grid the writer steps on.
    const double perUm = s.resolution / 25400.0;
    const QPoint origin = s.patchAreaOrigin();
    // With the Desk starting lines the origin moves right by one millimetre of whole pixels:
    // trunc(300 / 25.4) = 11 at 300 dpi.
    const double ox = std::trunc(origin.x() * perUm) + (s.startingLinesTintoraDesk ? std::trunc(s.resolution / 25.4) : 0);
    const double oy = std::trunc(origin.y() * perUm);
    // The centre is half a margin plus half a patch into the cell. At 300 dpi column 0 lies (250 +
    // 2750) um = 35.43 px right of the origin, and column 1 lies 9000 um = 106.3 px right of it.
    // The result is truncated toward zero on return.
    const double x = ox + (col * (s.patchSizeX + s.patchMarginX) + s.patchMarginX / 2 + s.patchSizeX / 2) * perUm;
    const double y = oy + (row * (s.patchSizeY + s.patchMarginY) + s.patchMarginY / 2 + s.patchSizeY / 2) * perUm;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// A CMYK reference with `spots` named extra channels and sets that vary in every channel.
inline std::unique_ptr<ReferenceFileData> cmykSpotReference(int spots, int count)
{
    // Spot names cycle through the three names and each spot's Lab second component drops by 60.
    // Set 0 (j = 1) gets CMYK (1, 7, 13, 29) and spots 17, 23, …; every value stays in 0..100
    // because of the mod 101.
    auto data = paintertest::cmykReference(spots);
    const char *names[] = {"Orange", "Green", "Violet"};
    for (int i = 0; i < spots; ++i) {
        data->channelNames[static_cast<std::size_t>(i)] = std::string(names[i % 3]);
        data->channelLab[static_cast<std::size_t>(i)] = LabTriple{65.5, 40.25 - 60 * i, 70.0};
    }
    for (int i = 0; i < count; ++i) {
        auto *set = new ReferenceFileSet(data.get(), i, false);
        // Never all zero: every patch differs from the paper.
        const int j = i + 1;
        const double cmyk[4] = {double(j % 101), double((j * 7) % 101), double((j * 13) % 101), double((j * 29) % 101)};
        set->SetCMYK(cmyk);
        if (spots > 0) {
            double extra[12] = {};
            for (int k = 0; k < spots; ++k)
                extra[k] = double((j * (17 + 6 * k)) % 101);
            set->SetNColor(extra);
        }
        data->AppendSet(set);
    }
    return data;
}

// Channels step by 37, 91 and 53 modulo 256. Set 0 is (0, 0, 0) and set 1 is (37, 91, 53).
inline std::unique_ptr<ReferenceFileData> rgbSetsReference(int count)
{
    auto data = paintertest::rgbReference();
    for (int i = 0; i < count; ++i)
        paintertest::addRGB(*data, (i * 37) % 256, (i * 91) % 256, (i * 53) % 256);
    return data;
}

// The whole image of a TIFF, every sample in native order (8 or 16 bits).
struct TiffImage
{
    // A field stays 0 when readTiff finds no such tag, since TIFFGetField leaves its target
    // untouched on failure. photoshop holds the raw bytes of the Photoshop tag, if there is one.
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, bits = 0, photometric = 0, compression = 0;
    uint32_t rowsPerStrip = 0;
    float xres = 0, yres = 0;
    uint16_t resUnit = 0;
    std::vector<uint8_t> photoshop;
    std::vector<uint8_t> data;

    // Assumes interleaved samples and rows of exactly width * samples samples. For example, with
    // width 10 and 4 samples, (x 2, y 1, c 3) is sample (10 + 2) * 4 + 3 = 51. At 16 bits it is
    // read from bytes 102..103 in host order; any other depth is read as one byte.
    unsigned sample(int x, int y, int c) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * samples + c;
        if (bits == 16) {
            uint16_t v;
            std::memcpy(&v, &data[i * 2], 2);
            return v;
        }
        return data[i];
    }
};

// Returns false if the file cannot be opened or any scanline read fails. The Photoshop bytes are
// copied because the pointer libtiff hands out belongs to the open TIFF and is freed by TIFFClose.
inline bool readTiff(const QString &path, TiffImage &img)
{
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return false;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &img.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &img.height);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &img.samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &img.bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &img.photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &img.compression);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &img.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &img.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &img.yres);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &img.resUnit);
    uint32_t psCount = 0;
    void *psData = nullptr;
    if (TIFFGetField(tif, TIFFTAG_PHOTOSHOP, &psCount, &psData) && psData)
        img.photoshop.assign(static_cast<uint8_t *>(psData), static_cast<uint8_t *>(psData) + psCount);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    img.data.resize(static_cast<std::size_t>(lineSize) * img.height);
    bool ok = true;
    // Stops at the first failed row; the rows already read stay in data.
    for (uint32_t y = 0; y < img.height && ok; ++y)
        ok = TIFFReadScanline(tif, img.data.data() + static_cast<std::size_t>(lineSize) * y, y, 0) >= 0;
    TIFFClose(tif);
    return ok;
}

inline bool toolAvailable(const char *tool)
{
    // Asks the POSIX shell's `command -v` and discards its output. The result is true only for
    // exit status 0.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command and returns its standard output; `status` gets the exit status.
inline std::string run(const std::string &command, int *status = nullptr)
{
    // Reads the pipe until end of file. status receives pclose's raw wait status (use WEXITSTATUS
    // for the exit code), or -1 if popen itself failed.
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status)
        *status = rc;
    return out;
}

inline std::string quoted(const QString &path)
{
    // Single quotes keep paths with spaces as one shell word in run commands.
    return "'" + path.toStdString() + "'";
}

// Collects every line a writer produces.
class CaptureOutput : public ScanlineOutput
{
public:
    // lineBytes is how much is copied from each line. Callers pass imageWidth * bytesPerPixel, so
    // each stored line is one whole row.
    explicit CaptureOutput(std::size_t lineBytes) : bytes(lineBytes) {}
    bool writeScanline(const uint8_t *line, int row) override
    {
        // Rows must arrive in order from 0; a skipped or repeated row is refused. This keeps
        // lines[i] as row i, which the tests index by y.
        if (row != static_cast<int>(lines.size()))
            return false;
        lines.emplace_back(line, line + bytes);
        return true;
    }
    bool close() override { return true; }
    QString errorString() const override { return QStringLiteral("capture refused the line"); }

    std::size_t bytes;
    std::vector<std::vector<uint8_t>> lines;
};

} // namespace writertest
