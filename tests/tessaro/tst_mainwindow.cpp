// Widget tests of the main window: defaults, reference loading and its failures, the
// black-ink and channel questions, the mode switch, the ".temp" working copies and the
// user settings file carried from one start to the next. Every test runs on a fresh,
// empty documents folder; every modal question is answered by a script.
#include "MainWindowTestSupport.h"

#include "LabToSpectralUtil.h"
#include "SuiteEnvironment.h"
#include "UserInteraction.h"
#include "UserSettingsFile.h"
#include "ChannelsColorPicker.h"
#include "ColorPickerItem.h"
#include "TargetPage.h"
#include "Tessaro.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPixmap>
#include <QSaveFile>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// Drives the main window through the scripted user interaction from the test support code, so no
// modal box or file dialog ever blocks. init gives each test a new temporary folder and
// environment, startWindow builds the window on them, and cleanup tears them down in reverse. Each
// test queues answers, dialog handlers and file names on the script before the action that will
// need them, then checks the window's widgets by object name. It also checks the script's records
// of the questions asked and the dialogs run. The helpers browse, text, hidden and countMessages
// keep those checks short.
const QString kUnsavedTitle = QStringLiteral("Unsaved changes");
// Fixed first part of the load-failure box; the reader's own reason follows after a blank line.
const QString kLoadFailed = QStringLiteral("Failed to load reference file.\nWrong file format.");
// Fixed first part of the box shown when a reference has no device values to print.
const QString kNoValues = QStringLiteral("The selected reference file contains no RGB, CMYK or N-color values.");

// Index of the combo item holding `option`, -1 when none does.
int deviceItem(const QComboBox *combo, DevOption option)
{
    // Returns the first match, so a duplicate option further down is never reported.
    for (int i = 0; i < combo->count(); ++i) {
        // Items whose data does not convert to a DevOption are skipped, not counted as a match.
        DevOption item;
        if (devOptionFromVariant(combo->itemData(i), &item) && item == option)
            return i;
    }
    return -1;
}

} // namespace

// QtTest runs each private slot as one test, calling init before it and cleanup after it; the
// _data slots feed table rows to the test of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultsShown();
    void loadReference_data();
    void loadReference();
    void failedLoadKeepsPrevious_data();
    void failedLoadKeepsPrevious();
    void cancelledOpenKeepsEverything();
    void unsavedQuestionNoKeepsReference();
    void cancelBlackInkKeepsPrevious();
    void targetRenamedAfterFile();
    void settingsRestoredAtNextStart();
    void wrongMagicIgnored();
    void unreadableLibraryWarns();
    void modeSwitch();
    void previewWritesTempCopyDeletedOnClose();
    void updateWithChannelsOverwrites();
    void updateWithChannelsSaveAsTakesSecondName();
    void readVerticallyKeepsPatchSettings();
    void blackInkAnswerKeptOnReload();
    void blackFoundInNColourReference();
    void targetNameTypedPerKeystroke();
    void rendersWithReference();
    void pdfChoiceTakesEveryReference();

private:
    // Replaces any window already open and returns the new one; the reference is valid until the
    // next startWindow or cleanup.
    Tessaro &startWindow();
    // Copies fixture `name` into the temporary folder, optionally under the name `as`, and returns
    // the copy's path, so tests may change or overwrite it freely.
    QString fixture(const QString &name, const QString &as = QString());
    // Opens `path` through the Browse button; answers the unsaved-changes question with
    // Yes when a reference is loaded.
    void browse(const QString &path);
    QString appData() const { return environment->appDataFolder(); }
    // Text of the QLabel or else the QLineEdit with this object name.
    QString text(const char *label) const;
    // True when the named widget is hidden or does not exist.
    bool hidden(const char *name) const;
    // Number of recorded message boxes whose title equals `title`.
    int countMessages(const QString &title) const;

    // Owns the temporary folder that stands in for the documents folder; deleting it removes every
    // file a test wrote.
    std::unique_ptr<QTemporaryDir> root;
    // Optional so it can be built in init only after the platform paths exist, and dropped before
    // the folder goes.
    std::optional<SuiteEnvironment> environment;
    // The window under test; startWindow replaces it.
    std::unique_ptr<Tessaro> window;
    // Interaction script of the current window; the test only reads and fills it and never deletes
    // it.
    ScriptedUserInteraction *script = nullptr;
};

void TestMainWindow::initTestCase()
{
    // Done once for the whole run; a failure here fails every test.
    QVERIFY(mainwindowtest::initColorUtil());
}

void TestMainWindow::init()
{
    root = std::make_unique<QTemporaryDir>();
    SuitePlatform platform;
    // A failed platform setup ends init early, leaving `environment` empty, and QtTest then skips
    // the test function.
    QVERIFY(mainwindowtest::makePlatform(*root, platform));
    environment.emplace(platform);
}

void TestMainWindow::cleanup()
{
    // The window goes first because it uses the script and the environment; the environment then
    // goes before the folder it points into.
    window.reset();
    script = nullptr;
    environment.reset();
    root.reset();
}

Tessaro &TestMainWindow::startWindow()
{
    // The old window is destroyed before the new one is built, so two windows never share the
    // settings file or the script at once.
    window.reset();
    window = mainwindowtest::scriptedWindow(*environment, script);
    return *window;
}

QString TestMainWindow::fixture(const QString &name, const QString &as)
{
    return mainwindowtest::copyFixture(*root, name, as);
}

void TestMainWindow::browse(const QString &path)
{
    // The unsaved-changes question is asked only when a reference is already loaded. Queuing Yes
    // only then keeps the script's answer queue in step, because an unused answer would be taken
    // by the next question.
    if (!window->currentReferencePath().isEmpty())
        script->messageAnswers.push_back(QMessageBox::Yes);
    script->openAnswers.push_back(path);
    window->selectReferenceFile();
}

