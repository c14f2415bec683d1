// PDF target files: the colour model and its tint transform, and whole files read back by
// the tools print shops trust: Ghostscript's separation device (every patch's value on
// every separation, the spot names), pdfinfo, qpdf --check and pdffonts; the layout
// against the TIFF page of the same target at the same resolution.
#include "WriterTestSupport.h"
#include "FixedDateTestSupport.h"

#include "PdfPageWriter.h"
#include "PlacementTestSupport.h"
#include "TargetPatchGrid.h"
#include "TiffWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace writertest;

namespace {

const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new paintertest::QtEnvironment);

bool pdfToolsAvailable()
{
    return toolAvailable("gs") && toolAvailable("pdfinfo") && toolAvailable("qpdf");
}

// An N-colour reference without CMYK, six named inks with display colours.
std::unique_ptr<ReferenceFileData> sixInkReference(int count)
{
    auto data = std::make_unique<ReferenceFileData>();
    data->extraChannelCount = 6;
    const char *names[] = {"Light Cyan", "Light Magenta", "Cyan", "Magenta", "Yellow", "Black"};
    const LabTriple labs[] = {{74, -24, -27}, {70, 36, -9}, {55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        data->channelNames[static_cast<std::size_t>(i)] = names[i];
        data->channelLab[static_cast<std::size_t>(i)] = labs[i];
    }
    for (int i = 0; i < count; ++i) {
        auto *set = new ReferenceFileSet(data.get(), i, false);
        const int j = i + 1;
        double v[12] = {};
        for (int k = 0; k < 6; ++k)
            v[k] = double((j * (7 + 6 * k)) % 101);
        set->SetNColor(v);
        data->AppendSet(set);
    }
    return data;
}

// One rendered separation of a page: 8-bit samples, 0 = no ink.
struct Separation
{
    TiffImage image;
    unsigned ink(int x, int y) const { return image.sample(x, y, 0); }
};

// Renders every page of `pdf` with Ghostscript's separation device at `dpi` into `dir`;
// returns, per page, the separations by name. tiffsep stores ink amounts inverted
// (255 = paper), which is undone here. Ghostscript's default fill adjustment paints every
// pixel a shape touches; without it a pixel is painted when its centre is inside, so shapes
// on the pixel grid keep their size.
// `asRips`: Ghostscript's own default fill rule (any pixel a shape touches), as a RIP
// paints, instead of the pixel-centre rule.
std::vector<std::map<std::string, Separation>> renderSeparations(const QString &pdf, int dpi, const QString &dir,
                                                                 bool asRips = false)
{
    int rc = 0;
    const std::string rule = asRips ? std::string(" ") : std::string(" -c '0 0 .setfilladjust2' -f ");
    const std::string out = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffsep -r" + std::to_string(dpi)
                                    + " -sOutputFile=" + quoted(dir + "/p%d.tif") + rule + quoted(pdf) + " 2>&1",
                                &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    std::vector<std::map<std::string, Separation>> pages;
    for (int page = 1;; ++page) {
        const QString prefix = QStringLiteral("p%1(").arg(page);
        const QStringList files = QDir(dir).entryList({prefix + "*).tif"}, QDir::Files);
        if (files.isEmpty())
            break;
        std::map<std::string, Separation> seps;
        for (const QString &f : files) {
            const QString name = f.mid(prefix.size(), f.size() - prefix.size() - 5);
            Separation s;
            EXPECT_TRUE(readTiff(dir + "/" + f, s.image)) << f.toStdString();
            for (uint8_t &v : s.image.data)
                v = static_cast<uint8_t>(255 - v);
            seps[name.toStdString()] = std::move(s);
        }
        pages.push_back(std::move(seps));
    }
    return pages;
}

void expectToolsAccept(const QString &pdf, int pages)
{
    int rc = 0;
    const std::string info = run("pdfinfo " + quoted(pdf) + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << info;
    const std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), pages) << info;
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    const std::string check = run("qpdf --check " + quoted(pdf) + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    if (toolAvailable("pdffonts")) {
        const std::string fonts = run("pdffonts " + quoted(pdf) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << fonts;
        // Every font line ends in "emb sub uni object ID": the emb column must say yes.
        std::istringstream lines(fonts);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            if (line.size() < 60 || line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0)
                continue;
            ++count;
            EXPECT_NE(line.find(" yes "), std::string::npos) << "font not embedded: " << line;
        }
    }
}

TEST(PdfColourModel, TintTransformSumsAndClips)
{
    // Two inks: the program must leave exactly C M Y K = min(1, sum t_i a_i).
    const std::string p = TintTransformProgram({{0.5, 0, 0, 0.25}, {0.75, 0, 1, 0}});
    EXPECT_EQ(p,
              "{ 0 2 index 0.5 mul add 1 index 0.75 mul add dup 1 gt { pop 1 } if"
              " 0 dup 1 gt { pop 1 } if"
              " 0 3 index 1 mul add dup 1 gt { pop 1 } if"
              " 0 5 index 0.25 mul add dup 1 gt { pop 1 } if"
              " 6 4 roll pop pop }");
}

TEST(PdfColourModel, InksNamedAsInTheReference)
{
    auto spots = cmykSpotReference(2, 4);
    auto six = sixInkReference(4);
    auto rgb = rgbSetsReference(4);
    auto plain = cmykSpotReference(0, 4);
    SyntheticPage spotPage(*spots, 2, 2, 72);
    PdfPageWriter spotWriter(spotPage);
    ASSERT_TRUE(spotWriter.isValid()) << spotWriter.errorString().toStdString();
    const PdfColourModel &m = spotWriter.colourModel();
    EXPECT_EQ(m.kind, PdfColourModel::DeviceN);
    EXPECT_EQ(m.inks, (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"}));
    // Process inks are their own alternates; a spot's alternate is its display colour in CMYK.
    EXPECT_EQ(m.alternates[2], (std::array<double, 4>{0, 0, 1, 0}));
    EXPECT_GT(m.alternates[4][1] + m.alternates[4][2], 0.5) << "orange needs magenta and yellow";
    EXPECT_EQ(m.black, (std::vector<double>{0, 0, 0, 1, 0, 0}));

    SyntheticPage sixPage(*six, 2, 2, 72);
    PdfPageWriter sixWriter(sixPage);
    ASSERT_TRUE(sixWriter.isValid()) << sixWriter.errorString().toStdString();
    EXPECT_EQ(sixWriter.colourModel().inks.front(), "Light Cyan");
    EXPECT_EQ(sixWriter.colourModel().components(), 6);

    SyntheticPage rgbPage(*rgb, 2, 2, 72);
    EXPECT_EQ(PdfPageWriter(rgbPage).colourModel().kind, PdfColourModel::RGB);
    SyntheticPage plainPage(*plain, 2, 2, 72);
    EXPECT_EQ(PdfPageWriter(plainPage).colourModel().kind, PdfColourModel::CMYK);
}

TEST(PdfColourModel, RefusesInksItCannotName)
{
    struct Case
    {
        const char *first, *second, *expected;
    } cases[] = {{"Orange", "", "has no name"}, {"Orange", "Orange", "used twice"}, {"Cyan", "Green", "used twice"},
                 {"None", "Green", "reserves"}};
    for (const Case &c : cases) {
        auto ref = cmykSpotReference(2, 4);
        ref->channelNames[0] = std::string(c.first);
        ref->channelNames[1] = std::string(c.second);
        SyntheticPage page(*ref, 2, 2, 72);
        PdfPageWriter writer(page);
        EXPECT_FALSE(writer.isValid()) << c.first << "/" << c.second;
        EXPECT_TRUE(writer.errorString().contains(c.expected)) << writer.errorString().toStdString();
        QTemporaryDir dir;
        EXPECT_FALSE(writer.write(dir.filePath("bad")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("bad.pdf")));
    }
}

// An ink the reference gives no colour is still seen in a composite: its alternate is not
// paper. A green-only patch of such an ink renders with ink on Ghostscript's CMYK raster
// and mupdf's RGB raster, where it used to render as paper.
TEST(PdfPageWriter, InkWithoutColourShowsInComposites)
{
    auto ref = cmykSpotReference(2, 24);
    ref->channelLab[1].reset(); // "Green": a name, no colour
    ReferenceFileSet &greenOnly = *ref->GetSet(0);
    const double none[4] = {0, 0, 0, 0};
    greenOnly.SetCMYK(none);
    const double green[12] = {0, 100};
    greenOnly.SetNColor(green);
    SyntheticPage page(*ref, 6, 4, 72);
    PdfPageWriter writer(page);
    ASSERT_TRUE(writer.isValid()) << writer.errorString().toStdString();
    const std::array<double, 4> &alternate = writer.colourModel().alternates.at(5);
    EXPECT_GE(alternate[0] + alternate[1] + alternate[2] + alternate[3], 0.3) << "Green's alternate is paper";
    if (!toolAvailable("gs"))
        GTEST_SKIP() << "Ghostscript missing";
    QTemporaryDir dir;
    ASSERT_TRUE(writer.write(dir.filePath("green"))) << writer.errorString().toStdString();
    const QString pdf = dir.filePath("green.pdf");
    const QPoint c = patchCentre(page.s, 0, 0);
    int rc = 0;
    const QString cmyk = dir.filePath("cmyk.tif");
    const std::string out = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiff32nc -r72 -sOutputFile=" + quoted(cmyk) + " " +
                                    quoted(pdf) + " 2>&1",
                                &rc);
    ASSERT_EQ(rc, 0) << out;
    TiffImage img;
    ASSERT_TRUE(readTiff(cmyk, img));
    unsigned ink = 0;
    for (int ch = 0; ch < 4; ++ch)
        ink += img.sample(c.x(), c.y(), ch);
    EXPECT_GE(ink, 60u) << "Ghostscript renders the green-only patch as paper";
    if (toolAvailable("mutool")) {
        const QString png = dir.filePath("rgb.pnm");
        const std::string m = run("mutool draw -q -r 72 -c rgb -o " + quoted(png) + " " + quoted(pdf) + " 1 2>&1", &rc);
        ASSERT_EQ(rc, 0) << m;
        QImage rgb(png);
        ASSERT_FALSE(rgb.isNull());
        const QColor shown = rgb.pixelColor(c);
        EXPECT_LE(shown.red() + shown.green() + shown.blue(), 3 * 255 - 60) << "mupdf renders it as paper";
    }
}

// Whether a content line "<numbers> <op>" sets exactly `values` (as the numbers read).
bool hasColourOperator(const QByteArray &content, const char *op, const std::vector<double> &values)
{
    for (const QByteArray &line : content.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() != static_cast<int>(values.size()) + 1 || words.last() != op)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < values.size() && same; ++i)
            same = words[static_cast<int>(i)].toDouble() == values[i];
        if (same)
            return true;
    }
    return false;
}

