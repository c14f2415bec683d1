// Widget tests of the main window's layout wiring: the instrument defaults reaching the
// option boxes and the paper combo, the layout and validation run on every change with the
// counters, the patch count, patch settings, new paper and warnings dialogs opened from the
// window, deleting a paper, and the page painter showing the patches with its page
// navigation. Every test starts on a fresh, empty documents folder; modal dialogs really
// run and are answered through QTimer::singleShot.
#include "MainWindowTestSupport.h"

#include "DevOption.h"
#include "HeadlessTargetWriter.h"
#include "InstrumentCatalogue.h"
#include "SuiteEnvironment.h"
#include "UserInteraction.h"
#include "UserSettingsFile.h"
#include "Tessaro.h"
#include "TargetPage.h"
#include "TargetPatchGrid.h"
#include "WarningsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QApplication>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Expected error text for the Vestra on a page larger than A4. The A3 test counts it exactly once
// in the error list, then checks that it is gone after A4 is chosen again.
const QString kVestraA3 = QStringLiteral("The maximum page size for Tintora Vestra is 297x210 mm");
// Expected warning text when Custom has the 8 mm aperture on. It must appear after that box is
// checked and disappear once the apertures fall back to 2 mm.
const QString kPendraAperture = QStringLiteral("Tintora Pendra has only 2mm aperture mode");

// Runs `dialog` modally; `steps` run inside its event loop and should close it. A dialog
// still open after the steps is rejected, so a failing test never hangs.
int runModal(QDialog &dialog, const std::function<void(QDialog &)> &steps)
{
    // The zero-delay timer fires only after exec() below has started the dialog's event loop, so
    // the steps act on a shown, modal dialog. Using the dialog as the context object drops the
    // call if the dialog is destroyed first. The steps are captured by copy.
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        steps(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
    // exec() blocks until the steps or the fallback reject close the dialog. Its Accepted or
    // Rejected result is returned to the handler that called runModal.
    return dialog.exec();
}

// The texts of `root`'s visible controls that their control shows only in part: a line
// edit's text, any entry of a combo box, the text of a label or button narrower than it
// asks for. A path in a line edit scrolls and is not counted.
QStringList cutTexts(const QWidget &root)
{
    // Each entry reads "objectName: text", so a failing check names the control and the text that
    // does not fit.
    QStringList cut;
    // isVisibleTo(&root) judges visibility relative to the window, even when the window itself is
    // not shown on screen. A zero width excludes controls that the layout has collapsed away.
    auto visible = [&root](const QWidget *w) { return w->isVisibleTo(&root) && w->width() > 0; };
    for (const QLineEdit *edit : root.findChildren<QLineEdit *>()) {
        // Line edits that serve as a combo box's editor are skipped here, because the combo loop
        // below measures every entry of that combo.
        if (!visible(edit) || edit->objectName() == QLatin1String("lineEditRefFile") ||
            qobject_cast<const QComboBox *>(edit->parentWidget()))
            continue;
        // The style option is filled in the way the line edit fills it for its own painting, so
        // the contents rectangle matches what is drawn.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QMargins margins = edit->textMargins();
        // Room is the contents width minus the text margins and 2 px on each side. For example, a
        // 100 px contents rectangle with zero margins leaves 96 px for the text.
        const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
                         margins.left() - margins.right() - 2 * 2; // the edit's own margin each side
        // The whole text's advance width is compared, not just the visible part. A single
        // character over the room counts as cut.
        if (edit->fontMetrics().horizontalAdvance(edit->text()) > room)
            cut << edit->objectName() + QStringLiteral(": ") + edit->text();
    }
    // Every entry is measured, not only the current one, since any entry shows in the edit field
    // once the user picks it.
    for (const QComboBox *combo : root.findChildren<QComboBox *>()) {
        if (!visible(combo))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        // The edit field sub-control is the area that shows the chosen entry; the 2 px deducted
        // leave a small inner margin.
        const int room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
        // A combo with several over-long entries adds one line per entry, so the failure lists all
        // of them.
        for (int i = 0; i < combo->count(); ++i)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > room)
                cut << combo->objectName() + QStringLiteral(": ") + combo->itemText(i);
    }
    // Buttons with an empty text (icon only) are not checked. Otherwise a button narrower than its
    // minimum size hint cannot show its whole text.
    for (const QAbstractButton *button : root.findChildren<QAbstractButton *>())
        if (visible(button) && !button->text().isEmpty() && button->width() < button->minimumSizeHint().width())
            cut << button->objectName() + QStringLiteral(": ") + button->text();
    // Word-wrapping labels are skipped because they can break their text over lines instead of
    // cutting it.
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (visible(label) && !label->wordWrap() && !label->text().isEmpty() &&
            label->width() < label->minimumSizeHint().width())
            cut << label->objectName() + QStringLiteral(": ") + label->text();
    // An empty list means every measured text fits; windowFitsSmallScreens requires exactly that.
    return cut;
}

// Both icons are rendered at the same 16x16 size and converted to one pixel format. QImage
// equality also compares formats, so two images drawn from the same artwork compare equal.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs each private slot as a test in declaration order. initTestCase runs once; init and
// cleanup run around every test function and around every data row of a _data table.
class TestMainWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void artworkIcons();
    // A _data slot fills a table; the test of the same name then runs once per row, reading the
    // columns with QFETCH.
    void instrumentDefaults_data();
    void instrumentDefaults();
    void deskTakesA4OutAndVestraBringsItBack();
    void easyModeStartsWithoutErrors_data();
    void easyModeStartsWithoutErrors();
    void layoutRunsOnEveryChange();
    void vestraOnA3HasOnePageSizeError();
    void customWith8mmWarnsForPendra();
    void patchCountDialogFollowsRule();
    void patchSettingsDialogPreviewsLive();
    void newPaperDialogSaysWhatIsWrong();
    void patchDialogsCancelRestores();
    void wheelScrollsSidePanel();
    void deletePaperAsks();
    void warningsDialogListsItemsInOrder();
    void pageShowsPatchesAndTurnsPages();
    void sampleReferenceOnScreen();
    void headlessPageMatchesTheWindowsPage();
    void windowFitsSmallScreens_data();
    void buttonsTakeFocusAndEnter();
    void windowFitsSmallScreens();

private:
    // Starts a new scripted window on the current environment and keeps it in `window`. Any
    // earlier window is destroyed first.
    Tessaro &startWindow();
    // Loads a fixture of tests/data/tessaro through the Browse button.
    void load(const QString &name);
    void chooseDevice(const QString &text);
    // A missing control ends the whole run with qFatal rather than failing one check. Every test
    // therefore stops at the first control name the window no longer has.
    template <typename T>
    T *child(const char *name) const
    {
        T *widget = window->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QString label(const char *name) const { return child<QLabel>(name)->text(); }
    // Collects the descriptions of the window's current findings of one kind, in the window's
    // order.
    QStringList messageTexts(int kind) const;
    // Types one character into the version box: a user change that refreshes.
    void touch();

    // A fresh temporary directory per test, created in init and removed with the object in
    // cleanup. It holds the platform folders and the copied fixtures.
    std::unique_ptr<QTemporaryDir> root;
    // Held in an optional so that each test can build it in place from that test's platform and
    // drop it again in cleanup.
    std::optional<SuiteEnvironment> environment;
    std::unique_ptr<Tessaro> window;
    // The scripted interaction of the current window. Tests queue answers and dialog handlers on
    // it and read back what was asked. It is set to null in cleanup together with the window.
    ScriptedUserInteraction *script = nullptr;
};

