// Page files painted band by band against the same page painted whole: the bytes of every
// TIFF and DCS file must not depend on the band height. Pages carry every kind of page
// furniture, and the bands cut through patches, texts, marks and the logo. Also: a page's
// bytes do not depend on what the process painted before.
#include "PlacementTestSupport.h"
#include "WriterTestSupport.h"

#include "BandedPageImage.h"
#include "FixedDateTestSupport.h"
#include "DCSWriter.h"
#include "TiffWriter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

using namespace writertest;

namespace {

const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new paintertest::QtEnvironment);

enum class Colours { Cmyk, CmykSpots, Rgb };
enum class Format { Tiff8, Tiff16, Dcs };

struct BandCase
{
    const char *name;
    Colours colours;
    Format format;
    int dpi;
    bool desk;
    std::function<void(TargetSettings &)> furniture;
};

void everything(TargetSettings &s)
{
    s.showLeftHeader = true; // with the logo
    s.showRightHeader = true;
    s.showReferenceArea = true;
    s.autopositioning = true;
    s.manualPosVestra = true;
    s.manualPosPendra = true;
    s.blackWhiteSeparators = true;
    s.autopositioningBorders = true;
    s.targetName = QStringLiteral("Banded page Wg|Áy");
    s.printerMedia = QStringLiteral("Proof press / Matte 120 g");
    s.targetVersion = QStringLiteral("3.1");
}

void deskFurniture(TargetSettings &s)
{
    everything(s);
    s.deviceDesk = true;
    s.startingLinesTintoraDesk = true;
}

void unscaled(TargetSettings &s)
{
    everything(s);
    s.unscaledText = true;
    s.autopositioningBorders = false;
}

std::unique_ptr<ReferenceFileData> referenceFor(Colours colours, int count)
{
    switch (colours) {
    case Colours::Rgb:
        return rgbSetsReference(count);
    case Colours::CmykSpots:
        return cmykSpotReference(2, count);
    case Colours::Cmyk:
        break;
    }
    return cmykSpotReference(0, count);
}

// A page of `c` with its grid set up; the settings live in `settings`.
std::unique_ptr<PagePainter> makePage(const BandCase &c, TargetSettings &settings, ReferenceFileData &reference)
{
    settings.resolution = c.dpi;
    settings.patchesX = 36;
    settings.patchesY = 27;
    settings.numberOfPages = 1;
    settings.patchCount = reference.GetSetCount();
    settings.useRGB = c.colours == Colours::Rgb;
    settings.useCMYK = !settings.useRGB;
    c.furniture(settings);
    const QString paper = c.desk ? QStringLiteral("Tintoradesk") : QStringLiteral("A4");
    for (PaperSize &p : settings.papers) {
        p.selected = p.name == paper;
        if (p.selected)
            settings.pageSize = QSizeF(p.width, p.height);
    }
    auto page = std::make_unique<PagePainter>(settings);
    page->setScreenSize(QSize(600, 424));
    placeSets(*page, &reference, PatchOrderFlag::RowByRow);
    return page;
}

// Writes page 1 with `bandRows` rows a band (0: the writer's own choice; -1: the whole
// page as one band) and returns the file's bytes; the page height goes to `pageRows`.
QByteArray writeWithBands(const PagePainter &page, Format format, int bandRows, const QString &base, int &pageRows)
{
    auto run = [&](BaseImgWriter &writer, auto write, const QString &path) -> QByteArray {
        EXPECT_TRUE(writer.isValid()) << writer.errorString().toStdString();
        if (!writer.isValid())
            return {};
        writer.setBandRows(bandRows < 0 ? 1 << 30 : bandRows);
        const bool ok = write();
        EXPECT_TRUE(ok) << writer.errorString().toStdString();
        pageRows = writer.imageHeight();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    };
    if (format == Format::Dcs) {
        DCSWriter writer(page);
        return run(writer, [&] { return writer.writePage(base, 1); }, DCSWriter::pageFilePath(base, 1));
    }
    TiffWriter writer(page, format == Format::Tiff16);
    return run(writer, [&] { return writer.writePage(base, 1); }, TiffWriter::pageFilePath(base, 1));
}

// The offset of the first byte where `a` and `b` differ, or -1.
qsizetype firstDifference(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? -1 : n;
}

// Pixels of the painted graphics that are neither white nor black: anti-aliased text
// and the logo's colours. A page without them would not test glyph placement.
int greyPixels(const PagePainter &page, const QSize &size)
{
    auto source = MakePainterPageSource(page);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(255u);
    {
        QPainter painter(&image);
        source->paintGraphics(painter, size, 1);
    }
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = line[x] & 0x00FFFFFFu;
            count += rgb != 0 && rgb != 0x00FFFFFFu;
        }
    }
    return count;
}