QString TestMainWindow::text(const char *name) const
{
    // Labels are searched first, so a label and a line edit of the same name resolve to the label.
    auto *label = window->findChild<QLabel *>(QString::fromLatin1(name));
    if (label)
        return label->text();
    auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(name));
    // A visible placeholder instead of a null dereference, so a wrong name fails the comparison
    // with a readable value.
    return edit ? edit->text() : QStringLiteral("<no such control>");
}

bool TestMainWindow::hidden(const char *name) const
{
    auto *widget = window->findChild<QWidget *>(QString::fromLatin1(name));
    // A missing widget counts as hidden, so hidden() alone cannot tell a typo from a hidden
    // widget.
    return !widget || widget->isHidden();
}

int TestMainWindow::countMessages(const QString &title) const
{
    int n = 0;
    // The bool comparison adds 0 or 1 for each recorded box.
    for (const MessageRequest &request : std::as_const(script->messages))
        n += request.title == title;
    return n;
}

void TestMainWindow::defaultsShown()
{
    Tessaro &w = startWindow();
    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Create Color Target"));
    QCOMPARE(w.findChild<QComboBox *>("comboBoxDeviceSelection")->currentText(), QStringLiteral("Tintora Vestra 8mm"));
    // The device and paper counts are the built-in lists with no user settings file in the fresh
    // folder.
    QCOMPARE(w.findChild<QComboBox *>("comboBoxDeviceSelection")->count(), 13);
    QCOMPARE(w.findChild<QComboBox *>("comboBoxPaperSize")->currentText(), QStringLiteral("A4 (297x210)"));
    QCOMPARE(w.findChild<QComboBox *>("comboBoxPaperSize")->count(), 7);
    // The single error is the "Open Reference" finding checked below; nothing else is validated
    // before a reference exists.
    QCOMPARE(text("labelErrorNo"), QStringLiteral("1"));
    QCOMPARE(text("labelWarningNo"), QStringLiteral("0"));
    QCOMPARE(text("labelInfoNo"), QStringLiteral("0"));
    QCOMPARE(w.validationMessages().size(), 1);
    QCOMPARE(w.validationMessages()[0].kind, int(ValidationFinding::eError));
    QCOMPARE(w.validationMessages()[0].title, QStringLiteral("Open Reference"));
    QCOMPARE(w.validationMessages()[0].description, QStringLiteral("Use the Browse button to open a reference file."));
    QCOMPARE(text("labelPage"), QStringLiteral("Page 1/1"));
    QCOMPARE(text("lineEditDpi"), QStringLiteral("300"));
    QCOMPARE(text("labelColorSpaveValue"), QStringLiteral("none"));
    QVERIFY(!w.findChild<QToolButton *>("pushButtonSaveTarget")->isEnabled());
    QVERIFY(w.findChild<QRadioButton *>("radioButtonChart")->isChecked());
    QVERIFY(w.findChild<QRadioButton *>("radioButtonTiff")->isChecked());
    QVERIFY(w.findChild<QRadioButton *>("radioButtonEasy")->isChecked());
    QVERIFY(w.isEasyMode());
    QVERIFY(!w.findChild<QLineEdit *>("lineEditRefFile")->isEnabled());
    QCOMPARE(w.findChild<QLineEdit *>("lineEditTargetName")->maxLength(), 20);
    QCOMPARE(w.findChild<QLineEdit *>("lineEditVersion")->maxLength(), 15);
    QCOMPARE(w.findChild<QLineEdit *>("lineEditPrinterMedia")->maxLength(), 20);
    // Only the reference group is left in the pane.
    QVERIFY(!hidden("groupBoxReferenceFile"));
    // Every one of these must be hidden before a reference is loaded; the group name is passed as
    // the failure message.
    for (const char *name : {"widgetMode", "groupBoxMeasurementDevice", "groupBoxTargetInfo", "groupBoxTargetOptions",
                             "groupBoxPaperSize", "groupBoxPatchSettings", "groupBoxComment", "modifyButton",
                             "checkBoxIdFromRefFile", "checkBoxNameFromRefFile", "checkBoxAddVerificationPatches"})
        QVERIFY2(hidden(name), name);
    QVERIFY(w.findChild<QWidget *>("pageHolder"));
    // Starting the window must not ask anything, so no answers need to be queued for it.
    QVERIFY(script->messages.isEmpty());
}

// One row per fixture: expected colour-space text, patch count, the three use flags, and whether
// the output is forced to DCS, the black-ink question and the channel dialog come up, and a
// display model is built.
void TestMainWindow::loadReference_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("colorSpace");
    QTest::addColumn<int>("patches");
    QTest::addColumn<bool>("useRGB");
    QTest::addColumn<bool>("useCMYK");
    QTest::addColumn<bool>("useNColor");
    QTest::addColumn<bool>("dcsForced");
    QTest::addColumn<bool>("blackInkAsked");
    QTest::addColumn<bool>("channelDialogOpened");
    QTest::addColumn<bool>("displayModel");

    QTest::newRow("CMYK") << "cmyk.ref" << "CMYK" << 6 << false << true << false << false << false << false << true;
    QTest::newRow("RGB") << "rgb.txt" << "RGB" << 4 << true << false << false << false << false << false << false;
    QTest::newRow("RGB with CMYK") << "rgb_cmyk.txt" << "RGB" << 3 << true << true << false << false << false << false << true;
    // Only the pure N-colour file lacks both CMYK and channel information, so only it forces DCS
    // and opens both dialogs; with three inks it has no black, hence the black-ink question.
    QTest::newRow("N-colour") << "ncolor.txt" << "NColor: 3" << 5 << false << false << true << true << true << true << true;
    // Has inks too but brings its own channel information, so neither dialog opens.
    QTest::newRow("CMYK + spots") << "cmyk_spot.txt" << "CMYK + NColor: 2" << 3 << false << false << true << false
                                  << false << false << true;
}

