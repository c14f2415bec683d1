// The raster engine: black pixel rule, conversion of the page graphics, patch device
// values, column stepping, frame, separators and auto-positioning borders.
#include "WriterTestSupport.h"

#include "DCSWriter.h"
#include "TiffWriter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace writertest;

namespace {

const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new paintertest::QtEnvironment);

std::vector<unsigned> pixel(const std::vector<uint8_t> &line, int x, int channels)
{
    // Reads `channels` bytes of pixel x from an 8-bit line as unsigned values, so the result can
    // be compared with a brace-initialised expectation.
    return std::vector<unsigned>(line.begin() + x * channels, line.begin() + (x + 1) * channels);
}

std::vector<unsigned> deviceValues(const ReferenceFileSet &set, int channels)
{
    // The device values a patch centre must carry: the first `channels` entries of the set's 8-bit
    // colours.
    return std::vector<unsigned>(set.GetColors8Bit(), set.GetColors8Bit() + channels);
}

// A CMYK page at 300 dpi with 6 x 4 patches, captured line by line.
struct CmykPage
{
    // 24 sets fill the 6 x 4 grid exactly. On A4 at 300 dpi the writer produces 3507 x 2480 pixels
    // (297 mm x 210 mm), as GraphicsConvertedAndBlackReplaced checks.
    std::unique_ptr<ReferenceFileData> ref = cmykSpotReference(0, 24);
    SyntheticPage page{*ref, 6, 4, 300};

    std::vector<std::vector<uint8_t>> render(TiffWriter &writer)
    {
        // One row of 8-bit CMYK is 3507 * 4 bytes. render returns the rows even if rasterizePage
        // fails, and callers check that the rows are not empty.
        CaptureOutput out(static_cast<std::size_t>(writer.imageWidth() * writer.bytesPerPixel()));
        EXPECT_TRUE(writer.rasterizePage(out, 1)) << writer.errorString().toStdString();
        return out.lines;
    }
};

// Span [first, last] of equal pixels around (x, y) horizontally.
std::pair<int, int> spanX(const std::vector<std::vector<uint8_t>> &lines, int x, int y, int channels)
{
    // Grows the run left and right while neighbours carry the same value. On a patch centre it
    // yields the patch's columns, because margins and the frame differ from the patch colour.
    const auto v = pixel(lines[y], x, channels);
    int a = x, b = x;
    while (a > 0 && pixel(lines[y], a - 1, channels) == v)
        --a;
    while (b + 1 < static_cast<int>(lines[y].size()) / channels && pixel(lines[y], b + 1, channels) == v)
        ++b;
    return {a, b};
}

std::pair<int, int> spanY(const std::vector<std::vector<uint8_t>> &lines, int x, int y, int channels)
{
    // The vertical twin of spanX: the rows of the run through (x, y), clamped to the image.
    const auto v = pixel(lines[y], x, channels);
    int a = y, b = y;
    while (a > 0 && pixel(lines[a - 1], x, channels) == v)
        --a;
    while (b + 1 < static_cast<int>(lines.size()) && pixel(lines[b + 1], x, channels) == v)
        ++b;
    return {a, b};
}