void TestMainWindowLayout::initTestCase()
{
    // The colour utility is set up once for the whole run; if this fails, initTestCase fails and
    // no test runs.
    QVERIFY(mainwindowtest::initColorUtil());
}

void TestMainWindowLayout::init()
{
    // A new directory for every test keeps files written by one test from reaching the next.
    root = std::make_unique<QTemporaryDir>();
    SuitePlatform platform;
    // The platform is filled in for the temporary directory; a failed QVERIFY here fails init, and
    // Qt Test then does not run the test body.
    QVERIFY(mainwindowtest::makePlatform(*root, platform));
    environment.emplace(platform);
}

void TestMainWindowLayout::cleanup()
{
    // Teardown runs in reverse order of creation. The window was built on *environment, so it goes
    // before the environment and the directory beneath it.
    window.reset();
    script = nullptr;
    environment.reset();
    root.reset();
}

Tessaro &TestMainWindowLayout::startWindow()
{
    // The old window is destroyed before the new one is built, so two windows never share one
    // environment at the same time.
    window.reset();
    window = mainwindowtest::scriptedWindow(*environment, script);
    return *window;
}

void TestMainWindowLayout::load(const QString &name)
{
    // The fixture is copied into the test's directory, so the window reads and may write a private
    // copy.
    const QString target = mainwindowtest::copyFixture(*root, name);
    // Replacing a loaded reference makes the window ask first; the queued Yes answers that
    // question. A first load asks nothing, so no answer is queued.
    if (!window->currentReferencePath().isEmpty())
        script->messageAnswers.push_back(QMessageBox::Yes);
    // The next file dialog the window opens returns this path, as if the user had chosen it.
    script->openAnswers.push_back(target);
    window->selectReferenceFile();
    // A load the window refused leaves the old path in place, and the run stops here.
    if (window->currentReferencePath() != target)
        qFatal("fixture %s did not load", qPrintable(name));
}

void TestMainWindowLayout::chooseDevice(const QString &text)
{
    auto *combo = child<QComboBox>("comboBoxDeviceSelection");
    // findText needs an exact match with the combo's text and gives -1 when no entry has it.
    const int index = combo->findText(text);
    if (index < 0)
        qFatal("no instrument %s", qPrintable(text));
    // The tests check settings right after this call, so choosing the instrument applies its
    // defaults at once, without waiting for an event loop.
    combo->setCurrentIndex(index);
}

QStringList TestMainWindowLayout::messageTexts(int kind) const
{
    QStringList texts;
    // Kinds are the ValidationFinding values; counts of each kind are compared with the counters
    // in layoutRunsOnEveryChange.
    for (const ValidationFinding &item : window->validationMessages()) {
        if (item.kind == kind)
            texts << item.description;
    }
    return texts;
}

void TestMainWindowLayout::touch()
{
    // keyClicks sends real key events and appends "1" to the current text. Besides causing a
    // refresh, it makes the version non-empty, which removes the "no version" warning.
    QTest::keyClicks(child<QLineEdit>("lineEditVersion"), QStringLiteral("1"));
}

void TestMainWindowLayout::artworkIcons()
{
    Tessaro &w = startWindow();
    // Pairs each counter button with the image resource its icon must show.
    const struct
    {
        const char *button;
        const char *resource;
    } buttons[] = {
        {"pushButtonInfo", ":/Buttons/Resources/Images/info.png"},
        {"pushButtonWarnings", ":/Buttons/Resources/Images/warning.png"},
        {"pushButtonErrors", ":/Buttons/Resources/Images/error.png"},
    };
    for (const auto &b : buttons) {
        // The resource must be compiled into the binary; a wrong path fails here with that path as
        // the message.
        QVERIFY2(QFile::exists(QString::fromLatin1(b.resource)), b.resource);
        const QIcon icon = child<QToolButton>(b.button)->icon();
        QVERIFY2(!icon.isNull(), b.button);
        // The button's icon must be pixel-for-pixel the shipped artwork at 16x16, not merely some
        // icon.
        QCOMPARE(iconImage(icon), iconImage(QIcon(QString::fromLatin1(b.resource))));
    }
    // The three kinds look different, so the counters can be told apart.
    QVERIFY(iconImage(child<QToolButton>("pushButtonInfo")->icon()) !=
            iconImage(child<QToolButton>("pushButtonErrors")->icon()));
    // The application icon file is in the resources, and the window icon offers at least one size.
    QVERIFY(QFile::exists(QStringLiteral(":/General/Resources/Images/tessaro.ico")));
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(!w.windowIcon().availableSizes().isEmpty());
}

void TestMainWindowLayout::instrumentDefaults_data()
{
    QTest::addColumn<QString>("instrument");
    // "268" checks all three boxes and "6" only the 6 mm box; the test reads each digit as "is
    // this box on".
    QTest::addColumn<QString>("apertures"); // checked boxes: "2", "6", "8"
    QTest::addColumn<QString>("patchSize");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("autopositioning");
    QTest::addColumn<bool>("startingLines");
    QTest::addColumn<bool>("recognitionBorders");
    QTest::addColumn<bool>("leftHeader");
    QTest::addColumn<bool>("referenceArea");
    QTest::addColumn<QString>("paper");
    // The left border in millimetres, compared both as the edit's text and, times 1000, as the
    // settings value.
    QTest::addColumn<QString>("borderLeft");

    // The textile Vestra has its own paper and a 50 mm left border. It is the only row with
    // recognition borders on.
    QTest::newRow("textile") << "Tintora Vestra zq (textile)" << "268" << "16.00x16.00" << "1.00x1.00" << false
                             << false << true << false << false << "Tintora Vestra zq textile (405x330)" << "50";
    // The Desk and the Printon share the Tintoradesk paper and differ in aperture and patch width.
    QTest::newRow("Desk") << "TintoraDesk" << "6" << "12.00x12.00" << "0.00x0.00" << false << true << false << true
                          << false << "Tintoradesk (500x235)" << "0";
    QTest::newRow("Printon") << "TintoraDesk Printon" << "2" << "7.00x12.00" << "0.00x0.00" << false << true << false
                             << true << false << "Tintoradesk (500x235)" << "0";
    QTest::newRow("Vestra 6mm") << "Tintora Vestra 6mm" << "6" << "8.00x8.00" << "0.00x0.00" << true << false << false
                                << true << true << "A4 (297x210)" << "0";
    // The Pendra reads from 60 mm: 8 mm margin and 42 mm header leave 10 mm of border.
    QTest::newRow("Pendra") << "Tintora Pendra" << "2" << "8.00x8.00" << "0.00x0.00" << true << false << false
                            << true << true << "A4 (297x210)" << "10";
}

