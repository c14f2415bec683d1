// Tests of the chart descriptions for ArgyllCMS saved beside a target (.ti1, .ti2): targets
// of every order and colorant saved through a session as the window and the command line
// save them; each description is compared with the saved reference's printed rows, read
// back by the suite's CGATS reader, measured by ArgyllCMS's fakeread through the suite's
// printer profile and read patch by patch by its chartread with typed-in values. Targets of
// inks beyond CMYK get none, and lose those of an earlier target of their name.
#include "ChartDescription.h"
#include "HeadlessTargetWriter.h"
#include "ReferenceFileData.h"
#include "SessionTestSupport.h"
#include "SuiteEnvironment.h"
#include "TargetSession.h"
#include "TargetSettings.h"
#include "Units.h"

#include "ColorUtil.h"
#include "EmbeddedProfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QDateTime kNow(QDate(2024, 2, 29), QTime(14, 5, 9));

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first table of a CGATS text, read without the suite's reader: header lines, the
// fields, and the cells of every row, quotes removed.
struct TextTable
{
    QStringList header;
    QStringList fields;
    QList<QStringList> rows;

    int column(const QString &field) const { return int(fields.indexOf(field)); }
    QString cell(int row, const QString &field) const { return rows.value(row).value(column(field)); }
    double number(int row, const QString &field) const { return cell(row, field).toDouble(); }
    // The value of header keyword `key`, quotes removed; "<none>" without one.
    QString property(const QString &key) const
    {
        for (const QString &line : header) {
            const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (words.value(0) == key)
                return line.mid(line.indexOf(key) + key.size()).trimmed().remove(QLatin1Char('"'));
        }
        return QStringLiteral("<none>");
    }
};

TextTable readTable(const QByteArray &text)
{
    TextTable t;
    enum {
        Header,
        Format,
        Data,
        Done
    } place = Header;
    for (const QString &line : QString::fromLatin1(text).split(QLatin1Char('\n'))) {
        QStringList cells = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (QString &c : cells)
            if (c.size() >= 2 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
                c = c.mid(1, c.size() - 2);
        if (cells.isEmpty() || place == Done)
            continue;
        if (place == Header && cells[0] == QLatin1String("BEGIN_DATA_FORMAT"))
            place = Format;
        else if (place == Format && cells[0] == QLatin1String("END_DATA_FORMAT"))
            place = Header;
        else if (place == Format)
            t.fields += cells;
        else if (place == Header && cells[0] == QLatin1String("BEGIN_DATA"))
            place = Data;
        else if (place == Data && cells[0] == QLatin1String("END_DATA"))
            place = Done;
        else if (place == Data)
            t.rows.append(cells);
        else
            t.header.append(line);
    }
    return t;
}

// A CGATS reference of `count` sets with quarter-per-cent CMYK or fractional RGB levels,
// every set different.
QByteArray referenceText(const QString &kind, int count)
{
    const bool rgb = kind.contains(QLatin1String("RGB"));
    const bool cmyk = kind.contains(QLatin1String("CMYK"));
    QStringList fields{QStringLiteral("SAMPLE_ID")};
    if (rgb)
        fields << QStringLiteral("RGB_R") << QStringLiteral("RGB_G") << QStringLiteral("RGB_B");
    if (cmyk)
        fields << QStringLiteral("CMYK_C") << QStringLiteral("CMYK_M") << QStringLiteral("CMYK_Y")
               << QStringLiteral("CMYK_K");
    QByteArray text = "CGATS.17\nDESCRIPTOR\t\"" + kind.toLatin1() + "\"\nNUMBER_OF_FIELDS\t" +
                      QByteArray::number(fields.size()) + "\nBEGIN_DATA_FORMAT\n" +
                      fields.join(QLatin1Char('\t')).toLatin1() + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS\t" +
                      QByteArray::number(count) + "\nBEGIN_DATA\n";
    for (int i = 0; i < count; ++i) {
        QStringList cells{QString::number(i + 1)};
        if (rgb)
            cells << QString::number(i * 37 % 256) << QString::number((i * 53 + 7) % 255 + 0.5)
                  << QString::number(255 - i * 11 % 256);
        if (cmyk)
            cells << QString::number((i * 29 % 400) * 0.25) << QString::number((i * 7 % 101))
                  << QString::number((i * 13 % 1000) * 0.1) << QString::number(i % 3 == 0 ? 100 : i * 3 % 97);
        text += cells.join(QLatin1Char('\t')).toLatin1() + '\n';
    }
    return text + "END_DATA\n";
}

// What a user confirming every preset answers while a reference loads.
class PresetQuestions : public SessionQuestions
{
public:
    void warning(const QString &, const QString &) override {}
    std::optional<int> blackInkPercent(int preset) override { return preset; }
};

// An ArgyllCMS tool run in `folder` with `input` on its standard input; its output, or none
// when it did not finish.
std::optional<QString> runTool(const QString &folder, const QString &tool, const QStringList &arguments,
                               const QByteArray &input = QByteArray(), int *exitCode = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(tool), arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

bool haveArgyll()
{
    return !QStandardPaths::findExecutable(QStringLiteral("fakeread")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("chartread")).isEmpty();
}

} // namespace

class TestChartDescription : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void describesThePrintedPatches_data();
    void describesThePrintedPatches();
    void writeReadWriteGivesTheSameBytes();
    void inksBeyondCmykHaveNone_data();
    void inksBeyondCmykHaveNone();
    void sampleIdsFromTheSavedReference_data();
    void sampleIdsFromTheSavedReference();

private:
    // Loads `text` as the reference of a session named "Chart", sets `options` and saves it.
    TargetSaveResult save(const QByteArray &text, const std::function<void(TargetSession &)> &options,
                          const TargetSaveRequest &request);
    QString targets() const { return environment->appDataFolder() + QStringLiteral("/Chart/Targets/"); }

    std::unique_ptr<QTemporaryDir> root;
    std::optional<SuiteEnvironment> environment;
    std::unique_ptr<TargetSession> session;
    QByteArray printed; // what the save printed
    QString cmykProfile;
    QString rgbProfile;
};

