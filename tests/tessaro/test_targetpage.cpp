// The page painter and its preview widget: fitting and scale, placement of the sets in every
// order, the footer, output painting without patches, tooltips, page furniture positions, the
// artwork, and pages painted on several threads at once.
#include "FixedDateTestSupport.h"
#include "PainterTestSupport.h"
#include "PlacementTestSupport.h"
#include "PagePainter.h"
#include "TargetPage.h"
#include "TargetPatchGrid.h"
#include "TargetSettings.h"

#include "InstrumentCatalogue.h"
#include "PageFurnitureRecorder.h"
#include "PageLayout.h"
#include "SessionTestSupport.h"
#include "SuiteEnvironment.h"
#include "TargetSession.h"
#include "Units.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTemporaryDir>
#include <QResizeEvent>

#include <cmath>
#include <thread>
#include <vector>

using namespace paintertest;

namespace {

// The pointer is kept only so the registration runs during static initialisation; gtest takes
// ownership of the environment.
const auto *const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Settings for a hand-made grid of columns x rows x pages with 5.5 mm patches and
// 0.5 mm gaps, no layout run needed.
TargetSettings smallGridSettings(int columns, int rows, int pages, int count)
{
    // Pitch is 5500 + 500 = 6000 micrometres, so a 3 x 2 grid gives a target of 18000 x 12000; the
    // page keeps the default A4 landscape size.
    TargetSettings s;
    s.patchesX = columns;
    s.patchesY = rows;
    s.numberOfPages = pages;
    s.patchCount = count;
    s.patchSizeX = s.patchSizeY = 5500;
    s.patchMarginX = s.patchMarginY = 500;
    s.targetSize = QSizeF(columns * 6000.0, rows * 6000.0);
    return s;
}

// All sets get the same colour, pure red by default so that output tests can count red pixels, and
// IDs from 1000 on, which the index and tooltip checks expect (set 9 has ID 1009).
std::unique_ptr<ReferenceFileData> numberedRGB(int count, double r = 255, double g = 0, double b = 0)
{
    auto data = rgbReference();
    for (int i = 0; i < count; ++i)
        addRGB(*data, r, g, b, 1000 + i);
    return data;
}

TEST(TargetPage, FitsIntoItsContainer)
{
    TargetSettings s; // A4 landscape, 297 x 210 mm
    QWidget container;
    TargetPage page(&container, &s);
    // The page filters its container's events, so sending a resize to the container is what moves
    // and sizes the page.
    container.installEventFilter(&page);
    QResizeEvent resize(QSize(410, 310), QSize());
    QCoreApplication::sendEvent(&container, &resize);
    // The expected numbers fit the page into an area 10 px smaller than the container: 400 x 300;
    // width 400 gives height 400 * 210 / 297, about 282.8, truncated to 282, centred at (300 -
    // 282) / 2 = 9.
    EXPECT_EQ(page.geometry(), QRect(0, 9, 400, 282));

    // A tall, narrow container: the height is the limit.
    QResizeEvent tall(QSize(610, 210), QSize());
    QCoreApplication::sendEvent(&container, &tall);
    // Area 600 x 200: height 200 gives width 200 * 297 / 210, about 282.9, so 282 x 200, centred
    // horizontally at (600 - 282) / 2 = 159.
    EXPECT_EQ(page.size(), QSize(282, 200));
    EXPECT_EQ(page.pos(), QPoint((600 - 282) / 2, 0));
}

TEST(TargetPage, ScaleFollowsTheLimitingSide)
{
    TargetSettings s;
    TargetPage page(nullptr, &s);
    EXPECT_EQ(page.heightForWidth(400), 282);
    // 292 minus 10 leaves 282 rows; width 282 * 297 / 210, about 398.8, truncates to 398.
    EXPECT_EQ(PagePainter::fittedSize(s, QSize(1000, 292)), QSize(398, 282));
    // Width ratio 400 / 297000 is about 0.001347 and height ratio 282 / 210000 about 0.001343; the
    // smaller, from the height, becomes the scale.
    page.scaleToSize(400, 282); // wider than the page: the height decides
    EXPECT_DOUBLE_EQ(s.scaleFactor, 282.0 / 210000.0);
    EXPECT_EQ(page.painter().screenSize(), QSize(400, 282));
    page.scaleToSize(400, 400);
    EXPECT_DOUBLE_EQ(s.scaleFactor, 400.0 / 297000.0);
    // 2970 / 297000 and 2100 / 210000 are both 0.01, so the fallback of 0 is not used.
    EXPECT_DOUBLE_EQ(PagePainter::scaleFor(s, 2970, 2100, 0.0), 0.01);
    s.pageSize = QSizeF();
    EXPECT_DOUBLE_EQ(PagePainter::scaleFor(s, 2970, 2100, 0.5), 0.5) << "a page of no size keeps the fallback";
}

struct OrderCase
{
    const char *name;
    int flags;
    // Entries are set indices in row-major slot order over both pages, -1 for an empty slot.
    std::vector<int> printOrder; // 3 x 2 grid, 2 pages, 10 sets
};

class PlacementOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(PlacementOrder, FillsPrintOrderAndGrid)
{
    const OrderCase &c = GetParam();
    TargetSettings s = smallGridSettings(3, 2, 2, 10);
    TargetPage page(nullptr, &s);
    auto data = numberedRGB(10);
    // Showing page 2 first shows that placing the sets returns the widget to page 1.
    page.showPage(2);
    placeSets(page, data.get(), c.flags);
    EXPECT_EQ(page.page(), 1);
    ASSERT_NE(page.grid(), nullptr);
    // 3 x 2 slots on each of 2 pages give 12, two more than the 10 sets, so two slots stay empty.
    ASSERT_EQ(page.grid()->patchCount(), 12);
    EXPECT_EQ(data->printOrder, c.printOrder);
    for (size_t entry = 0; entry < c.printOrder.size(); ++entry) {
        const int i = c.printOrder[entry];
        EXPECT_EQ(page.grid()->patches[entry]->set, i < 0 ? nullptr : data->GetSet(i)) << "entry " << entry;
    }
    EXPECT_FALSE(page.grid()->overflow);
}

// Flags: 1 row by row, 2 column by column, 4 mirror left-right, 8 mirror top-bottom. Column by
// column on page 1 fills (row 0, col 0) = 0, (row 1, col 0) = 1, (row 0, col 1) = 2 and so on,
// which reads 0, 2, 4 / 1, 3, 5 row-major; on page 2 the last partial page leaves its empty slots
// where the mirrored fill ends, e.g. row 1 of the left-right mirror holds only set 9 on the right.
INSTANTIATE_TEST_SUITE_P(
    Flags, PlacementOrder,
    ::testing::Values(OrderCase{"RowByRow", 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1}},
                      OrderCase{"ColumnByColumn", 2, {0, 2, 4, 1, 3, 5, 6, 8, -1, 7, 9, -1}},
                      OrderCase{"MirrorLeftRight", 1 | 4, {2, 1, 0, 5, 4, 3, 8, 7, 6, -1, -1, 9}},
                      OrderCase{"MirrorTopBottom", 1 | 8, {3, 4, 5, 0, 1, 2, 9, -1, -1, 6, 7, 8}},
                      OrderCase{"ColumnsBothMirrors", 2 | 4 | 8, {5, 3, 1, 4, 2, 0, -1, 9, 7, -1, 8, 6}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// With lgoRowLength 4 and 3 rows, slot k takes the set at column k / 3, row k % 3 of a file stored
// row by row: slot 1 is column 0, row 1, file index 1 * 4 + 0 = 4; slot 3 is column 1, row 0,
// index 1; slot 11 is column 3, row 2, index 11.
TEST(TargetPage, NamedLayoutOrderTakesSetsThroughTheLayout)
{
    TargetSettings s = smallGridSettings(4, 3, 1, 12);
    TargetPage page(nullptr, &s);
    auto data = numberedRGB(12);
    data->arrangeByLayout = true;
    data->lgoRowLength = 4;
    placeSets(page, data.get(), TargetPage::RowByRow);
    // Positions are read column by column from a file stored row by row.
    EXPECT_EQ(page.grid()->patches[1]->set, data->GetSet(4));
    EXPECT_EQ(page.grid()->patches[3]->set, data->GetSet(1));
    EXPECT_EQ(page.grid()->patches[11]->set, data->GetSet(11));

    // Without a row length the file order applies.
    data->lgoRowLength = 0;
    placeSets(page, data.get(), TargetPage::RowByRow);
    EXPECT_EQ(page.grid()->patches[1]->set, data->GetSet(1));
}

TEST(TargetPage, SetupNumbersNamesAndSeparates)
{
    TargetSettings s = smallGridSettings(3, 2, 1, 6);
    s.useReferenceID = false;
    s.useReferenceName = false;
    s.blackWhiteSeparators = true;
    TargetPage page(nullptr, &s);
    // Light grey sets, with IDs and names switched off, so the expected index and name come from
    // placement.
    auto data = numberedRGB(6, 240, 240, 240);
    placeSets(page, data.get(), TargetPage::RowByRow);
    // Without reference IDs the index is the position plus one: set 4 gets 5.
    EXPECT_EQ(data->GetSet(4)->GetIndex(), 5);
    // Set 4 lies in row 1, column 1 of page 1.
    EXPECT_STREQ(data->GetSet(4)->GetName(), "1B2");
    EXPECT_TRUE(page.grid()->patches[0]->separator);
    EXPECT_TRUE(page.grid()->patches[1]->separator);
    EXPECT_FALSE(page.grid()->patches[2]->separator);

    // Mirrored left-right with invertHorizontal: the placed patch itself is flagged.
    s.invertHorizontal = true;
    placeSets(page, data.get(), TargetPage::RowByRow | TargetPage::MirrorLeftRight);
    EXPECT_TRUE(page.grid()->patches[0]->separator);
    EXPECT_TRUE(page.grid()->patches[1]->separator);
    EXPECT_FALSE(page.grid()->patches[2]->separator);

    // With reference IDs the index is the file's ID, 1000 + 4.
    s.useReferenceID = true;
    placeSets(page, data.get(), TargetPage::RowByRow);
    EXPECT_EQ(data->GetSet(4)->GetIndex(), 1004);
}

TEST(TargetPage, FooterNamesTheReferenceAndThePage)
{
    TargetSettings s;
    s.referenceFile = QStringLiteral("/data/charts/Press 7.txt");
    PagePainter painter(s);
    // With no page count, and for page 0 below, the footer carries no page part; only the file
    // name of the reference, not its folder, appears.
    s.numberOfPages = 0;
    EXPECT_EQ(painter.footerText(1), QStringLiteral("Created with Quorvane Vantrel 4.7.19 - Reference File:Press 7.txt"));
    s.numberOfPages = 3;
    EXPECT_EQ(painter.footerText(2),
              QStringLiteral("Created with Quorvane Vantrel 4.7.19 - Reference File:Press 7.txt Page 2 of 3"));
    EXPECT_FALSE(painter.footerText(0).contains(QStringLiteral("Page")));
    TargetPage page(nullptr, &s);
    page.showPage(3);
    EXPECT_TRUE(page.footerText().endsWith(QStringLiteral("Page 3 of 3"))) << "the widget's footer is its page's";
}

// A CGATS reference of `count` CMYK sets.
QByteArray cmykCgats(int count)
{
    // Each set is an ID and four CMYK values; the modulo 101 keeps cyan and yellow within 0..100.
    QByteArray text = "CGATS.17\nNUMBER_OF_SETS\t" + QByteArray::number(count) +
                      "\nNUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                      "END_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + '\t' + QByteArray::number(i * 7 % 101) + "\t0\t" +
                QByteArray::number(i * 3 % 101) + "\t0\n";
    return text + "END_DATA\n";
}

struct FooterCase
{
    DevOption instrument;
    int patches;
    bool rightHeader;
};

class FooterPlace : public ::testing::TestWithParam<FooterCase>
{};

// The footer line under the target never touches anything else the page shows: marks,
// bars, headers, labels, the logo; and it stays on the page. A target narrower than the
// line used to centre it over the marks left of the target and the header texts.
TEST_P(FooterPlace, KeepsClearOfTheFurniture)
{
    // Runs the whole session in a temporary folder: choose the instrument, load the CGATS file
    // (whose long name makes the footer long), then refresh so the layout sets pages, sizes and
    // origin before painting.
    const FooterCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SuiteEnvironment environment(sessiontest::PlatformIn(dir));
    TargetSession session(environment);
    session.start();
    const QString path = dir.filePath("Press proof with a long file name.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cmykCgats(c.patches));
    file.close();
    // Answers for loading: warnings are ignored and no black ink percent is given.
    struct : SessionQuestions
    {
        void warning(const QString &, const QString &) override {}
        std::optional<int> blackInkPercent(int) override { return std::nullopt; }
    } questions;
    session.selectInstrument(c.instrument);
    ASSERT_EQ(session.loadReference(path, true, questions), TargetSession::LoadStatus::Loaded);
    TargetSettings &s = session.liveRecord();
    s.showRightHeader = c.rightHeader;
    session.refresh();
    ASSERT_GE(s.numberOfPages, 1);

    PagePainter painter(s);
    painter.setupPatches(session.reference(), session.placement());
    // The page in pixels at 300 per inch, rounded up so the recorder covers the whole page.
    const QSize size(static_cast<int>(std::ceil(Units::PagePixelsFromMicrometres(s.pageSize.width(), 300))),
                     static_cast<int>(std::ceil(Units::PagePixelsFromMicrometres(s.pageSize.height(), 300))));
    PageFurnitureRecorder recorder(size);
    recorder.setRecordImagePixels(false);
    {
        QPainter qp(&recorder);
        painter.paintOutput(qp, size, 1);
    }
    const std::vector<FurnitureItem> &items = recorder.items();
    // Approximates a text's box from its baseline: the recorded font at its recorded pixel size
    // (rounded, at least 1), as wide as the text's advance and as high as ascent plus descent.
    auto textBox = [](const FurnitureItem &item) {
        QFont font = item.font;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(item.pixelSize))));
        const QFontMetricsF metrics(font);
        return QRectF(item.baseline.x(), item.baseline.y() - metrics.ascent(), metrics.horizontalAdvance(item.text),
                      metrics.ascent() + metrics.descent());
    };
    const auto footer = std::find_if(items.begin(), items.end(), [](const FurnitureItem &item) {
        return item.kind == FurnitureItem::Text && item.text.startsWith(QStringLiteral("Created with"));
    });
    ASSERT_NE(footer, items.end());
    const QRectF box = textBox(*footer);
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(box)) << "the footer leaves the page";
    // The target's rectangle in the same 300-per-inch pixels, from the patch area origin and the
    // target size.
    const QRectF target(Units::PagePixelsFromMicrometres(s.patchAreaOrigin().x(), 300),
                        Units::PagePixelsFromMicrometres(s.patchAreaOrigin().y(), 300),
                        Units::PagePixelsFromMicrometres(s.targetSize.width(), 300),
                        Units::PagePixelsFromMicrometres(s.targetSize.height(), 300));
    EXPECT_FALSE(box.intersects(target)) << "the footer runs into the patches";
    // Compares the footer box with each other recorded item; strokes are widened to at least 1 px
    // so hairlines count.
    for (const FurnitureItem &item : items) {
        if (&item == &*footer)
            continue;
        bool touches = false;
        QString what;
        switch (item.kind) {
        case FurnitureItem::Text:
            touches = box.intersects(textBox(item));
            what = QStringLiteral("text ") + item.text;
            break;
        case FurnitureItem::Image:
            touches = box.intersects(item.target);
            what = QStringLiteral("image");
            break;
        case FurnitureItem::Fill:
            // The white paper under everything is no furniture.
            touches = item.color != QColor(Qt::white) && item.path.intersects(box);
            what = QStringLiteral("area");
            break;
        case FurnitureItem::Stroke: {
            QPainterPathStroker stroker;
            stroker.setWidth(std::max(1.0, item.penWidth));
            touches = stroker.createStroke(item.path).intersects(box);
            what = QStringLiteral("line");
            break;
        }
        }
        // The bounds serve only the failure message.
        const QRectF bounds = item.kind == FurnitureItem::Image  ? item.target
                              : item.kind == FurnitureItem::Text ? textBox(item)
                                                                 : item.path.boundingRect();
        EXPECT_FALSE(touches) << "the footer touches the " << what.toStdString() << " at " << bounds.x() << ","
                              << bounds.y() << " " << bounds.width() << "x" << bounds.height() << "; footer at "
                              << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    }
}