void TestMainWindowLayout::instrumentDefaults()
{
    QFETCH(QString, instrument);
    QFETCH(QString, apertures);
    QFETCH(QString, patchSize);
    QFETCH(QString, separator);
    QFETCH(bool, autopositioning);
    QFETCH(bool, startingLines);
    QFETCH(bool, recognitionBorders);
    QFETCH(bool, leftHeader);
    QFETCH(bool, referenceArea);
    QFETCH(QString, paper);
    QFETCH(QString, borderLeft);

    Tessaro &w = startWindow();
    // The instrument is chosen after a reference is loaded, so the checks see the defaults that
    // the instrument change applies.
    load(QStringLiteral("cmyk20.ref"));
    chooseDevice(instrument);

    const TargetSettings &s = w.targetSettings();
    // Each aperture box and its settings flag must agree with the row. In the "Desk" row only the
    // 6 mm box and flag are on.
    QCOMPARE(child<QCheckBox>("checkBox2mmAperture")->isChecked(), apertures.contains(QLatin1Char('2')));
    QCOMPARE(child<QCheckBox>("checkBox6mmAperture")->isChecked(), apertures.contains(QLatin1Char('6')));
    QCOMPARE(child<QCheckBox>("checkBox8mmAperture")->isChecked(), apertures.contains(QLatin1Char('8')));
    QCOMPARE(s.aperture2mm, apertures.contains(QLatin1Char('2')));
    QCOMPARE(s.aperture6mm, apertures.contains(QLatin1Char('6')));
    QCOMPARE(s.aperture8mm, apertures.contains(QLatin1Char('8')));
    // Only Custom lets the user change the apertures.
    QVERIFY(!child<QCheckBox>("checkBox2mmAperture")->isEnabled());
    // The labels show width x height in millimetres with two decimals, as in "12.00x12.00".
    QCOMPARE(label("labelPatchSizeValue"), patchSize);
    QCOMPARE(label("labelSeparatorValue"), separator);
    QCOMPARE(child<QCheckBox>("checkBoxAutoPositioning")->isChecked(), autopositioning);
    QCOMPARE(s.autopositioning, autopositioning);
    QCOMPARE(child<QCheckBox>("checkBoxStartingLinesDesk")->isChecked(), startingLines);
    QCOMPARE(s.startingLinesTintoraDesk, startingLines);
    QCOMPARE(child<QCheckBox>("checkBoxAutopositioningBorders")->isChecked(), recognitionBorders);
    QCOMPARE(child<QCheckBox>("checkBoxIncludeLeftHeader")->isChecked(), leftHeader);
    QCOMPARE(s.showLeftHeader, leftHeader);
    QCOMPARE(child<QCheckBox>("checkBoxReferenceArea")->isChecked(), referenceArea);
    QCOMPARE(s.showReferenceArea, referenceArea);
    QCOMPARE(child<QComboBox>("comboBoxPaperSize")->currentText(), paper);
    QCOMPARE(child<QLineEdit>("lineEditBorderLeft")->text(), borderLeft);
    // Settings keep lengths in thousandths of a millimetre: a 10 mm border is 10000.
    QCOMPARE(s.borderLeft, borderLeft.toDouble() * 1000.0);
    // The page the painter draws is the chosen paper.
    const QStringList size = paper.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char('x'));
    QCOMPARE(s.pageSize, QSizeF(size[0].toDouble() * 1000.0, size[1].toDouble() * 1000.0));
}

// Easy mode offers no borders, page content or patch order: whatever instrument and
// shipped sample the operator takes, the target must start without an error.
void TestMainWindowLayout::easyModeStartsWithoutErrors_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QString>("sample");
    // The macro is a string literal, so it joins with the relative path to reach the shipped
    // sample references.
    const QDir samples(QStringLiteral(VANTREL_TEST_DATA_DIR "/../../samples/references"));
    const QStringList files = samples.entryList({QStringLiteral("*.ref"), QStringLiteral("*.cxf")}, QDir::Files);
    // Requiring at least six samples keeps an empty or moved folder from producing a table with no
    // rows, which would pass without testing anything.
    QVERIFY(files.size() >= 6);
    for (const InstrumentEntry &entry : InstrumentCatalogue::entries(false)) {
        for (const QString &file : files)
            QTest::newRow(qPrintable(entry.text + QStringLiteral(" / ") + file)) << entry.text << samples.filePath(file);
    }
}

void TestMainWindowLayout::easyModeStartsWithoutErrors()
{
    QFETCH(QString, instrument);
    QFETCH(QString, sample);
    Tessaro &w = startWindow();
    // A fresh window starts in easy mode, which is the mode this test is about.
    QVERIFY(w.isEasyMode());
    script->openAnswers.push_back(sample);
    w.selectReferenceFile();
    QCOMPARE(w.currentReferencePath(), sample);
    chooseDevice(instrument);
    // On failure, the message lists every error description joined with '|'.
    QVERIFY2(messageTexts(ValidationFinding::eError).isEmpty(), qPrintable(messageTexts(ValidationFinding::eError).join('|')));
    QCOMPARE(label("labelErrorNo"), QStringLiteral("0"));

    // Loaded again with the instrument chosen: the load applies its defaults once more.
    script->messageAnswers.push_back(QMessageBox::Yes);
    script->openAnswers.push_back(sample);
    w.selectReferenceFile();
    // After the reload the target holds every set of the reference, one patch per set.
    QCOMPARE(w.targetSettings().patchCount, w.currentReference()->GetSetCount());
    // The chosen instrument survives the reload; only its defaults are applied again.
    QCOMPARE(child<QComboBox>("comboBoxDeviceSelection")->currentText(), instrument);
    QVERIFY2(messageTexts(ValidationFinding::eError).isEmpty(), qPrintable(messageTexts(ValidationFinding::eError).join('|')));
    const TargetSettings &s = w.targetSettings();
    // The minimum size is checked only when the settings say one applies to the current target.
    if (s.hasMinimumTargetSize()) {
        QVERIFY(s.targetSize.width() >= TargetSettings::kMinTargetSize);
        QVERIFY(s.targetSize.height() >= TargetSettings::kMinTargetSize);
    }
    if (s.devicePendra)
        QVERIFY(s.headerOffset().x() >= TargetSettings::kPendraMinHeaderOffset);

    // The screenshot is taken only when asked for through the environment and only for one
    // instrument and sample pair; saving must then succeed.
    if (qEnvironmentVariableIsSet("TESSARO_SCREENSHOT_DIR") && instrument == QStringLiteral("Tintora Pendra") &&
        sample.endsWith(QStringLiteral("CMYK_ControlStrip54.ref"))) {
        w.resize(1280, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(qEnvironmentVariable("TESSARO_SCREENSHOT_DIR") + QStringLiteral("/pendra_strip.png")));
    }
}

void TestMainWindowLayout::deskTakesA4OutAndVestraBringsItBack()
{
    startWindow();
    load(QStringLiteral("cmyk20.ref"));
    auto *papers = child<QComboBox>("comboBoxPaperSize");
    // Before the Desk is chosen, A4 is the first paper in the list.
    QCOMPARE(papers->findText(QStringLiteral("A4 (297x210)")), 0);
    chooseDevice(QStringLiteral("TintoraDesk"));
    // After the Desk is chosen, A4 is gone from the combo, and the combo still lists exactly the
    // settings' papers.
    QCOMPARE(papers->findText(QStringLiteral("A4 (297x210)")), -1);
    QCOMPARE(papers->count(), int(window->targetSettings().papers.size()));
    QVERIFY(window->papers().a4Removed());
    chooseDevice(QStringLiteral("Tintora Vestra 6mm"));
    // Choosing a Vestra puts A4 back at the top, selects it, and makes it the page.
    QCOMPARE(papers->itemText(0), QStringLiteral("A4 (297x210)"));
    QCOMPARE(papers->currentIndex(), 0);
    QVERIFY(!window->papers().a4Removed());
    QCOMPARE(window->targetSettings().pageSize, QSizeF(297000, 210000));
}