// Device values are the reference's own, rounded: 30 %, 50 % and 85 % are written 0.3, 0.5
// and 0.85 (not 0.29999 from a 16-bit step), RGB 128 as 128 / 255 to five decimals, a
// precision at which every 8- and 16-bit level reads back as itself.
TEST(PdfPageWriter, DeviceValuesAreRoundedNotCut)
{
    if (!toolAvailable("qpdf"))
        GTEST_SKIP() << "qpdf missing";
    auto ref = cmykSpotReference(0, 4);
    const double cmyk[4] = {30, 50, 85, 0};
    ref->GetSet(0)->SetCMYK(cmyk);
    SyntheticPage page(*ref, 2, 2, 72);
    PdfPageWriter writer(page);
    QTemporaryDir dir;
    ASSERT_TRUE(writer.write(dir.filePath("round"))) << writer.errorString().toStdString();
    int rc = 0;
    const QString qdf = dir.filePath("q.pdf");
    run("qpdf --qdf --object-streams=disable " + quoted(dir.filePath("round.pdf")) + " " + quoted(qdf), &rc);
    ASSERT_EQ(rc, 0);
    QFile f(qdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_TRUE(hasColourOperator(content, "k", {0.3, 0.5, 0.85, 0})) << "30/50/85/0 % not written as 0.3 0.5 0.85 0";
    EXPECT_FALSE(content.contains("0.29999"));

    auto rgb = rgbSetsReference(4);
    const double value[3] = {128, 0, 255};
    rgb->GetSet(0)->SetRGB(value);
    SyntheticPage rgbPage(*rgb, 2, 2, 72);
    PdfPageWriter rgbWriter(rgbPage);
    ASSERT_TRUE(rgbWriter.write(dir.filePath("rgb"))) << rgbWriter.errorString().toStdString();
    const QString rgbQdf = dir.filePath("r.pdf");
    run("qpdf --qdf --object-streams=disable " + quoted(dir.filePath("rgb.pdf")) + " " + quoted(rgbQdf), &rc);
    QFile r(rgbQdf);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_TRUE(hasColourOperator(r.readAll(), "rg", {0.50196, 0, 1})) << "128/255 = 0.501961";
}

TEST(PdfPageWriter, UncreatableFileStopsCleanly)
{
    auto ref = cmykSpotReference(0, 4);
    SyntheticPage page(*ref, 2, 2, 72);
    PdfPageWriter writer(page);
    QTemporaryDir dir;
    const QString base = dir.filePath("missing/folder/target");
    EXPECT_FALSE(writer.write(base));
    EXPECT_TRUE(writer.errorString().contains("missing/folder/target.pdf")) << writer.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(base + ".pdf"));
}