void PrintTo(const BandCase &c, std::ostream *os)
{
    *os << c.name;
}

// Page texts and DCS headers carry the date: writes compared must carry the same.
class FixedDate : public ::testing::Test
{
    const datetest::FixedSaveDate m_date;
};

class BandedPages : public FixedDate, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(BandedPages, EveryBandHeightWritesTheWholePageBytes)
{
    const BandCase &c = GetParam();
    TargetSettings settings;
    auto reference = referenceFor(c.colours, 36 * 27);
    auto page = makePage(c, settings, *reference);
    ASSERT_NE(page->grid(), nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    int height = 0;
    const QByteArray whole = writeWithBands(*page, c.format, -1, dir.filePath("whole"), height);
    ASSERT_FALSE(whole.isEmpty());

    // Odd heights put band edges through every kind of row; then the writer's own
    // height, which splits the larger pages.
    for (int rows : {37, 211, 0}) {
        int pageRows = 0;
        const QByteArray banded =
            writeWithBands(*page, c.format, rows, dir.filePath(QStringLiteral("band%1").arg(rows)), pageRows);
        ASSERT_EQ(pageRows, height);
        EXPECT_EQ(firstDifference(banded, whole), -1) << "band height " << rows << " of a page of " << height
                                                      << " rows, file of " << whole.size() << " bytes";
    }
}

std::string caseName(const ::testing::TestParamInfo<BandCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Furniture, BandedPages,
    ::testing::Values(BandCase{"A4Tiff8CmykSpots97", Colours::CmykSpots, Format::Tiff8, 97, false, everything},
                      BandCase{"A4Tiff8CmykSpots300", Colours::CmykSpots, Format::Tiff8, 300, false, everything},
                      BandCase{"A4Tiff16Cmyk150", Colours::Cmyk, Format::Tiff16, 150, false, everything},
                      BandCase{"A4Tiff8Rgb203", Colours::Rgb, Format::Tiff8, 203, false, everything},
                      BandCase{"A4Tiff16Rgb97Unscaled", Colours::Rgb, Format::Tiff16, 97, false, unscaled},
                      BandCase{"DeskTiff8CmykSpots97", Colours::CmykSpots, Format::Tiff8, 97, true, deskFurniture},
                      BandCase{"DeskTiff8Cmyk300", Colours::Cmyk, Format::Tiff8, 300, true, deskFurniture},
                      BandCase{"A4Tiff8CmykDeskFurniture400", Colours::Cmyk, Format::Tiff8, 400, false, deskFurniture},
                      // Glyphs this large are filled as outlines, not taken from the glyph cache.
                      BandCase{"A4Tiff8CmykDeskFurniture600", Colours::Cmyk, Format::Tiff8, 600, false, deskFurniture},
                      BandCase{"A4DcsCmykSpots97", Colours::CmykSpots, Format::Dcs, 97, false, everything},
                      BandCase{"A4DcsRgb300", Colours::Rgb, Format::Dcs, 300, false, everything},
                      BandCase{"DeskDcsCmyk203", Colours::Cmyk, Format::Dcs, 203, true, deskFurniture}),
    caseName);

// The furniture is really there: anti-aliased glyphs and the logo leave pixels that are
// neither paper nor black, on A4 and on the Desk paper.
TEST(BandedPagesFixture, PagesCarryAntiAliasedFurniture)
{
    for (bool desk : {false, true}) {
        const BandCase c{"probe", Colours::CmykSpots, Format::Tiff8, 97, desk, desk ? deskFurniture : everything};
        TargetSettings settings;
        auto reference = referenceFor(c.colours, 36 * 27);
        auto page = makePage(c, settings, *reference);
        TiffWriter writer(*page, false);
        ASSERT_TRUE(writer.isValid()) << writer.errorString().toStdString();
        EXPECT_GT(greyPixels(*page, QSize(writer.imageWidth(), writer.imageHeight())), 1000) << "desk " << desk;
    }
}

// A page's bytes do not depend on what the process painted before. Font engines live per
// thread: a fresh thread meets them unused (as the first save of a process does), the
// test's own thread after the first write. Glyphs this large are filled as outlines.
TEST_F(FixedDate, PageBytesDoNotDependOnEarlierPages)
{
    for (Format format : {Format::Tiff8, Format::Dcs}) {
        const BandCase c{"outlines", Colours::Cmyk, format, 600, false, everything};
        TargetSettings settings;
        auto reference = referenceFor(c.colours, 36 * 27);
        auto page = makePage(c, settings, *reference);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        int height = 0;
        QByteArray fresh;
        std::thread first([&] { fresh = writeWithBands(*page, format, 0, dir.filePath("fresh"), height); });
        first.join();
        ASSERT_FALSE(fresh.isEmpty());
        const QByteArray later = writeWithBands(*page, format, 0, dir.filePath("later"), height);
        const QByteArray again = writeWithBands(*page, format, 0, dir.filePath("again"), height);
        EXPECT_EQ(firstDifference(later, again), -1) << "format " << int(format);
        EXPECT_EQ(firstDifference(fresh, later), -1) << "format " << int(format);
    }
}

// The painter of the band test, with what page graphics draw: aliased lines, polygons and
// ellipses, an anti-aliased filled ellipse, cached and outline glyphs, a scaled image,
// each crossing many rows.
void paintShapes(QPainter &painter)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRect(0, 0, 400, 300), Qt::white);
    painter.setPen(QPen(Qt::darkBlue, 3.3));
    painter.drawLine(QPointF(20.5, 280.5), QPointF(380.5, 20.25));
    const QPointF triangle[3] = {QPointF(300.2, 10.7), QPointF(390.6, 150.1), QPointF(280.9, 290.3)};
    painter.drawPolygon(triangle, 3);
    painter.drawEllipse(QPointF(200.5, 150.5), 90.3, 120.7);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 40, 90));
    painter.drawEllipse(QRectF(17.25, 9.5, 250.4, 270.7));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QPointF(30.3, 60.6), QStringLiteral("Small glyphs Wg|y"));
    font.setPixelSize(140);
    painter.setFont(font);
    painter.drawText(QPointF(10.7, 250.2), QStringLiteral("Ag"));
    QImage logo(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            logo.setPixel(x, y, qRgb(x * 36, y * 60, 128));
    painter.drawImage(QRectF(250.5, 100.25, 130.3, 170.6), logo);
}