// Target sizes from 1 to 400 patches across several instruments, with and without the right
// header.
INSTANTIATE_TEST_SUITE_P(
    SmallTargets, FooterPlace,
    ::testing::Values(FooterCase{DevOption::TintoraVestra8mm, 1, false}, FooterCase{DevOption::TintoraVestra8mm, 4, true},
                      FooterCase{DevOption::TintoraVestra8mm, 20, false}, FooterCase{DevOption::TintoraVestra2mm, 3, false},
                      FooterCase{DevOption::TintoraPendra, 2, false}, FooterCase{DevOption::TintoraPendra, 12, true},
                      FooterCase{DevOption::TintoraDesk, 2, false}, FooterCase{DevOption::TintoraDeskPrinton, 2, true},
                      FooterCase{DevOption::TintoraVestraZq6mm, 5, false},
                      FooterCase{DevOption::TintoraVestraZqTextile, 2, false},
                      FooterCase{DevOption::Custom, 1, false}, FooterCase{DevOption::TintoraVestra8mm, 400, true}));

// Counts pixels with grey below 128 inside area, clipped to the image.
int darkPixels(const QImage &image, QRect area)
{
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

// Any pixel that is not pure white counts; the alpha byte is masked off.
int nonWhitePixels(const QImage &image, QRect area)
{
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                ++n;
    return n;
}

// An image of page `page` for output at 10 pixels per mm (2970 x 2100 for A4).
QImage renderAt10(const PagePainter &painter, int page = 1)
{
    // 2970 x 2100 pixels for a 297 x 210 mm page is 10 px per mm, so micrometres divide by 100.
    QImage image(2970, 2100, QImage::Format_RGB32);
    image.fill(0xffffffff);
    QPainter qp(&image);
    painter.paintOutput(qp, image.size(), page);
    return image;
}

TEST(TargetPage, OutputLeavesOutPatchesAndFrameAndTheScreenScaleAlone)
{
    TargetSettings s = smallGridSettings(4, 3, 1, 12);
    TargetPage page(nullptr, &s);
    page.resize(594, 420);
    auto data = numberedRGB(12);
    placeSets(page, data.get(), TargetPage::RowByRow);
    page.scaleToSize(page.width(), page.height());
    // Painting for output must not change the record's scale, which the screen painting relies on.
    const double screenScale = s.scaleFactor;

    const QImage out = renderAt10(page.painter());
    EXPECT_DOUBLE_EQ(s.scaleFactor, screenScale);
    EXPECT_EQ(countPixels(out, qRgb(255, 0, 0)), 0) << "no patch fill in output";
    // Patch-area origin: x = 8 + 42 + 9 mm, y = 7 + 9 mm; the frame's top edge would lie on y = 160.
    const QPoint o = s.patchAreaOrigin();
    // 59000 and 16000 micrometres are pixels 590 and 160 at 10 px per mm.
    ASSERT_EQ(o, QPoint(59000, 16000));
    // Rows 158 to 162 around y = 160, to the right of the origin.
    EXPECT_EQ(darkPixels(out, QRect(600, 158, 200, 5)), 0) << "no target frame";
    // Mark C of the auto-positioning marks: y 10..12.999 mm, x from 56 mm on.
    EXPECT_EQ(qGray(out.pixel(600, 110)), 0);
    EXPECT_EQ(qGray(out.pixel(545, 115)), 255) << "the white 3 mm cell";
    // The footer lies 2 mm below the target.
    EXPECT_GT(darkPixels(out, QRect(590, 360, 240, 40)), 20);
    // Manual Vestra marks on the left edge of the patch area.
    EXPECT_EQ(qGray(out.pixel(590, 335)), 0) << "filled disc of the mark 17.5 mm below the origin";

    // The screen painting of the same page does show the patches and the frame, and the
    // widget shows exactly what its painter paints.
    QImage screen(594, 420, QImage::Format_RGB32);
    {
        QPainter qp(&screen);
        page.painter().paintScreen(qp, screen.size(), 1);
    }
    EXPECT_GT(countPixels(screen, qRgb(255, 0, 0)), 100);
    QImage shown(594, 420, QImage::Format_RGB32);
    page.render(&shown);
    EXPECT_EQ(shown, screen);
}

// Pages painted on several threads at once, each with a QPainter of its own, are the pages
// painted one at a time: a paint leaves nothing behind in the painter. Every paint runs on
// a fresh thread, as the writers' do, so each meets unused font engines.
TEST(TargetPage, PagesPaintedAtOnceAreThePagesPaintedOneByOne)
{
    // Holds the date fixed so pages painted at different moments still carry the same text.
    const datetest::FixedSaveDate fixedDate; // the page text carries the time to the second
    // 3 pages of 4 x 3 slots for 30 sets: 12, 12 and 6.
    TargetSettings s = smallGridSettings(4, 3, 3, 30);
    s.autopositioningBorders = true;
    s.blackWhiteSeparators = true;
    s.showRightHeader = true;
    s.referenceFile = QStringLiteral("/charts/threads.txt");
    PagePainter painter(s);
    auto data = rgbReference();
    // Colours alternate in pairs between near-white and darker values.
    for (int i = 0; i < 30; ++i) {
        const bool light = (i / 2) % 2 == 0;
        addRGB(*data, light ? 240 : (i * 37) % 200, light ? 242 : (i * 91) % 200, light ? 245 : (i * 53) % 200, i + 1);
    }
    placeSets(painter, data.get(), PatchOrderFlag::RowByRow);
    const QSize size(1188, 840); // 4 px per mm

    // Each call paints into a fresh white image with its own QPainter; only the PagePainter is
    // shared between threads.
    auto paint = [&](int page, bool screen) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(0xffffffffu);
        QPainter qp(&image);
        if (screen)
            painter.paintScreen(qp, size, page);
        else
            painter.paintOutput(qp, size, page);
        return image;
    };
    for (bool screen : {false, true}) {
        std::vector<QImage> alone(3), together(3);
        for (int page = 1; page <= 3; ++page)
            std::thread([&] { alone[static_cast<std::size_t>(page - 1)] = paint(page, screen); }).join();
        std::vector<std::thread> threads;
        for (int page = 1; page <= 3; ++page)
            threads.emplace_back([&, page] { together[static_cast<std::size_t>(page - 1)] = paint(page, screen); });
        for (std::thread &t : threads)
            t.join();
        for (int page = 1; page <= 3; ++page) {
            const std::size_t i = static_cast<std::size_t>(page - 1);
            EXPECT_TRUE(together[i] == alone[i]) << "page " << page << (screen ? " on screen" : " for output");
            if (page > 1) {
                // Pages after the first must differ from it, so the equality above is not met by
                // images that are all the same.
                EXPECT_FALSE(alone[i] == alone[0]) << "the pages differ (page number, patches)";
            }
        }
    }
}