void TestMainWindow::loadReference()
{
    QFETCH(QString, file);
    QFETCH(QString, colorSpace);
    QFETCH(int, patches);
    QFETCH(bool, useRGB);
    QFETCH(bool, useCMYK);
    QFETCH(bool, useNColor);
    QFETCH(bool, dcsForced);
    QFETCH(bool, blackInkAsked);
    QFETCH(bool, channelDialogOpened);
    QFETCH(bool, displayModel);

    Tessaro &w = startWindow();
    // Handlers are queued in the order the window opens its dialogs, black ink before channels,
    // which matches expectedDialogs below.
    if (blackInkAsked) {
        script->dialogHandlers.push_back([](QDialog &dialog) {
            // The handler fills the dialog's field itself and returns the exec result, so 60 must
            // come back as blackInkPercent.
            dialog.findChild<QLineEdit *>(QStringLiteral("maxInk"))->setText(QStringLiteral("60"));
            dialog.accept();
            return int(QDialog::Accepted);
        });
    }
    if (channelDialogOpened)
        script->dialogHandlers.push_back([](QDialog &) { return int(QDialog::Rejected); });
    const QString path = fixture(file);
    browse(path);

    QVERIFY(w.currentReference());
    QCOMPARE(w.currentReferencePath(), path);
    QCOMPARE(w.targetSettings().referenceFile, path);
    QCOMPARE(text("labelColorSpaveValue"), colorSpace);
    QCOMPARE(text("labelPatchesValue"), QString::number(patches));
    QCOMPARE(w.targetSettings().patchCount, patches);
    QCOMPARE(w.targetSettings().useRGB, useRGB);
    QCOMPARE(w.targetSettings().useCMYK, useCMYK);
    QCOMPARE(w.targetSettings().useNColor, useNColor);
    // completeBaseName drops only the last suffix, so "cmyk.ref" gives "cmyk" for both the
    // reference box and the target name.
    const QString base = QFileInfo(path).completeBaseName();
    QCOMPARE(text("lineEditRefFile"), base);
    QCOMPARE(text("lineEditTargetName"), base);
    QCOMPARE(w.targetSettings().targetName, base);

    // A forced DCS output checks PS and disables both TIFF and the 16-bit box; otherwise TIFF
    // stays the checked, enabled default.
    QCOMPARE(w.findChild<QRadioButton *>("radioButtonPS")->isChecked(), dcsForced);
    QCOMPARE(w.findChild<QRadioButton *>("radioButtonTiff")->isChecked(), !dcsForced);
    QCOMPARE(w.findChild<QRadioButton *>("radioButtonTiff")->isEnabled(), !dcsForced);
    QCOMPARE(w.findChild<QCheckBox *>("checkBox16Bit")->isEnabled(), !dcsForced);
    // The modify button appears exactly when the reference uses inks.
    QCOMPARE(!hidden("modifyButton"), useNColor);

    // Built in an immediately called lambda so the expected list can be const.
    const QStringList expectedDialogs = [&] {
        QStringList d;
        if (blackInkAsked)
            d << QStringLiteral("BlackInkOptionsDialog");
        if (channelDialogOpened)
            d << QStringLiteral("ChannelsColorPicker");
        return d;
    }();
    QCOMPARE(script->dialogsRun, expectedDialogs);
    if (blackInkAsked)
        QCOMPARE(w.currentReference()->blackInkPercent, 60);
    if (channelDialogOpened) {
        QVERIFY(w.channelsColorPicker());
        QCOMPARE(w.channelsColorPicker()->rows().size(), 3);
    }

    // Loaded state: saving possible, the pane opened in Easy mode, the version warning only.
    QVERIFY(w.findChild<QToolButton *>("pushButtonSaveTarget")->isEnabled());
    for (const char *name : {"widgetMode", "groupBoxMeasurementDevice", "groupBoxTargetInfo", "groupBoxPaperSize",
                             "groupBoxPatchSettings"})
        QVERIFY2(!hidden(name), name);
    for (const char *name : {"groupBoxTargetOptions", "groupBoxComment", "widgetPaperBorder",
                             "checkBoxAddVerificationPatches"})
        QVERIFY2(hidden(name), name);
    // Easy mode offers no Custom device item; Advanced mode adds it, as modeSwitch checks.
    QCOMPARE(deviceItem(w.findChild<QComboBox *>("comboBoxDeviceSelection"), DevOption::Custom), -1);
    // The few patches of these fixtures still make the Vestra's 50 x 50 mm target (the grid
    // keeps empty cells); no version is given yet.
    QCOMPARE(text("labelErrorNo"), QStringLiteral("0"));
    QCOMPARE(text("labelWarningNo"), QStringLiteral("1"));
    QCOMPARE(text("labelInfoNo"), QStringLiteral("0"));
    QCOMPARE(w.validationMessages().size(), 1);
    QCOMPARE(w.validationMessages()[0].title, QStringLiteral("Version"));
    // Sizes are in thousandths of a millimetre, so 50000 is 50 mm on each side.
    QVERIFY(w.targetSettings().targetSize.width() >= 50000 && w.targetSettings().targetSize.height() >= 50000);

    // Colour references got their display model from the installed library without a box.
    QCOMPARE(bool(w.currentReference()->spectralUtil), displayModel);
    // The library file must have been written to the app data folder, and the model carries one
    // spectrum per colorant.
    if (w.currentReference()->spectralUtil) {
        QVERIFY(QFileInfo::exists(appData() + QStringLiteral("/MulticolorReference.txt")));
        const LabToSpectralUtil &model = *w.currentReference()->spectralUtil;
        QCOMPARE(model.colorantSpectra.size(), w.currentReference()->colorantLab.size());
        if (w.currentReference()->isCMYK)
            QVERIFY(!model.colorantSpectra.empty());
    }
    // Neither the library warning nor an error box may appear on a good load.
    QCOMPARE(countMessages(QStringLiteral("Quorvane Vantrel")), 0);
    QCOMPARE(countMessages(QStringLiteral("Reference file error")), 0);
}

void TestMainWindow::failedLoadKeepsPrevious_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    // For this file only the prefix up to the file name is fixed; the reader's text after it is
    // not checked.
    QTest::newRow("not a reference") << "not_a_reference.txt" << kLoadFailed << "not_a_reference.txt: ";
    QTest::newRow("no device values") << "lab_only.txt" << kNoValues
                                      << "lab_only.txt: no device value fields (RGB_, CMYK_ or ink fields) in the data format";
}