void TestChartDescription::initTestCase()
{
    QVERIFY(ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize()));
}

void TestChartDescription::cleanupTestCase()
{
    ColorUtil::Shutdown();
}

void TestChartDescription::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    SuitePlatform platform = sessiontest::PlatformIn(*root);
    platform.now = [] { return kNow; };
    environment.emplace(platform);
    session = std::make_unique<TargetSession>(*environment);
    session->start();
    printed.clear();

    // The suite's CMYK printer profile and an sRGB one, version 2 as fakeread reads them.
    QVERIFY(QDir().mkpath(root->filePath(QStringLiteral("profiles"))));
    cmykProfile = root->filePath(QStringLiteral("profiles/cmyk.icc"));
    QVERIFY(writeBytes(cmykProfile, QByteArray(reinterpret_cast<const char *>(EmbeddedProfiles::OutputCMYK()),
                                               int(EmbeddedProfiles::OutputCMYKSize()))));
    rgbProfile = root->filePath(QStringLiteral("profiles/rgb.icc"));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    QVERIFY(srgb);
    cmsSetProfileVersion(srgb, 2.1);
    QVERIFY(cmsSaveProfileToFile(srgb, QFile::encodeName(rgbProfile).constData()));
    cmsCloseProfile(srgb);
}

void TestChartDescription::cleanup()
{
    session.reset();
    environment.reset();
    root.reset();
}

TargetSaveResult TestChartDescription::save(const QByteArray &text, const std::function<void(TargetSession &)> &options,
                                            const TargetSaveRequest &request)
{
    const QString path = root->filePath(QStringLiteral("reference.txt"));
    QFile::remove(path);
    if (!writeBytes(path, text))
        return TargetSaveResult();
    PresetQuestions questions;
    if (session->loadReference(path, true, questions) != TargetSession::LoadStatus::Loaded)
        return TargetSaveResult();
    session->setTargetName(QStringLiteral("Chart"));
    if (options)
        options(*session);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    HeadlessTargetWriter writer(true, &out, &out);
    const TargetSaveResult result = session->save(request, writer);
    printed = out.data();
    return result;
}