TEST(TargetPage, ReferenceAreaBoxClampsWhileTheLabelFollowsTheBorder)
{
    TargetSettings s;
    s.autopositioning = false;
    s.manualPosVestra = false;
    s.showLeftHeader = false;
    s.borderLeft = 0;
    PagePainter page(s);
    // With the left border at 0 the box is still drawn from 4 mm, while its label centres on the
    // border-based area.
    const QImage out = renderAt10(page);
    // The box starts at 4 mm: its left edge is dark at x = 40, nothing left of it.
    EXPECT_GT(darkPixels(out, QRect(39, 50, 3, 200)), 100);
    EXPECT_EQ(darkPixels(out, QRect(10, 50, 25, 200)), 0);
    // The box is 45 mm wide: right edge at 85 mm.
    EXPECT_GT(darkPixels(out, QRect(489, 50, 3, 200)), 100);
    // Label and arrows below it, centred on 22.5 mm.
    int minX = 10000, maxX = -1;
    for (int y = 310; y < 360; ++y)
        for (int x = 5; x < 600; ++x)
            if (qGray(out.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    // 45 mm / 2 = 22.5 mm from the border at 0 gives pixel 225; a label centred on the clamped box
    // would sit near 265.
    EXPECT_NEAR((minX + maxX) / 2.0, 225.0, 4.0);
}

TEST(TargetPage, DeskHeaderAndLogoIgnoreTheLeftBorder)
{
    for (bool desk : {false, true}) {
        TargetSettings s;
        s.deviceDesk = desk;
        // A left border of 20 mm is pixel 200; both checked areas below lie left of it.
        s.borderLeft = 20000;
        s.autopositioning = false;
        s.manualPosVestra = false;
        s.showReferenceArea = false;
        PagePainter page(s);
        const QImage out = renderAt10(page);
        // Header text from 72 mm on, logo from 126 mm on; both start left of 20 mm only on a Desk.
        EXPECT_EQ(darkPixels(out, QRect(35, 715, 150, 150)) > 0, desk) << "header, desk " << desk;
        EXPECT_EQ(nonWhitePixels(out, QRect(15, 1255, 170, 200)) > 0, desk) << "logo, desk " << desk;
        // The wider area reaching 715 px shows the logo is drawn in both cases, only further right
        // when not on a Desk.
        EXPECT_GT(nonWhitePixels(out, QRect(15, 1255, 700, 200)), 1000) << "the logo is drawn, desk " << desk;
    }
}

TEST(TargetPage, RightHeaderDrawsTheInsertsOfTheColourSpace)
{
    for (bool rgb : {true, false}) {
        TargetSettings s;
        s.showRightHeader = true;
        s.autopositioning = false;
        s.manualPosVestra = false;
        s.useRGB = rgb;
        s.useCMYK = !rgb;
        PagePainter page(s);
        const QImage out = renderAt10(page);
        // First insert 12 mm high at 280 mm, 1 mm from the top; second 70 mm high at 278 mm.
        EXPECT_GT(darkPixels(out, QRect(2800, 10, 140, 120)), 500) << "insert 1, rgb " << rgb;
        EXPECT_GT(darkPixels(out, QRect(2780, 700, 160, 700)), 2000) << "insert 2, rgb " << rgb;
        // Colour space of the variant: red appears only in the RGB badge's primaries.
        int reds = 0;
        for (int y = 10; y < 130; ++y)
            for (int x = 2800; x < 2940; ++x) {
                const QColor c = out.pixelColor(x, y);
                reds += (c.red() > 200 && c.green() < 60 && c.blue() < 60) ? 1 : 0;
            }
        EXPECT_EQ(reds > 50, rgb) << "rgb " << rgb;
    }
}

TEST(TargetPage, ArtworkResourcesAreCompiledIn)
{
    for (const char *path : {":/General/Resources/Images/LogoQuorvane.jpg", ":/General/Resources/Images/tessaro.ico",
                             ":/Buttons/Resources/Images/info.png", ":/Buttons/Resources/Images/warning.png",
                             ":/Buttons/Resources/Images/error.png", ":/Buttons/Resources/Images/editText.png",
                             ":/Buttons/Resources/Images/color_picker.png", ":/Buttons/Resources/Images/arrow_up.png",
                             ":/Buttons/Resources/Images/arrow_down.png"}) {
        const QImage image{QString::fromLatin1(path)};
        EXPECT_FALSE(image.isNull()) << path;
    }
    for (const char *path : {":/General/Resources/Images/insert_1_RGB.tif", ":/General/Resources/Images/insert_1_CMYK.tif",
                             ":/General/Resources/Images/insert_2_RGB.tif", ":/General/Resources/Images/insert_2_CMYK.tif"}) {
        QFile file{QString::fromLatin1(path)};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QByteArray magic = file.read(4);
        // The inserts are checked only by their first four bytes, the two TIFF byte-order
        // signatures.
        EXPECT_TRUE(magic == QByteArray("II*\0", 4) || magic == QByteArray("MM\0*", 4)) << path;
    }
}

TEST(TargetPage, TooltipOnlyOverPlacedPatches)
{
    TargetSettings s = smallGridSettings(4, 3, 1, 10);
    TargetPage page(nullptr, &s);
    auto data = numberedRGB(10);
    placeSets(page, data.get(), TargetPage::RowByRow);
    // 10 px per mm: the patch area starts at pixels 590, 160 and each 6 mm pitch is 60 px.
    page.resize(2970, 2100); // 10 px per mm
    const double ox = 590, oy = 160, pitch = 60;
    // Column 1, row 2 of a 4-column grid is slot 9, whose set has ID 1009.
    const QString inside = page.tooltipTextAt(QPointF(ox + 1.5 * pitch, oy + 2.5 * pitch));
    EXPECT_EQ(inside, QStringLiteral("Reference ID 1009\nReference Name 1C2\n\nReference Data RGB: (255,0,0)"));
    EXPECT_TRUE(page.tooltipTextAt(QPointF(ox - 1, oy + 10)).isEmpty()) << "left of the area";
    EXPECT_TRUE(page.tooltipTextAt(QPointF(ox + 10, oy - 1)).isEmpty()) << "above the area";
    EXPECT_TRUE(page.tooltipTextAt(QPointF(ox + 4 * pitch + 1, oy + 10)).isEmpty()) << "right of the area";
    EXPECT_TRUE(page.tooltipTextAt(QPointF(ox + 10, oy + 3 * pitch + 1)).isEmpty()) << "below the area";
    // The right edge itself, 590 + 240 = 830, is outside: the area is half-open.
    EXPECT_TRUE(page.tooltipTextAt(QPointF(ox + 4 * pitch, oy + 10)).isEmpty()) << "on the right edge";
    // Column 3, row 2 is slot 11; with 10 sets, slots 10 and 11 are empty.
    EXPECT_TRUE(page.tooltipTextAt(QPointF(ox + 3.5 * pitch, oy + 2.5 * pitch)).isEmpty()) << "empty slot";
    // Halves round away from zero: 589.5 is pixel 590, the first column.
    EXPECT_FALSE(page.tooltipTextAt(QPointF(589.5, oy + 10)).isEmpty());

    TargetPage bare(nullptr, &s);
    // A page with no sets placed has no grid and gives no text anywhere.
    EXPECT_TRUE(bare.tooltipTextAt(QPointF(ox + 10, oy + 10)).isEmpty()) << "no grid";
}

// ---------------------------------------------------------------------------------------
// Screenshots for a visual check (run with --gtest_also_run_disabled_tests and
// PAINTER_SHOTS_DIR set to an existing folder).

std::unique_ptr<ReferenceFileData> cmykChart(int count)
{
    // 7 * 7 * 7 * 5 = 1715 combinations; once count sets exist the loops run on without adding.
    auto data = cmykReference();
    const double steps[] = {0, 10, 20, 40, 60, 80, 100};
    const double blacks[] = {0, 20, 40, 70, 100};
    for (double k : blacks)
        for (double y : steps)
            for (double m : steps)
                for (double c : steps)
                    if (data->GetSetCount() < count)
                        addCMYK(*data, c, m, y, k);
    return data;
}

void shoot(TargetPage &page, const QString &file, int width = 1684)
{
    // The height comes from the page's own aspect, and the page is resized and scaled before
    // rendering so the image matches the widget.
    const QSize size(width, page.heightForWidth(width));
    QImage image(size, QImage::Format_RGB32);
    page.resize(size);
    page.scaleToSize(size.width(), size.height());
    page.render(&image);
    ASSERT_TRUE(image.save(file)) << file.toStdString();
}

TEST(TargetPage, DISABLED_WriteScreenshots)
{
    // Without the folder set there is nowhere to save, so the test stops.
    const QString dir = qEnvironmentVariable("PAINTER_SHOTS_DIR");
    ASSERT_FALSE(dir.isEmpty());
    {
        TargetSettings s;
        InstrumentCatalogue::applyDefaults(s, DevOption::TintoraVestra8mm);
        s.useRGB = false;
        s.useCMYK = true;
        s.showRightHeader = true;
        s.targetName = QStringLiteral("Press7 FOGRA check");
        s.targetVersion = QStringLiteral("2");
        s.printerMedia = QStringLiteral("Offset / 115g gloss");
        s.referenceFile = QStringLiteral("/charts/CMYK_1485.txt");
        s.patchCount = 1485;
        PageLayout::runLayout(s);
        auto data = cmykChart(1485);
        TargetPage page(nullptr, &s);
        placeSets(page, data.get(), TargetPage::RowByRow);
        shoot(page, dir + QStringLiteral("/vestra8_cmyk_1485.png"));
    }
    {
        TargetSettings s;
        InstrumentCatalogue::applyDefaults(s, DevOption::TintoraDesk);
        s.pageSize = QSizeF(s.paperTintoraDesk.width, s.paperTintoraDesk.height);
        s.startingLinesTintoraDesk = true;
        s.targetName = QStringLiteral("Desk RGB");
        s.referenceFile = QStringLiteral("/charts/RGB_240.txt");
        s.patchCount = 240;
        PageLayout::runLayout(s);
        auto data = rgbReference();
        for (int i = 0; i < 240; ++i)
            addRGB(*data, (i * 37) % 256, (i * 91) % 256, (i * 53) % 256, i + 1);
        TargetPage page(nullptr, &s);
        placeSets(page, data.get(), TargetPage::RowByRow);
        shoot(page, dir + QStringLiteral("/desk_labels_starting_lines.png"));
    }
    {
        TargetSettings s;
        InstrumentCatalogue::applyDefaults(s, DevOption::TintoraVestraZqTextile);
        s.pageSize = QSizeF(s.paperVestrazqTextile.width, s.paperVestrazqTextile.height);
        s.autopositioningBorders = true;
        s.blackWhiteSeparators = true;
        s.targetName = QStringLiteral("Textile pastels");
        s.referenceFile = QStringLiteral("/charts/textile.txt");
        s.patchCount = 400;
        PageLayout::runLayout(s);
        auto data = rgbReference();
        for (int i = 0; i < 400; ++i) {
            const bool light = (i / 3) % 2 == 0;
            addRGB(*data, light ? 235 + i % 20 : 40 + (i * 23) % 150, light ? 240 - i % 15 : 30 + (i * 41) % 180,
                   light ? 245 - i % 10 : 60 + (i * 17) % 160, i + 1);
        }
        TargetPage page(nullptr, &s);
        placeSets(page, data.get(), TargetPage::RowByRow);
        shoot(page, dir + QStringLiteral("/textile_borders.png"), 1400);
    }
}

} // namespace