void TestMainWindow::failedLoadKeepsPrevious()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    Tessaro &w = startWindow();
    const QString good = fixture(QStringLiteral("cmyk.ref"));
    browse(good);
    const ReferenceFileData *before = w.currentReference();
    QVERIFY(before);

    // The first load left a reference, so browse queues Yes for the unsaved-changes question that
    // comes before the failed read.
    browse(fixture(file));
    // Two boxes: the unsaved-changes question, then the critical error.
    QCOMPARE(script->messages.size(), 2);
    QCOMPARE(script->messages[0].title, kUnsavedTitle);
    QCOMPARE(script->messages[1].icon, QMessageBox::Critical);
    QCOMPARE(script->messages[1].title, QStringLiteral("Reference file error"));
    // The fixed text, then the reader's reason under it.
    QVERIFY2(script->messages[1].text.startsWith(message + QStringLiteral("\n\n") + reason),
             qPrintable(script->messages[1].text));
    // The same object, not just equal data: a failed read must not replace or reload the current
    // reference.
    QCOMPARE(w.currentReference(), before);
    QCOMPARE(w.currentReferencePath(), good);
    QCOMPARE(w.targetSettings().referenceFile, good);
    QCOMPARE(text("lineEditRefFile"), QStringLiteral("cmyk"));
    QCOMPARE(text("labelColorSpaveValue"), QStringLiteral("CMYK"));
    QCOMPARE(text("labelPatchesValue"), QStringLiteral("6"));
}

void TestMainWindow::cancelledOpenKeepsEverything()
{
    Tessaro &w = startWindow();
    // An empty name is what a cancelled file dialog returns.
    script->openAnswers.push_back(QString());
    w.selectReferenceFile();
    QCOMPARE(script->openRequests.size(), 1);
    QCOMPARE(script->openRequests[0].caption, QStringLiteral("Select reference or target definition file..."));
    // With no reference loaded the dialog opens in the app data folder.
    QCOMPARE(script->openRequests[0].folder, appData());
    QVERIFY(script->openRequests[0].filter.startsWith(QStringLiteral("Reference files (")));
    QVERIFY(!w.currentReference());
    QVERIFY(w.currentReferencePath().isEmpty());

    // A chosen file that does not exist is no choice either.
    script->openAnswers.push_back(root->filePath(QStringLiteral("missing.ref")));
    w.selectReferenceFile();
    QVERIFY(!w.currentReference());
    QVERIFY(w.currentReferencePath().isEmpty());
    // Neither case shows an error or a question.
    QVERIFY(script->messages.isEmpty());
}

void TestMainWindow::unsavedQuestionNoKeepsReference()
{
    Tessaro &w = startWindow();
    const QString good = fixture(QStringLiteral("cmyk.ref"));
    browse(good);
    const ReferenceFileData *before = w.currentReference();
    // No is queued first, since the question comes before the file dialog.
    script->messageAnswers.push_back(QMessageBox::No);
    script->openAnswers.push_back(fixture(QStringLiteral("rgb.txt")));
    w.selectReferenceFile();
    QCOMPARE(script->messages.size(), 1);
    QCOMPARE(script->messages[0].icon, QMessageBox::Warning);
    QCOMPARE(script->messages[0].title, kUnsavedTitle);
    QVERIFY(script->messages[0].text.startsWith(QStringLiteral("If you open a new reference file")));
    // Only the first load's file dialog was shown; answering No stops before a second one, so the
    // queued name stays unused.
    QCOMPARE(script->openRequests.size(), 1); // the first load's only
    QCOMPARE(w.currentReference(), before);
}

void TestMainWindow::cancelBlackInkKeepsPrevious()
{
    Tessaro &w = startWindow();
    const QString good = fixture(QStringLiteral("cmyk.ref"));
    browse(good);
    const ReferenceFileData *before = w.currentReference();
    // Rejecting the black-ink dialog abandons the new load.
    script->dialogHandlers.push_back([](QDialog &dialog) {
        dialog.reject();
        return int(QDialog::Rejected);
    });
    // browse queues Yes for the unsaved question, so the only refusal tested is the black-ink one.
    browse(fixture(QStringLiteral("ncolor.txt")));
    QCOMPARE(script->dialogsRun, QStringList{QStringLiteral("BlackInkOptionsDialog")});
    QCOMPARE(w.currentReference(), before);
    QCOMPARE(w.currentReferencePath(), good);
    QCOMPARE(text("lineEditRefFile"), QStringLiteral("cmyk"));
    QCOMPARE(text("labelColorSpaveValue"), QStringLiteral("CMYK"));
    QCOMPARE(text("lineEditTargetName"), QStringLiteral("cmyk"));
    QVERIFY(w.findChild<QRadioButton *>("radioButtonTiff")->isChecked());
    QVERIFY(w.findChild<QRadioButton *>("radioButtonTiff")->isEnabled());
    // The previous CMYK state is fully restored, including the TIFF format and no modify button.
    QVERIFY(hidden("modifyButton"));
}

void TestMainWindow::targetRenamedAfterFile()
{
    Tessaro &w = startWindow();
    browse(fixture(QStringLiteral("rgb.txt")));
    auto *name = w.findChild<QLineEdit *>("lineEditTargetName");
    // selectAll makes the typed text replace the loaded name instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("My own name"));
    QCOMPARE(w.targetSettings().targetName, QStringLiteral("My own name"));
    // A new load always renames the target after the new file, even after the user typed a name.
    browse(fixture(QStringLiteral("cmyk.ref"), QStringLiteral("patches.ref")));
    QCOMPARE(name->text(), QStringLiteral("patches"));
    QCOMPARE(w.targetSettings().targetName, QStringLiteral("patches"));
}