TEST(BlackPixel, RuleByReferenceKind)
{
    struct Case {
        const char *name;
        std::unique_ptr<ReferenceFileData> ref;
        int blackChannel;   // set before writing; -1 leaves it undetermined
        int percent;
        std::vector<unsigned> expected;
    };
    // Builds a reference with only `channels` named extra inks, no CMYK or RGB, and one set of
    // inks (10, 20, 30).
    auto nColour = [](int channels) {
        auto data = std::make_unique<ReferenceFileData>();
        data->extraChannelCount = channels;
        for (int i = 0; i < channels; ++i)
            data->channelNames[static_cast<std::size_t>(i)] = "Ink" + std::to_string(i);
        auto *set = new ReferenceFileSet(data.get(), 0, false);
        const double v[12] = {10, 20, 30};
        set->SetNColor(v);
        data->AppendSet(set);
        return data;
    };
    std::vector<Case> cases;
    cases.push_back({"RGB stays (0,0,0)", rgbSetsReference(1), -1, 80, {0, 0, 0}});
    cases.push_back({"CMYK uses K alone", cmykSpotReference(0, 1), -1, 80, {0, 0, 0, 255}});
    cases.push_back({"CMYK+2 uses K alone", cmykSpotReference(2, 1), -1, 80, {0, 0, 0, 255, 0, 0}});
    // Without a black channel every ink gets `percent` of 255: 80 % gives 204 and 33 % gives
    // 84.15, stored as 84.
    cases.push_back({"N-colour without black: 80 %", nColour(3), -1, 80, {204, 204, 204}});
    cases.push_back({"N-colour without black: 33 %", nColour(3), -1, 33, {84, 84, 84}});
    // With channel 1 named as black, only that ink is full and the others stay 0.
    cases.push_back({"N-colour with named black", nColour(3), 1, 80, {0, 255, 0}});
    for (Case &c : cases) {
        c.ref->blackInkPercent = c.percent;
        if (c.blackChannel >= 0)
            c.ref->blackChannel = c.blackChannel;
        SyntheticPage page(*c.ref, 1, 1, 72);
        DCSWriter writer(page);
        ASSERT_TRUE(writer.isValid()) << c.name << ": " << writer.errorString().toStdString();
        // prepareBlackPixel is called directly, with the reference's RGB flag, so the pixel can be
        // checked without writing a page.
        writer.prepareBlackPixel(c.ref->isRGB);
        const uint8_t *b = writer.blackPixelBytes();
        EXPECT_EQ(std::vector<unsigned>(b, b + writer.channelCount()), c.expected) << c.name;
        // Samples past the real channels up to kMaxSamples must be zero.
        for (int i = writer.channelCount(); i < BaseImgWriter::kMaxSamples; ++i)
            EXPECT_EQ(b[i], 0) << c.name << " sample " << i;
    }
}

TEST(BlackPixel, SixteenBitKIsFullScale)
{
    auto ref = cmykSpotReference(0, 1);
    SyntheticPage page(*ref, 1, 1, 72);
    TiffWriter writer(page, true);
    // At 16 bits the pixel is read as native uint16 samples: K must be 65535, not 255. Samples 0
    // and 2 are checked for zero.
    writer.prepareBlackPixel(false);
    uint16_t samples[4];
    std::memcpy(samples, writer.blackPixelBytes(), sizeof samples);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[2], 0);
    EXPECT_EQ(samples[3], 65535);
}

TEST(BaseImgWriter, NoPlacedSetIsRefused)
{
    // firstReference returns null for this reference, so the writer is invalid from the start.
    // rasterizePage must then fail without handing out a single line.
    auto ref = paintertest::rgbReference(); // no sets
    SyntheticPage page(*ref, 2, 2, 72);
    TiffWriter writer(page, false);
    EXPECT_FALSE(writer.isValid());
    CaptureOutput out(16);
    EXPECT_FALSE(writer.rasterizePage(out, 1));
    EXPECT_TRUE(out.lines.empty());
}

TEST(BaseImgWriter, UmToPixelsTruncatesAndKeepsTheFraction)
{
    auto ref = rgbSetsReference(1);
    SyntheticPage page(*ref, 1, 1, 300);
    TiffWriter writer(page, false);
    double f = 0;
    // 5500.9 um becomes 5500 um, and 5500 * 300 / 25400 = 64.96 is truncated to 64 pixels. The
    // 0.96 left over goes to f.
    EXPECT_EQ(writer.umToPixels(5500.9, &f), 64); // the um value is truncated first
    EXPECT_NEAR(f, 5500.0 / 25400.0 * 300 - 64, 1e-12);
    // 297000 um is 3507.87 px and 210000 um is 2480.31 px, both truncated.
    EXPECT_EQ(writer.umToPixels(297000), 3507);
    EXPECT_EQ(writer.umToPixels(210000), 2480);
}