void TestMainWindowLayout::layoutRunsOnEveryChange()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    // Vestra 8 mm on A4: the 20 patches of 12 mm take 5 rows (60 mm) for the Vestra's
    // minimum target of 50 x 50 mm, so 5 columns hold them.
    QCOMPARE(label("labelPatchCountValue"), QStringLiteral("5x5"));
    // One page holds all 20 patches, and the target is 5 x 12 mm = 60 mm on each side, i.e. 60000
    // units.
    QCOMPARE(w.targetSettings().numberOfPages, 1);
    QCOMPARE(w.targetSettings().targetSize, QSizeF(5 * 12000, 5 * 12000));
    QVERIFY(messageTexts(ValidationFinding::eError).isEmpty());

    // Advanced mode is needed for the page-content boxes to be shown and clickable.
    child<QRadioButton>("radioButtonAdvanced")->click();
    // Each click toggles its box; the check after shows that both end up off.
    child<QCheckBox>("checkBoxIncludeLeftHeader")->click();
    child<QCheckBox>("checkBoxReferenceArea")->click();
    QVERIFY(!w.targetSettings().showLeftHeader && !w.targetSettings().showReferenceArea);

    // The borders set with "Set" narrow the area at once: 297 - 230 - 15 - 9 = 43 mm hold
    // 3 columns, so the 20 patches need 7 rows, and the target is narrower than 50 mm.
    child<QLineEdit>("lineEditBorderLeft")->setText(QStringLiteral("230"));
    // The border edit takes effect only through Set, which also reruns the layout.
    child<QToolButton>("pushButtonSetPaperSize")->click();
    QCOMPARE(w.targetSettings().borderLeft, 230000.0);
    QCOMPARE(label("labelPatchCountValue"), QStringLiteral("3x7"));
    // Set writes the border into the target settings; the paper list's own entry keeps its border
    // of 0.
    QCOMPARE(w.targetSettings().papers[0].borderLeft, 0.0);
    // The validation ran with the new target.
    QVERIFY(messageTexts(ValidationFinding::eError)
                .contains(QStringLiteral("The minimum target size for Tintora Vestra and Pendra, Pendra zq 2 mm and "
                                         "Pendra zq 6 mm is 50x50 mm")));

    // Counters always match the list.
    int counts[3] = {0, 0, 0};
    for (const ValidationFinding &item : w.validationMessages())
        ++counts[item.kind];
    QCOMPARE(label("labelErrorNo"), QString::number(counts[0]));
    QCOMPARE(label("labelWarningNo"), QString::number(counts[1]));
    QCOMPARE(label("labelInfoNo"), QString::number(counts[2]));
    // The only warning at this point is the missing version.
    QCOMPARE(counts[1], 1); // no version yet
    // Typing a version reruns the validation, and the warning counter drops to 0.
    touch();
    QCOMPARE(label("labelWarningNo"), QStringLiteral("0"));
}

void TestMainWindowLayout::vestraOnA3HasOnePageSizeError()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    // The handler is queued before the click, so the dialog the click opens is run by it. It
    // enters an A3 of 420 x 297 mm and presses OK.
    script->dialogHandlers.push_back([](QDialog &dialog) {
        return runModal(dialog, [](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("lineEditPaperName"))->setText(QStringLiteral("A3"));
            d.findChild<QSpinBox *>(QStringLiteral("editPaperWidth"))->setValue(420);
            d.findChild<QSpinBox *>(QStringLiteral("editPaperHeight"))->setValue(297);
            d.findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
        });
    });
    child<QToolButton>("pushButtonNewPaper")->click();
    auto *papers = child<QComboBox>("comboBoxPaperSize");
    // Papers show as "name (WxH)", so the new one appears as "A3 (420x297)".
    const int a3 = papers->findText(QStringLiteral("A3 (420x297)"));
    QVERIFY(a3 >= 0);
    papers->setCurrentIndex(a3);
    QCOMPARE(w.targetSettings().pageSize, QSizeF(420000, 297000));

    // The page-size error appears exactly once, and only one finding has the "Page Size" title.
    QCOMPARE(messageTexts(ValidationFinding::eError).count(kVestraA3), 1);
    int pageSizeItems = 0;
    // The comparison yields a bool, which adds 1 for each matching title.
    for (const ValidationFinding &item : w.validationMessages())
        pageSizeItems += item.title == QStringLiteral("Page Size");
    QCOMPARE(pageSizeItems, 1);
    // The error counter agrees with the number of error findings.
    QCOMPARE(label("labelErrorNo"), QString::number(messageTexts(ValidationFinding::eError).size()));

    // Back on A4 the error goes at the next refresh.
    papers->setCurrentIndex(papers->findText(QStringLiteral("A4 (297x210)")));
    QVERIFY(!messageTexts(ValidationFinding::eError).contains(kVestraA3));
}

void TestMainWindowLayout::customWith8mmWarnsForPendra()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    child<QRadioButton>("radioButtonAdvanced")->click();
    chooseDevice(QStringLiteral("Custom"));
    const TargetSettings &s = w.targetSettings();
    // Custom turns on the flag of every instrument, so the validation checks against all of them.
    QVERIFY(s.deviceDesk && s.devicePrinton && s.deviceVestra && s.deviceVestrazq && s.devicePendra);
    auto *box8 = child<QCheckBox>("checkBox8mmAperture");
    QVERIFY(box8->isEnabled());
    // The click is made only when needed, so the 8 mm box ends up checked whatever Custom's
    // default was.
    if (!box8->isChecked())
        box8->click();
    QVERIFY(s.aperture8mm);
    QVERIFY(messageTexts(ValidationFinding::eWarning).contains(kPendraAperture));
    QCOMPARE(label("labelWarningNo"), QString::number(messageTexts(ValidationFinding::eWarning).size()));

    // Unchecking every aperture brings the 2 mm one back at once: no "select an aperture".
    for (const char *name : {"checkBox2mmAperture", "checkBox6mmAperture", "checkBox8mmAperture"}) {
        if (child<QCheckBox>(name)->isChecked())
            child<QCheckBox>(name)->click();
    }
    QVERIFY(child<QCheckBox>("checkBox2mmAperture")->isChecked());
    QVERIFY(s.aperture2mm);
    QVERIFY(!messageTexts(ValidationFinding::eWarning).contains(kPendraAperture));
    QVERIFY(!messageTexts(ValidationFinding::eWarning)
                 .contains(QStringLiteral("Select an aperture mode for better target info")));
}