void TestMainWindow::settingsRestoredAtNextStart()
{
    // A settings file with a user paper that is not selected.
    TargetSettings stored;
    // The four border values are in the same thousandths of a millimetre as the size: 3000 shows
    // as 3 in the left box and 2000 as 2 in the bottom box below.
    stored.papers.append(PaperSize(QStringLiteral("Poster"), 420000, 297000, 1000, 2000, 3000, 4000));
    stored.deviceVestra = true;
    stored.aperture8mm = false;
    stored.aperture6mm = true;
    stored.targetVersion = QStringLiteral("v2");
    // Written before any window starts, so the first window reads it on start-up.
    QVERIFY(UserSettingsFile::save(stored, *environment));

    {
        Tessaro &w = startWindow();
        auto *papers = w.findChild<QComboBox *>("comboBoxPaperSize");
        // Seven built-in papers plus the stored one; the stored paper is listed but not selected.
        QCOMPARE(papers->count(), 8);
        QCOMPARE(papers->currentText(), QStringLiteral("A4 (297x210)"));
        // The stored 6 mm aperture picks the 6 mm entry of the same device.
        QCOMPARE(w.findChild<QComboBox *>("comboBoxDeviceSelection")->currentText(),
                 QStringLiteral("Tintora Vestra 6mm"));
        QCOMPARE(text("lineEditVersion"), QStringLiteral("v2"));
        // Index 7 is the eighth entry, the stored "Poster".
        papers->setCurrentIndex(7);
        QCOMPARE(w.targetSettings().pageSize, QSizeF(420000, 297000));
        QCOMPARE(w.targetSettings().borderLeft, 3000.0);
        QCOMPARE(text("lineEditBorderLeft"), QStringLiteral("3"));
        QTest::keyClicks(w.findChild<QLineEdit *>("lineEditPrinterMedia"), QStringLiteral("Press 4"));
        w.findChild<QCheckBox *>("checkBoxRandom")->click();
        // Saves the paper choice, the typed media name and the random flag for the next start.
        QVERIFY(w.saveUserSettings());
        // Destroys the first window before the next one starts, as a real restart would; `w` is
        // not used after this.
        window.reset();
    }

    Tessaro &again = startWindow();
    auto *papers = again.findChild<QComboBox *>("comboBoxPaperSize");
    QCOMPARE(papers->count(), 8);
    QCOMPARE(papers->itemText(7), QStringLiteral("Poster (420x297)"));
    // The wiring applies the instrument's defaults, which select the Vestra's own paper.
    QCOMPARE(papers->currentText(), QStringLiteral("A4 (297x210)"));
    QCOMPARE(again.targetSettings().papers[7].selected, false);
    QCOMPARE(again.targetSettings().papers[0].selected, true);
    QCOMPARE(again.targetSettings().pageSize, QSizeF(297000, 210000));
    QCOMPARE(again.findChild<QComboBox *>("comboBoxDeviceSelection")->currentText(),
             QStringLiteral("Tintora Vestra 6mm"));
    QCOMPARE(text("lineEditPrinterMedia"), QStringLiteral("Press 4"));
    QCOMPARE(text("lineEditVersion"), QStringLiteral("v2"));
    // The bottom box shows the selected A4's border, not the stored paper's.
    QCOMPARE(text("lineEditBorderBottom"), QStringLiteral("0"));
    QVERIFY(again.findChild<QCheckBox *>("checkBoxRandom")->isChecked());
    QVERIFY(again.targetSettings().random);
    // The stored paper keeps its borders for the next choice.
    papers->setCurrentIndex(7);
    QCOMPARE(again.targetSettings().pageSize, QSizeF(420000, 297000));
    // 2000 thousandths of a millimetre shows as 2.
    QCOMPARE(text("lineEditBorderBottom"), QStringLiteral("2"));
}

void TestMainWindow::wrongMagicIgnored()
{
    TargetSettings other;
    other.targetVersion = QStringLiteral("not mine");
    other.deviceVestra = false;
    other.devicePendra = true;
    // Serialised in memory so one byte can be changed before writing the file by hand.
    QByteArray bytes = UserSettingsFile::toBytes(other);
    // Flipping one bit of the fourth byte makes the header fail the window's check, so nothing of
    // this file may be applied.
    bytes[3] = char(bytes[3] ^ 0x01); // magic 223457 no more
    // The fresh documents folder may not have the app data folder yet, and QFile cannot create
    // missing directories.
    QDir().mkpath(appData());
    QFile file(UserSettingsFile::filePath(*environment));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Tessaro &w = startWindow();
    // Each value is the built-in default, not the file's: 8 mm aperture, empty version, seven
    // papers, one error.
    QCOMPARE(w.findChild<QComboBox *>("comboBoxDeviceSelection")->currentText(), QStringLiteral("Tintora Vestra 8mm"));
    QCOMPARE(text("lineEditVersion"), QString());
    QCOMPARE(w.targetSettings().papers.size(), 7);
    QCOMPARE(text("labelErrorNo"), QStringLiteral("1"));
}

void TestMainWindow::unreadableLibraryWarns()
{
    // A folder where the library should be: not replaced, and not readable as a file.
    QVERIFY(QDir().mkpath(appData() + QStringLiteral("/MulticolorReference.txt")));
    Tessaro &w = startWindow();
    browse(fixture(QStringLiteral("cmyk.ref")));
    QVERIFY(w.currentReference());
    // Exactly one library warning, and the load still succeeds.
    QCOMPARE(countMessages(QStringLiteral("Quorvane Vantrel")), 1);
    const MessageRequest &box = script->messages.last();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text, QStringLiteral("Unable to load the MulticolorReference.txt file"));
    // The model exists but mixes nothing: every patch shows white.
    QVERIFY(w.currentReference()->spectralUtil);
    // With no library read, the model has no colorant spectra to mix.
    QVERIFY(w.currentReference()->spectralUtil->colorantSpectra.empty());
}