TEST(PdfPageWriter, SourceDateEpochMakesSavesIdentical)
{
    auto ref = cmykSpotReference(2, 12);
    SyntheticPage page(*ref, 4, 3, 72);
    PdfPageWriter writer(page);
    QTemporaryDir dir;
    {
        const datetest::FixedSaveDate fixedDate("1741597200"); // 2025-03-10 09:00:00 UTC
        ASSERT_TRUE(writer.write(dir.filePath("a"))) << writer.errorString().toStdString();
        ASSERT_TRUE(writer.write(dir.filePath("b"))) << writer.errorString().toStdString();
    }
    QFile a(dir.filePath("a.pdf")), b(dir.filePath("b.pdf"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytesA = a.readAll();
    EXPECT_EQ(bytesA, b.readAll());
    EXPECT_TRUE(bytesA.contains("D:20250310090000Z")) << "dates come from SOURCE_DATE_EPOCH";
}

struct KindCase
{
    const char *name;
    int kind; // 0 RGB, 1 CMYK, 2 CMYK + 2 spots, 3 six inks
};

class PdfKinds : public ::testing::TestWithParam<KindCase>
{
};

// Every patch centre carries the set's device values on every separation (RGB pages: in
// the RGB raster), the spot separations carry the reference's names.
TEST_P(PdfKinds, SeparationsCarryTheDeviceValues)
{
    if (!pdfToolsAvailable())
        GTEST_SKIP() << "Ghostscript, pdfinfo or qpdf missing";
    const KindCase k = GetParam();
    const int perPage = 24;
    std::unique_ptr<ReferenceFileData> ref = k.kind == 0   ? rgbSetsReference(perPage)
                                             : k.kind == 1 ? cmykSpotReference(0, perPage)
                                             : k.kind == 2 ? cmykSpotReference(2, perPage)
                                                           : sixInkReference(perPage);
    const int dpi = 100;
    SyntheticPage page(*ref, 6, 4, dpi);
    PdfPageWriter writer(page);
    ASSERT_TRUE(writer.isValid()) << writer.errorString().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(writer.write(dir.filePath(k.name))) << writer.errorString().toStdString();
    const QString pdf = dir.filePath(QString(k.name) + ".pdf");
    expectToolsAccept(pdf, 1);

    if (k.kind == 0) {
        // DeviceRGB stays RGB in an RGB raster.
        int rc = 0;
        const QString tif = dir.filePath("rgb.tif");
        const std::string out = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiff24nc -r100 -sOutputFile=" + quoted(tif)
                                        + " " + quoted(pdf) + " 2>&1",
                                    &rc);
        ASSERT_EQ(rc, 0) << out;
        TiffImage img;
        ASSERT_TRUE(readTiff(tif, img));
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) {
                const ReferenceFileSet &set = *ref->GetSet(row * 6 + col);
                const QPoint c = patchCentre(page.s, col, row);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(int(img.sample(c.x(), c.y(), ch)), int(set.GetColors8Bit()[ch]), 1)
                        << "col " << col << " row " << row << " channel " << ch;
            }
        return;
    }

    const auto pages = renderSeparations(pdf, dpi, dir.path());
    ASSERT_EQ(pages.size(), 1u);
    const auto &seps = pages[0];
    // The reference's own names, in channel order.
    std::vector<std::string> inks{"Cyan", "Magenta", "Yellow", "Black"};
    if (k.kind == 2)
        inks = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
    else if (k.kind == 3)
        inks = {"Light Cyan", "Light Magenta", "Cyan", "Magenta", "Yellow", "Black"};
    for (const std::string &ink : inks)
        ASSERT_TRUE(seps.count(ink)) << "no separation " << ink;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            const ReferenceFileSet &set = *ref->GetSet(row * 6 + col);
            const QPoint c = patchCentre(page.s, col, row);
            for (std::size_t ch = 0; ch < inks.size(); ++ch)
                EXPECT_NEAR(int(seps.at(inks[ch]).ink(c.x(), c.y())), int(set.GetColors8Bit()[ch]), 1)
                    << k.name << " col " << col << " row " << row << " ink " << inks[ch];
        }
    if (k.kind == 2) {
        // The furniture's black bar is black ink alone; its gray bar has no spot ink.
        const QSize size(1169, 826);
        const QPoint black = SyntheticPage::blackBar(size).center();
        const QPoint gray = SyntheticPage::grayBar(size).center();
        EXPECT_EQ(seps.at("Black").ink(black.x(), black.y()), 255u);
        EXPECT_EQ(seps.at("Cyan").ink(black.x(), black.y()), 0u);
        EXPECT_EQ(seps.at("Orange").ink(gray.x(), gray.y()), 0u);
        EXPECT_GT(seps.at("Black").ink(gray.x(), gray.y()) + seps.at("Cyan").ink(gray.x(), gray.y()), 20u);
    }
}