TEST(BaseImgWriter, GraphicsConvertedAndBlackReplaced)
{
    CmykPage p;
    TiffWriter writer(p.page, false);
    const auto lines = p.render(writer);
    ASSERT_EQ(static_cast<int>(lines.size()), 2480);
    const QSize size(3507, 2480);
    const QPoint blackAt = SyntheticPage::blackBar(size).center();
    const QPoint grayAt = SyntheticPage::grayBar(size).center();
    EXPECT_EQ(pixel(lines[blackAt.y()], blackAt.x(), 4), (std::vector<unsigned>{0, 0, 0, 255}))
        << "black graphics use the black channel alone";
    // Mid gray must not turn into the black pixel, and its inks must add up to more than 100, so
    // some ink comes through the conversion.
    const auto gray = pixel(lines[grayAt.y()], grayAt.x(), 4);
    EXPECT_NE(gray, (std::vector<unsigned>{0, 0, 0, 255}));
    EXPECT_GT(gray[0] + gray[1] + gray[2] + gray[3], 100u) << "mid gray goes through the output profile";
    // A row above the frame outside the bars is paper white throughout.
    const int oy = writer.umToPixels(p.page.s.patchAreaOrigin().y());
    for (int x = 0; x < 3507; ++x)
        ASSERT_EQ(pixel(lines[oy - 5], x, 4), (std::vector<unsigned>{0, 0, 0, 0})) << "x=" << x;
}

// Graphics whose rows differ from the row above in one pixel near the right edge only
// (a staircase of dots), and in a gray run on the left every few rows.
class StaircasePage : public SyntheticPage
{
public:
    using SyntheticPage::SyntheticPage;
    void paintGraphics(QPainter &painter, const QSize &size, int pageNumber) const override
    {
        SyntheticPage::paintGraphics(painter, size, pageNumber);
        for (int y = 2; y < 80; ++y) {
            // The dot sits 0 to 18 pixels left of the right edge, repeating every 7 rows. Every
            // fifth row also gets a 40-pixel run of gray 90 at x 3.
            painter.fillRect(QRect(size.width() - 1 - (y % 7) * 3, y, 1, 1), Qt::black);
            if (y % 5 == 0)
                painter.fillRect(QRect(3, y, 40, 1), QColor(90, 90, 90));
        }
    }
};

TEST(BaseImgWriter, EveryRowOfGraphicsIsConvertedFromItsOwnPixels)
{
    const std::unique_ptr<ReferenceFileData> ref = cmykSpotReference(0, 24);
    StaircasePage page(*ref, 6, 4, 300);
    TiffWriter writer(page, false);
    CaptureOutput out(static_cast<std::size_t>(writer.imageWidth() * writer.bytesPerPixel()));
    ASSERT_TRUE(writer.rasterizePage(out, 1)) << writer.errorString().toStdString();
    // The graphics are painted again at the written size, so each output pixel can be paired with
    // the colour meant for it.
    const QSize size(writer.imageWidth(), static_cast<int>(out.lines.size()));
    QImage painted(size, QImage::Format_ARGB32);
    {
        QPainter painter(&painted);
        page.paintGraphics(painter, size, 1);
    }
    // Above the patch area and its frame, every pixel is its painted colour converted:
    // white is no ink, black the black channel alone, and one colour always gives one
    // device value.
    std::map<QRgb, std::vector<unsigned>> converted = {{qRgb(255, 255, 255), {0, 0, 0, 0}},
                                                       {qRgb(0, 0, 0), {0, 0, 0, 255}}};
    const int rows = 100;
    // Only rows that end at least 20 pixels above the patch-area origin are checked, so the frame
    // and patches stay out of the comparison.
    ASSERT_GT(writer.umToPixels(page.s.patchAreaOrigin().y()) - 20, rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb colour = painted.pixel(x, y);
            const auto value = pixel(out.lines[static_cast<std::size_t>(y)], x, 4);
            // The first device value seen for a colour is kept, and every later pixel of that
            // colour must equal it. A row converted from another row's pixels would break this at
            // the staircase dots or the gray runs.
            const auto known = converted.emplace(colour, value).first;
            ASSERT_EQ(value, known->second) << "x=" << x << " y=" << y;
        }
    }
    EXPECT_EQ(converted.size(), 4u) << "white, black, and the two grays";
}

