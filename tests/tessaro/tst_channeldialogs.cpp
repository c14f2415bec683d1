// Widget tests of the channel colour dialog, its rows, the black-ink question and the
// Qt-side colour helpers.
#include "BlackInkOptionsDialog.h"
#include "ColorUtil.h"
#include "ColorUtilQt.h"
#include "UserInteraction.h"
#include "ChannelsColorPicker.h"
#include "ColorPickerItem.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Widget tests that drive the black-ink dialog, the channel colour picker and its per-channel rows
// through their public setters, child widgets found by object name and emitted signals, then check
// dialog values, channel entry strings, Lab values and preview styling. QTest runs initTestCase
// first, which loads the output CMYK profile into ColorUtil, so every later Lab/RGB conversion in
// both the widgets and the tests relies on that shared state. Pickers follow the order
// setChannels, optional setChannelLabs, prepareRows, then SaveSelectedColors before channelInfo
// holds any Lab numbers.
class TestChannelDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void blackInkValue_data();
    void blackInkValue();
    void blackInkStartsUnset();
    void entryAfterSave();
    void unsetColourKeepsTheRowDefault();
    void entryBeforeSave();
    void clearedNameFallsBack();
    void processRowsAreReadOnly();
    void previewKeepsDialogOpen();
    void okClosesBeforeUpdate();
    void pickerTakesChosenColour();
    void pickerCancelChangesNothing();
    void previewFollowsLab();
    void resetRemovesRows();
    void colorHelpers();
};

void TestChannelDialogs::initTestCase()
{
    // The profile must load before any test, because each test converts through ColorUtil, either
    // inside the widgets or directly.
    const QByteArray profile = OutputCMYKProfileBytes();
    QVERIFY(!profile.isEmpty());
    QVERIFY(ColorUtil::Init(reinterpret_cast<const unsigned char *>(profile.constData()),
                            static_cast<std::size_t>(profile.size())));
}

void TestChannelDialogs::blackInkValue_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("expected");
    // The dialog is built with a preset of 80, so any entry over 100 is replaced by 80, for
    // example 150 and 101.
    QTest::newRow("above 100 becomes the preset") << "150" << 80;
    QTest::newRow("101 becomes the preset") << "101" << 80;
    QTest::newRow("100 is taken") << "100" << 100;
    QTest::newRow("zero is taken") << "0" << 0;
    // Only the upper bound is enforced: zero and negative numbers pass through unchanged.
    QTest::newRow("negative is taken") << "-5" << -5;
    // Entries that do not parse as a number, including an empty one, come back as 0.
    QTest::newRow("empty reads 0") << "" << 0;
    QTest::newRow("text reads 0") << "abc" << 0;
}

void TestChannelDialogs::blackInkValue()
{
    QFETCH(QString, entry);
    QFETCH(int, expected);
    BlackInkOptionsDialog dialog(80);
    auto *maxInk = dialog.findChild<QLineEdit *>(QStringLiteral("maxInk"));
    QVERIFY(maxInk);
    // The preset is shown as the starting text, so each row overwrites it before accepting.
    QCOMPARE(maxInk->text(), QStringLiteral("80"));
    maxInk->setText(entry);
    dialog.accept();
    QCOMPARE(dialog.value(), expected);
}

void TestChannelDialogs::blackInkStartsUnset()
{
    BlackInkOptionsDialog dialog(80);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Black ink not found!"));
    // -1 marks that no answer was given; it stays -1 after reject, so callers can tell a cancel
    // from a 0 entry.
    QCOMPARE(dialog.value(), -1);
    dialog.reject();
    QCOMPARE(dialog.value(), -1);
}

void TestChannelDialogs::entryAfterSave()
{
    ChannelsColorPicker picker;
    picker.setChannels({QStringLiteral("Orange")}, {false});
    picker.setChannelLabs({LabTriple{50, 20, -10}});
    picker.prepareRows();
    emit picker.SaveSelectedColors();
    // The entry is the quoted name, the tag Lab, then the three values each followed by a space,
    // for example "Orange,Lab,50 20 -10 ".
    QCOMPARE(picker.channelInfo(), QStringList{QStringLiteral("\"Orange,Lab,50 20 -10 \"")});
}

void TestChannelDialogs::unsetColourKeepsTheRowDefault()
{
    ChannelsColorPicker fresh;
    fresh.setChannels({QStringLiteral("Orange"), QStringLiteral("Green")}, {false, false});
    fresh.prepareRows();
    emit fresh.SaveSelectedColors();

    // A Lab triple of 255, 255, 255 counts as unset, so Orange must produce the same entry as in a
    // picker given no Lab values at all.
    ChannelsColorPicker picker;
    picker.setChannels({QStringLiteral("Orange"), QStringLiteral("Green")}, {false, false});
    picker.setChannelLabs({LabTriple{255, 255, 255}, LabTriple{50, 20, -10}});
    picker.prepareRows();
    emit picker.SaveSelectedColors();
    const QStringList entries = picker.channelInfo();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0], fresh.channelInfo()[0]);
    QCOMPARE(entries[1], QStringLiteral("\"Green,Lab,50 20 -10 \""));
}