void TestMainWindowLayout::patchCountDialogFollowsRule()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    // Two wished columns give 2 x 10 patches, so the dialog opens with Y at 10.
    w.targetSession().liveRecord().desiredPatchesX = 2;
    touch();
    QCOMPARE(label("labelPatchCountValue"), QStringLiteral("2x10"));

    // The -1 values show that the handler never ran if the dialog did not open.
    int yBefore = -1;
    int yAfter = -1;
    int ySpinAfter = -1;
    script->dialogHandlers.push_back([&](QDialog &dialog) {
        return runModal(dialog, [&](QDialog &d) {
            auto *x = d.findChild<QSlider *>(QStringLiteral("horizontalSliderX"));
            auto *y = d.findChild<QSlider *>(QStringLiteral("horizontalSliderY"));
            yBefore = y->value();
            // Moving X makes the dialog recompute Y. 20 patches in 15 columns need 2 rows, only 24
            // mm, so Y goes to 5, and the spin box follows the slider.
            x->setValue(15);
            yAfter = y->value();
            ySpinAfter = d.findChild<QSpinBox *>(QStringLiteral("editPatchCountY"))->value();
            d.findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
        });
    });
    child<QToolButton>("pushButtonModifyPatchCount")->click();
    // The script records each dialog it ran by name; only the patch count dialog ran here.
    QCOMPARE(script->dialogsRun, QStringList{QStringLiteral("PatchCountXY")});
    QCOMPARE(yBefore, 10);
    QCOMPARE(yAfter, 5);
    QCOMPARE(ySpinAfter, 5);
    // OK stores both wishes in the settings, even though the layout then chooses 5 columns.
    QCOMPARE(w.targetSettings().desiredPatchesX, 15);
    QCOMPARE(w.targetSettings().desiredPatchesY, 5);
    // The window ran the layout with the wishes: 15 columns would give 2 rows, below the
    // Vestra's 50 mm, so the 5 wished rows are filled with 5 columns.
    QCOMPARE(label("labelPatchCountValue"), QStringLiteral("5x5"));
}

void TestMainWindowLayout::patchSettingsDialogPreviewsLive()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    // The Vestra 8 mm default patch is 12 x 12 mm.
    QCOMPARE(label("labelPatchSizeValue"), QStringLiteral("12.00x12.00"));

    QString sizeDuringPreview;
    QString countDuringPreview;
    script->dialogHandlers.push_back([&](QDialog &dialog) {
        return runModal(dialog, [&](QDialog &d) {
            d.findChild<QDoubleSpinBox *>(QStringLiteral("editPatchWidth"))->setValue(20.0);
            d.findChild<QDoubleSpinBox *>(QStringLiteral("editPatchColumnSeparator"))->setValue(0.5);
            // Preview applies the dialog's values to the window while the dialog is still open.
            // The labels read here show that live state.
            d.findChild<QPushButton *>(QStringLiteral("pushButtonPreview"))->click();
            sizeDuringPreview = label("labelPatchSizeValue");
            countDuringPreview = label("labelPatchCountValue");
            d.findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
        });
    });
    child<QToolButton>("pushButtonModify")->click();
    QCOMPARE(script->dialogsRun, QStringList{QStringLiteral("PatchSettings")});
    // Only the width changed, so the patch reads 20 x 12 mm.
    QCOMPARE(sizeDuringPreview, QStringLiteral("20.00x12.00"));
    // 231 mm / 20.5 mm hold 11 columns; 5 rows of 12 mm reach 50 mm, so 4 columns.
    QCOMPARE(countDuringPreview, QStringLiteral("4x5"));
    // OK keeps the previewed values: 20 mm becomes 20000 and 0.5 mm becomes 500.
    QCOMPARE(w.targetSettings().minPatchSizeX, 20000.0);
    QCOMPARE(w.targetSettings().patchMarginX, 500.0);
    QCOMPARE(label("labelSeparatorValue"), QStringLiteral("0.50x0.00"));
    QCOMPARE(label("labelPatchCountValue"), QStringLiteral("4x5"));

    // Reset to Default goes back to the instrument's patch.
    child<QToolButton>("pushButtonResetToDefault")->click();
    QCOMPARE(label("labelPatchSizeValue"), QStringLiteral("12.00x12.00"));
    QCOMPARE(label("labelSeparatorValue"), QStringLiteral("0.00x0.00"));
}

void TestMainWindowLayout::newPaperDialogSaysWhatIsWrong()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    // All sizes are in millimetres, as typed into the dialog's spin boxes.
    struct Entry
    {
        QString name;
        int width, height, borderLeft, borderRight;
    };
    QStringList problems;
    QList<bool> stayedOpen;
    // Builds a handler for one entry. The entry is captured by value, so each queued handler keeps
    // its own entry. The result lists are captured by reference and filled while the click that
    // opens the dialog is still running.
    auto handler = [&](Entry e) {
        return [&, e](QDialog &dialog) {
            return runModal(dialog, [&, e](QDialog &d) {
                d.findChild<QLineEdit *>(QStringLiteral("lineEditPaperName"))->setText(e.name);
                d.findChild<QSpinBox *>(QStringLiteral("editPaperWidth"))->setValue(e.width);
                d.findChild<QSpinBox *>(QStringLiteral("editPaperHeight"))->setValue(e.height);
                d.findChild<QSpinBox *>(QStringLiteral("editPaperBorderLeft"))->setValue(e.borderLeft);
                d.findChild<QSpinBox *>(QStringLiteral("editPaperBorderRight"))->setValue(e.borderRight);
                d.findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
                // The problem label is read after OK. A refused entry leaves the dialog open with
                // its reason shown.
                problems << d.findChild<QLabel *>(QStringLiteral("labelProblem"))->text();
                if (qEnvironmentVariableIsSet("TESSARO_SCREENSHOT_DIR") && e.borderLeft == 150)
                    d.grab().save(qEnvironmentVariable("TESSARO_SCREENSHOT_DIR") + QStringLiteral("/newpaper.png"));
                // Cancel closes a dialog that OK did not close, so the fallback reject in runModal
                // is not needed.
                stayedOpen << d.isVisible();
                if (d.isVisible()) // the user gives up
                    d.findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
            });
        };
    };
    auto *papers = child<QComboBox>("comboBoxPaperSize");
    const int before = papers->count();
    const QString current = papers->currentText();

    // Refused cases: an empty name, a name of only spaces, zero width, zero height, and borders of
    // 150 + 150 mm on a 300 mm wide paper, which leave no printable width.
    const Entry refused[] = {
        {QString(), 300, 200, 0, 0}, {QStringLiteral("   "), 300, 200, 0, 0}, {QStringLiteral("Test"), 0, 200, 0, 0},
        {QStringLiteral("Test"), 300, 0, 0, 0}, {QStringLiteral("Test"), 300, 200, 150, 150}};
    for (const Entry &e : refused) {
        script->dialogHandlers.push_back(handler(e));
        child<QToolButton>("pushButtonNewPaper")->click();
    }
    QCOMPARE(problems, (QStringList{QStringLiteral("Please enter a paper name."),
                                    QStringLiteral("Please enter a paper name."),
                                    QStringLiteral("Please enter a paper width and height above 0 mm."),
                                    QStringLiteral("Please enter a paper width and height above 0 mm."),
                                    QStringLiteral("The borders leave no printable area on this paper.")}));
    // Every refused entry kept its dialog open, and the paper list and choice stayed unchanged.
    QCOMPARE(stayedOpen, QList<bool>(5, true));
    QCOMPARE(papers->count(), before);
    QCOMPARE(papers->currentText(), current);

    // A new paper becomes the target's paper, with its borders.
    problems.clear();
    stayedOpen.clear();
    // A valid paper with a 5 mm left border, which OK accepts.
    script->dialogHandlers.push_back(handler({QStringLiteral("Test"), 300, 200, 5, 0}));
    child<QToolButton>("pushButtonNewPaper")->click();
    QCOMPARE(stayedOpen, QList<bool>{false});
    QCOMPARE(papers->count(), before + 1);
    QCOMPARE(papers->currentText(), QStringLiteral("Test (300x200)"));
    // The new paper is appended at the end of the settings list and marked selected.
    const PaperSize &added = w.targetSettings().papers.last();
    QCOMPARE(added.width, 300000);
    QCOMPARE(added.height, 200000);
    QVERIFY(added.selected);
    QCOMPARE(w.targetSettings().pageSize, QSizeF(300000, 200000));
    // The paper's left border becomes the target's border: 5 mm is 5000.
    QCOMPARE(w.targetSettings().borderLeft, 5000.0);

    // The same paper again is refused with its reason.
    script->dialogHandlers.push_back(handler({QStringLiteral("Test"), 300, 200, 5, 0}));
    child<QToolButton>("pushButtonNewPaper")->click();
    QCOMPARE(problems.last(), QStringLiteral("This paper is in the list already."));
    QCOMPARE(stayedOpen.last(), true);
    QCOMPARE(papers->count(), before + 1);
    // No message box was used for any of these refusals; every reason appeared in the dialog's
    // label.
    QVERIFY(script->messages.isEmpty());
    QCOMPARE(papers->count(), int(w.targetSettings().papers.size()));
}

