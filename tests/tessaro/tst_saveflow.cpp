// Tests of the save flow: the files of a saved target with their names and folders (Chart
// and DOC, TIFF and DCS), the archive read back entry by entry, the reference header and
// save flags, the overwrite question, the resolution check, failures that are reported
// without losing what was saved, the headless answerer of batch runs, and the main
// window's save button. Every test runs on a fresh documents folder with a fixed clock.
#include "MainWindowTestSupport.h"
#include "PlacementTestSupport.h"

#include "HeadlessTargetWriter.h"
#include "ReferenceFileData.h"
#include "SuiteEnvironment.h"
#include "TargetPage.h"
#include "TargetSaver.h"
#include "TargetSession.h"
#include "TargetSettings.h"
#include "Tessaro.h"
#include "UserInteraction.h"

#include "ArchiveTestSupport.h"
#include "FixedDateTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>
#include <QTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Scripted answers with the toolkit's own progress dialog, optionally wrapped to watch it.
class DialogProgressScript : public ScriptedUserInteraction
{
public:
    using Wrap = std::function<std::unique_ptr<ProgressReporter>(std::unique_ptr<ProgressReporter>)>;
    // The wrapper, when given, receives the real dialog and returns what the saver will drive, so
    // a test can observe the dialog while every call still reaches it.
    explicit DialogProgressScript(Wrap wrap = {}) : m_wrap(std::move(wrap)) {}
    std::unique_ptr<ProgressReporter> progress(QWidget *parent, const QString &title, int steps) override
    {
        // Only the progress is taken from the real toolkit; messages, file choices and answers
        // stay scripted by the base class.
        std::unique_ptr<ProgressReporter> dialog = QtUserInteraction().progress(parent, title, steps);
        return m_wrap ? m_wrap(std::move(dialog)) : std::move(dialog);
    }

private:
    Wrap m_wrap;
};

// These texts are compared exactly against what the saver shows, so any change to the saver's
// wording must be made here as well.
const QString kSaveTitle = QStringLiteral("Save target");
const QString kDpiText = QStringLiteral("Please enter a valid dpi value between 1 and 5000.");
const QString kOverwriteText = QStringLiteral("The selected target name already exists. Do you want to overwrite?");
const QString kSuccessText = QStringLiteral("Quorvane target successfully saved.\n");

// The success box: the fixed first line, then where the target is.
QString successText(const QString &targetsFolder, const QString &name)
{
    // Separators are made native to match what the box shows. For the folder ".../Chart/Targets"
    // and the name "Sample", the text is the fixed first line, a blank line, "Folder:
    // .../Chart/Targets", then "Archive: .../Chart/Targets/Sample.zip".
    return kSuccessText + QStringLiteral("\nFolder: ") + QDir::toNativeSeparators(targetsFolder) +
           QStringLiteral("\nArchive: ") + QDir::toNativeSeparators(targetsFolder + "/" + name + ".zip");
}
// The platform clock returns this instant in every test, so the creation date written into a
// reference header can be predicted and compared as text.
const QDateTime kNow(QDate(2024, 2, 29), QTime(14, 5, 9));

using archivetest::Entry;
using archivetest::readArchive;

// A file that cannot be opened reads as empty. That is why the tests check `!isEmpty()` before
// trusting a byte comparison.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below `folder`, relative, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    const QDir base(folder);
    // Hidden entries are included so that stray dot files or staging leftovers also show up.
    // Sorting by name keeps the result stable between runs.
    const QFileInfoList list = base.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : list) {
        // Symbolic links to folders are not followed: they are listed as plain names, which also
        // avoids endless recursion through a link loop.
        if (info.isDir() && !info.isSymLink()) {
            const QStringList below = filesBelow(info.filePath());
            for (const QString &f : below)
                files << info.fileName() + QLatin1Char('/') + f;
            // An empty folder is listed once with a trailing slash. Tests can then tell "folder
            // made but left empty" apart from "no folder", and filter such entries out with
            // `endsWith('/')`.
            if (below.isEmpty())
                files << info.fileName() + QLatin1Char('/');
        } else {
            files << info.fileName();
        }
    }
    return files;
}

// Loads the cmyk fixture into `window` through Browse. The channel dialog the load shows is
// accepted, after `fill` when given.
void browseCmyk(Tessaro &window, ScriptedUserInteraction &script, const QTemporaryDir &root,
                const std::function<void(QDialog &)> &fill = {})
{
    // The handler is queued before Browse runs because the channel dialog opens during the load
    // itself. It returns the Accepted code as the dialog's result.
    script.dialogHandlers.push_back([fill](QDialog &dialog) {
        if (fill)
            fill(dialog);
        dialog.accept();
        return int(QDialog::Accepted);
    });
    // The fixture is copied below the temporary root, and its path becomes the file chooser's
    // answer, so the load never touches the source data folder.
    script.openAnswers.push_back(mainwindowtest::copyFixture(root, QStringLiteral("cmyk.ref")));
    window.selectReferenceFile();
}

} // namespace

// Each test gets a fresh temporary root and environment from init() and tears them down in
// cleanup(). Direct saver tests call prepare() to build settings, reference and page before
// saving.
class TestSaveFlow : public QObject
{
    Q_OBJECT
private slots:
    // Loads the colour utilities once for the whole run; a failure here aborts every test.
    void initTestCase();
    void init();
    void cleanup();

    void savesEveryFile_data();
    void savesEveryFile();
    void referenceHeaderAndFlags();
    void nColorReferenceSavedWithCmykFlag();
    void overwriteQuestion();
    void resolutionRefused_data();
    void resolutionRefused();
    void resolutionBounds();
    void separatorInNameRefused();
    void unwritableTargetsFolder();
    void uncommittableArchiveKeepsLooseFiles();
    void laterFailureKeepsEarlierPackage();
    void readOnlyTargetsFolder();
    void headlessAnswers();
    void mainWindowRefusesBadDpi();
    void mainWindowSaves();
    void pdfSavesOneFileOfEveryPage();
    void sessionSaveReportsEveryError();
    void headlessWriterSavesASession();
    void pageFilesOfATarget_data();
    void pageFilesOfATarget();
    void overwriteRemovesStalePages();
    void validationErrorsAskFirst_data();
    void validationErrorsAskFirst();
    void progressNamesEveryStep();
    void cancelLeavesEarlierTarget();
    void progressDialogCancel();
    void windowReopensSavedTarget_data();
    void windowReopensSavedTarget();
    void progressDialogKeepsTheFiles();
    void pagesAtOnceGiveTheSameFiles_data();
    void pagesAtOnceGiveTheSameFiles();
    void cancelWhilePageIsPainted();
    void progressFollowsTheWork_data();
    void progressFollowsTheWork();
    void cancelBetweenPdfPages();
    void progressDialogLastStepHasNoCancel();

private:
    // Loads a fixture reference and lays it out as `columns` x `rows` per page.
    void prepare(const QString &fixture, int columns, int rows, const QString &name = QStringLiteral("Sample"));
    // This overload wraps the interaction in the box-style answerer, which is what the window
    // uses.
    TargetSaver::Result save(UserInteraction &ui, const TargetSaveInputs &inputs);
    TargetSaver::Result save(SaveQuestions &questions, const TargetSaveInputs &inputs);
    TargetSaveInputs inputs(bool doc = false, bool dcs = false) const;
    // Application data lives below the temporary root that init() creates, so every test starts
    // from an empty folder tree.
    QString appData() const { return environment->appDataFolder(); }
    // The Chart and DOC modules keep separate trees with the same layout: References, Previews and
    // Targets.
    QString module(bool doc) const { return appData() + (doc ? QStringLiteral("/DOC") : QStringLiteral("/Chart")); }
    int countTitled(const QString &title) const;

    // The root is created in init() and destroyed last in cleanup(), because everything else the
    // test writes lies beneath it.
    std::unique_ptr<QTemporaryDir> root;
    // Held as an optional so that init() can emplace it from a platform whose clock is fixed, and
    // cleanup() can drop it before the folder goes away.
    std::optional<SuiteEnvironment> environment;
    std::unique_ptr<TargetSettings> settings;
    std::unique_ptr<ReferenceFileData> reference;
    // The page keeps a raw pointer to `settings`, so `page` must be destroyed first; cleanup()
    // keeps that order.
    std::unique_ptr<TargetPage> page;
    // Reset in init() and again before each save that needs new answers. Queued answers are
    // consumed in order, and messages accumulate until the next reset.
    ScriptedUserInteraction script;
    // Each value the saver reports through busyChanged is appended, so `{true, false}` means the
    // wait cursor was set once and cleared once.
    QList<bool> busy;
};

// PDF chosen: one file of every page instead of the page files, packed in their place.
void TestSaveFlow::pdfSavesOneFileOfEveryPage()
{
    // Six sets at 2 x 1 per page give (6 + 2 - 1) / 2 = 3 pages.
    prepare(QStringLiteral("cmyk.ref"), 2, 1);
    QCOMPARE(settings->numberOfPages, 3);
    // A page other than the first is shown, so the check below proves that the saver restores the
    // displayed page after painting all three.
    page->showPage(2);
    TargetSaveInputs in = inputs();
    in.pdf = true;
    in.dcs = true; // PDF wins
    QCOMPARE(save(script, in), TargetSaver::Saved);

    QStringList found = filesBelow(module(false));
    found.sort();
    QCOMPARE(found,
             (QStringList{"Previews/Sample.bmp", "References/Sample.ref", "Targets/Sample.pdf", "Targets/Sample.ti1",
                          "Targets/Sample.ti2", "Targets/Sample.xml", "Targets/Sample.zip"}));
    const QString targets = module(false) + QStringLiteral("/Targets/");
    QList<Entry> entries;
    QVERIFY(readArchive(targets + "Sample.zip", entries));
    QStringList names;
    for (const Entry &e : entries)
        names << e.name;
    // The PDF takes the page files' place in the archive, between the definition and the preview;
    // the ti1 and ti2 files stay outside it.
    QCOMPARE(names, (QStringList{"References/Sample.ref", "Targets/Sample.xml", "Targets/Sample.pdf", "Previews/Sample.bmp"}));
    const QByteArray pdf = contents(targets + "Sample.pdf");
    // Index 2 is the PDF entry in the order just checked, and its data must match the loose file
    // byte for byte.
    QVERIFY(entries[2].data == pdf);
    QVERIFY(pdf.startsWith("%PDF-1.6"));
    // One page object per target page (PoDoFo writes its objects uncompressed).
    static const QRegularExpression pageObject(QStringLiteral("/Type ?/Page[^s]"));
    QCOMPARE(int(QString::fromLatin1(pdf).count(pageObject)), 3);
    QCOMPARE(page->page(), 2);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].text, successText(module(false) + "/Targets", "Sample"));
}

void TestSaveFlow::initTestCase()
{
    QVERIFY(mainwindowtest::initColorUtil());
}

void TestSaveFlow::init()
{
    root = std::make_unique<QTemporaryDir>();
    // The platform is built under the temporary root, and its clock is then replaced before the
    // environment copies it.
    SuitePlatform platform;
    QVERIFY(mainwindowtest::makePlatform(*root, platform));
    platform.now = [] { return kNow; };
    environment.emplace(platform);
    // A fresh script drops any queued answers and recorded messages left by the previous test
    // function.
    script = ScriptedUserInteraction();
    busy.clear();
}