void TestChannelDialogs::entryBeforeSave()
{
    ChannelsColorPicker picker;
    picker.setChannels({QStringLiteral("Orange")}, {false});
    picker.setChannelLabs({LabTriple{50, 20, -10}});
    // Values reach the entry only through SaveSelectedColors().
    QCOMPARE(picker.channelInfo(), QStringList{QStringLiteral("\"Orange,Lab,\"")});
}

void TestChannelDialogs::clearedNameFallsBack()
{
    ColorPickerItem item;
    item.setColorName(QStringLiteral("Orange"));
    auto *edit = item.findChild<QLineEdit *>(QStringLiteral("ColorNameLineEdit"));
    QVERIFY(edit);
    // The default name appears only as placeholder text; the edit itself starts empty.
    QCOMPARE(edit->text(), QString());
    QCOMPARE(edit->placeholderText(), QStringLiteral("Orange"));
    QTest::keyClicks(edit, QStringLiteral("Rust"));
    QCOMPARE(item.getColorName(), QStringLiteral("Rust"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Clearing the typed text makes getColorName fall back to the placeholder name, so a row never
    // reports an empty name.
    QCOMPARE(item.getColorName(), QStringLiteral("Orange"));
}

void TestChannelDialogs::processRowsAreReadOnly()
{
    ChannelsColorPicker picker;
    // A true flag marks a process channel; here the first four, Cyan to Black, are process and the
    // last two are spot channels.
    picker.setChannels({"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"},
                       {true, true, true, true, false, false});
    picker.prepareRows();
    QCOMPARE(picker.rows().size(), 6);
    for (int i = 0; i < 6; ++i) {
        // Process rows lock the name and Lab fields, drop the spin arrows and hide both picker
        // buttons; spot rows keep all of them editable.
        const bool readOnly = i < 4;
        ColorPickerItem *row = picker.rows()[i];
        QCOMPARE(row->findChild<QLineEdit *>(QStringLiteral("ColorNameLineEdit"))->isReadOnly(), readOnly);
        auto *L = row->findChild<QDoubleSpinBox *>(QStringLiteral("LSpinBox"));
        QCOMPARE(L->isReadOnly(), readOnly);
        QCOMPARE(L->buttonSymbols(),
                 readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
        QCOMPARE(row->findChild<QToolButton *>(QStringLiteral("defaultColorPickerButton"))->isHidden(), readOnly);
        QCOMPARE(row->findChild<QToolButton *>(QStringLiteral("toolButton"))->isHidden(), readOnly);
    }
}

void TestChannelDialogs::previewKeepsDialogOpen()
{
    ChannelsColorPicker picker;
    picker.setChannels({QStringLiteral("Orange")}, {false});
    picker.prepareRows();
    picker.show();
    QSignalSpy save(&picker, &ChannelsColorPicker::SaveSelectedColors);
    QSignalSpy preview(&picker, &ChannelsColorPicker::PreviewReferenceWithChannels);
    QSignalSpy update(&picker, &ChannelsColorPicker::UpdateReferenceWithChannels);
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("PreviewButton")), Qt::LeftButton);
    // Preview saves the rows and asks for a preview, but emits no update and leaves the dialog
    // shown.
    QCOMPARE(save.count(), 1);
    QCOMPARE(preview.count(), 1);
    QCOMPARE(update.count(), 0);
    QVERIFY(picker.isVisible());
    // The row saved its values with the signal.
    QCOMPARE(picker.rows()[0]->getLabValues(), (QList<double>{100, 0, 0}));
}

void TestChannelDialogs::okClosesBeforeUpdate()
{
    ChannelsColorPicker picker;
    picker.setChannels({QStringLiteral("Orange")}, {false});
    picker.prepareRows();
    picker.show();
    // Starting at true makes the check fail if the update arrives while the dialog is still shown.
    bool visibleAtUpdate = true;
    int updates = 0;
    connect(&picker, &ChannelsColorPicker::UpdateReferenceWithChannels, this, [&] {
        visibleAtUpdate = picker.isVisible();
        ++updates;
    });
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    QCOMPARE(updates, 1);
    // OK hides the dialog before UpdateReferenceWithChannels is emitted, so a slot running on
    // update already sees it closed.
    QVERIFY(!visibleAtUpdate);
}

void TestChannelDialogs::pickerTakesChosenColour()
{
    ScriptedUserInteraction script;
    // The scripted interaction hands back this colour when the row opens its colour dialog.
    script.colorAnswers.push_back(QColor(200, 40, 10));
    ColorPickerItem item(nullptr, &script);
    item.findChild<QToolButton *>(QStringLiteral("defaultColorPickerButton"))->click();
    // One dialog was opened, and its title was empty.
    QCOMPARE(script.colorTitles, QStringList{QString()});
    const double rgb[3] = {200, 40, 10};
    double lab[3];
    // The expected Lab comes from the same ColorUtil conversion the row uses, so the test does not
    // depend on the loaded profile's numbers.
    QVERIFY(ColorUtil::RGBtoLab(rgb, lab));
    item.SaveLabValues();
    const QList<double> saved = item.getLabValues();
    QCOMPARE(saved.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(std::abs(saved[i] - lab[i]) <= 0.005, qPrintable(QString::number(saved[i])));
}

void TestChannelDialogs::pickerCancelChangesNothing()
{
    ScriptedUserInteraction script; // no answer: cancelled
    ColorPickerItem item(nullptr, &script);
    item.setLabValues(40, 5, 6);
    item.findChild<QToolButton *>(QStringLiteral("defaultColorPickerButton"))->click();
    item.SaveLabValues();
    // With no answer queued the pick is treated as cancelled, so the earlier Lab values survive a
    // save unchanged.
    QCOMPARE(item.getLabValues(), (QList<double>{40, 5, 6}));
}

void TestChannelDialogs::previewFollowsLab()
{
    ColorPickerItem item;
    auto *preview = item.findChild<QToolButton *>(QStringLiteral("colorPreview"));
    item.setLabValues(50, 60, 40);
    const double lab[3] = {50, 60, 40};
    double rgb[3];
    QVERIFY(ColorUtil::LabToRGB(lab, rgb));
    // Each RGB channel is clamped to 0..255 and truncated by int(), for example 254.9 becomes 254,
    // matching how the preview builds its colour.
    const QString expected = QStringLiteral("rgba(%1, %2, %3, 255)")
                                 .arg(int(std::clamp(rgb[0], 0.0, 255.0)))
                                 .arg(int(std::clamp(rgb[1], 0.0, 255.0)))
                                 .arg(int(std::clamp(rgb[2], 0.0, 255.0)));
    QVERIFY2(preview->styleSheet().contains(expected), qPrintable(preview->styleSheet()));
    // The preview must follow the Lab values rather than keep a white default.
    QVERIFY(!preview->styleSheet().contains(QStringLiteral("rgba(255, 255, 255, 255)")));
}

void TestChannelDialogs::resetRemovesRows()
{
    ChannelsColorPicker picker;
    picker.setChannels({"A", "B"}, {false, false});
    picker.prepareRows();
    // Channels set after prepareRows have no rows yet; reset must still clear them.
    picker.setChannels({"C"}, {false}); // not yet in the layout
    picker.reset();
    // QTRY_COMPARE keeps polling while events are processed, so the rows may disappear after reset
    // returns.
    QTRY_COMPARE(picker.findChildren<ColorPickerItem *>().size(), 0);
    QVERIFY(picker.rows().isEmpty());
    QVERIFY(picker.channelInfo().isEmpty());
}

void TestChannelDialogs::colorHelpers()
{
    const double lab[3] = {50, 0, 0};
    const QColor gray = LabToColor(lab);
    QVERIFY(gray.isValid());
    QCOMPARE(gray.alpha(), 255);
    const QRgba64 wide = gray.rgba64();
    // The 16-bit channel is an exact multiple of 257, so the colour came from 8-bit channels: for
    // example 128 times 257 is 32896.
    QCOMPARE(wide.red() % 257, 0);
    QCOMPARE(wide.red() / 257, gray.red());
    // Lab with a and b at zero is neutral, so red and green may differ by at most one step.
    QVERIFY(std::abs(gray.red() - gray.green()) <= 1);

    // These XYZ values are the D50 white point, which must map to near-white with every channel at
    // least 250.
    const double white[3] = {96.42, 100.0, 82.49};
    const QColor fromXyz = XYZtoColor(white);
    QVERIFY(fromXyz.isValid());
    QVERIFY(fromXyz.red() >= 250 && fromXyz.green() >= 250 && fromXyz.blue() >= 250);

    const QByteArray profile = OutputCMYKProfileBytes();
    QVERIFY(profile.size() > 128);
    // The bytes follow the ICC header layout, with the profile signature at offset 36 and the data
    // colour space at offset 16.
    QCOMPARE(profile.mid(36, 4), QByteArray("acsp"));
    QCOMPARE(profile.mid(16, 4), QByteArray("CMYK"));
}

QTEST_MAIN(TestChannelDialogs)
#include "tst_channeldialogs.moc"