// Cancel and Escape put back what the dialogs' Preview wrote; OK keeps it.
void TestMainWindowLayout::patchDialogsCancelRestores()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    const TargetSettings &s = w.targetSettings();
    const QString countBefore = label("labelPatchCountValue");

    // The same steps run twice, leaving once by Cancel and once by Escape.
    for (const bool escape : {false, true}) {
        QString countDuringPreview;
        // Preview, note the patch count the window shows, then leave by Escape or Cancel.
        auto previewThenLeave = [&](QDialog &d) {
            d.findChild<QPushButton *>(QStringLiteral("pushButtonPreview"))->click();
            countDuringPreview = label("labelPatchCountValue");
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
        };
        script->dialogHandlers.push_back([&](QDialog &dialog) {
            return runModal(dialog, [&](QDialog &d) {
                d.findChild<QDoubleSpinBox *>(QStringLiteral("editPatchWidth"))->setValue(20.0);
                d.findChild<QDoubleSpinBox *>(QStringLiteral("editPatchRowSeparator"))->setValue(1.0);
                previewThenLeave(d);
            });
        });
        child<QToolButton>("pushButtonModify")->click();
        // With a 1 mm row separator, rows are 13 mm and 4 of them reach 52 mm, so the 20 patches
        // take 5 columns.
        QCOMPARE(countDuringPreview, QStringLiteral("5x4"));
        // After leaving, the previewed width and separator are gone from the settings and from the
        // labels.
        QCOMPARE(s.minPatchSizeX, 12000.0);
        QCOMPARE(s.patchMarginY, 0.0);
        QCOMPARE(label("labelPatchSizeValue"), QStringLiteral("12.00x12.00"));
        QCOMPARE(label("labelSeparatorValue"), QStringLiteral("0.00x0.00"));
        QCOMPARE(label("labelPatchCountValue"), countBefore);

        script->dialogHandlers.push_back([&](QDialog &dialog) {
            return runModal(dialog, [&](QDialog &d) {
                d.findChild<QSlider *>(QStringLiteral("horizontalSliderX"))->setValue(2);
                previewThenLeave(d);
            });
        });
        child<QToolButton>("pushButtonModifyPatchCount")->click();
        // Two wished columns give 2 x 10, but only the Y slider's 5 rows showed during the
        // preview.
        QCOMPARE(countDuringPreview, QStringLiteral("2x5")); // the Y slider showed 5 rows
        // The wished columns are back at 0 after leaving.
        QCOMPARE(s.desiredPatchesX, 0);
        QCOMPARE(label("labelPatchCountValue"), countBefore);
    }
    // Each dialog ran once per way of leaving, in the order the buttons were clicked.
    QCOMPARE(script->dialogsRun, (QStringList{QStringLiteral("PatchSettings"), QStringLiteral("PatchCountXY"),
                                              QStringLiteral("PatchSettings"), QStringLiteral("PatchCountXY")}));
}

// The wheel over an unfocused combo box of the side panel scrolls the panel; the
// instrument stays.
void TestMainWindowLayout::wheelScrollsSidePanel()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    child<QRadioButton>("radioButtonAdvanced")->click();
    w.resize(1000, 500); // the pane needs scrolling
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *panel = child<QScrollArea>("scrollArea");
    QScrollBar *bar = panel->verticalScrollBar();
    // The scroll bar gets its range only after the shown window has been laid out, so the check is
    // retried until it has one.
    QTRY_VERIFY(bar->maximum() > 0);
    // Starting at the top means any rise in the value shows that the wheel scrolled the panel.
    bar->setValue(0);
    auto *combo = child<QComboBox>("comboBoxDeviceSelection");
    const QString instrument = combo->currentText();
    QVERIFY(!combo->hasFocus());

    // Builds a vertical wheel event at the widget's centre; -120 is one notch downwards. sendEvent
    // delivers it before returning.
    auto wheel = [](QWidget *target, int delta) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(combo, -120);
    // The instrument text and the window's device are unchanged, while the panel has moved down.
    QCOMPARE(combo->currentText(), instrument);
    QVERIFY(bar->value() > 0);
    QCOMPARE(w.currentDevice(), DevOption::TintoraVestra8mm);
    // StrongFocus takes focus by Tab and by click but not from the wheel, so the wheel does not
    // focus the combo.
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);

    if (qEnvironmentVariableIsSet("TESSARO_SCREENSHOT_DIR"))
        QVERIFY(w.grab().save(qEnvironmentVariable("TESSARO_SCREENSHOT_DIR") + QStringLiteral("/wheel_scrolled.png")));

    // Clicked first (focused), the combo takes the wheel as usual.
    combo->setFocus();
    // Focus may arrive through the event loop, so the check is retried until it holds.
    QTRY_VERIFY(combo->hasFocus());
    wheel(combo, -120);
    QVERIFY(combo->currentText() != instrument);
}

void TestMainWindowLayout::deletePaperAsks()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    auto *papers = child<QComboBox>("comboBoxPaperSize");
    const int count = papers->count();
    // Paper texts carry a size suffix, so only the start of the name is matched. The paper must
    // not be the first entry.
    const int index = papers->findText(QStringLiteral("Tintoradesk Flatbed"), Qt::MatchStartsWith);
    QVERIFY(index > 0);
    papers->setCurrentIndex(index);
    // Combo index and settings list index refer to the same paper, so the name comes from the
    // settings.
    const QString name = w.targetSettings().papers[index].name;

    // Answering No leaves the paper in place; the question is still recorded once.
    script->messageAnswers.push_back(QMessageBox::No);
    child<QToolButton>("pushButtonDelete")->click();
    QCOMPARE(script->messages.size(), 1);
    QCOMPARE(script->messages[0].title, QStringLiteral("Delete paper"));
    // The question reads "Delete paper: " followed by the paper name and " ?".
    QCOMPARE(script->messages[0].text, QStringLiteral("Delete paper: ") + name + QStringLiteral(" ?"));
    QCOMPARE(script->messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(papers->count(), count);

    script->messageAnswers.push_back(QMessageBox::Yes);
    child<QToolButton>("pushButtonDelete")->click();
    QCOMPARE(papers->count(), count - 1);
    QCOMPARE(papers->findText(name, Qt::MatchStartsWith), -1);
    QCOMPARE(papers->count(), int(w.targetSettings().papers.size()));
    // The paper now current gives the page.
    const PaperSize &shown = w.targetSettings().papers[papers->currentIndex()];
    QCOMPARE(w.targetSettings().pageSize, QSizeF(shown.width, shown.height));

    // Deleting every paper brings the instrument's own paper (A4 for the Vestra) back.
    while (papers->count() > 0 && w.targetSettings().papers.size() > 1) {
        script->messageAnswers.push_back(QMessageBox::Yes);
        child<QToolButton>("pushButtonDelete")->click();
    }
    // Deleting the last paper makes the list hold only A4 again, as the page of the current
    // Vestra.
    script->messageAnswers.push_back(QMessageBox::Yes);
    child<QToolButton>("pushButtonDelete")->click();
    QCOMPARE(papers->count(), 1);
    QCOMPARE(papers->currentText(), QStringLiteral("A4 (297x210)"));
    QCOMPARE(w.targetSettings().pageSize, QSizeF(297000, 210000));
}