TEST(BaseImgWriter, PatchesCarryExactDeviceValuesAndColumnsStepByFraction)
{
    CmykPage p;
    TiffWriter writer(p.page, false);
    const auto lines = p.render(writer);
    ASSERT_FALSE(lines.empty());
    const TargetSettings &s = p.page.s;
    std::vector<int> widths;
    for (int row = 0; row < s.patchesY; ++row)
        for (int col = 0; col < s.patchesX; ++col) {
            const QPoint c = patchCentre(s, col, row);
            const ReferenceFileSet &set = *p.ref->GetSet(row * s.patchesX + col);
            // Each centre must hold its set's exact 8-bit values. The set index is row-major,
            // matching SyntheticPage::patchSet.
            ASSERT_EQ(pixel(lines[c.y()], c.x(), 4), deviceValues(set, 4)) << "col " << col << " row " << row;
            if (row == 0) {
                const auto span = spanX(lines, c.x(), c.y(), 4);
                widths.push_back(span.second - span.first + 1);
            }
        }
    // 5.5 mm at 300 dpi is 64.96 pixels: the first column 64, the next ones 65.
    EXPECT_EQ(widths, (std::vector<int>{64, 65, 65, 65, 65, 65}));
}

TEST(BaseImgWriter, FrameIsAQuarterMillimetre)
{
    CmykPage p;
    TiffWriter writer(p.page, false);
    const auto lines = p.render(writer);
    ASSERT_FALSE(lines.empty());
    const QPoint origin = p.page.s.patchAreaOrigin();
    // The frame is measured from the patch-area origin in whole pixels. A quarter millimetre is
    // 2.95 px at 300 dpi, which the checks below expect as two rows (oy - 1, oy) and two columns
    // (ox, ox + 1).
    const int ox = writer.umToPixels(origin.x()), oy = writer.umToPixels(origin.y());
    const std::vector<unsigned> black{0, 0, 0, 255}, white{0, 0, 0, 0};
    EXPECT_EQ(pixel(lines[oy], ox + 30, 4), black);
    EXPECT_EQ(pixel(lines[oy - 1], ox + 30, 4), black);
    EXPECT_EQ(pixel(lines[oy - 2], ox + 30, 4), white);
    EXPECT_EQ(pixel(lines[oy + 1], ox + 30, 4), white) << "first gap band";
    // Left edge beside the first patch row: two black pixels, then the patch.
    const QPoint c = patchCentre(p.page.s, 0, 0);
    EXPECT_EQ(pixel(lines[c.y()], ox, 4), black);
    EXPECT_EQ(pixel(lines[c.y()], ox + 1, 4), black);
    EXPECT_EQ(pixel(lines[c.y()], ox + 2, 4), deviceValues(*p.ref->GetSet(0), 4));
    EXPECT_EQ(pixel(lines[c.y()], ox - 1, 4), white);
}

TEST(BaseImgWriter, SeparatorFillsTheGapOnThePatchRowsOnly)
{
    CmykPage p;
    // Only cell (1, 0) asks for a separator, which is the gap to the right of column 1 in row 0.
    p.page.separators.insert({1, 0});
    TiffWriter writer(p.page, false);
    const auto lines = p.render(writer);
    ASSERT_FALSE(lines.empty());
    const std::vector<unsigned> black{0, 0, 0, 255};
    const QPoint c1 = patchCentre(p.page.s, 1, 0), c2 = patchCentre(p.page.s, 2, 0);
    const auto span1 = spanX(lines, c1.x(), c1.y(), 4);
    const auto span2 = spanX(lines, c2.x(), c2.y(), 4);
    for (int x = span1.second + 1; x < span2.first; ++x)
        EXPECT_EQ(pixel(lines[c1.y()], x, 4), black) << "x=" << x;
    // 500 um at 300 dpi is 5.9 pixels, so the black gap must be at least 5 pixels wide.
    EXPECT_GE(span2.first - span1.second - 1, 5) << "the whole gap";
    const auto rows = spanY(lines, c1.x(), c1.y(), 4);
    // Two pixels into the gap, just above and just below the patch rows, must not be black: the
    // separator covers the patch's rows only.
    EXPECT_NE(pixel(lines[rows.first - 1], span1.second + 2, 4), black) << "gap row above";
    EXPECT_NE(pixel(lines[rows.second + 1], span1.second + 2, 4), black) << "gap row below";
    // Without the separator flag the same gap is paper.
    const QPoint c0 = patchCentre(p.page.s, 0, 0);
    const auto span0 = spanX(lines, c0.x(), c0.y(), 4);
    EXPECT_NE(pixel(lines[c0.y()], span0.second + 2, 4), black);
}