// Walks from `from` in steps of `step` while `same` holds; returns the last position that did.
template <class Same> QPoint edge(QPoint from, QPoint step, int limit, Same same)
{
    QPoint p = from;
    for (int i = 0; i < limit && same(p + step); ++i)
        p += step;
    return p;
}

// The page painter end to end, two pages with borders and separators: every patch of the
// PDF sits where the TIFF page of the same target has it (each edge within one pixel at
// the same resolution), carries the set's values on every separation, and the black
// furniture covers the same pixels.
TEST(PdfPageWriter, TargetPageMatchesTheTiffLayout)
{
    if (!pdfToolsAvailable())
        GTEST_SKIP() << "Ghostscript, pdfinfo or qpdf missing";
    const int dpi = 100;
    TargetSettings settings;
    settings.resolution = dpi;
    settings.patchesX = 12;
    settings.patchesY = 8;
    settings.numberOfPages = 2;
    settings.patchCount = 2 * 12 * 8 - 7;
    settings.blackWhiteSeparators = true;
    settings.autopositioningBorders = true;
    settings.useCMYK = false;
    settings.useNColor = true;
    settings.useRGB = false;
    for (PaperSize &p : settings.papers)
        p.selected = p.name == QStringLiteral("A4");
    auto ref = cmykSpotReference(2, settings.patchCount);
    PagePainter page(settings);
    page.setScreenSize(QSize(600, 424));
    placeSets(page, ref.get(), PatchOrderFlag::RowByRow);
    ASSERT_NE(page.grid(), nullptr);

    QTemporaryDir dir;
    {
        const datetest::FixedSaveDate fixedDate("1741597200"); // the same "Created:" text on both
        TiffWriter tiffWriter(page, false);
        ASSERT_TRUE(tiffWriter.isValid()) << tiffWriter.errorString().toStdString();
        for (int k = 1; k <= 2; ++k)
            ASSERT_TRUE(tiffWriter.writePage(dir.filePath("t"), k)) << tiffWriter.errorString().toStdString();
        PdfPageWriter pdfWriter(page);
        ASSERT_TRUE(pdfWriter.isValid()) << pdfWriter.errorString().toStdString();
        ASSERT_TRUE(pdfWriter.write(dir.filePath("t"))) << pdfWriter.errorString().toStdString();
    }
    const QString pdf = dir.filePath("t.pdf");
    expectToolsAccept(pdf, 2);

    const QString sepDir = dir.filePath("seps");
    ASSERT_TRUE(QDir().mkpath(sepDir));
    const auto pages = renderSeparations(pdf, dpi, sepDir);
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<std::string> inks{"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
    int patches = 0;
    for (int k = 1; k <= 2; ++k) {
        TiffImage tiff;
        ASSERT_TRUE(readTiff(dir.filePath(QStringLiteral("t_P%1.tiff").arg(k)), tiff));
        const auto &seps = pages[static_cast<std::size_t>(k - 1)];
        for (const std::string &ink : inks)
            ASSERT_TRUE(seps.count(ink)) << "page " << k << " has no separation " << ink;
        // Ghostscript rounds the page's size in pixels, the TIFF truncates it.
        ASSERT_NEAR(double(seps.at("Cyan").image.width), double(tiff.width), 1.0);
        ASSERT_NEAR(double(seps.at("Cyan").image.height), double(tiff.height), 1.0);
        auto tiffPixel = [&](QPoint p) {
            std::vector<unsigned> v;
            for (int ch = 0; ch < 6; ++ch)
                v.push_back(tiff.sample(p.x(), p.y(), ch));
            return v;
        };
        auto pdfPixel = [&](QPoint p) {
            std::vector<unsigned> v;
            for (const std::string &ink : inks)
                v.push_back(seps.at(ink).ink(p.x(), p.y()));
            return v;
        };
        const QRect inside(0, 0, static_cast<int>(tiff.width), static_cast<int>(tiff.height));
        for (int row = 0; row < settings.patchesY; ++row)
            for (int col = 0; col < settings.patchesX; ++col) {
                const TargetPatch *patch = page.grid()->patchAt(col, row, k);
                if (!patch || !patch->set)
                    continue;
                ++patches;
                const QPoint c = patchCentre(settings, col, row);
                const std::vector<unsigned> tiffCentre = tiffPixel(c), pdfCentre = pdfPixel(c);
                for (std::size_t ch = 0; ch < inks.size(); ++ch)
                    ASSERT_NEAR(int(pdfCentre[ch]), int(patch->set->GetColors8Bit()[ch]), 1)
                        << "page " << k << " col " << col << " row " << row << " ink " << inks[ch];
                for (const QPoint step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                    const QPoint t = edge(c, step, 200, [&](QPoint p) { return inside.contains(p) && tiffPixel(p) == tiffCentre; });
                    const QPoint d = edge(c, step, 200, [&](QPoint p) { return inside.contains(p) && pdfPixel(p) == pdfCentre; });
                    EXPECT_LE((t - d).manhattanLength(), 1)
                        << "page " << k << " col " << col << " row " << row << " edge (" << step.x() << "," << step.y()
                        << "): TIFF " << t.x() << "," << t.y() << " PDF " << d.x() << "," << d.y();
                }
            }
        // Black furniture (marks, frame, borders, separators, texts) on the same pixels,
        // give or take one: every black pixel of one page has a black neighbour (or itself)
        // on the other. Text edges differ by antialiasing; the page outline half off the
        // paper is left out (the 2 pixels at the paper's edge).
        const Separation &pdfBlack = seps.at("Black");
        auto tiffBlack = [&](int x, int y) { return tiff.sample(x, y, 3) >= 128; };
        // Antialiased text edges of the raster page are gray: some ink on any channel.
        auto tiffInked = [&](int x, int y) {
            return tiff.sample(x, y, 3) >= 48 || tiff.sample(x, y, 0) + tiff.sample(x, y, 1) + tiff.sample(x, y, 2) >= 96;
        };
        auto pdfIsBlack = [&](int x, int y) { return pdfBlack.ink(x, y) >= 128; };
        auto near = [](auto isBlack, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (isBlack(x + dx, y + dy))
                        return true;
            return false;
        };
        int unmatched = 0, black = 0;
        for (int y = 2; y < int(tiff.height) - 2; ++y)
            for (int x = 2; x < int(tiff.width) - 2; ++x) {
                const bool inTiff = tiffBlack(x, y), inPdf = pdfIsBlack(x, y);
                black += inTiff;
                if ((inTiff && !near(pdfIsBlack, x, y)) || (inPdf && !near(tiffInked, x, y)))
                    ++unmatched;
            }
        EXPECT_GT(black, 10000) << "page " << k;
        // What stays apart is glyph outlines: hinted, antialiased raster text against
        // Ghostscript's outline fill (about 1.4 % here). A missing mark, bar or text line
        // is thousands of pixels.
        EXPECT_LT(unmatched, black / 50) << "page " << k << ": " << unmatched << " of " << black;
    }
    EXPECT_EQ(patches, settings.patchCount);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PdfKinds,
                         ::testing::Values(KindCase{"rgb", 0}, KindCase{"cmyk", 1}, KindCase{"cmyk_2spots", 2},
                                           KindCase{"six_inks", 3}),
                         [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

} // namespace

// Autopositioning borders, separators and starting lines at print resolutions, rendered with the fill rule
// RIPs use: inside the target frame (patches, gaps, borders, separators, the frame; no text
// there) every pixel of the PDF's black plate equals the TIFF page's black, except within
// one pixel of an edge of the TIFF.
// The last row of a page is not full, so its border ends above empty cells.
struct GeometryCase
{
    const char *name;
    int dpi;
    bool autopositioningBorders, blackWhiteSeparators, startingLines;
};

class PdfBorderGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(PdfBorderGeometry, BlackPlateMatchesTheTiffInsideTheFrame)
{
    if (!pdfToolsAvailable())
        GTEST_SKIP() << "Ghostscript, pdfinfo or qpdf missing";
    const GeometryCase &g = GetParam();
    const int dpi = g.dpi;
    TargetSettings settings;
    settings.resolution = dpi;
    settings.patchesX = 7;
    settings.patchesY = 4;
    settings.numberOfPages = 1;
    settings.patchCount = 7 * 4 - 3;
    settings.blackWhiteSeparators = g.blackWhiteSeparators;
    settings.autopositioningBorders = g.autopositioningBorders;
    settings.startingLinesTintoraDesk = g.startingLines;
    settings.showReferenceArea = true;
    settings.patchMarginX = 1000;
    settings.patchMarginY = 1000;
    settings.useCMYK = true;
    settings.useNColor = false;
    settings.useRGB = false;
    for (PaperSize &p : settings.papers)
        p.selected = false;
    settings.papers.append(PaperSize(QStringLiteral("Small"), 180000, 120000, 0, 0, 0, 0, true));
    settings.pageSize = QSizeF(180000, 120000);
    auto ref = cmykSpotReference(0, settings.patchCount);
    PagePainter page(settings);
    page.setScreenSize(QSize(600, 424));
    placeSets(page, ref.get(), PatchOrderFlag::RowByRow);
    ASSERT_NE(page.grid(), nullptr);

    QTemporaryDir dir;
    {
        const datetest::FixedSaveDate fixedDate("1741597200");
        TiffWriter tiffWriter(page, false);
        ASSERT_TRUE(tiffWriter.isValid()) << tiffWriter.errorString().toStdString();
        ASSERT_TRUE(tiffWriter.writePage(dir.filePath("t"), 1)) << tiffWriter.errorString().toStdString();
        PdfPageWriter pdfWriter(page);
        ASSERT_TRUE(pdfWriter.write(dir.filePath("t"))) << pdfWriter.errorString().toStdString();
    }
    const QString sepDir = dir.filePath("seps");
    ASSERT_TRUE(QDir().mkpath(sepDir));
    const auto pages = renderSeparations(dir.filePath("t.pdf"), dpi, sepDir, true);
    ASSERT_EQ(pages.size(), 1u);
    const Separation &pdfBlack = pages[0].at("Black");
    TiffImage tiff;
    ASSERT_TRUE(readTiff(dir.filePath("t_P1.tiff"), tiff));
    auto tiffIsBlack = [&](int x, int y) { return tiff.sample(x, y, 3) >= 128; };
    auto pdfIsBlack = [&](int x, int y) { return pdfBlack.ink(x, y) >= 128; };

    const RasterPatchLayout layout = ComputeRasterPatchLayout(settings);
    const int x0 = layout.ox - layout.frame - 1, y0 = layout.oy - layout.frame - 1;
    const int x1 = layout.ox + layout.areaWidth + 2, y1 = layout.oy + layout.areaHeight + 2;
    ASSERT_TRUE(x0 > 1 && y0 > 1 && x1 < int(tiff.width) - 1 && y1 < int(tiff.height) - 1);
    int black = 0, apart = 0;
    QPoint first(-1, -1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            black += tiffIsBlack(x, y);
            if (tiffIsBlack(x, y) == pdfIsBlack(x, y))
                continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = tiffIsBlack(x + dx, y + dy) != tiffIsBlack(x, y);
            if (!edge) {
                if (apart++ == 0)
                    first = QPoint(x, y);
            }
        }
    EXPECT_GT(black, 1000);
    EXPECT_EQ(apart, 0) << dpi << " dpi: " << apart << " pixels differ away from every edge, first at " << first.x()
                        << "," << first.y() << " (TIFF " << (tiffIsBlack(first.x(), first.y()) ? "black" : "white")
                        << "); target area " << x0 << "," << y0 << " to " << x1 << "," << y1;

    // The reference area's box is stroked: across its middle, its two sides (and the left
    // header's bar after them) are as wide as on the TIFF page and within one pixel of where
    // it has them.
    const int boxLeft = static_cast<int>(4000.0 * dpi / 25400.0), boxTop = static_cast<int>(settings.borderTop * dpi / 25400.0);
    const int middle = boxTop + static_cast<int>(15000.0 * dpi / 25400.0);
    auto runs = [&](auto isBlack) {
        std::vector<std::pair<int, int>> found; // start, length
        for (int x = 1; x < boxLeft + static_cast<int>(50000.0 * dpi / 25400.0); ++x)
            if (isBlack(x, middle) && !isBlack(x - 1, middle))
                found.emplace_back(x, 1);
            else if (isBlack(x, middle) && !found.empty())
                ++found.back().second;
        return found;
    };
    const auto tiffSides = runs(tiffIsBlack), pdfSides = runs(pdfIsBlack);
    auto text = [](const std::vector<std::pair<int, int>> &r) {
        std::string t;
        for (const auto &[start, length] : r)
            t += std::to_string(start) + "+" + std::to_string(length) + " ";
        return t;
    };
    // The box's two sides, then the left header's bar.
    ASSERT_GE(tiffSides.size(), 2u) << "row " << middle << ": " << text(tiffSides);
    ASSERT_EQ(pdfSides.size(), tiffSides.size()) << "row " << middle << ": TIFF " << text(tiffSides) << "| PDF "
                                                 << text(pdfSides);
    for (std::size_t i = 0; i < tiffSides.size(); ++i) {
        EXPECT_EQ(pdfSides[i].second, tiffSides[i].second)
            << dpi << " dpi, run " << i << " width: TIFF " << text(tiffSides) << "| PDF " << text(pdfSides);
        EXPECT_LE(std::abs(pdfSides[i].first - tiffSides[i].first), 1)
            << dpi << " dpi, run " << i << " position: TIFF " << text(tiffSides) << "| PDF " << text(pdfSides);
    }
}

// The instruments' page kinds: autopositioning borders (the textile instrument), black and
// white separators, the desk instrument's starting lines.
INSTANTIATE_TEST_SUITE_P(Instruments, PdfBorderGeometry,
                         ::testing::Values(GeometryCase{"autopositioning_300", 300, true, true, false},
                                           GeometryCase{"autopositioning_600", 600, true, true, false},
                                           GeometryCase{"separators_300", 300, false, true, false},
                                           GeometryCase{"separators_600", 600, false, true, false},
                                           GeometryCase{"desk_lines_300", 300, false, false, true},
                                           GeometryCase{"desk_lines_600", 600, false, false, true}),
                         [](const ::testing::TestParamInfo<GeometryCase> &info) { return std::string(info.param.name); });