void TestMainWindowLayout::warningsDialogListsItemsInOrder()
{
    Tessaro &w = startWindow();
    // This fixture has no version, which gives a warning next to the border error.
    load(QStringLiteral("cmyk.ref")); // no version yet
    // A 250 mm left border leaves room for a target below 50 mm: an error.
    child<QRadioButton>("radioButtonAdvanced")->click();
    child<QLineEdit>("lineEditBorderLeft")->setText(QStringLiteral("250"));
    child<QToolButton>("pushButtonSetPaperSize")->click();
    // The list is bound by reference, so later reads see the window's list as it is at that
    // moment.
    const QList<ValidationFinding> &items = w.validationMessages();
    QVERIFY(items.size() >= 2);
    QSet<int> kinds;
    for (const ValidationFinding &item : items)
        kinds.insert(item.kind);
    QVERIFY(kinds.contains(ValidationFinding::eError) && kinds.contains(ValidationFinding::eWarning));

    // Each of the three counter buttons opens a dialog listing all findings, not only its own
    // kind: the row count equals the full list.
    for (const char *button : {"pushButtonInfo", "pushButtonWarnings", "pushButtonErrors"}) {
        bool checked = false;
        script->dialogHandlers.push_back([&](QDialog &dialog) {
            return runModal(dialog, [&](QDialog &d) {
                auto *table = d.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
                QCOMPARE(table->rowCount(), int(items.size()));
                for (int row = 0; row < table->rowCount(); ++row) {
                    // Rows follow the window's order of findings, with the title in column 0 and
                    // the description in column 1.
                    QCOMPARE(table->item(row, 0)->text(), items[row].title);
                    QCOMPARE(table->item(row, 1)->text(), items[row].description);
                    QVERIFY(table->item(row, 1)->icon().isNull());
                    // Indexed by kind: error at 0, warning at 1, info at 2.
                    static const char *const artwork[] = {":/Buttons/Resources/Images/error.png",
                                                          ":/Buttons/Resources/Images/warning.png",
                                                          ":/Buttons/Resources/Images/info.png"};
                    QCOMPARE(iconImage(table->item(row, 0)->icon()),
                             iconImage(QIcon(QString::fromLatin1(artwork[items[row].kind]))));
                }
                // The flag shows that the handler ran and did all its checks before OK.
                checked = true;
                d.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            });
        });
        child<QToolButton>(button)->click();
        QVERIFY2(checked, button);
    }
    // The script ran one dialog per button.
    QCOMPARE(script->dialogsRun.size(), 3);
    // The dialog only shows: the findings are the same afterwards.
    QCOMPARE(w.validationMessages().size(), items.size());
}

void TestMainWindowLayout::pageShowsPatchesAndTurnsPages()
{
    Tessaro &w = startWindow();
    // The page widget exists before any reference is loaded, inside the page holder, with nothing
    // to draw.
    TargetPage *page = w.page();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("targetPage"));
    QCOMPARE(page->parentWidget(), child<QWidget>("pageHolder"));
    QVERIFY(!page->grid()); // nothing to show before a reference

    load(QStringLiteral("cmyk20.ref"));
    // Loading keeps the same page widget and gives it a grid.
    QCOMPARE(w.page(), page);
    QVERIFY(page->grid());
    QCOMPARE(label("labelPage"), QStringLiteral("Page 1/1"));
    int placed = 0;
    // Counts the cells that hold a set: 20 of the 25 cells of the 5 x 5 grid.
    for (int i = 0; i < page->grid()->patchCount(); ++i)
        placed += page->grid()->patchAtIndex(i)->set != nullptr;
    QCOMPARE(placed, 20);
    QCOMPARE(page->grid()->columns, 5); // 5 rows for the minimum target size
    QCOMPARE(page->grid()->rows, 5);
    QCOMPARE(w.patchOrderFlags(), int(TargetPage::RowByRow));
    // Shown, the page fills the page area with the paper's proportions and sets the scale.
    w.resize(1280, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The page keeps 10 px clear inside the page area. It touches that limit in at least one
    // direction and exceeds it in neither.
    const QSize area = child<QWidget>("scrollArea_2")->size();
    QTRY_VERIFY(page->width() == area.width() - 10 || page->height() == area.height() - 10);
    QVERIFY(page->width() <= area.width() - 10 && page->height() <= area.height() - 10);
    // Height follows the paper's 210/297 ratio to within 1 px; a 1000 px wide page is about 707 px
    // high.
    QVERIFY(qAbs(page->width() * 210.0 / 297.0 - page->height()) <= 1.0);
    // The scale is pixels per unit, the smaller of width/297000 and height/210000, so the whole
    // paper fits.
    QCOMPARE(w.targetSettings().scaleFactor, std::min(page->width() / 297000.0, page->height() / 210000.0));
    QVERIFY(page->isVisible());

    // 2 x 3 patches per page: 4 pages.
    w.targetSession().liveRecord().desiredPatchesX = 2;
    w.targetSession().liveRecord().desiredPatchesY = 3;
    touch();
    QCOMPARE(w.targetSettings().numberOfPages, 4);
    QCOMPARE(label("labelPage"), QStringLiteral("Page 1/4"));
    auto *slider = child<QSlider>("horizontalSliderPage");
    // Pages are numbered from 1, so the slider's maximum is the page count.
    QCOMPARE(slider->maximum(), 4);
    QCOMPARE(page->grid()->patchCount(), 4 * 2 * 3);
    // Moving the slider turns the painted page, the label and the footer text together.
    slider->setValue(3);
    QCOMPARE(label("labelPage"), QStringLiteral("Page 3/4"));
    QCOMPARE(page->page(), 3);
    QVERIFY(page->footerText().endsWith(QStringLiteral(" Page 3 of 4")));

    // Any change returns to page 1; the order flags follow the boxes.
    child<QRadioButton>("radioButtonAdvanced")->click();
    // Ticking the box is a change, so the slider goes back to page 1 and the order flags gain the
    // mirror.
    child<QCheckBox>("checkBoxFlipHorizontal")->click();
    QCOMPARE(slider->value(), 1);
    QCOMPARE(page->page(), 1);
    QCOMPARE(label("labelPage"), QStringLiteral("Page 1/4"));
    QCOMPARE(w.patchOrderFlags(), int(TargetPage::RowByRow | TargetPage::MirrorLeftRight));
    // Mirrored left to right: the first set sits in the last column.
    QCOMPARE(page->grid()->patchAt(1, 0, 1)->set, w.currentReference()->GetSet(0));
}