TEST(BaseImgWriter, BorderSurroundsTheCellAndSharesTheWalkWithASeparator)
{
    for (bool withSeparator : {false, true}) {
        CmykPage p;
        // Borders are drawn only with autopositioningBorders on; BordersNeedTheSwitch checks the
        // other case.
        p.page.s.autopositioningBorders = true;
        p.page.borders.insert({3, 1});
        if (withSeparator)
            p.page.separators.insert({3, 1});
        TiffWriter writer(p.page, false);
        const auto lines = p.render(writer);
        ASSERT_FALSE(lines.empty());
        const std::vector<unsigned> black{0, 0, 0, 255};
        const QPoint c = patchCentre(p.page.s, 3, 1);
        const auto sx = spanX(lines, c.x(), c.y(), 4);
        const auto sy = spanY(lines, c.x(), c.y(), 4);
        EXPECT_EQ(pixel(lines[c.y()], sx.first - 1, 4), black);
        EXPECT_EQ(pixel(lines[c.y()], sx.second + 1, 4), black);
        EXPECT_EQ(pixel(lines[sy.first - 1], c.x(), 4), black) << "half gap above belongs to row 1";
        EXPECT_EQ(pixel(lines[sy.second + 1], c.x(), 4), black) << "half gap below";
        // The upper half of the band above belongs to row 0, which has no border here.
        const QPoint above = patchCentre(p.page.s, 3, 0);
        const auto aboveRows = spanY(lines, above.x(), above.y(), 4);
        // The first gap row below row 0's patch stays unblackened, so the border takes only the
        // half of the gap next to row 1.
        EXPECT_NE(pixel(lines[aboveRows.second + 1], c.x(), 4), black);
        // Every patch keeps its device values: nothing is shifted by the black.
        for (int col = 0; col < 6; ++col)
            for (int row = 0; row < 4; ++row) {
                const QPoint q = patchCentre(p.page.s, col, row);
                ASSERT_EQ(pixel(lines[q.y()], q.x(), 4), deviceValues(*p.ref->GetSet(row * 6 + col), 4))
                    << "col " << col << " row " << row << " separator " << withSeparator;
            }
        // With the separator as well, the gap from column 3 to column 4 must be black the whole
        // way. The border's right edge and the separator then overlap without a break.
        if (withSeparator) {
            const QPoint n = patchCentre(p.page.s, 4, 1);
            const auto sn = spanX(lines, n.x(), n.y(), 4);
            for (int x = sx.second + 1; x < sn.first; ++x)
                ASSERT_EQ(pixel(lines[c.y()], x, 4), black) << "x=" << x;
        }
    }
}

TEST(BaseImgWriter, BordersNeedTheSwitch)
{
    CmykPage p;
    p.page.borders.insert({3, 1});
    TiffWriter writer(p.page, false);
    const auto lines = p.render(writer);
    ASSERT_FALSE(lines.empty());
    const QPoint c = patchCentre(p.page.s, 3, 1);
    const auto sy = spanY(lines, c.x(), c.y(), 4);
    // Without the switch, the row just above the bordered patch stays paper white.
    EXPECT_EQ(pixel(lines[sy.first - 1], c.x(), 4), (std::vector<unsigned>{0, 0, 0, 0}));
}

TEST(BaseImgWriter, RefusedLineStopsThePage)
{
    CmykPage p;
    TiffWriter writer(p.page, false);
    struct Refusing : ScanlineOutput {
        int seen = 0;
        // Accepts rows 0 to 9 and refuses row 10.
        bool writeScanline(const uint8_t *, int row) override { ++seen; return row < 10; }
        bool close() override { return true; }
        QString errorString() const override { return QStringLiteral("disk full at line 10"); }
    } out;
    EXPECT_FALSE(writer.rasterizePage(out, 1));
    // 11 calls: the page stops at the first refused line and row 11 is never offered. The writer's
    // error text is the output's own, and the writer stays usable for another page.
    EXPECT_EQ(out.seen, 11);
    EXPECT_EQ(writer.errorString(), QStringLiteral("disk full at line 10"));
    EXPECT_TRUE(writer.isValid()) << "a failed page does not spoil the writer";
}

} // namespace