void TestChartDescription::describesThePrintedPatches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("columns"); // column by column: empty cells before the last patch
    QTest::addColumn<bool>("frame");
    QTest::addColumn<QString>("colorants"); // the device fields ArgyllCMS gets
    QTest::newRow("CMYK, rows") << "CMYK" << 30 << "tiff" << false << false << "CMYK";
    QTest::newRow("CMYK, columns: empty cells") << "CMYK" << 37 << "tiff" << true << false << "CMYK";
    QTest::newRow("RGB, columns: empty cells") << "RGB" << 41 << "tiff" << true << false << "RGB";
    QTest::newRow("CMYK, verification patches") << "CMYK" << 20 << "dcs" << false << true << "CMYK";
    QTest::newRow("RGB, verification patches") << "RGB" << 20 << "tiff" << true << true << "RGB";
    // A reference with both: DCS plates print its CMYK, TIFF and PDF pages its RGB.
    QTest::newRow("RGB and CMYK, DCS") << "RGB CMYK" << 12 << "dcs" << false << false << "CMYK";
    QTest::newRow("RGB and CMYK, PDF") << "RGB CMYK" << 12 << "pdf" << false << false << "RGB";
}

// The .ti1 and .ti2 hold the saved reference's printed rows, in its order, without its
// filler rows and with the verification patches; the suite reads them back to the same
// values, fakeread measures every patch with the same device values, and chartread asks for
// the patches in printed order by their cells.
void TestChartDescription::describesThePrintedPatches()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(QString, format);
    QFETCH(bool, columns);
    QFETCH(bool, frame);
    QFETCH(QString, colorants);
    TargetSaveRequest request;
    request.dpiText = QStringLiteral("10");
    request.dcs = format == QLatin1String("dcs");
    request.pdf = format == QLatin1String("pdf");
    const TargetSaveResult result = save(
        referenceText(kind, count),
        [&](TargetSession &s) {
            s.setEasyMode(false);
            s.setOption(&TargetSettings::rowByRow, !columns);
            s.setOption(&TargetSettings::verificationPatches, frame);
        },
        request);
    QVERIFY2(result.saved(), printed.constData());
    QCOMPARE(result.chartPaths, (QStringList{targets() + "Chart.ti1", targets() + "Chart.ti2"}));
    QVERIFY(result.noChartReason.isEmpty());
    QCOMPARE(session->settings().hasVerificationFrame(), frame);

    // The saved reference: its printed rows are those outside EMPTY_SAMPLE_IDS.
    const TextTable reference = readTable(contents(result.referencePath));
    const QString fillers = reference.property(QStringLiteral("EMPTY_SAMPLE_IDS"));
    const int firstFiller = fillers.section(QLatin1Char('-'), 0, 0).toInt();
    const int lastFiller = fillers.contains(QLatin1Char('-')) ? fillers.section(QLatin1Char('-'), 1, 1).toInt() : -1;
    QList<int> printedRows;
    for (int r = 0; r < reference.rows.size(); ++r) {
        const int id = reference.cell(r, QStringLiteral("SAMPLE_ID")).toInt();
        if (id < firstFiller || id > lastFiller)
            printedRows.append(r);
    }
    // The cases hold what they are named for.
    QCOMPARE(printedRows.size() < reference.rows.size(), columns && !frame);
    if (frame)
        QVERIFY(printedRows.size() > reference.property(QStringLiteral("PATCHES_INSIDE_FRAME")).toInt());
    else
        QCOMPARE(printedRows.size(), count);

    const bool rgb = colorants == QLatin1String("RGB");
    const QStringList device =
        rgb ? QStringList{"RGB_R", "RGB_G", "RGB_B"} : QStringList{"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    const TextTable ti1 = readTable(contents(targets() + "Chart.ti1"));
    const TextTable ti2 = readTable(contents(targets() + "Chart.ti2"));
    QVERIFY(contents(targets() + "Chart.ti1").startsWith("CTI1\n"));
    QVERIFY(contents(targets() + "Chart.ti2").startsWith("CTI2\n"));
    for (const TextTable *chart : {&ti1, &ti2}) {
        QCOMPARE(chart->fields, (QStringList{"SAMPLE_ID", "SAMPLE_LOC"} + device));
        QCOMPARE(chart->property("COLOR_REP"), rgb ? QStringLiteral("RGB") : QStringLiteral("CMYK"));
        QCOMPARE(chart->property("CREATED"), reference.property("CREATED"));
        QCOMPARE(chart->property("DESCRIPTOR"), QStringLiteral("Chart"));
        QCOMPARE(chart->rows.size(), printedRows.size());
        for (int i = 0; i < printedRows.size(); ++i) {
            const int r = printedRows[i];
            QCOMPARE(chart->cell(i, "SAMPLE_ID"), reference.cell(r, "SAMPLE_ID"));
            // The cell name the page gives the patch's position, as the reference names it.
            QCOMPARE(chart->cell(i, "SAMPLE_LOC"), reference.cell(r, "SAMPLE_NAME"));
            for (const QString &field : device) {
                const double expected = rgb ? reference.number(r, field) * 100.0 / 255.0 : reference.number(r, field);
                QVERIFY2(std::abs(chart->number(i, field) - expected) <= 0.5e-4,
                         qPrintable(QStringLiteral("row %1 %2: %3").arg(i).arg(field, chart->cell(i, field))));
            }
        }
    }
    QCOMPARE(ti2.property("STEPS_IN_PASS"), QString::number(session->settings().patchesX));

    // The suite's reader takes the .ti1 back to the saved reference's values.
    ReferenceFileData back(ReferenceFlavour::Application);
    back.computeLabOnLoad = false;
    QVERIFY2(back.loadReferenceFileData(nullptr, QFile::encodeName(targets() + "Chart.ti1").constData(), false),
             back.loadError.c_str());
    QCOMPARE(back.isRGB, rgb);
    QCOMPARE(back.isCMYK, !rgb);
    QCOMPARE(back.GetSetCount(), int(printedRows.size()));
    for (int i = 0; i < back.GetSetCount(); ++i) {
        const ReferenceFileSet &set = *back.GetSet(i);
        const int r = printedRows[i];
        QCOMPARE(QString::number(set.GetOldIndex()), reference.cell(r, "SAMPLE_ID"));
        QCOMPARE(QString::fromLatin1(set.GetOldName()), reference.cell(r, "SAMPLE_NAME"));
        for (int k = 0; k < device.size(); ++k) {
            const double value = rgb ? set.GetValuesRGB()[k] : set.GetValuesCMYK()[k];
            QVERIFY2(std::abs(value - reference.number(r, device[k])) <= 0.5e-3, qPrintable(QString::number(i)));
        }
    }

    if (!haveArgyll())
        QSKIP("ArgyllCMS is not installed (Debian package argyll)");
    // fakeread measures the .ti1 through a printer profile: one reading per patch, in order,
    // with the device values of the description (which it prints to 6 significant digits).
    const QString work = root->filePath(QStringLiteral("argyll"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QFile::copy(targets() + "Chart.ti1", work + "/fake.ti1"));
    int exitCode = -1;
    const std::optional<QString> fake = runTool(
        work, QStringLiteral("fakeread"), {rgb ? rgbProfile : cmykProfile, QStringLiteral("fake")}, {}, &exitCode);
    QVERIFY(fake);
    QVERIFY2(exitCode == 0, qPrintable(*fake));
    const TextTable measured = readTable(contents(work + "/fake.ti3"));
    QCOMPARE(measured.rows.size(), ti1.rows.size());
    QVERIFY(measured.column("XYZ_Y") >= 0);
    for (int i = 0; i < ti1.rows.size(); ++i) {
        QCOMPARE(measured.cell(i, "SAMPLE_ID"), ti1.cell(i, "SAMPLE_ID"));
        for (const QString &field : device)
            QVERIFY2(std::abs(measured.number(i, field) - ti1.number(i, field)) <=
                         6e-6 * std::max(1.0, ti1.number(i, field)),
                     qPrintable(QStringLiteral("row %1 %2: %3").arg(i).arg(field, measured.cell(i, field))));
    }

    // chartread reads the .ti2 patch by patch with typed-in L*a*b* values (no instrument):
    // it asks for every patch in printed order by ID and cell, and the value typed for the
    // k-th one (a* = k) lands on that patch. chartread 2.3.1 ends with a crash after writing
    // its .ti3 when no instrument was opened, so its exit status is not asked.
    QVERIFY(QFile::copy(targets() + "Chart.ti2", work + "/read.ti2"));
    QByteArray typed;
    for (int k = 1; k <= ti2.rows.size(); ++k)
        typed += "50 " + QByteArray::number(k) + " 0\n";
    typed += "d\n";
    const std::optional<QString> read =
        runTool(work, QStringLiteral("chartread"),
                {QStringLiteral("-xl"), QStringLiteral("-l"), QStringLiteral("read")}, typed);
    QVERIFY(read);
    static const QRegularExpression asked(QStringLiteral("Ready to read patch '([^']*)' at '([^']*)'"));
    QStringList askedFor, described;
    for (auto m = asked.globalMatch(*read); m.hasNext() && askedFor.size() < ti2.rows.size();) {
        const QRegularExpressionMatch match = m.next();
        askedFor << match.captured(1) + QLatin1Char(' ') + match.captured(2);
    }
    for (int i = 0; i < ti2.rows.size(); ++i)
        described << ti2.cell(i, "SAMPLE_ID") + QLatin1Char(' ') + ti2.cell(i, "SAMPLE_LOC");
    QVERIFY2(!askedFor.isEmpty(), qPrintable(*read));
    QCOMPARE(askedFor, described);
    const TextTable chartread = readTable(contents(work + "/read.ti3"));
    QVERIFY2(chartread.rows.size() == ti2.rows.size(), qPrintable(*read));
    for (int i = 0; i < ti2.rows.size(); ++i) {
        QCOMPARE(chartread.cell(i, "SAMPLE_LOC"), ti2.cell(i, "SAMPLE_LOC"));
        QVERIFY2(std::abs(chartread.number(i, "LAB_A") - (i + 1)) < 1e-6, qPrintable(chartread.cell(i, "LAB_A")));
        for (const QString &field : device)
            QVERIFY(std::abs(chartread.number(i, field) - ti2.number(i, field)) <=
                    6e-6 * std::max(1.0, ti2.number(i, field)));
    }
}

// A description read by the suite's reader and written again gives the file byte for byte.
void TestChartDescription::writeReadWriteGivesTheSameBytes()
{
    for (const QString &kind : {QStringLiteral("CMYK"), QStringLiteral("RGB")}) {
        TargetSaveRequest request;
        request.dpiText = QStringLiteral("10");
        const TargetSaveResult result = save(
            referenceText(kind, 45), [](TargetSession &s) { s.setOption(&TargetSettings::rowByRow, false); }, request);
        QVERIFY2(result.saved(), printed.constData());
        for (const QString &path : result.chartPaths) {
            ReferenceFileData back(ReferenceFlavour::Application);
            back.computeLabOnLoad = false;
            QVERIFY2(back.loadReferenceFileData(nullptr, QFile::encodeName(path).constData(), false),
                     back.loadError.c_str());
            ChartDescription again;
            again.descriptor = back.descriptor;
            again.originator = back.originator;
            again.created = back.created;
            again.colorants = back.isRGB ? ChartDescription::Colorants::Rgb : ChartDescription::Colorants::Cmyk;
            again.columns = session->settings().patchesX;
            again.rows = session->settings().patchesY;
            for (int i = 0; i < back.GetSetCount(); ++i) {
                const ReferenceFileSet &set = *back.GetSet(i);
                ChartDescription::Patch patch;
                patch.id = set.GetOldIndex();
                patch.location = set.GetOldName();
                for (int k = 0; k < (back.isRGB ? 3 : 4); ++k)
                    patch.device[k] =
                        back.isRGB ? Units::PercentFromRgbLevel(set.GetValuesRGB()[k]) : set.GetValuesCMYK()[k];
                again.patches.push_back(patch);
            }
            const std::string text = path.endsWith(QLatin1String(".ti1")) ? again.cti1() : again.cti2();
            QCOMPARE(QByteArray::fromStdString(text), contents(path));
        }
    }
}

void TestChartDescription::inksBeyondCmykHaveNone_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<bool>("dcs");
    QTest::addColumn<int>("inks");
    const QString fixtures = QStringLiteral(VANTREL_TEST_DATA_DIR "/tessaro/");
    QTest::newRow("CMYK + orange and green") << contents(fixtures + "cmyk_spot.txt") << false << 6;
    QTest::newRow("three inks, no CMYK") << contents(fixtures + "ncolor.txt") << true << 3;
}