void TestMainWindowLayout::sampleReferenceOnScreen()
{
    // The shipped CMYK sample: 1485 patches over several pages of a Vestra 8 mm target.
    const QString sample = QStringLiteral(VANTREL_TEST_DATA_DIR "/../../samples/references/CMYK_1485.ref");
    // The test is skipped, not failed, when the shipped samples are absent.
    if (!QFileInfo::exists(sample))
        QSKIP("the sample references are not in this tree");
    Tessaro &w = startWindow();
    script->openAnswers.push_back(sample);
    w.selectReferenceFile();
    QCOMPARE(w.currentReferencePath(), sample);
    // Every set of the sample becomes a patch, over more than one page.
    QCOMPARE(w.targetSettings().patchCount, 1485);
    const TargetSettings &s = w.targetSettings();
    QVERIFY(s.numberOfPages > 1);
    QCOMPARE(label("labelPage"), QStringLiteral("Page 1/%1").arg(s.numberOfPages));
    QCOMPARE(label("labelPatchCountValue"), QStringLiteral("%1x%2").arg(s.patchesX).arg(s.patchesY));

    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TargetPage *page = w.page();
    // Retried until the shown window has laid out the page wider than 400 px.
    QTRY_VERIFY(page->width() > 400);
    const QImage shot = page->grab().toImage();
    // The first patches of the sample are light ink ramps; the page holds far more colours
    // than the white paper, black marks and grey text of a page without patches.
    QSet<QRgb> colours;
    // Every third pixel in each direction is sampled, about a ninth of the page, to count distinct
    // colours.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    // The message gives the number of colours found, for a failing run.
    QVERIFY2(colours.size() > 200, qPrintable(QString::number(colours.size())));

    // TESSARO_SCREENSHOT names a file for the whole window.
    if (qEnvironmentVariableIsSet("TESSARO_SCREENSHOT")) {
        // Pending events are processed before the grab so that the window is drawn up to date.
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(qEnvironmentVariable("TESSARO_SCREENSHOT"), "PNG"));
    }
}

// The command line paints its pages for a page sized for the window's page area at the
// window's initial size; a window shown at that size must give its page the same size and
// scale, or targets saved without the window would differ from the window's.
void TestMainWindowLayout::headlessPageMatchesTheWindowsPage()
{
    Tessaro &w = startWindow();
    // The window is laid out and shown without appearing on screen, which is enough for its sizes.
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    load(QStringLiteral("cmyk20.ref"));
    // At the window's initial size, its page area has exactly the size the headless writer
    // assumes.
    QCOMPARE(child<QWidget>("scrollArea_2")->size(),
             QSize(HeadlessTargetWriter::kPageAreaWidth, HeadlessTargetWriter::kPageAreaHeight));

    const TargetSettings &settings = w.targetSettings();
    // The headless path computes the page size from the same settings and area.
    const QSize headless =
        PagePainter::fittedSize(settings, QSize(HeadlessTargetWriter::kPageAreaWidth, HeadlessTargetWriter::kPageAreaHeight));
    // The shown page, its painter and the computed size all agree, and so does the scale.
    QCOMPARE(headless, w.page()->size());
    QCOMPARE(w.page()->painter().screenSize(), headless);
    QCOMPARE(PagePainter::scaleFor(settings, headless.width(), headless.height(), 0.0), settings.scaleFactor);
}

void TestMainWindowLayout::windowFitsSmallScreens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("advanced");
    QTest::newRow("1024x768 easy") << QSize(1024, 768) << false;
    QTest::newRow("1024x768 advanced") << QSize(1024, 768) << true;
    // An invalid size keeps the window at its initial size instead of resizing it.
    QTest::newRow("initial size advanced") << QSize() << true;
}

// On a screen of 1024 x 768 the window takes the screen's size, and every text of every
// instrument's controls, its paper names and a four-digit resolution are readable.
void TestMainWindowLayout::windowFitsSmallScreens()
{
    QFETCH(QSize, size);
    QFETCH(bool, advanced);
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    if (advanced)
        child<QRadioButton>("radioButtonAdvanced")->click();
    // A four-digit resolution is typed so that the width of its edit is checked too.
    child<QLineEdit>("lineEditDpi")->setText(QStringLiteral("1200"));
    w.setAttribute(Qt::WA_DontShowOnScreen);
    if (size.isValid())
        w.resize(size);
    w.show();
    // Processing events lets the shown window lay out before sizes are compared.
    QCoreApplication::processEvents();
    if (size.isValid())
        QCOMPARE(w.size(), size);
    if (qEnvironmentVariableIsSet("TESSARO_SCREENSHOT_DIR"))
        QVERIFY(w.grab().save(qEnvironmentVariable("TESSARO_SCREENSHOT_DIR") + QStringLiteral("/fit_") +
                              QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')) +
                              QStringLiteral(".png")));
    auto *combo = child<QComboBox>("comboBoxDeviceSelection");
    // Every instrument is chosen in turn, since each one shows different controls and texts.
    for (int i = 0; i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Activating the layout updates geometries at once, so the measurements see the new
        // instrument's controls.
        if (w.layout())
            w.layout()->activate();
        const QStringList cut = cutTexts(w);
        // The failure message names the instrument and every cut text.
        QVERIFY2(cut.isEmpty(), qPrintable(combo->currentText() + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
    }
}

// Every text button of the window takes the focus from the keyboard, shows it, and is
// clicked by Return and by Enter.
void TestMainWindowLayout::buttonsTakeFocusAndEnter()
{
    Tessaro &w = startWindow();
    load(QStringLiteral("cmyk20.ref"));
    child<QRadioButton>("radioButtonAdvanced")->click();
    child<QLineEdit>("lineEditTargetName")->setText(QStringLiteral("keys"));
    w.show();
    // Keyboard focus reaches widgets only in the active window, so the test waits until it is
    // active.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    int buttons = 0;
    // Only text-only tool buttons that are shown and enabled are tried.
    for (QToolButton *button : w.findChildren<QToolButton *>()) {
        if (button->toolButtonStyle() != Qt::ToolButtonTextOnly || !button->isVisible() || !button->isEnabled())
            continue;
        ++buttons;
        const QString name = button->objectName();
        // The policy must include tabbing; a bare click policy fails here.
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(name));
        // Focus is moved to the version edit first, so the first image shows the button without
        // focus.
        child<QLineEdit>("lineEditVersion")->setFocus();
        QTRY_VERIFY(!button->hasFocus());
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2(button->hasFocus(), qPrintable(name));
        // The focused button must draw differently from the unfocused one.
        QVERIFY2(button->grab().toImage() != plain, qPrintable(name + QStringLiteral(" shows no focus")));
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // A new spy for each key counts only that key's clicks; each key must click exactly
            // once.
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key);
            QVERIFY2(clicked.count() == 1, qPrintable(name + QStringLiteral(" ignores key %1").arg(key)));
        }
        // Checkable buttons are left unchecked before the next button is tried.
        if (button->isCheckable() && button->isChecked())
            button->click();
    }
    // At least eight buttons must have been tried, so an empty loop cannot pass.
    QVERIFY(buttons >= 8);
}

// Creates the application, runs the slots, and returns the result. The .moc include that follows
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindowLayout)
#include "tst_mainwindow_layout.moc"