void TestSaveFlow::cleanup()
{
    // Destruction runs in reverse of dependence: the page uses settings and reference, and the
    // environment's folders lie below the root.
    page.reset();
    reference.reset();
    settings.reset();
    environment.reset();
    root.reset();
}

void TestSaveFlow::prepare(const QString &fixture, int columns, int rows, const QString &name)
{
    // The fixture is read in place from the data folder. Only window tests copy fixtures under the
    // root, through copyFixture.
    const QString path = QStringLiteral(VANTREL_TEST_DATA_DIR "/tessaro/") + fixture;
    reference = std::make_unique<ReferenceFileData>(ReferenceFlavour::Application);
    QVERIFY(reference->loadReferenceFileData(nullptr, QFile::encodeName(path).constData(), false));
    const QString library = QStringLiteral(VANTREL_BINARY_DIR "/samples/MulticolorReference.txt");
    // The spectral model is loaded only when the sample library exists in the build tree. Without
    // it the reference is used as it was loaded.
    if (QFileInfo::exists(library))
        reference->InitSpectralModel(QFile::encodeName(library).toStdString());

    settings = std::make_unique<TargetSettings>();
    settings->targetName = name;
    settings->patchesX = columns;
    settings->patchesY = rows;
    settings->patchCount = reference->GetSetCount();
    // This is a ceiling division. For six sets: 3 x 2 gives (6 + 5) / 6 = 1 page, 2 x 2 gives 9 /
    // 4 = 2, 2 x 1 gives 3 and 1 x 1 gives 6.
    settings->numberOfPages = (reference->GetSetCount() + columns * rows - 1) / (columns * rows);
    settings->useRGB = reference->isRGB;
    // An N-colour reference also reports CMYK, so CMYK is chosen only when there are no extra
    // channels; otherwise the N-colour flag takes over.
    settings->useCMYK = reference->isCMYK && reference->extraChannelCount == 0;
    settings->useNColor = reference->extraChannelCount > 0;
    // Exactly one paper, A4, is selected, which fixes the page size used in the pixel arithmetic
    // of savesEveryFile.
    for (PaperSize &paper : settings->papers)
        paper.selected = paper.name == QLatin1String("A4");

    page = std::make_unique<TargetPage>(nullptr, settings.get());
    // The widget size and the painter's scale are both set to the same 594 x 420, matching A4
    // landscape at two units per millimetre.
    page->resize(594, 420);
    page->scaleToSize(594, 420);
    placeSets(*page, reference.get(), 1);
}

TargetSaveInputs TestSaveFlow::inputs(bool doc, bool dcs) const
{
    TargetSaveInputs in;
    // 20 dpi keeps the page images small, so that saving many pages per test stays quick.
    in.dpiText = QStringLiteral("20");
    in.docModule = doc;
    in.dcs = dcs;
    // The ampersand and the angle bracket test the escaping of the XML definition; savesEveryFile
    // checks the escaped form.
    in.comment = QStringLiteral("Press 4 & <proof>");
    return in;
}

TargetSaver::Result TestSaveFlow::save(UserInteraction &ui, const TargetSaveInputs &in)
{
    BoxSaveQuestions questions(ui);
    return save(questions, in);
}

TargetSaver::Result TestSaveFlow::save(SaveQuestions &questions, const TargetSaveInputs &in)
{
    // A new saver is built for every call, so nothing carries over between saves except the files
    // on disk and the settings object the save updates.
    TargetSaver saver(*settings, reference.get(), &page->painter(), *environment, questions);
    saver.busyChanged = [this](bool b) { busy.append(b); };
    const TargetSaver::Result result = saver.save(in);
    // The errors are logged only on failure, so a test that expects a different result still shows
    // in its log why the save failed.
    if (result == TargetSaver::Failed)
        qInfo() << "save errors:" << saver.errors();
    return result;
}

int TestSaveFlow::countTitled(const QString &title) const
{
    int n = 0;
    // The bool comparison adds one for each message with a matching title; the overwrite tests use
    // it to prove that no question was asked.
    for (const MessageRequest &r : script.messages)
        n += r.title == title;
    return n;
}

void TestSaveFlow::savesEveryFile_data()
{
    QTest::addColumn<bool>("doc");
    QTest::addColumn<bool>("dcs");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("sixteenBit");
    // Each row varies module, format, bit depth and layout; the pages column must equal the
    // ceiling division that prepare() does for six sets.
    QTest::newRow("Chart, TIFF, one page") << false << false << 3 << 2 << "Sample" << 1 << false;
    QTest::newRow("DOC, 16-bit TIFF, two pages") << true << false << 2 << 2 << "Sample" << 2 << true;
    QTest::newRow("Chart, DCS, three pages") << false << true << 2 << 1 << "Sample" << 3 << false;
    // The 16-bit flag is set on a DCS row to prove that the plates stay 8-bit regardless.
    QTest::newRow("DOC, DCS ignores 16 bit") << true << true << 3 << 2 << "Sample" << 1 << true;
}

void TestSaveFlow::savesEveryFile()
{
    QFETCH(bool, doc);
    QFETCH(bool, dcs);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, name);
    QFETCH(int, pages);
    QFETCH(bool, sixteenBit);
    prepare(QStringLiteral("cmyk.ref"), columns, rows, name);
    QCOMPARE(settings->numberOfPages, pages);
    // Showing the last page mirrors the window, which leaves the final page on screen after a
    // layout.
    page->showPage(pages); // the window shows the last page

    TargetSaveInputs in = inputs(doc, dcs);
    in.sixteenBit = sixteenBit;
    QCOMPARE(save(script, in), TargetSaver::Saved);

    const QString ext = dcs ? QStringLiteral(".eps") : QStringLiteral(".tiff");
    // The chart descriptions for ArgyllCMS lie beside the archive, not in it.
    QStringList targetFiles{name + ".xml", name + ".zip", name + ".ti1", name + ".ti2"};
    QStringList pageFiles;
    for (int k = 1; k <= pages; ++k)
        pageFiles << QStringLiteral("%1_P%2%3").arg(name).arg(k).arg(ext);
    targetFiles += pageFiles;
    targetFiles.sort();
    QStringList expected{"References/" + name + ".ref", "Previews/" + name + ".bmp"};
    for (const QString &f : targetFiles)
        expected << "Targets/" + f;
    // Both lists are sorted before comparing, because the recursive listing orders names per
    // folder and not across the joined paths.
    expected.sort();
    QStringList found = filesBelow(module(doc));
    found.sort();
    QCOMPARE(found, expected);
    // Nothing below the other module.
    QVERIFY(!QFileInfo::exists(module(!doc)));

    // The archive: entries in order, deflated, byte-identical, dated like the files.
    const QString targets = module(doc) + QStringLiteral("/Targets/");
    // The archive order is reference, definition, pages in page order, then preview, and it is
    // checked entry by entry against the loose files in `sources`.
    QStringList entryNames{"References/" + name + ".ref", "Targets/" + name + ".xml"};
    QStringList sources{module(doc) + "/References/" + name + ".ref", targets + name + ".xml"};
    for (const QString &p : pageFiles) {
        entryNames << "Targets/" + p;
        sources << targets + p;
    }
    entryNames << "Previews/" + name + ".bmp";
    sources << module(doc) + "/Previews/" + name + ".bmp";
    QList<Entry> entries;
    QVERIFY(readArchive(targets + name + ".zip", entries));
    QCOMPARE(entries.size(), entryNames.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].name, entryNames[i]);
        QCOMPARE(entries[i].method, int(Z_DEFLATED));
        const QByteArray loose = contents(sources[i]);
        QVERIFY(!loose.isEmpty());
        QVERIFY(entries[i].data == loose);
        const QDateTime modified = QFileInfo(sources[i]).lastModified();
        // Zip entry times are stored with two-second resolution, so the entry date may differ from
        // the file's time by up to two seconds.
        QVERIFY2(qAbs(entries[i].date.secsTo(modified)) <= 2, qPrintable(entries[i].name));
    }
    // The external unzip tool is an optional second reader. When it is missing, the in-test
    // archive reader is the only check.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (!unzip.isEmpty()) {
        QProcess list;
        // The `-Z1` option prints entry names only, one per line, which the next comparison splits
        // and matches against the expected order.
        list.start(unzip, {QStringLiteral("-Z1"), targets + name + ".zip"});
        QVERIFY(list.waitForFinished(30000));
        QCOMPARE(list.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), entryNames);
    }

    // Page files of the chosen format at the chosen resolution: A4 at 20 dpi.
    const int width = int(20 * 297 / 25.4), height = int(20 * 210 / 25.4);
    for (const QString &p : pageFiles) {
        const QByteArray data = contents(targets + p);
        // DCS pages are checked as text markers inside the file, and TIFF pages through libtiff's
        // tag fields.
        if (dcs) {
            QVERIFY(data.startsWith(QByteArray("\xC5\xD0\xD3\xC6", 4)));
            QVERIFY(data.contains("%!PS-Adobe-3.0 EPSF-3.0"));
            // The EPS title line carries the target name, followed by a newline.
            QVERIFY(data.contains("%%Title: " + name.toLatin1() + "\n"));
            QVERIFY(data.contains("%%PlateFile: (Cyan)"));
            QVERIFY(data.contains("%%PlateFile: (Black)"));
            // Plates are 8-bit whatever the 16-bit box says.
            QVERIFY(data.contains(QByteArray("%ImageData: ") + QByteArray::number(width) + " " +
                                  QByteArray::number(height) + " 8 1 0 "));
        } else {
            TIFF *tif = TIFFOpen(QFile::encodeName(targets + p).constData(), "r");
            QVERIFY(tif);
            uint32_t w = 0, h = 0;
            uint16_t spp = 0, photometric = 0, bits = 0;
            // Each field is read into a zero-initialised variable, so a missing tag shows up as a
            // zero value in the comparisons below.
            TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
            TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
            TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
            TIFFClose(tif);
            QCOMPARE(int(w), width);
            QCOMPARE(int(h), height);
            QCOMPARE(int(spp), 4);
            // Four separated samples per pixel means the TIFF holds CMYK ink data, not RGB.
            QCOMPARE(int(photometric), PHOTOMETRIC_SEPARATED);
            QCOMPARE(int(bits), sixteenBit ? 16 : 8);
        }
    }
    // A Windows bitmap preview.
    QVERIFY(contents(module(doc) + "/Previews/" + name + ".bmp").startsWith("BM"));

    // Settings taken over by the save, and the XML written from them.
    QCOMPARE(settings->resolution, 20);
    QCOMPARE(settings->comment, QStringLiteral("Press 4 & <proof>"));
    QCOMPARE(settings->referenceFileName, name + ".ref");
    QCOMPARE(settings->previewFile, module(doc) + "/Previews/" + name + ".bmp");
    const QByteArray xml = contents(targets + name + ".xml");
    QVERIFY(xml.contains("<numberOfPatches>6</numberOfPatches>"));
    QVERIFY(xml.contains("<referenceFile>References/" + name.toUtf8() + ".ref</referenceFile>"));
    QVERIFY(xml.contains("<previewFile>Previews/" + name.toUtf8() + ".bmp</previewFile>"));
    // Only `&` and `<` are escaped in the written comment; the `>` stays as it is.
    QVERIFY(xml.contains("<comment>Press 4 &amp; &lt;proof></comment>"));

    // The page shown stays; the wait cursor came and went; one success box.
    QCOMPARE(page->page(), pages);
    // The wait cursor is set once and cleared once, even though several files were written.
    QCOMPARE(busy, (QList<bool>{true, false}));
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, QMessageBox::Information);
    QCOMPARE(script.messages[0].title, QStringLiteral("Tessaro"));
    QCOMPARE(script.messages[0].text, successText(module(doc) + "/Targets", name));
    QCOMPARE(script.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A successful save opens the Targets folder exactly once, as a local file URL.
    QCOMPARE(script.openedUrls, (QList<QUrl>{QUrl::fromLocalFile(module(doc) + "/Targets")}));
}