void TestMainWindow::modeSwitch()
{
    Tessaro &w = startWindow();
    browse(fixture(QStringLiteral("cmyk.ref")));
    auto *easy = w.findChild<QRadioButton *>("radioButtonEasy");
    auto *advanced = w.findChild<QRadioButton *>("radioButtonAdvanced");
    auto *devices = w.findChild<QComboBox *>("comboBoxDeviceSelection");

    // click() emits the same signals as a user's mouse click.
    advanced->click();
    QVERIFY(!w.isEasyMode());
    QVERIFY(w.targetSettings().advancedMode);
    QVERIFY(!hidden("groupBoxTargetOptions"));
    QVERIFY(!hidden("widgetPaperBorder"));
    // In Advanced mode Custom is appended as the last item, for example index 12 when the list
    // holds 13 items.
    QCOMPARE(deviceItem(devices, DevOption::Custom), devices->count() - 1);
    QVERIFY(script->messages.isEmpty()); // Advanced is chosen without a question

    // Going back to Easy mode asks first; No leaves the window in Advanced mode and re-checks the
    // Advanced button.
    script->messageAnswers.push_back(QMessageBox::No);
    easy->click();
    QCOMPARE(script->messages.last().title, kUnsavedTitle);
    QVERIFY(script->messages.last().text.startsWith(QStringLiteral("If you switch from Advanced to Easy mode")));
    QVERIFY(advanced->isChecked());
    QVERIFY(!w.isEasyMode());
    QVERIFY(!hidden("groupBoxTargetOptions"));

    // Yes switches back and removes the Custom item again.
    script->messageAnswers.push_back(QMessageBox::Yes);
    easy->click();
    QVERIFY(w.isEasyMode());
    QVERIFY(!w.targetSettings().advancedMode);
    QVERIFY(hidden("groupBoxTargetOptions"));
    QCOMPARE(deviceItem(devices, DevOption::Custom), -1);

    // Asked again on a click while already in Easy mode; No keeps Easy mode.
    const int asked = script->messages.size();
    script->messageAnswers.push_back(QMessageBox::No);
    easy->click();
    QCOMPARE(script->messages.size(), asked + 1);
    QVERIFY(easy->isChecked());
    QVERIFY(w.isEasyMode());
}

void TestMainWindow::previewWritesTempCopyDeletedOnClose()
{
    Tessaro &w = startWindow();
    const QString path = fixture(QStringLiteral("cmyk_spot.txt"));
    browse(path);
    // cmyk_spot.txt has channel information, so loading it opens no dialog.
    QVERIFY(script->dialogsRun.isEmpty()); // the file has channel information
    const QString temp = path + QStringLiteral(".temp");
    // While the dialog is open the preview shows a working copy of the file.
    script->dialogHandlers.push_back([&](QDialog &dialog) {
        auto *picker = qobject_cast<ChannelsColorPicker *>(&dialog);
        // Row 4 is Orange; make it darker and preview.
        picker->rows()[4]->findChild<QDoubleSpinBox *>(QStringLiteral("LSpinBox"))->setValue(40);
        picker->findChild<QPushButton *>(QStringLiteral("PreviewButton"))->click();
        // QCOMPARE and QVERIFY return from the current function on failure, which cannot compile
        // in a handler returning int, so the checks sit in a void lambda called at once.
        [&] {
            QCOMPARE(w.currentReferencePath(), temp);
            QVERIFY(QFileInfo::exists(temp));
            QVERIFY(!QFileInfo::exists(temp + QStringLiteral(".temp")));
            // Four process inks plus two spots give six colorants, so row 4 is the first spot.
            QCOMPARE(w.currentReference()->colorantLab.size(), std::size_t(6));
            QCOMPARE(w.currentReference()->colorantLab[4].L, 40.0);
            // The working copy is named after the file it copies.
            QCOMPARE(w.targetSettings().targetName, QStringLiteral("cmyk_spot"));
        }();
        return int(QDialog::Rejected);
    });
    // The handler queued above runs inside this click.
    w.findChild<QToolButton *>("modifyButton")->click();
    QCOMPARE(script->dialogsRun, QStringList{QStringLiteral("ChannelsColorPicker")});
    // Closed without OK: the preview is undone and the working copy removed.
    QCOMPARE(w.currentReferencePath(), path);
    QVERIFY(!QFileInfo::exists(temp));
    // 65 is the L value still stored in the original file, checked on the next lines.
    QCOMPARE(w.currentReference()->colorantLab[4].L, 65.0);
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(original.readAll().contains("Orange,Lab,65 50 70 "));

    w.close();
    QVERIFY(!QFileInfo::exists(temp));
    QVERIFY(QFileInfo::exists(path));
}

void TestMainWindow::updateWithChannelsOverwrites()
{
    Tessaro &w = startWindow();
    const QString path = fixture(QStringLiteral("ncolor.txt"));
    // First handler answers the black-ink question, which ncolor.txt raises, with the dialog's own
    // default.
    script->dialogHandlers.push_back([](QDialog &dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    });
    // Second handler edits the first ink's Lab values and confirms with OK, which leads to the
    // overwrite question.
    script->dialogHandlers.push_back([](QDialog &dialog) {
        auto *picker = qobject_cast<ChannelsColorPicker *>(&dialog);
        auto *row = picker->rows()[0];
        row->findChild<QDoubleSpinBox *>(QStringLiteral("LSpinBox"))->setValue(50);
        row->findChild<QDoubleSpinBox *>(QStringLiteral("aSpinBox"))->setValue(20);
        row->findChild<QDoubleSpinBox *>(QStringLiteral("bSpinBox"))->setValue(-10);
        picker->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        return int(QDialog::Accepted);
    });
    // Queued before browse because the question is asked during the load itself.
    script->messageAnswers.push_back(QMessageBox::Yes); // overwrite the reference
    browse(path);

    QCOMPARE(script->dialogsRun, (QStringList{QStringLiteral("BlackInkOptionsDialog"), QStringLiteral("ChannelsColorPicker")}));
    QCOMPARE(script->messages.size(), 1);
    QCOMPARE(script->messages[0].text, QStringLiteral("Do you want to overwrite the reference file to add your modifications?"));
    QCOMPARE(script->messages[0].customButtons, QStringList{QStringLiteral("Save as")});
    QCOMPARE(w.currentReferencePath(), path);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".temp")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The edited values are written into the file's channel information line.
    QVERIFY2(content.contains("ChannelInfo0\t\"3CLR_1,Lab,50 20 -10 \""), content.constData());
    QVERIFY(w.currentReference()->hasChannelInfo);
    QCOMPARE(w.currentReference()->colorantLab[0].a, 20.0);
}