// A target of inks ArgyllCMS has no names for is saved whole without descriptions; the save
// says why, and those of an earlier target of the name go with its other stale files.
void TestChartDescription::inksBeyondCmykHaveNone()
{
    QFETCH(QByteArray, reference);
    QFETCH(bool, dcs);
    QFETCH(int, inks);
    QVERIFY(!reference.isEmpty());
    TargetSaveRequest request;
    request.dpiText = QStringLiteral("10");
    request.dcs = dcs;
    const TargetSaveResult earlier = save(referenceText(QStringLiteral("CMYK"), 8), {}, request);
    QVERIFY2(earlier.saved(), printed.constData());
    QCOMPARE(earlier.chartPaths.size(), 2);
    for (const QString &path : earlier.chartPaths)
        QVERIFY(QFileInfo::exists(path));
    QVERIFY(writeBytes(targets() + "Chart.ti3", "a measurement of the user's"));

    const TargetSaveResult result = save(reference, {}, request);
    QVERIFY2(result.saved(), printed.constData());
    QVERIFY(result.chartPaths.isEmpty());
    const QString reason = QStringLiteral("No chart description for ArgyllCMS (.ti1, .ti2): they are made for RGB and "
                                          "CMYK targets, and this target prints %1 inks.")
                               .arg(inks);
    QCOMPARE(result.noChartReason, reason);
    QVERIFY2(printed.contains(reason.toUtf8()), printed.constData());
    QStringList files = QDir(targets()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QStringList expected{"Chart.ti3", "Chart.xml", "Chart.zip"};
    for (const QString &page : result.pagePaths)
        expected << QFileInfo(page).fileName();
    expected.sort();
    QCOMPARE(files, expected);
    QCOMPARE(contents(targets() + "Chart.ti3"), QByteArray("a measurement of the user's"));
}

void TestChartDescription::sampleIdsFromTheSavedReference_data()
{
    QTest::addColumn<QByteArray>("ids");       // the reference's own SAMPLE_IDs
    QTest::addColumn<QByteArray>("described"); // the .ti1's, in printed order
    QTest::newRow("distinct") << QByteArray("7 3 12 9") << QByteArray("7 3 12 9");
    QTest::newRow("0, which chartread skips as padding") << QByteArray("0 1 2 3") << QByteArray("1 2 3 4");
    QTest::newRow("repeated") << QByteArray("5 6 5 8") << QByteArray("1 2 3 4");
}

// With the reference's own IDs kept on the target, the description keeps them when ArgyllCMS
// can tell the patches by them, and numbers the patches otherwise.
void TestChartDescription::sampleIdsFromTheSavedReference()
{
    QFETCH(QByteArray, ids);
    QFETCH(QByteArray, described);
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS\t4\nBEGIN_DATA\n";
    int value = 0;
    for (const QByteArray &id : ids.split(' '))
        text += id + "\t" + QByteArray::number(value += 10) + "\t0\t0\t0\n";
    text += "END_DATA\n";
    TargetSaveRequest request;
    request.dpiText = QStringLiteral("10");
    const TargetSaveResult result = save(
        text, [](TargetSession &s) { s.setOption(&TargetSettings::useReferenceID, true); }, request);
    QVERIFY2(result.saved(), printed.constData());
    const TextTable reference = readTable(contents(result.referencePath));
    const TextTable ti1 = readTable(contents(targets() + "Chart.ti1"));
    QStringList savedIds, describedIds;
    for (int i = 0; i < ti1.rows.size(); ++i)
        describedIds << ti1.cell(i, "SAMPLE_ID");
    for (int i = 0; i < reference.rows.size(); ++i)
        savedIds << reference.cell(i, "SAMPLE_ID");
    QCOMPARE(savedIds.join(' ').toLatin1(), ids);
    QCOMPARE(describedIds.join(' ').toLatin1(), described);
}

QTEST_MAIN(TestChartDescription)
#include "tst_chartdescription.moc"