void TestSaveFlow::referenceHeaderAndFlags()
{
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    // Reversed print order, as flipping both ways gives: the file follows it.
    settings->invertHorizontal = true;
    settings->rowByRow = false;
    placeSets(*page, reference.get(), TargetPage::ColumnByColumn | TargetPage::MirrorLeftRight);
    // The order is copied before saving, so the comparison relies on what the painter placed, not
    // on anything the save may rewrite.
    const std::vector<int32_t> order = reference->printOrder;
    QCOMPARE(save(script, inputs()), TargetSaver::Saved);

    // The creation time is the fixed clock in Qt's text form; the same string appears quoted in
    // the file below.
    QCOMPARE(QString::fromLatin1(reference->created), kNow.toString(Qt::TextDate));
    QCOMPARE(QString::fromLatin1(reference->originator), QStringLiteral("QUORVANE Vantrel 4.7.19"));
    QCOMPARE(QString::fromLatin1(reference->descriptor), QStringLiteral("Sample"));
    QVERIFY(!reference->saveRGB);
    QVERIFY(reference->saveCMYK);
    QVERIFY(!reference->saveLab && !reference->saveXYZ && !reference->saveGray && !reference->saveNColor);
    // The saved row length equals the three columns per page.
    QCOMPARE(reference->saveRowLength, 3);
    QVERIFY(reference->hasSampleID && reference->hasSampleName);
    QVERIFY(!reference->hasLocation && !reference->hasPage);
    // Of the three save flags, only the middle one is set for this layout.
    QCOMPARE(reference->saveFlags[0], false);
    QCOMPARE(reference->saveFlags[1], true);
    QCOMPARE(reference->saveFlags[2], false);
    QCOMPARE(reference->setColumns, 3);
    QCOMPARE(reference->setRows, 2);

    const QString text = QString::fromLatin1(contents(module(false) + "/References/Sample.ref"));
    QVERIFY(text.startsWith(QStringLiteral("CGATS.17")));
    QVERIFY(text.contains(QStringLiteral("\"") + kNow.toString(Qt::TextDate) + QStringLiteral("\"")));
    QVERIFY(text.contains(QStringLiteral("\"QUORVANE Vantrel 4.7.19\"")));
    QVERIFY(text.contains(QStringLiteral("DESCRIPTOR\t\"Sample\"")));
    QVERIFY(text.contains(QStringLiteral("LGOROWLENGTH\t3")));
    QVERIFY(text.contains(QStringLiteral("SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K")));
    QVERIFY(!text.contains(QStringLiteral("LAB_L")));
    // Rows in printed order: row q carries the set the painter placed at position q.
    const int dataStart = text.indexOf(QStringLiteral("BEGIN_DATA\n"));
    const int dataEnd = text.indexOf(QStringLiteral("END_DATA\n"), dataStart);
    QVERIFY(dataStart > 0 && dataEnd > dataStart);
    // Eleven is the length of "BEGIN_DATA\n", so the slice starts at the first data line and ends
    // before END_DATA.
    const QStringList rows = text.mid(dataStart + 11, dataEnd - dataStart - 11).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(int(order.size()), 6);
    QStringList ids, expectedIds;
    for (int q = 0; q < 6; ++q) {
        // The first tab-separated field of each row is SAMPLE_ID.
        ids << rows[q].trimmed().section(QLatin1Char('\t'), 0, 0);
        expectedIds << QString::number(reference->GetSet(order[q])->GetIndex());
    }
    QCOMPARE(ids, expectedIds);
    // This guards against a trivial pass: if the placement kept the file order, the comparison
    // above would prove nothing about reordering.
    QVERIFY(ids != (QStringList{"1", "2", "3", "4", "5", "6"})); // the order is not the file's
}

void TestSaveFlow::nColorReferenceSavedWithCmykFlag()
{
    prepare(QStringLiteral("ncolor.txt"), 3, 2);
    // The N-colour fixture is not CMYK on load, yet saving it sets both the CMYK and N-colour
    // flags.
    QVERIFY(!reference->isCMYK);
    QCOMPARE(save(script, inputs(false, true)), TargetSaver::Saved);
    QVERIFY(reference->saveCMYK);
    QVERIFY(reference->saveNColor);
    const QString text = QString::fromLatin1(contents(module(false) + "/References/Sample.ref"));
    // The extra-channel columns keep their own field names in the header.
    QVERIFY(text.contains(QStringLiteral("SAMPLE_NAME\t3CLR_1\t3CLR_2\t3CLR_3")));
}

void TestSaveFlow::overwriteQuestion()
{
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    QCOMPARE(save(script, inputs()), TargetSaver::Saved);
    // The first save finds no earlier target, so it asks no overwrite question.
    QCOMPARE(countTitled(kSaveTitle), 0); // nothing to overwrite the first time

    // Age every file, so a rewrite shows in its date.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0, 0));
    const QStringList files = filesBelow(module(false));
    QMap<QString, QByteArray> before;
    for (const QString &f : files) {
        QFile file(module(false) + "/" + f);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        before[f] = file.readAll();
    }

    script = ScriptedUserInteraction();
    script.messageAnswers.push_back(QMessageBox::No);
    // The comment is cleared so that a refused save can be seen to take over nothing from the
    // inputs, which hold a comment.
    settings->comment.clear();
    QCOMPARE(save(script, inputs()), TargetSaver::Declined);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].title, kSaveTitle);
    QCOMPARE(script.messages[0].text, kOverwriteText);
    QCOMPARE(script.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(script.openedUrls.isEmpty());
    // After No, the listing, the dates and the bytes are all unchanged; there is no success box
    // and no folder is opened.
    QCOMPARE(filesBelow(module(false)), files);
    for (const QString &f : files) {
        QCOMPARE(QFileInfo(module(false) + "/" + f).lastModified(), old);
        QVERIFY(contents(module(false) + "/" + f) == before[f]);
    }
    QVERIFY(settings->comment.isEmpty()); // the refused save took over nothing

    // Closing the box counts as No.
    script = ScriptedUserInteraction();
    QCOMPARE(save(script, inputs()), TargetSaver::Declined);

    script = ScriptedUserInteraction();
    script.messageAnswers.push_back(QMessageBox::Yes);
    QCOMPARE(save(script, inputs()), TargetSaver::Saved);
    QCOMPARE(script.messages.size(), 2);
    QCOMPARE(script.messages[0].text, kOverwriteText);
    QCOMPARE(script.messages[1].text, successText(module(false) + "/Targets", "Sample"));
    // Overwriting with Yes keeps the same set of names, with every file rewritten.
    QCOMPARE(filesBelow(module(false)), files);
    for (const QString &f : files)
        QVERIFY2(QFileInfo(module(false) + "/" + f).lastModified() > old, qPrintable(f));
}

void TestSaveFlow::resolutionRefused_data()
{
    QTest::addColumn<QString>("dpi");
    QTest::newRow("zero") << "0";
    QTest::newRow("5001") << "5001";
    QTest::newRow("letters") << "abc";
    // An empty string is refused like any other bad value; the saver does not fall back to a
    // default resolution.
    QTest::newRow("empty") << "";
    // Trailing text, a sign or a fraction makes the whole string invalid; no leading number is
    // extracted.
    QTest::newRow("trailing letters") << "300dpi";
    QTest::newRow("negative") << "-300";
    QTest::newRow("fraction") << "300.5";
}

void TestSaveFlow::resolutionRefused()
{
    QFETCH(QString, dpi);
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    TargetSaveInputs in = inputs();
    in.dpiText = dpi;
    QCOMPARE(save(script, in), TargetSaver::InvalidDpi);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(script.messages[0].title, kSaveTitle);
    QCOMPARE(script.messages[0].text, kDpiText);
    QCOMPARE(script.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The dpi check happens before any work starts, so the busy signal never fires.
    QVERIFY(busy.isEmpty());
    // The resolution stays at its initial zero because nothing was taken over.
    QCOMPARE(settings->resolution, 0);
    QVERIFY(!QFileInfo::exists(module(false)));
}

void TestSaveFlow::resolutionBounds()
{
    int dpi = 0;
    // Both limits are inclusive.
    QVERIFY(TargetSaver::parseResolution(QStringLiteral("1"), &dpi));
    QCOMPARE(dpi, 1);
    QVERIFY(TargetSaver::parseResolution(QStringLiteral("5000"), &dpi));
    QCOMPARE(dpi, 5000);
    QVERIFY(!TargetSaver::parseResolution(QStringLiteral("5001"), &dpi));
    QVERIFY(!TargetSaver::parseResolution(QStringLiteral("0"), &dpi));
    // A refused parse leaves the output unchanged: it still holds 5000 from the last accepted
    // value.
    QCOMPARE(dpi, 5000);

    // The lowest resolution saves a whole target.
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    TargetSaveInputs in = inputs();
    in.dpiText = QStringLiteral("1");
    QCOMPARE(save(script, in), TargetSaver::Saved);
    QCOMPARE(settings->resolution, 1);
}

void TestSaveFlow::separatorInNameRefused()
{
    // A separator leaves the folders, an empty name makes hidden files (".xml"), a control
    // character breaks the definition: none is saved, each says why.
    const struct
    {
        QString name;
        QString reason;
    } cases[] = {
        {QStringLiteral("../Escape"), QStringLiteral("must not contain \"/\"")},
        {QString(), QStringLiteral("Please enter a name for the target.")},
        {QStringLiteral("Two\nLines"), QStringLiteral("control characters")},
        {QStringLiteral("Tab\tbed"), QStringLiteral("control characters")},
    };
    for (const auto &c : cases) {
        // prepare() gives each case a fresh settings object carrying that case's name. The script
        // is reset as well, so exactly one box is counted per case.
        prepare(QStringLiteral("cmyk.ref"), 3, 2, c.name);
        script = ScriptedUserInteraction();
        QCOMPARE(save(script, inputs()), TargetSaver::InvalidName);
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages[0].title, kSaveTitle);
        QVERIFY2(script.messages[0].text.contains(c.reason), qPrintable(script.messages[0].text));
        QVERIFY(!QFileInfo::exists(module(false)));
    }
}