QImage wholeShapes()
{
    QImage whole(400, 300, QImage::Format_ARGB32);
    whole.fill(255u);
    QPainter painter(&whole);
    paintShapes(painter);
    return whole;
}

// Rows of every band height equal the rows of the whole image.
TEST(BandedPageImage, RowsDoNotDependOnTheBandHeight)
{
    {
        BandedPageImage warmUp(400, 300, 300); // the engines' first use, as in the writer
        warmUp.setPainter(paintShapes);
        warmUp.line(0);
    }
    const QImage whole = wholeShapes();
    for (int rows : {1, 7, 64, 299, 300, 0}) {
        BandedPageImage banded(400, 300, rows);
        ASSERT_FALSE(banded.isNull());
        banded.setKeepTogether(BandedPageImage::shapeRows(QSize(400, 300), paintShapes));
        banded.setPainter(paintShapes);
        for (int y = 0; y < 300; ++y) {
            const uint32_t *line = banded.line(y);
            ASSERT_EQ(std::memcmp(line, whole.constScanLine(y), 400 * 4), 0) << "band height " << rows << ", row " << y;
        }
    }
}

// Only the current band holds memory: once the bottom band is painted, the memory pages of
// the rows above it are given back.
TEST(BandedPageImage, EarlierBandsAreGivenBack)
{
    const long pageBytes = sysconf(_SC_PAGESIZE);
    const int width = 4096; // one row is four memory pages
    const int height = 600;
    BandedPageImage image(width, height, 50);
    ASSERT_EQ(image.bandRows(), 50);
    const auto paint = [](QPainter &painter) { painter.fillRect(QRect(0, 0, 4096, 600), Qt::black); };
    // A rectangle on whole pixels is the same cut anywhere: it keeps no rows together.
    const auto shapes = BandedPageImage::shapeRows(QSize(width, height), paint);
    EXPECT_TRUE(shapes.empty()) << shapes.size() << " ranges";
    image.setKeepTogether(shapes);
    image.setPainter(paint);
    const uint32_t *row0 = image.line(0);
    EXPECT_EQ(row0[17], 0xFF000000u);
    auto resident = [&](int row) {
        unsigned char state = 0;
        void *address = const_cast<uint32_t *>(row0) + std::size_t(row) * width;
        EXPECT_EQ(mincore(address, std::size_t(pageBytes), &state), 0);
        return (state & 1) != 0;
    };
    EXPECT_TRUE(resident(10));
    EXPECT_FALSE(resident(400)) << "rows of later bands take no memory before they are painted";
    for (int y = 1; y < height; ++y)
        ASSERT_EQ(image.line(y)[y], 0xFF000000u) << "row " << y;
    EXPECT_FALSE(resident(10)) << "the first band was given back";
    EXPECT_FALSE(resident(300));
    EXPECT_TRUE(resident(599));
}

} // namespace