void TestMainWindow::updateWithChannelsSaveAsTakesSecondName()
{
    Tessaro &w = startWindow();
    const QString path = fixture(QStringLiteral("cmyk_spot.txt"));
    browse(path);
    const QString wanted = root->filePath(QStringLiteral("refs/edited.txt"));
    // Occupies the chosen name so the save cannot use it and the window must pick "edited (2).txt"
    // instead.
    QFile blocker(wanted);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("taken");
    blocker.close();

    script->dialogHandlers.push_back([](QDialog &dialog) {
        qobject_cast<ChannelsColorPicker *>(&dialog)->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        return int(QDialog::Accepted);
    });
    // The first custom button; the overwrite question's only custom button is "Save as".
    script->messageAnswers.push_back(UserInteraction::CustomButtonBase); // "Save as"
    script->saveAnswers.push_back(wanted);
    w.findChild<QToolButton *>("modifyButton")->click();

    // The numbered name sits next to the taken one with the same suffix.
    const QString second = root->filePath(QStringLiteral("refs/edited (2).txt"));
    QCOMPARE(script->saveRequests.size(), 1);
    QCOMPARE(script->saveRequests[0].caption, QStringLiteral("Save reference file"));
    QCOMPARE(w.currentReferencePath(), second);
    QVERIFY(QFileInfo::exists(second));
    QCOMPARE(text("lineEditRefFile"), QStringLiteral("edited (2)"));
    QFile taken(wanted);
    QVERIFY(taken.open(QIODevice::ReadOnly));
    // The blocking file keeps its content, so nothing was written over it.
    QCOMPARE(taken.readAll(), QByteArray("taken"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".temp")));
}

void TestMainWindow::readVerticallyKeepsPatchSettings()
{
    Tessaro &w = startWindow();
    browse(fixture(QStringLiteral("cmyk.ref")));
    // Set on the session record directly, bypassing the widgets, so the reload is the only thing
    // that could change them.
    w.targetSession().liveRecord().patchMarginX = 700;
    w.targetSession().liveRecord().desiredPatchesX = 4;
    const ReferenceFileData *before = w.currentReference();
    w.findChild<QCheckBox *>("chbReadVertical")->click();
    // Reading vertically reloads the file into a new reference object.
    QVERIFY(w.currentReference() != before);
    // The wished counts stay; the separator is the instrument's again, as after every load.
    QCOMPARE(w.targetSettings().desiredPatchesX, 4);
    // The separator of 700 was reset to 0 while the wished count of 4 survived.
    QCOMPARE(w.targetSettings().patchMarginX, 0.0);
    QVERIFY(script->dialogsRun.isEmpty());
    // A fresh load through Browse resets them.
    browse(fixture(QStringLiteral("cmyk.ref")));
    QCOMPARE(w.targetSettings().patchMarginX, 0.0);
    QCOMPARE(w.targetSettings().desiredPatchesX, 0);
}

// Every reload without reset (vertical reading, channel preview, channel update) keeps the
// maximum ink entered for the constructed black; only a new load asks again.
void TestMainWindow::blackInkAnswerKeptOnReload()
{
    // The two handlers answer the black-ink question with 60 and close the channel dialog of the
    // first load.
    Tessaro &w = startWindow();
    const QString path = fixture(QStringLiteral("ncolor.txt"));
    script->dialogHandlers.push_back([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("maxInk"))->setText(QStringLiteral("60"));
        dialog.accept();
        return int(QDialog::Accepted);
    });
    script->dialogHandlers.push_back([](QDialog &) { return int(QDialog::Rejected); });
    browse(path);
    QCOMPARE(w.currentReference()->blackInkPercent, 60);

    w.findChild<QCheckBox *>("chbReadVertical")->click();
    QCOMPARE(w.currentReference()->blackInkPercent, 60);

    script->dialogHandlers.push_back([](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("PreviewButton"))->click();
        return int(QDialog::Rejected);
    });
    w.findChild<QToolButton *>("modifyButton")->click();
    // Closed without OK: the preview is undone, the working copy gone, the page names the file.
    QCOMPARE(w.currentReferencePath(), path);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".temp")));
    QVERIFY(!w.page()->footerText().contains(QLatin1String(".temp")));
    QCOMPARE(w.currentReference()->blackInkPercent, 60);

    // A preview shown while the dialog is open names the working copy, never the page.
    script->dialogHandlers.push_back([&](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("PreviewButton"))->click();
        [&] {
            QCOMPARE(w.currentReferencePath(), path + QStringLiteral(".temp"));
            QVERIFY(w.page()->footerText().contains(QLatin1String("Reference File:ncolor.txt")));
        }();
        return int(QDialog::Rejected);
    });
    w.findChild<QToolButton *>("modifyButton")->click();
    QCOMPARE(w.currentReferencePath(), path);

    script->dialogHandlers.push_back([](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        return int(QDialog::Accepted);
    });
    script->messageAnswers.push_back(QMessageBox::Yes); // overwrite the reference
    w.findChild<QToolButton *>("modifyButton")->click();
    QCOMPARE(w.currentReferencePath(), path);
    QCOMPARE(w.currentReference()->blackInkPercent, 60);
    // Still one black-ink dialog after vertical reading, two previews and one overwrite.
    QCOMPARE(script->dialogsRun.count(QStringLiteral("BlackInkOptionsDialog")), 1);

    // Opening the file anew is a new question.
    script->dialogHandlers.push_back([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("maxInk"))->setText(QStringLiteral("45"));
        dialog.accept();
        return int(QDialog::Accepted);
    });
    // A new Browse load asks again, and the new answer 45 replaces 60.
    browse(path);
    QCOMPARE(script->dialogsRun.count(QStringLiteral("BlackInkOptionsDialog")), 2);
    QCOMPARE(w.currentReference()->blackInkPercent, 45);
}