void TestSaveFlow::unwritableTargetsFolder()
{
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    // A file where the Targets folder belongs: the folder cannot be made.
    QVERIFY(QDir().mkpath(module(false)));
    QFile blocker(module(false) + "/Targets");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QCOMPARE(save(script, inputs()), TargetSaver::Failed);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(script.messages[0].title, kSaveTitle);
    QVERIFY(script.messages[0].text.contains(QStringLiteral("Targets")));
    QVERIFY(script.openedUrls.isEmpty());
    // Nothing else is created: no References or Previews folder appears, so the Targets check
    // comes before any writing.
    QCOMPARE(filesBelow(module(false)), QStringList{"Targets"});
}

void TestSaveFlow::uncommittableArchiveKeepsLooseFiles()
{
    prepare(QStringLiteral("cmyk.ref"), 2, 1);
    // A folder in the archive's place, with a file of the user's in it: it is never
    // replaced, and nothing of the target is written.
    QVERIFY(QDir().mkpath(module(false) + "/Targets/Sample.zip"));
    QFile mine(module(false) + "/Targets/Sample.zip/mine.txt");
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("kept");
    mine.close();
    QCOMPARE(save(script, inputs(false, true)), TargetSaver::Failed);
    // The refusal comes before the busy signal, so no page was painted and no file was written.
    QVERIFY(busy.isEmpty()); // refused before any writing starts
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(script.messages[0].title, kSaveTitle);
    QVERIFY2(script.messages[0].text.contains(QStringLiteral("Sample.zip: it is a folder")),
             qPrintable(script.messages[0].text));
    QVERIFY(script.openedUrls.isEmpty());
    // The References and Previews folders were made empty, but nothing of the target was written,
    // and the user's file is untouched.
    QCOMPARE(filesBelow(module(false)), (QStringList{"Previews/", "References/", "Targets/Sample.zip/mine.txt"}));
}

void TestSaveFlow::laterFailureKeepsEarlierPackage()
{
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    QCOMPARE(save(script, inputs()), TargetSaver::Saved);
    const QString archive = module(false) + "/Targets/Sample.zip";
    // The earlier archive's bytes are kept so they can be compared after the failed save.
    const QByteArray earlier = contents(archive);
    QVERIFY(!earlier.isEmpty());

    // The References folder turns into a file: the reference cannot be written again.
    QVERIFY(QDir(module(false) + "/References").removeRecursively());
    QFile blocker(module(false) + "/References");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Folders are left out of the snapshot because they carry no content; only file bytes are
    // compared.
    QMap<QString, QByteArray> before;
    for (const QString &file : filesBelow(module(false)))
        if (!file.endsWith(QLatin1Char('/')))
            before.insert(file, contents(module(false) + "/" + file));

    script = ScriptedUserInteraction();
    // Yes is queued because the earlier target exists, so the save gets past the overwrite
    // question to the write that fails.
    script.messageAnswers.push_back(QMessageBox::Yes);
    QCOMPARE(save(script, inputs()), TargetSaver::Failed);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, QMessageBox::Critical);
    QVERIFY(script.messages[0].text.contains(QStringLiteral("References")));
    // The earlier target stays whole, byte for byte; nothing of the new one was written.
    QVERIFY(contents(archive) == earlier);
    QMap<QString, QByteArray> after;
    for (const QString &file : filesBelow(module(false)))
        if (!file.endsWith(QLatin1Char('/')))
            after.insert(file, contents(module(false) + "/" + file));
    QVERIFY(after == before);
}

void TestSaveFlow::readOnlyTargetsFolder()
{
    // The root user ignores write permission, so the read-only folder would not block the save.
    if (geteuid() == 0)
        QSKIP("file permissions do not bind the super-user");
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    const QString targets = module(false) + "/Targets";
    QVERIFY(QDir().mkpath(targets));
    // Read and search are kept while write is removed, so the folder can be listed but not written
    // to.
    QVERIFY(QFile::setPermissions(targets, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const TargetSaver::Result result = save(script, inputs());
    // Write permission is restored before any check, because a failing QCOMPARE returns at once
    // and the temporary folder must still be removable afterwards.
    QFile::setPermissions(targets, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(result, TargetSaver::Failed);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, QMessageBox::Critical);
    // The folder is still empty: no temporary or partial file was left inside it.
    QVERIFY(QDir(targets).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestSaveFlow::headlessAnswers()
{
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    {
        // The answerer is built with its answer to questions and two output devices; here both go
        // to the same buffer. The block ends its life before the buffer is read.
        PrintedSaveQuestions yes(true, &out, &out);
        QCOMPARE(save(yes, inputs()), TargetSaver::Saved);
    }
    // The headless answerer prints the box's title before its text and ends with a newline.
    QCOMPARE(QString::fromUtf8(out.data()), "Tessaro: " + successText(module(false) + "/Targets", "Sample") + "\n");

    // The buffer is emptied and rewound, so that the next save's output starts at the front and
    // can be compared alone.
    out.buffer().clear();
    out.seek(0);
    PrintedSaveQuestions no(false, &out, &out);
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0, 0));
    QFile zip(module(false) + "/Targets/Sample.zip");
    QVERIFY(zip.open(QIODevice::ReadWrite));
    // Dating the archive back shows whether the declined save rewrote it.
    QVERIFY(zip.setFileTime(old, QFileDevice::FileModificationTime));
    zip.close();
    QCOMPARE(save(no, inputs()), TargetSaver::Declined);
    // The printed question ends with the answer given, here No.
    QCOMPARE(QString::fromUtf8(out.data()), "Save target: " + kOverwriteText + " No\n");
    QCOMPARE(QFileInfo(module(false) + "/Targets/Sample.zip").lastModified(), old);

    out.buffer().clear();
    out.seek(0);
    TargetSaveInputs in = inputs();
    in.dpiText = QStringLiteral("0");
    // The target exists, yet only the dpi message is printed: the resolution is checked before the
    // overwrite question is asked.
    QCOMPARE(save(no, in), TargetSaver::InvalidDpi);
    QCOMPARE(QString::fromUtf8(out.data()), "Save target: " + kDpiText + "\n");

    out.buffer().clear();
    out.seek(0);
    PrintedSaveQuestions yesAgain(true, &out, &out);
    QCOMPARE(save(yesAgain, inputs()), TargetSaver::Saved);
    // The overwrite line and the success line are printed in that order, in one output.
    QCOMPARE(QString::fromUtf8(out.data()),
             "Save target: " + kOverwriteText + " Yes\nTessaro: " +
                 successText(module(false) + "/Targets", "Sample") + "\n");
    QVERIFY(QFileInfo(module(false) + "/Targets/Sample.zip").lastModified() > old);
}

void TestSaveFlow::mainWindowRefusesBadDpi()
{
    ScriptedUserInteraction *windowScript = nullptr;
    // The helper fills `windowScript` with the script that the window answers through; the window
    // is owned by `owned`.
    const std::unique_ptr<Tessaro> owned = mainwindowtest::scriptedWindow(*environment, windowScript);
    Tessaro &window = *owned;
    browseCmyk(window, *windowScript, *root, [](QDialog &dialog) {
        // A maximum ink value is entered in the channel dialog before it is accepted.
        dialog.findChild<QLineEdit *>(QStringLiteral("maxInk"))->setText(QStringLiteral("60"));
    });
    QVERIFY(window.currentReference());
    auto *button = window.findChild<QToolButton *>(QStringLiteral("pushButtonSaveTarget"));
    QVERIFY(button && button->isEnabled());

    // An empty value is included to show that a blank field is refused like the others.
    for (const QString &dpi : {QStringLiteral("0"), QStringLiteral("5001"), QStringLiteral("x"), QString()}) {
        // Messages are cleared on each pass, so each bad value must produce exactly one box.
        windowScript->messages.clear();
        window.findChild<QLineEdit *>(QStringLiteral("lineEditDpi"))->setText(dpi);
        button->click();
        QCOMPARE(windowScript->messages.size(), 1);
        QCOMPARE(windowScript->messages[0].title, kSaveTitle);
        QCOMPARE(windowScript->messages[0].text, kDpiText);
    }
    // No Targets folder appears, because each refusal comes before anything is written.
    QVERIFY(!QFileInfo::exists(appData() + "/Chart/Targets"));
    // The normal cursor is back, so no wait cursor was left behind by the refusals.
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestSaveFlow::mainWindowSaves()
{
    ScriptedUserInteraction *windowScript = nullptr;
    const std::unique_ptr<Tessaro> owned = mainwindowtest::scriptedWindow(*environment, windowScript);
    Tessaro &window = *owned;
    // TargetPage has no meta-object of its own, so findChild cannot tell it from a QWidget.
    bool hasPage = false;
    for (QWidget *child : window.findChildren<QWidget *>())
        hasPage = hasPage || dynamic_cast<TargetPage *>(child);
    if (!hasPage)
        QSKIP("the page painter is not part of the main window in this build");
    browseCmyk(window, *windowScript, *root);
    QVERIFY(window.currentReference());
    window.findChild<QLineEdit *>(QStringLiteral("lineEditDpi"))->setText(QStringLiteral("20"));
    window.findChild<QRadioButton *>(QStringLiteral("radioButtonDOC"))->click();
    // A 250 mm left border leaves room for a target below the instrument's minimum size:
    // a validation error, so the save asks first.
    window.findChild<QRadioButton *>(QStringLiteral("radioButtonAdvanced"))->click();
    window.findChild<QLineEdit *>(QStringLiteral("lineEditBorderLeft"))->setText(QStringLiteral("250"));
    // The set button applies the border, and the session then reports validation errors.
    window.findChild<QToolButton *>(QStringLiteral("pushButtonSetPaperSize"))->click();
    // Boxes shown by the layout change are dropped, so the two counted below come from the save
    // alone.
    windowScript->messages.clear();
    QVERIFY(window.targetSession().counts().errors > 0);
    // The single Yes answers the validation question; no overwrite question arises on a first
    // save.
    windowScript->messageAnswers.push_back(QMessageBox::Yes);
    window.findChild<QToolButton *>(QStringLiteral("pushButtonSaveTarget"))->click();
    // The name is read from the window's settings after the save, because it follows from the
    // loaded file.
    const QString name = window.targetSettings().targetName;
    QCOMPARE(windowScript->messages.size(), 2);
    QVERIFY2(windowScript->messages[0].text.startsWith(QLatin1String("The target has validation errors:")),
             qPrintable(windowScript->messages[0].text));
    QCOMPARE(windowScript->messages[1].text, successText(appData() + "/DOC/Targets", name));
    QVERIFY(QFileInfo::exists(appData() + "/DOC/Targets/" + name + ".zip"));
    QVERIFY(QFileInfo::exists(appData() + "/DOC/Targets/" + name + "_P1.tiff"));
    QCOMPARE(windowScript->openedUrls, (QList<QUrl>{QUrl::fromLocalFile(appData() + "/DOC/Targets")}));
}

namespace {

// The load's questions answered as a user confirming every preset would.
class PresetQuestions : public SessionQuestions
{
public:
    void warning(const QString &, const QString &text) override { warnings.append(text); }
    // The preset is returned unchanged, so the load takes the suggested black ink percentage
    // without change.
    std::optional<int> blackInkPercent(int preset) override { return preset; }
    QStringList warnings;
};

} // namespace

// A session saved through the headless writer: the result names every folder it could not
// make, and nothing of a target that cannot be saved whole is written.
void TestSaveFlow::sessionSaveReportsEveryError()
{
    TargetSession session(*environment);
    session.start();
    PresetQuestions questions;
    QCOMPARE(session.loadReference(mainwindowtest::copyFixture(*root, QStringLiteral("cmyk.ref")), true, questions),
             TargetSession::LoadStatus::Loaded);
    // Files where the References and Previews folders belong.
    QVERIFY(QDir().mkpath(module(false)));
    // Both folders are blocked, to show that the save reports each failure rather than stopping at
    // the first.
    for (const char *sub : {"References", "Previews"}) {
        QFile blocker(module(false) + QLatin1Char('/') + QLatin1String(sub));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QBuffer out, err;
    QVERIFY(out.open(QIODevice::WriteOnly) && err.open(QIODevice::WriteOnly));
    // The first argument is the answer to questions; the two buffers receive the normal output and
    // the error output.
    HeadlessTargetWriter writer(false, &out, &err);
    TargetSaveRequest request;
    // Only the resolution is given; the other request fields keep their defaults.
    request.dpiText = QStringLiteral("20");
    const TargetSaveResult result = session.save(request, writer);

    QCOMPARE(result.status, TargetSaveResult::Failed);
    // The two errors come in the order References, then Previews.
    QCOMPARE(result.errors.size(), 2);
    QVERIFY2(result.errors[0].contains(QLatin1String("Cannot create the folder")) &&
                 result.errors[0].contains(QLatin1String("References")),
             qPrintable(result.errors[0]));
    QVERIFY2(result.errors[1].contains(QLatin1String("Cannot create the folder")) &&
                 result.errors[1].contains(QLatin1String("Previews")),
             qPrintable(result.errors[1]));
    // A target that cannot be saved whole is not saved at all: no page, no definition.
    for (const QString &path : result.pagePaths)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QVERIFY(!QFileInfo::exists(result.definitionPath));
    QVERIFY(!QFileInfo::exists(result.archivePath));
    // Nothing goes to normal output; the failure is reported on the error stream alone.
    QVERIFY(out.data().isEmpty());
    QVERIFY2(err.data().startsWith("Save target: The target could not be saved completely."), err.data().constData());
}

void TestSaveFlow::headlessWriterSavesASession()
{
    TargetSession session(*environment);
    session.start();
    PresetQuestions questions;
    QCOMPARE(session.loadReference(mainwindowtest::copyFixture(*root, QStringLiteral("cmyk.ref")), true, questions),
             TargetSession::LoadStatus::Loaded);
    TargetSaveRequest request;
    request.dpiText = QStringLiteral("20");
    request.dcs = true;
    request.comment = QStringLiteral("from a session");

    QBuffer out, err;
    QVERIFY(out.open(QIODevice::WriteOnly) && err.open(QIODevice::WriteOnly));
    HeadlessTargetWriter writer(false, &out, &err);
    const TargetSaveResult result = session.save(request, writer);
    // The errors are joined into the failure text, so a broken run shows every reason.
    QVERIFY2(result.saved(), qPrintable(result.errors.join(QLatin1Char('\n'))));
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(result.targetsFolder, module(false) + QStringLiteral("/Targets"));
    // Every path the result names, pages included, must be a non-empty file.
    for (const QString &path : result.pagePaths + QStringList{result.referencePath, result.previewPath,
                                                              result.definitionPath, result.archivePath})
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    // The request asked for DCS, so the first page path ends in `_P1.eps`.
    QVERIFY(result.pagePaths.value(0).endsWith(QLatin1String("_P1.eps")));
    QCOMPARE(session.settings().resolution, 20);
    QCOMPARE(session.settings().comment, request.comment);
    // The target name comes from the loaded file, here "cmyk", not from the default used by the
    // direct saver tests.
    QCOMPARE(QString::fromUtf8(out.data()), "Tessaro: " + successText(module(false) + "/Targets", "cmyk") + "\n");

    // The same target again: the overwrite question is answered No and nothing is saved.
    out.buffer().clear();
    // The output is emptied and rewound before the second save, so that only its output is
    // checked.
    out.seek(0);
    // The writer answers No to questions, so a second save of the same target is declined.
    const TargetSaveResult again = session.save(request, writer);
    QCOMPARE(again.status, TargetSaveResult::Declined);
    QVERIFY2(out.data().contains("Do you want to overwrite? No"), out.data().constData());
}

void TestSaveFlow::pageFilesOfATarget_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("page");
    // Only files whose name is exactly the target name, `_P`, a page number from 1 without a
    // leading zero, and `.tiff` or `.eps` count as page files. The target's own PDF counts as
    // well.
    QTest::newRow("tiff") << "Sample_P4.tiff" << true;
    QTest::newRow("eps") << "Sample_P12.eps" << true;
    QTest::newRow("pdf") << "Sample.pdf" << true;
    QTest::newRow("leading zero") << "Sample_P04.tiff" << false;
    QTest::newRow("page 0") << "Sample_P0.tiff" << false;
    QTest::newRow("no number") << "Sample_P.tiff" << false;
    QTest::newRow("letters") << "Sample_Px.tiff" << false;
    QTest::newRow("other ending") << "Sample_P4.tif" << false;
    QTest::newRow("longer name") << "Sample2_P4.tiff" << false;
    QTest::newRow("other target") << "Other_P4.tiff" << false;
    // The match is case-sensitive, so a name differing only in case belongs to another target.
    QTest::newRow("case") << "sample_P4.tiff" << false;
    // The archive and the definition are target files but not page files, so they are never
    // removed as stale pages.
    QTest::newRow("archive") << "Sample.zip" << false;
    QTest::newRow("definition") << "Sample.xml" << false;
}

void TestSaveFlow::pageFilesOfATarget()
{
    QFETCH(QString, file);
    QFETCH(bool, page);
    QCOMPARE(TargetSaver::isPageFileOf(file, QStringLiteral("Sample")), page);
}

// 6 pages as TIFF, then 3 pages as DCS, then PDF under the same name: each overwrite leaves
// only the page files it wrote, and every other file of the folder as it was.
void TestSaveFlow::overwriteRemovesStalePages()
{
    // At one set per page the six sets give six TIFF pages.
    prepare(QStringLiteral("cmyk.ref"), 1, 1);
    QCOMPARE(settings->numberOfPages, 6);
    QCOMPARE(save(script, inputs()), TargetSaver::Saved);
    const QString targets = module(false) + QStringLiteral("/Targets/");
    // Each file is a near miss of the page pattern; all must survive every overwrite, with their
    // contents intact.
    const QStringList others{"Other_P5.tiff", "Sample2_P4.tiff", "Sample_P04.tiff", "Sample_P4.txt", "notes.txt"};
    for (const QString &name : others) {
        QFile f(targets + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
    }

    // The new layout gives three pages, so P4 to P6 of the old TIFF target become stale, as do all
    // the TIFF pages once the pages are EPS.
    prepare(QStringLiteral("cmyk.ref"), 2, 1);
    QCOMPARE(settings->numberOfPages, 3);
    script = ScriptedUserInteraction();
    script.messageAnswers.push_back(QMessageBox::Yes);
    QCOMPARE(save(script, inputs(false, true)), TargetSaver::Saved);
    QStringList expected = others + QStringList{"Sample.ti1", "Sample.ti2", "Sample.xml", "Sample.zip",
                                                "Sample_P1.eps", "Sample_P2.eps", "Sample_P3.eps"};
    expected.sort();
    QStringList found = QDir(targets).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
    // No folder is left in Targets, so no staging folder survives the overwrite.
    QVERIFY(QDir(targets).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    script = ScriptedUserInteraction();
    script.messageAnswers.push_back(QMessageBox::Yes);
    TargetSaveInputs pdf = inputs();
    // In PDF mode there are no page files at all: the EPS pages are removed and one PDF takes
    // their place.
    pdf.pdf = true;
    QCOMPARE(save(script, pdf), TargetSaver::Saved);
    expected = others + QStringList{"Sample.pdf", "Sample.ti1", "Sample.ti2", "Sample.xml", "Sample.zip"};
    expected.sort();
    found = QDir(targets).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
    for (const QString &name : others)
        QCOMPARE(contents(targets + name), name.toUtf8());

    // Declining an overwrite removes nothing.
    prepare(QStringLiteral("cmyk.ref"), 1, 1);
    script = ScriptedUserInteraction();
    script.messageAnswers.push_back(QMessageBox::No);
    QCOMPARE(save(script, inputs()), TargetSaver::Declined);
    found = QDir(targets).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
}

void TestSaveFlow::validationErrorsAskFirst_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("boxes");
    QTest::newRow("Yes saves") << true << int(QMessageBox::Yes) << int(TargetSaver::Saved) << 2;
    // NoButton stands for a closed box, which counts as No and cancels the save.
    QTest::newRow("No cancels") << true << int(QMessageBox::No) << int(TargetSaver::Cancelled) << 1;
    QTest::newRow("closed cancels") << true << int(QMessageBox::NoButton) << int(TargetSaver::Cancelled) << 1;
    // The command line saves it without a question; the errors are printed by the caller.
    QTest::newRow("command line saves") << false << int(QMessageBox::No) << int(TargetSaver::Saved) << 0;
}

void TestSaveFlow::validationErrorsAskFirst()
{
    QFETCH(bool, window);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(int, boxes);
    prepare(QStringLiteral("cmyk.ref"), 3, 2);
    // The answer is queued even for the command-line row, where the script is never asked and the
    // answer stays unused.
    script.messageAnswers.push_back(answer);
    BoxSaveQuestions asked(script);
    QBuffer printed;
    QVERIFY(printed.open(QIODevice::WriteOnly));
    // The printing answerer is built with false as its answer, but it never has to answer the
    // validation question.
    PrintedSaveQuestions lines(false, &printed, &printed);
    TargetSaver saver(*settings, reference.get(), &page->painter(), *environment,
                      window ? static_cast<SaveQuestions &>(asked) : lines);
    // One error is set on the saver directly instead of being computed from a layout.
    saver.setValidationErrors({QStringLiteral("Border: minimum left border 60mm")});
    QCOMPARE(int(saver.save(inputs())), result);
    QCOMPARE(script.messages.size(), boxes);
    if (!window)
        QCOMPARE(QString::fromUtf8(printed.data()), "Tessaro: " + successText(module(false) + "/Targets", "Sample") + "\n");
    if (window) {
        QCOMPARE(script.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(script.messages[0].title, kSaveTitle);
        QCOMPARE(script.messages[0].text, QStringLiteral("The target has validation errors:\n\n"
                                                         "Border: minimum left border 60mm\n\n"
                                                         "Do you want to save it anyway?"));
        QCOMPARE(script.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // The box defaults to No, so pressing Enter does not save a target with errors.
        QCOMPARE(script.messages[0].defaultButton, QMessageBox::No);
    }
    const bool saved = result == TargetSaver::Saved;
    QCOMPARE(QFileInfo::exists(module(false) + "/Targets/Sample.zip"), saved);
    QCOMPARE(QFileInfo::exists(module(false) + "/Targets/Sample_P1.tiff"), saved);
    if (!saved)
        QVERIFY(settings->comment.isEmpty()); // nothing taken over
}

// The progress names every page and the files after them, counted against one total.
void TestSaveFlow::progressNamesEveryStep()
{
    // Three pages plus the reference, preview, definition and archive make the seven numbered
    // steps.
    prepare(QStringLiteral("cmyk.ref"), 2, 1);
    QCOMPARE(save(script, inputs(false, true)), TargetSaver::Saved);
    QCOMPARE(script.progressTitles, QStringList{kSaveTitle});
    // The script records each step as "n/total: text"; the last, uncancellable phase is recorded
    // with the "no Cancel" prefix and has no number.
    QCOMPARE(script.progressSteps, (QStringList{"1/7: Writing page 1 of 3: Sample_P1.eps",
                                                "2/7: Writing page 2 of 3: Sample_P2.eps",
                                                "3/7: Writing page 3 of 3: Sample_P3.eps",
                                                "4/7: Writing the reference file Sample.ref",
                                                "5/7: Writing the preview bitmap Sample.bmp",
                                                "6/7: Writing the target definition Sample.xml",
                                                "7/7: Writing the archive Sample.zip",
                                                "no Cancel: Putting the new files of Sample in place of the old ones; "
                                                "this cannot be cancelled"}));
}

// Cancelled at any step, the archive included: no file of the target changes, no staging
// folder stays, and a first save leaves no file at all.
void TestSaveFlow::cancelLeavesEarlierTarget()
{
    prepare(QStringLiteral("cmyk.ref"), 1, 1);
    // Step 0 is the first announced step, so this cancels at the first page of a first save.
    script.cancelAtStep = 0;
    QCOMPARE(save(script, inputs()), TargetSaver::Cancelled);
    // A cancelled save shows no box: no error box and no success box.
    QVERIFY(script.messages.isEmpty());
    QCOMPARE(busy, (QList<bool>{true, false}));
    QStringList leftovers;
    // Empty folders may stay, but no file may.
    for (const QString &f : filesBelow(module(false)))
        if (!f.endsWith(QLatin1Char('/')))
            leftovers << f;
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));

    script = ScriptedUserInteraction();
    // A complete six-page TIFF target is saved; the cancelled saves below must leave it as it is.
    QCOMPARE(save(script, inputs()), TargetSaver::Saved);
    const QStringList files = filesBelow(module(false));
    QMap<QString, QByteArray> before;
    for (const QString &f : files)
        before[f] = contents(module(false) + "/" + f);

    // A later page, the last page, then the reference, preview, definition and archive:
    // Cancel in any phase leaves the earlier target exactly as it was.
    for (int step : {1, 2, 3, 4, 5, 6}) {
        prepare(QStringLiteral("cmyk.ref"), 2, 1);
        script = ScriptedUserInteraction();
        script.messageAnswers.push_back(QMessageBox::Yes);
        script.cancelAtStep = step;
        // The comment is set on purpose, so that any take-over by the cancelled save would be
        // visible.
        settings->comment = QStringLiteral("before");
        QCOMPARE(save(script, inputs(false, true)), TargetSaver::Cancelled);
        QCOMPARE(settings->comment, QStringLiteral("before")); // the cancelled save took over nothing
        QCOMPARE(script.messages.size(), 1); // the overwrite question only
        // The loop saves a different target, three DCS pages, so any completed phase would change
        // the listing or the bytes.
        QCOMPARE(filesBelow(module(false)), files);
        for (const QString &f : files)
            QVERIFY2(contents(module(false) + "/" + f) == before[f], qPrintable(f));
    }
}

// The toolkit's progress dialog: shown during the save, its Cancel stops it cleanly.
void TestSaveFlow::progressDialogCancel()
{
    prepare(QStringLiteral("cmyk.ref"), 1, 1);
    QWidget window;
    window.resize(400, 300);
    window.show();
    DialogProgressScript ui;
    QString label;
    int value = -1;
    // Clicked while the first page is announced: the dialog is up and shows it.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = window.findChild<QProgressDialog *>();
        QVERIFY(dialog);
        label = dialog->labelText();
        value = dialog->value();
        // The dialog's only push button is its Cancel button.
        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
    });
    BoxSaveQuestions saverQuestions(ui, &window);
    TargetSaver saver(*settings, reference.get(), &page->painter(), *environment, saverQuestions);
    QCOMPARE(saver.save(inputs()), TargetSaver::Cancelled);
    QCOMPARE(label, QStringLiteral("Writing page 1 of 6: Sample_P1.tiff"));
    // The value is still zero because no step had completed when Cancel was clicked.
    QCOMPARE(value, 0);
    // The dialog is gone after the save, so it was not left open after the cancellation.
    QVERIFY(!window.findChild<QProgressDialog *>());
    for (const QString &f : filesBelow(module(false)))
        QVERIFY2(f.endsWith(QLatin1Char('/')), qPrintable(f));
}

// The window paints between the pages while the progress dialog is up: the page files are
// the same as those of a save without it.
void TestSaveFlow::progressDialogKeepsTheFiles()
{
    // The date is fixed so that the two saves write the same text on the pages and can be compared
    // byte for byte.
    const datetest::FixedSaveDate fixedDate;
    prepare(QStringLiteral("cmyk.ref"), 2, 1);
    QWidget window;
    window.resize(700, 500);
    // The page is placed in a shown window, so it really paints while the dialog runs events
    // between pages.
    page->setParent(&window);
    page->show();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DialogProgressScript ui;
    BoxSaveQuestions withDialogQuestions(ui, &window);
    TargetSaver withDialog(*settings, reference.get(), &page->painter(), *environment, withDialogQuestions);
    QCOMPARE(withDialog.save(inputs(false, true)), TargetSaver::Saved);
    QMap<QString, QByteArray> first;
    for (const QString &path : withDialog.pagePaths())
        first[path] = contents(path);
    QCOMPARE(first.size(), 3);

    // The first save wrote the target, so the second save must answer the overwrite question.
    script.messageAnswers.push_back(QMessageBox::Yes);
    BoxSaveQuestions quietQuestions(script);
    TargetSaver quiet(*settings, reference.get(), &page->painter(), *environment, quietQuestions);
    QCOMPARE(quiet.save(inputs(false, true)), TargetSaver::Saved);
    // The page is taken back from the stack window before that window is destroyed; otherwise the
    // window would delete it, and cleanup() would delete it a second time.
    page->setParent(nullptr);
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QVERIFY2(contents(it.key()) == it.value(), qPrintable(it.key()));
}

void TestSaveFlow::windowReopensSavedTarget_data()
{
    QTest::addColumn<QString>("instrument");
    // For each count above six, the test writes a made-up reference with that many sets.
    QTest::addColumn<int>("sets"); // 6: the six-patch fixture; more: a made reference in rows of 17
    QTest::addColumn<bool>("columns");
    QTest::addColumn<bool>("flipHorizontal");
    QTest::addColumn<bool>("flipVertical");
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("vertically");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("ownPatches"); // 9 x 8.5 mm patches, 0.5 mm column separator, 23 x 21 wished
    // TintoraDesk has no minimum target size: the six sets stay one strip. Tintora Vestra's
    // minimum size gives a grid larger than six sets, whose empty cells a column order or a
    // flip puts before the last printed patch (filler rows of the saved reference).
    QTest::newRow("TintoraDesk, columns, both flips")
        << QStringLiteral("TintoraDesk") << 6 << true << true << true << false << false << false << false;
    QTest::newRow("Vestra, columns") << QStringLiteral("Tintora Vestra 8mm") << 6 << true << false << false << false
                                     << false << false << false;
    // The verification box is kept out of sight; a target that has the frame shows it again.
    QTest::newRow("Vestra, rows, verification patches")
        << QStringLiteral("Tintora Vestra 8mm") << 6 << false << false << false << false << false << true << false;
    // The patch settings of the Modify dialog come back with the target as well.
    QTest::newRow("Vestra 6mm, own patch size, separator and count")
        << QStringLiteral("Tintora Vestra 6mm") << 300 << false << false << false << false << false << false << true;
    // 300 sets on A4 pages of 19 x 15 (17 x 13 inside a frame): two pages, the second one
    // partly filled; every combination of the order options.
    for (int bits = 0; bits < 64; ++bits) {
        const char *names[] = {"columns", "flip horizontal", "flip vertical", "random", "read vertically",
                               "verification patches"};
        QStringList name{QStringLiteral("300 sets")};
        for (int k = 0; k < 6; ++k)
            if (bits & (1 << k))
                name.append(QLatin1String(names[k]));
        // The bits are fed in the column order: columns, flip horizontal, flip vertical, random,
        // vertical reading, then frame.
        QTest::newRow(qPrintable(name.join(QStringLiteral(", "))))
            << QStringLiteral("Tintora Vestra 8mm") << 300 << bool(bits & 1) << bool(bits & 2) << bool(bits & 4)
            << bool(bits & 8) << bool(bits & 16) << bool(bits & 32) << false;
    }
}

// Browse offers the definition Save writes; choosing it restores the target in the window,
// and saving it again gives the same files.
void TestSaveFlow::windowReopensSavedTarget()
{
    QFETCH(QString, instrument);
    QFETCH(int, sets);
    QFETCH(bool, columns);
    QFETCH(bool, flipHorizontal);
    QFETCH(bool, flipVertical);
    QFETCH(bool, random);
    QFETCH(bool, vertically);
    QFETCH(bool, frame);
    QFETCH(bool, ownPatches);
    // Both saves must produce the same page bytes, and the text on each page carries the time down
    // to the second.
    const datetest::FixedSaveDate fixedDate; // the page text carries the time to the second
    ScriptedUserInteraction *windowScript = nullptr;
    const std::unique_ptr<Tessaro> owned = mainwindowtest::scriptedWindow(*environment, windowScript);
    Tessaro &window = *owned;
    if (sets == 6) {
        browseCmyk(window, *windowScript, *root);
    } else {
        // The header declares 17 per row, and each data row gets an ID from 1 and CMYK values kept
        // in 0 to 100 by `% 101`. For i = 20, the values are 20, 39, 58 and 0.
        QByteArray text = "CGATS.17\nDESCRIPTOR\t\"Rows of 17\"\nNUMBER_OF_SETS\t" + QByteArray::number(sets) +
                          "\nLGOROWLENGTH\t17\nNUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\n SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\t"
                          "CMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
        for (int i = 0; i < sets; ++i)
            text += ' ' + QByteArray::number(i + 1) + '\t' + QByteArray::number(i % 101) + '\t' +
                    QByteArray::number(i * 7 % 101) + '\t' + QByteArray::number(i * 13 % 101) + "\t0\n";
        text += "END_DATA\n";
        const QString path = root->filePath(QStringLiteral("rows.ref"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // Vertical reading is set before the load, because the load takes it over into the
        // reference's arrangeByLayout.
        window.findChild<QCheckBox *>(QStringLiteral("chbReadVertical"))->setChecked(vertically);
        windowScript->openAnswers.push_back(path);
        window.selectReferenceFile();
        QVERIFY(window.currentReference());
        QCOMPARE(window.currentReference()->arrangeByLayout, vertically);
    }
    QVERIFY(window.currentReference());
    // The first Browse must offer the target definition, so that a saved target can be chosen
    // there.
    QVERIFY2(windowScript->openRequests.value(0).filter.contains(QLatin1String("Target definition (*.xml)")),
             qPrintable(windowScript->openRequests.value(0).filter));
    window.findChild<QRadioButton *>(QStringLiteral("radioButtonAdvanced"))->click();
    // A spare Yes is queued in case a question appears while the options are changed.
    windowScript->messageAnswers.push_back(QMessageBox::Yes); // leave nothing unanswered
    auto *combo = window.findChild<QComboBox *>(QStringLiteral("comboBoxDeviceSelection"));
    combo->setCurrentIndex(combo->findText(instrument));
    QCOMPARE(combo->currentText(), instrument);
    if (columns)
        window.findChild<QRadioButton *>(QStringLiteral("radioButtonColumnBycolumn"))->click();
    if (flipVertical)
        window.findChild<QCheckBox *>(QStringLiteral("checkBoxFlipVertical"))->click();
    if (flipHorizontal)
        window.findChild<QCheckBox *>(QStringLiteral("checkBoxFlipHorizontal"))->click();
    QCOMPARE(window.targetSettings().invertHorizontal, flipHorizontal);
    QCOMPARE(window.targetSettings().invertVertical, flipVertical);
    QCOMPARE(window.targetSettings().rowByRow, !columns);
    auto *verification = window.findChild<QCheckBox *>(QStringLiteral("checkBoxAddVerificationPatches"));
    QVERIFY(verification->isHidden());
    if (frame) {
        verification->click();
        // The frame takes effect in the settings as soon as the box is clicked.
        QVERIFY(window.targetSettings().hasVerificationFrame());
    }
    if (random)
        window.findChild<QCheckBox *>(QStringLiteral("checkBoxRandom"))->click();
    QCOMPARE(window.targetSettings().random, random);
    if (ownPatches) {
        // As the Modify dialogs leave the record: the patch size is the layout's base size.
        TargetSettings &s = window.targetSession().liveRecord();
        s.minPatchSizeX = 9000;
        s.minPatchSizeY = 8500;
        s.patchMarginX = 500;
        s.desiredPatchesX = 23;
        s.desiredPatchesY = 21;
    } else if (sets > 6) {
        QCOMPARE(window.targetSettings().numberOfPages, 2);
    }
    auto *version = window.findChild<QLineEdit *>(QStringLiteral("lineEditVersion"));
    version->setText(QStringLiteral("7.1"));
    // setText does not emit textEdited, so the signal is sent by hand so the window takes over the
    // version.
    emit version->textEdited(version->text());
    window.findChild<QTextEdit *>(QStringLiteral("commentTextEdit"))->setPlainText(QStringLiteral("Proof & <press>"));
    window.findChild<QLineEdit *>(QStringLiteral("lineEditDpi"))->setText(QStringLiteral("20"));
    window.findChild<QRadioButton *>(QStringLiteral("radioButtonDOC"))->click();
    QVERIFY(!window.isEasyMode());
    // Saves, answering Yes to the question about validation errors; true on the success box.
    auto saveAnswering = [&](Tessaro &w) {
        windowScript->messages.clear();
        windowScript->messageAnswers.clear();
        // Yes is queued only when the session has errors, so a target without errors shows only
        // the success box.
        if (w.targetSession().counts().errors > 0)
            windowScript->messageAnswers.push_back(QMessageBox::Yes);
        w.findChild<QToolButton *>(QStringLiteral("pushButtonSaveTarget"))->click();
        // If no box was shown at all, value() returns an empty request, whose empty title makes
        // this false.
        return windowScript->messages.value(windowScript->messages.size() - 1).title == QLatin1String("Tessaro");
    };
    QVERIFY(saveAnswering(window));
    if (ownPatches) {
        QCOMPARE(window.targetSettings().patchSizeX, 9000.0);
        QCOMPARE(window.targetSettings().patchSizeY, 8500.0);
        QCOMPARE(window.targetSettings().patchMarginX, 500.0);
    }
    const QString name = window.targetSettings().targetName;
    const QString definition = appData() + "/DOC/Targets/" + name + ".xml";
    QVERIFY(QFileInfo::exists(definition));
    // The case with empty positions before the last patch is the one that tests the fillers;
    // a frame leaves no position empty and says how many rows are patches.
    const QByteArray savedReference = contents(appData() + "/DOC/References/" + name + ".ref");
    // Filler rows are expected only when empty cells come before the last printed patch. For the
    // six-set fixture, that is every instrument but the one with no minimum size; for the made
    // reference, it is any column order or flip.
    const bool emptyBeforeLast = sets == 6 ? instrument != QLatin1String("TintoraDesk")
                                           : columns || flipHorizontal || flipVertical;
    // A frame leaves no position empty, so the filler IDs appear only without it.
    QCOMPARE(savedReference.contains("EMPTY_SAMPLE_IDS"), emptyBeforeLast && !frame);
    QCOMPARE(savedReference.contains("PATCHES_INSIDE_FRAME\t\"" + QByteArray::number(sets) + "\""), frame);

    // Another start of the window: Easy mode, row by row; the definition brings the target back.
    const std::unique_ptr<Tessaro> second = mainwindowtest::scriptedWindow(*environment, windowScript);
    Tessaro &again = *second;
    windowScript->openAnswers.push_back(definition);
    again.selectReferenceFile();
    // Choosing the definition restores the target, including Advanced mode, which a new window
    // does not start in.
    QVERIFY(again.currentReference());
    QVERIFY(!again.isEasyMode());
    QCOMPARE(again.findChild<QRadioButton *>(QStringLiteral("radioButtonColumnBycolumn"))->isChecked(), columns);
    QCOMPARE(again.findChild<QCheckBox *>(QStringLiteral("checkBoxFlipVertical"))->isChecked(), flipVertical);
    QCOMPARE(again.findChild<QCheckBox *>(QStringLiteral("checkBoxFlipHorizontal"))->isChecked(), flipHorizontal);
    auto *verificationAgain = again.findChild<QCheckBox *>(QStringLiteral("checkBoxAddVerificationPatches"));
    QCOMPARE(verificationAgain->isChecked(), frame);
    QCOMPARE(again.findChild<QCheckBox *>(QStringLiteral("checkBoxRandom"))->isChecked(), random);
    // The verification box is shown again only for a target that has the frame.
    QCOMPARE(verificationAgain->isHidden(), !frame);
    QCOMPARE(again.targetSettings().hasVerificationFrame(), frame);
    QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("lineEditVersion"))->text(), QStringLiteral("7.1"));
    QCOMPARE(again.findChild<QTextEdit *>(QStringLiteral("commentTextEdit"))->toPlainText(), QStringLiteral("Proof & <press>"));
    QCOMPARE(again.targetSettings().targetName, name);
    const TargetSettings &saved = window.targetSettings();
    const TargetSettings &reopened = again.targetSettings();
    QCOMPARE(reopened.patchSizeX, saved.patchSizeX);
    QCOMPARE(reopened.patchSizeY, saved.patchSizeY);
    QCOMPARE(reopened.patchMarginX, saved.patchMarginX);
    QCOMPARE(reopened.patchMarginY, saved.patchMarginY);
    QCOMPARE(reopened.patchesX, saved.patchesX);
    QCOMPARE(reopened.patchesY, saved.patchesY);
    QCOMPARE(reopened.numberOfPages, saved.numberOfPages);
    again.findChild<QLineEdit *>(QStringLiteral("lineEditDpi"))->setText(QStringLiteral("20"));
    // Saving into Chart this time lets the two module trees be compared file by file.
    again.findChild<QRadioButton *>(QStringLiteral("radioButtonChart"))->click();
    QVERIFY(saveAnswering(again));

    // The same files in the other module folder; the archive holds the same entries.
    const QStringList files = filesBelow(module(true));
    QCOMPARE(filesBelow(module(false)), files);
    for (const QString &f : files) {
        // The archive entry dates follow the file times, so two saves at different moments may
        // differ there; only entry names and data are compared.
        if (f.endsWith(QLatin1String(".zip"))) {
            QList<Entry> a, b;
            QVERIFY(readArchive(module(true) + "/" + f, a));
            QVERIFY(readArchive(module(false) + "/" + f, b));
            QCOMPARE(a.size(), b.size());
            for (int i = 0; i < a.size(); ++i) {
                QCOMPARE(a[i].name, b[i].name);
                QVERIFY2(a[i].data == b[i].data, qPrintable(a[i].name));
            }
        } else if (!f.endsWith(QLatin1Char('/'))) {
            QVERIFY2(contents(module(true) + "/" + f) == contents(module(false) + "/" + f), qPrintable(f));
        }
    }
}

void TestSaveFlow::pagesAtOnceGiveTheSameFiles_data()
{
    QTest::addColumn<bool>("dcs");
    QTest::addColumn<bool>("sixteenBit");
    QTest::newRow("TIFF") << false << false;
    QTest::newRow("16-bit TIFF") << false << true;
    QTest::newRow("DCS") << true << false;
}

// Pages painted at once, each by a writer of its own on a thread of its own, give the files
// of one page at a time, announced in page order; so do the archive and the other files.
void TestSaveFlow::pagesAtOnceGiveTheSameFiles()
{
    QFETCH(bool, dcs);
    QFETCH(bool, sixteenBit);
    const datetest::FixedSaveDate fixedDate;
    // At one set per page, six pages give enough work to paint several of them at once.
    prepare(QStringLiteral("cmyk.ref"), 1, 1); // six pages
    // Borders and separators: the writers ask the grid about every neighbour.
    settings->autopositioningBorders = true;
    settings->blackWhiteSeparators = true;
    // The sets are placed again so that the new border and separator settings take effect before
    // saving.
    placeSets(*page, reference.get(), 1);
    QMap<QString, QByteArray> files[2];
    QStringList steps[2];
    for (int run = 0; run < 2; ++run) {
        script = ScriptedUserInteraction();
        if (run == 1)
            script.messageAnswers.push_back(QMessageBox::Yes); // the overwrite question
        BoxSaveQuestions saverQuestions(script);
        TargetSaver saver(*settings, reference.get(), &page->painter(), *environment, saverQuestions);
        // The first run paints one page at a time, the second the most pages at once; both must
        // give the same files and steps.
        saver.setPagesAtOnce(run == 0 ? 1 : TargetSaver::kMaxPagesAtOnce);
        TargetSaveInputs in = inputs(false, dcs);
        in.sixteenBit = sixteenBit;
        in.dpiText = QStringLiteral("72");
        QCOMPARE(saver.save(in), TargetSaver::Saved);
        for (const QString &path : saver.pagePaths() + QStringList{saver.previewPath(), saver.archivePath()})
            files[run][path] = contents(path);
        steps[run] = script.progressSteps;
    }
    // Eight files: six pages, the preview and the archive.
    QCOMPARE(files[0].size(), 8);
    QCOMPARE(files[1].keys(), files[0].keys());
    for (auto it = files[0].cbegin(); it != files[0].cend(); ++it)
        QVERIFY2(files[1][it.key()] == it.value(), qPrintable(it.key()));
    QCOMPARE(steps[1], steps[0]);
    // The sixth step is the last page of ten steps, which shows that the pages are still announced
    // in page order when painted at once.
    QVERIFY(steps[0].value(5).startsWith(QLatin1String("6/10: Writing page 6 of 6")));
}

// The progress is asked while a page is painted, not only between pages: a Cancel given
// during page 1 stops the save there (page 2 is never announced), and nothing is written.
void TestSaveFlow::cancelWhilePageIsPainted()
{
    class CancelOnSecondAsk : public SaveQuestions
    {
    public:
        class Progress : public ProgressReporter
        {
        public:
            explicit Progress(CancelOnSecondAsk &owner) : m_owner(owner) {}
            void step(int, const QString &text) override { m_owner.steps.append(text); }
            // The first ask, at the page's start, returns false and the second returns true; the
            // counter is mutable state on the owner despite the const method.
            bool cancelled() const override { return ++m_owner.asked >= 2; }

        private:
            CancelOnSecondAsk &m_owner;
        };
        void refused(const QString &, const QString &) override {}
        bool saveWithErrors(const QString &, const QString &) override { return true; }
        bool overwrite(const QString &, const QString &) override { return true; }
        void failed(const QString &, const QString &) override {}
        void saved(const QString &, const QString &, const QString &) override {}
        std::unique_ptr<ProgressReporter> progress(const QString &, int) override
        {
            return std::make_unique<Progress>(*this);
        }
        QStringList steps;
        int asked = 0;
    };
    prepare(QStringLiteral("cmyk.ref"), 1, 1); // six pages
    CancelOnSecondAsk questions;
    TargetSaver saver(*settings, reference.get(), &page->painter(), *environment, questions);
    // One page at a time is chosen, so the cancel is caught during page 1 itself.
    saver.setPagesAtOnce(1);
    TargetSaveInputs in = inputs();
    in.dpiText = QStringLiteral("150");
    QCOMPARE(saver.save(in), TargetSaver::Cancelled);
    // Only page 1 was announced, so the save stopped during that page and never reached page 2.
    QCOMPARE(questions.steps, QStringList{QStringLiteral("Writing page 1 of 6: Sample_P1.tiff")});
    QStringList leftovers;
    for (const QString &f : filesBelow(module(false)))
        if (!f.endsWith(QLatin1Char('/')))
            leftovers << f;
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
}

namespace {

// Answers every question with yes and records the progress as it comes: "step: text" and
// the share of the work ("worked"), in order. Cancels once `cancelAtAsk` questions of
// cancelled() were asked (never when 0).
class RecordedProgress : public SaveQuestions
{
public:
    class Reporter : public ProgressReporter
    {
    public:
        explicit Reporter(RecordedProgress &owner) : m_owner(owner) {}
        void step(int, const QString &text) override { m_owner.events.append({text, -1.0}); }
        void worked(double fraction) override { m_owner.events.append({QString(), fraction}); }
        // The count rises only while cancelling is armed. With `cancelAtAsk` set to 3, the third
        // ask returns true.
        bool cancelled() const override { return m_owner.cancelAtAsk > 0 && ++m_owner.asked >= m_owner.cancelAtAsk; }

    private:
        RecordedProgress &m_owner;
    };
    void refused(const QString &, const QString &) override {}
    bool saveWithErrors(const QString &, const QString &) override { return true; }
    bool overwrite(const QString &, const QString &) override { return true; }
    void failed(const QString &, const QString &) override {}
    void saved(const QString &, const QString &, const QString &) override {}
    std::unique_ptr<ProgressReporter> progress(const QString &, int) override { return std::make_unique<Reporter>(*this); }

    struct Event
    {
        // A step and a share are told apart by whether `step` is empty.
        QString step;    // empty for a share of the work
        double worked;   // -1 for a step
    };
    QList<Event> events;
    int cancelAtAsk = 0;
    int asked = 0;
    // The shares reported after the step whose text starts with `prefix` began, before the next step.
    QList<double> workedDuring(const QString &prefix) const
    {
        QList<double> shares;
        bool in = false;
        for (const Event &e : events) {
            // A new step toggles collection on or off according to its prefix, so only the shares
            // between a matching step and the next step are kept.
            if (!e.step.isEmpty())
                in = e.step.startsWith(prefix);
            else if (in)
                shares.append(e.worked);
        }
        return shares;
    }
    // Returns the last share reported before the first step matching the prefix. It gives 0 if no
    // share came before it, and -1 if no step matches.
    double workedWhen(const QString &prefix) const
    {
        double last = 0.0;
        for (const Event &e : events) {
            if (!e.step.isEmpty() && e.step.startsWith(prefix))
                return last;
            if (e.step.isEmpty())
                last = e.worked;
        }
        return -1.0;
    }
};

} // namespace

void TestSaveFlow::progressFollowsTheWork_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("pagesAtOnce");
    QTest::newRow("TIFF, one page at a time") << "tiff" << 1;
    // Zero is passed to setPagesAtOnce as it stands, for comparison with the one-page-at-a-time
    // row.
    QTest::newRow("TIFF, pages at once") << "tiff" << 0;
    QTest::newRow("16-bit TIFF") << "tiff16" << 0;
    QTest::newRow("DCS") << "dcs" << 0;
    QTest::newRow("PDF") << "pdf" << 0;
}

// The bar's share of the work only grows, from nothing to the whole; it moves while pages
// are painted (rows of a page in the making count) and while the archive waits for its
// deflated pages; the pages take most of it and leave the archive its part.
void TestSaveFlow::progressFollowsTheWork()
{
    QFETCH(QString, format);
    QFETCH(int, pagesAtOnce);
    // Two sets per page give three pages, the smallest case where the share can move between
    // pages.
    prepare(QStringLiteral("cmyk.ref"), 1, 2); // 3 pages
    TargetSaveInputs in = inputs(false, format == QLatin1String("dcs"));
    in.pdf = format == QLatin1String("pdf");
    in.sixteenBit = format == QLatin1String("tiff16");
    // The high resolution makes each page take many rows, so shares are reported inside a page.
    in.dpiText = QStringLiteral("300");
    RecordedProgress questions;
    TargetSaver saver(*settings, reference.get(), &page->painter(), *environment, questions);
    saver.setPagesAtOnce(pagesAtOnce);
    QCOMPARE(saver.save(in), TargetSaver::Saved);

    QList<double> shares;
    for (const RecordedProgress::Event &e : std::as_const(questions.events))
        if (e.step.isEmpty())
            shares.append(e.worked);
    QVERIFY(!shares.isEmpty());
    // is_sorted allows equal neighbours, so a share may repeat but never go down.
    QVERIFY2(std::is_sorted(shares.begin(), shares.end()), "the bar went back");
    QVERIFY(shares.front() >= 0.0);
    QCOMPARE(shares.back(), 1.0);
    // Shares between 0 and the pages' whole were reported while pages were made: the bar
    // does not stand still for a page.
    const double pagesDone = questions.workedWhen(QStringLiteral("Writing the reference file"));
    QVERIFY2(pagesDone > 0.5 && pagesDone < 1.0, qPrintable(QString::number(pagesDone)));
    QVERIFY(std::any_of(shares.begin(), shares.end(), [&](double s) { return s > 0.0 && s < pagesDone; }));
    // The archive starts with work left to do and ends the bar.
    const double archiveStart = questions.workedWhen(QStringLiteral("Writing the archive"));
    // The archive must start below the whole, so it is left work of its own to report.
    QVERIFY2(archiveStart < 1.0, qPrintable(QString::number(archiveStart)));
    QCOMPARE(questions.workedDuring(QStringLiteral("Writing the archive")).last(), 1.0);
}

// A PDF of several pages asks for Cancel as each page starts: cancelled as page 2 starts,
// the file stops there and nothing is written.
void TestSaveFlow::cancelBetweenPdfPages()
{
    prepare(QStringLiteral("cmyk.ref"), 1, 2); // 3 pages
    TargetSaveInputs in = inputs();
    in.pdf = true;
    RecordedProgress questions;
    // The first ask comes at the step and the second as page 1 starts, so the third, as page 2
    // starts, cancels.
    questions.cancelAtAsk = 3; // after the step and page 1
    TargetSaver saver(*settings, reference.get(), &page->painter(), *environment, questions);
    QCOMPARE(saver.save(in), TargetSaver::Cancelled);
    // The PDF is written under one step whose text starts with the page count; shares reported
    // during that step mark the pages that were started.
    const QList<double> shares = questions.workedDuring(QStringLiteral("Writing 3 page(s)"));
    QCOMPARE(shares.size(), 2); // page 1 and page 2 started; page 3 never did
    // The share for page 2 is larger than the one for page 1, so work was counted between the
    // pages.
    QVERIFY(shares[1] > shares[0]);
    QStringList leftovers;
    for (const QString &f : filesBelow(module(false)))
        if (!f.endsWith(QLatin1Char('/')))
            leftovers << f;
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
}

// While the new files are put in place, the dialog says that this cannot be cancelled and
// its Cancel is disabled; a cancel then changes nothing, the target is saved whole.
void TestSaveFlow::progressDialogLastStepHasNoCancel()
{
    struct Seen
    {
        QString label;
        bool cancelEnabled = true;
    };
    class Watched : public ProgressReporter
    {
    public:
        Watched(std::unique_ptr<ProgressReporter> dialog, QWidget &window, Seen &seen)
            : m_dialog(std::move(dialog)), m_window(window), m_seen(seen)
        {}
        // Each call is passed through to the real dialog; only the uncancellable phase is also
        // watched.
        void step(int done, const QString &text) override { m_dialog->step(done, text); }
        void worked(double fraction) override { m_dialog->worked(fraction); }
        void uncancellable(const QString &text) override
        {
            m_dialog->uncancellable(text);
            auto *dialog = m_window.findChild<QProgressDialog *>();
            // QVERIFY inside this void override returns only from it, and the failure is still
            // recorded for the test.
            QVERIFY(dialog);
            m_seen.label = dialog->labelText();
            auto *cancel = dialog->findChild<QPushButton *>();
            QVERIFY(cancel);
            m_seen.cancelEnabled = cancel->isEnabled();
            // The dialog is cancelled after the phase becomes uncancellable, to prove that a
            // cancel then changes nothing.
            dialog->cancel(); // as Escape would
        }
        bool cancelled() const override { return m_dialog->cancelled(); }

    private:
        std::unique_ptr<ProgressReporter> m_dialog;
        QWidget &m_window;
        Seen &m_seen;
    };
    prepare(QStringLiteral("cmyk.ref"), 2, 1);
    QWidget window;
    window.resize(400, 300);
    window.show();
    Seen seen;
    DialogProgressScript ui([&](std::unique_ptr<ProgressReporter> dialog) {
        return std::make_unique<Watched>(std::move(dialog), window, seen);
    });
    BoxSaveQuestions questions(ui, &window);
    TargetSaver saver(*settings, reference.get(), &page->painter(), *environment, questions);
    // The save still reports Saved despite the cancel, so the files were all put in place.
    QCOMPARE(saver.save(inputs()), TargetSaver::Saved);
    // The label shows the uncancellable text in full, so the user is told why Cancel does nothing.
    QCOMPARE(seen.label, QStringLiteral("Putting the new files of Sample in place of the old ones; this cannot be cancelled"));
    QVERIFY(!seen.cancelEnabled);
    QVERIFY(QFileInfo::exists(saver.archivePath()));
    for (const QString &path : saver.pagePaths())
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
}

QTEST_MAIN(TestSaveFlow)
#include "tst_saveflow.moc"