// The six-ink sample names its inks in its channel information, Black among them: no
// question about a constructed black, and the black furniture is drawn with that ink.
void TestMainWindow::blackFoundInNColourReference()
{
    Tessaro &w = startWindow();
    // A sample from the source tree, copied under a plain name so only the copy is touched.
    browse(fixture(QStringLiteral("../../../samples/references/NColor6_Photo.ref"), QStringLiteral("NColor6_Photo.ref")));
    QVERIFY(w.currentReference());
    QCOMPARE(text("labelColorSpaveValue"), QStringLiteral("NColor: 6"));
    QVERIFY(script->dialogsRun.isEmpty());
    // Index 5 is the sixth and last channel, matching the picker's last row named Black.
    QCOMPARE(const_cast<ReferenceFileData *>(w.currentReference())->GetBlackChannel(), 5);

    script->dialogHandlers.push_back([](QDialog &) { return int(QDialog::Rejected); });
    w.findChild<QToolButton *>("modifyButton")->click();
    QStringList names;
    for (const ColorPickerItem *row : w.channelsColorPicker()->rows())
        names << row->getColorName();
    QCOMPARE(names.last(), QStringLiteral("Black"));

    // The window is shown so a screenshot can be taken; it is saved only when the folder variable
    // is set.
    w.resize(1280, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (qEnvironmentVariableIsSet("TESSARO_SCREENSHOT_DIR"))
        QVERIFY(w.grab().save(qEnvironmentVariable("TESSARO_SCREENSHOT_DIR") + QStringLiteral("/ncolor6.png"), "PNG"));
}

void TestMainWindow::targetNameTypedPerKeystroke()
{
    Tessaro &w = startWindow();
    browse(fixture(QStringLiteral("rgb.txt")));
    auto *name = w.findChild<QLineEdit *>("lineEditTargetName");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("abc"));
    QCOMPARE(w.targetSettings().targetName, QStringLiteral("abc"));
    QTest::keyClicks(name, QStringLiteral("defghijklmnopqrstuvwxyz"));
    // Three letters plus twenty-three make 26, and the box's maximum length of 20 keeps only
    // "abcdefghijklmnopqrst".
    QCOMPARE(name->text().size(), 20);
    // Settings follow the truncated text, not the keys typed.
    QCOMPARE(w.targetSettings().targetName, name->text());
    // One character in the version box removes the version warning.
    QCOMPARE(text("labelWarningNo"), QStringLiteral("1"));
    QTest::keyClicks(w.findChild<QLineEdit *>("lineEditVersion"), QStringLiteral("1"));
    QCOMPARE(text("labelWarningNo"), QStringLiteral("0"));
}

void TestMainWindow::rendersWithReference()
{
    Tessaro &w = startWindow();
    browse(fixture(QStringLiteral("cmyk.ref")));
    w.resize(1280, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPixmap shot = w.grab();
    // grab() returns device pixels; dividing by the ratio gives the logical size, so at ratio 2 a
    // 2560 by 1800 grab equals the 1280 by 900 window.
    QCOMPARE(shot.size() / shot.devicePixelRatio(), w.size());
    // A rendered form has many colours; a blank or failed grab has one.
    const QImage image = shot.toImage();
    QSet<QRgb> colours;
    // Every seventh pixel keeps the scan short: at ratio 1, 1280 by 900 pixels give 183 by 129
    // samples.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() > 4);
    // TESSARO_SCREENSHOT names a file to keep the picture in; otherwise it stays temporary.
    const QString target = qEnvironmentVariableIsSet("TESSARO_SCREENSHOT")
                               ? qEnvironmentVariable("TESSARO_SCREENSHOT")
                               : root->filePath(QStringLiteral("mainwindow.png"));
    QVERIFY(shot.save(target, "PNG"));
}

// "PDF" is the third format: no 16-bit choice, and a reference with inks but no CMYK
// keeps it (only TIFF is refused for such a reference, which then falls back to DCS).
void TestMainWindow::pdfChoiceTakesEveryReference()
{
    Tessaro &w = startWindow();
    auto *pdf = w.findChild<QRadioButton *>("radioButtonPdf");
    auto *ps = w.findChild<QRadioButton *>("radioButtonPS");
    auto *tiff = w.findChild<QRadioButton *>("radioButtonTiff");
    auto *sixteen = w.findChild<QCheckBox *>("checkBox16Bit");
    QVERIFY(pdf && ps && tiff && sixteen);
    QCOMPARE(pdf->text(), QStringLiteral("PDF"));
    // PDF is not the default; TIFF is, as defaultsShown checks.
    QVERIFY(!pdf->isChecked());

    pdf->click();
    QVERIFY(pdf->isChecked());
    QVERIFY(!ps->isChecked() && !tiff->isChecked());
    // The 16-bit box is disabled as soon as PDF is chosen.
    QVERIFY(!sixteen->isEnabled());

    // ncolor.txt: three inks, no CMYK; the black-ink and channel dialogs are answered.
    script->dialogHandlers.push_back([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("maxInk"))->setText(QStringLiteral("60"));
        dialog.accept();
        return int(QDialog::Accepted);
    });
    script->dialogHandlers.push_back([](QDialog &) { return int(QDialog::Rejected); });
    browse(fixture(QStringLiteral("ncolor.txt")));
    QVERIFY(w.currentReference());
    QVERIFY(pdf->isChecked());
    QVERIFY(!ps->isChecked());
    // The reference disables TIFF but leaves the PDF choice checked instead of switching to PS.
    QVERIFY(!tiff->isEnabled());

    // Re-enabled by hand, since this reference disables TIFF, to check that choosing TIFF enables
    // the 16-bit box again.
    tiff->setEnabled(true);
    tiff->click();
    QVERIFY(tiff->isChecked() && !pdf->isChecked());
    QVERIFY(sixteen->isEnabled());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
