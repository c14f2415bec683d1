// Instrument catalogue: defaults of each instrument, minimum patch size,
// restore of the combo entry from stored flags, option rules and the target
// area cap.
#include "DevOption.h"
#include "InstrumentCatalogue.h"
#include "TargetSettings.h"

#include <QBuffer>
#include <QDataStream>
#include <QMetaType>

#include <gtest/gtest.h>

namespace {

// Stands in for an instrument enumeration of another class in combo data.
enum OtherInstrumentEnum { OtherVestra8mm = 4, OtherBeyond = 40 };

} // namespace

Q_DECLARE_METATYPE(OtherInstrumentEnum)

namespace {

TargetSettings settingsFor(DevOption option)
{
    TargetSettings s;
    InstrumentCatalogue::applyDefaults(s, option);
    return s;
}

} // namespace

TEST(DevOptionTest, RegisteredUnderQualifiedNameAndStreamsAsInt32)
{
    // Registration must happen before the lookup by name, or fromName returns an invalid type; the
    // id check shows the name and the C++ type map to one registered type.
    registerDevOptionMetaType();
    const QMetaType type = QMetaType::fromName("Tessaro::DevOption");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type.id(), QMetaType::fromType<DevOption>().id());

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // TintoraVestraZqTextile is entry 11 in the combo order checked below, so it streams as
        // the big-endian int32 0x0000000b.
        out << DevOption::TintoraVestraZqTextile;
    }
    // Four bytes means the value is written as a 32-bit integer with no type tag or length prefix.
    ASSERT_EQ(bytes.size(), 4);
    EXPECT_EQ(bytes, QByteArray::fromHex("0000000b"));

    // Starting from a different value proves the read really overwrote the variable.
    DevOption read = DevOption::TintoraDesk;
    QDataStream in(bytes);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read, DevOption::TintoraVestraZqTextile);

    // 13 is not an instrument: the stream reports it and the value is kept.
    QDataStream bad(QByteArray::fromHex("0000000d"));
    // Pendra is preset so the check below can show that a rejected value leaves the target as it
    // was.
    DevOption kept = DevOption::TintoraPendra;
    bad >> kept;
    // 13 is one past Custom, which is entry 12, so it lies outside the enumeration.
    EXPECT_EQ(bad.status(), QDataStream::ReadCorruptData);
    EXPECT_EQ(kept, DevOption::TintoraPendra);
    // Ordered comparison works on the enumeration: Desk is value 0 and Custom is value 12.
    EXPECT_LT(DevOption::TintoraDesk, DevOption::Custom);
}

// A variant is accepted when it holds a DevOption or an integer from 0 to 12. Out-of-range
// numbers, negative numbers, an empty variant and text are refused, and a refusal leaves the
// output untouched.
TEST(DevOptionTest, ComboDataOutsideTheEnumerationIsRejected)
{
    DevOption option = DevOption::TintoraDesk;
    EXPECT_TRUE(devOptionFromVariant(QVariant::fromValue(DevOption::Custom), &option));
    EXPECT_EQ(option, DevOption::Custom);
    // The plain int 5 maps to the sixth combo entry, TintoraPendra.
    EXPECT_TRUE(devOptionFromVariant(QVariant(5), &option));
    EXPECT_EQ(option, DevOption::TintoraPendra);
    EXPECT_FALSE(devOptionFromVariant(QVariant(13), &option));
    EXPECT_FALSE(devOptionFromVariant(QVariant(-1), &option));
    EXPECT_FALSE(devOptionFromVariant(QVariant(), &option));
    EXPECT_FALSE(devOptionFromVariant(QVariant(QStringLiteral("Custom")), &option));
    // Still Pendra from the accepted 5 above, since none of the four rejections wrote to it.
    EXPECT_EQ(option, DevOption::TintoraPendra);

    // Another enumeration with the same values is read by value.
    EXPECT_TRUE(devOptionFromVariant(QVariant::fromValue(OtherVestra8mm), &option));
    EXPECT_EQ(option, DevOption::TintoraVestra8mm);
    // OtherBeyond is 40, outside 0 to 12, so it is rejected even though its type converts to int.
    EXPECT_FALSE(devOptionFromVariant(QVariant::fromValue(OtherBeyond), &option));
}

TEST(InstrumentComboTest, EntriesInValueOrderWithCustomOnlyInAdvancedMode)
{
    // Passing true lists all 13 instruments, Custom last.
    const QList<InstrumentEntry> all = InstrumentCatalogue::entries(true);
    ASSERT_EQ(all.size(), 13);
    const char *texts[] = {"TintoraDesk", "TintoraDesk Printon", "Tintora Vestra 2mm",
                           "Tintora Vestra 6mm", "Tintora Vestra 8mm", "Tintora Pendra",
                           "Tintora Pendra zq 2mm", "Tintora Pendra zq 6mm",
                           "Tintora Vestra zq 2mm", "Tintora Vestra zq 6mm",
                           "Tintora Vestra zq 8mm", "Tintora Vestra zq (textile)", "Custom"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(all[i].text, QString::fromLatin1(texts[i]));
        // Each entry's position equals its enum value, so a combo index can be used as the option
        // directly.
        EXPECT_EQ(static_cast<int>(all[i].option), i);
    }
    // Passing false drops only Custom, leaving the 12 fixed instruments.
    const QList<InstrumentEntry> easy = InstrumentCatalogue::entries(false);
    ASSERT_EQ(easy.size(), 12);
    for (const InstrumentEntry &e : easy)
        EXPECT_NE(e.option, DevOption::Custom);
}

TEST(InstrumentDefaultsTest, TextileInstrument)
{
    TargetSettings s;
    // The textile instrument is the only case shown with nonzero patch margins and the 16 mm
    // minimum.
    const InstrumentControls c = InstrumentCatalogue::applyDefaults(s, DevOption::TintoraVestraZqTextile);
    EXPECT_TRUE(s.deviceVestrazq);
    EXPECT_TRUE(s.deviceVestrazqTextile);
    EXPECT_FALSE(s.deviceVestra || s.deviceDesk || s.devicePrinton || s.devicePendra);
    // All three apertures are set together for textile, unlike the one-aperture Vestra variants.
    EXPECT_TRUE(s.aperture2mm && s.aperture6mm && s.aperture8mm);
    EXPECT_DOUBLE_EQ(s.patchMarginX, 1000);
    EXPECT_DOUBLE_EQ(s.patchMarginY, 1000);
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, 16000);
    EXPECT_DOUBLE_EQ(s.minPatchSizeY, 16000);
    EXPECT_FALSE(s.autopositioning);
    EXPECT_FALSE(s.showLeftHeader);
    EXPECT_FALSE(s.showReferenceArea);
    EXPECT_FALSE(s.showRightHeader);
    EXPECT_TRUE(s.autopositioningBorders);
    EXPECT_TRUE(s.manualPosVestra);

    EXPECT_FALSE(c.autoPositioning.checked);
    EXPECT_TRUE(c.autoPositioning.enabled);
    EXPECT_TRUE(c.autopositioningBorders.checked);
    EXPECT_TRUE(c.autopositioningBorders.enabled);
    EXPECT_FALSE(c.includeLeftHeader.checked);
    EXPECT_TRUE(c.includeLeftHeader.enabled);
    EXPECT_FALSE(c.referenceArea.checked);
    EXPECT_TRUE(c.referenceArea.enabled);
    // The right-header control is disabled while the left header and reference area stay enabled
    // but unchecked.
    EXPECT_FALSE(c.includeRightHeader.enabled);
    EXPECT_TRUE(c.aperture2mm.checked && c.aperture6mm.checked && c.aperture8mm.checked);
    // 8 mm is checked but locked, so the user cannot change the aperture set of the textile
    // instrument.
    EXPECT_FALSE(c.aperture8mm.enabled);
}

struct MinimumCase
{
    DevOption option;
    // Sizes are in micrometres, so 12000 means 12 mm.
    double x, y;      // um
    // These are the aperture flags expected after applyDefaults, not inputs.
    bool a2, a6, a8;  // aperture flags after the defaults
};

class InstrumentMinimumTest : public testing::TestWithParam<MinimumCase> {};

TEST_P(InstrumentMinimumTest, ApertureAndMinimumPatchSize)
{
    const MinimumCase &m = GetParam();
    // This starts from a default TargetSettings, so each row checks only what applyDefaults itself
    // writes.
    const TargetSettings s = settingsFor(m.option);
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, m.x);
    EXPECT_DOUBLE_EQ(s.minPatchSizeY, m.y);
    EXPECT_EQ(s.aperture2mm, m.a2);
    EXPECT_EQ(s.aperture6mm, m.a6);
    EXPECT_EQ(s.aperture8mm, m.a8);
    // Every non-textile row expects zero margins, in contrast to textile's 1000 µm.
    EXPECT_DOUBLE_EQ(s.patchMarginX, 0);
    EXPECT_DOUBLE_EQ(s.patchMarginY, 0);
}

// Printon is the only row with a non-square minimum, 7000 by 12000. Desk's 12 mm comes with the 6
// mm flag set, while the Vestra families follow the aperture: 2 mm gives 6000, 6 mm gives 8000 and
// 8 mm gives 12000.
INSTANTIATE_TEST_SUITE_P(
    Instruments, InstrumentMinimumTest,
    testing::Values(MinimumCase{DevOption::TintoraDesk, 12000, 12000, false, true, false},
                    MinimumCase{DevOption::TintoraDeskPrinton, 7000, 12000, true, false, false},
                    MinimumCase{DevOption::TintoraVestra2mm, 6000, 6000, true, false, false},
                    MinimumCase{DevOption::TintoraVestra6mm, 8000, 8000, false, true, false},
                    MinimumCase{DevOption::TintoraVestra8mm, 12000, 12000, false, false, true},
                    MinimumCase{DevOption::TintoraPendra, 8000, 8000, true, false, false},
                    MinimumCase{DevOption::TintoraPendrazq2mm, 8000, 8000, true, false, false},
                    MinimumCase{DevOption::TintoraPendrazq6mm, 10000, 10000, false, true, false},
                    MinimumCase{DevOption::TintoraVestraZq2mm, 6000, 6000, true, false, false},
                    MinimumCase{DevOption::TintoraVestraZq6mm, 8000, 8000, false, true, false},
                    MinimumCase{DevOption::TintoraVestraZq8mm, 12000, 12000, false, false, true}));

TEST(InstrumentDefaultsTest, DeskFamilyOptions)
{
    TargetSettings s;
    // Both options are preset to true to show that the Printon defaults switch them off rather
    // than leaving them alone.
    s.autopositioning = true;
    s.showReferenceArea = true;
    const InstrumentControls c = InstrumentCatalogue::applyDefaults(s, DevOption::TintoraDeskPrinton);
    EXPECT_TRUE(s.deviceDesk && s.devicePrinton);
    EXPECT_FALSE(s.autopositioning);
    EXPECT_TRUE(s.startingLinesTintoraDesk);
    EXPECT_TRUE(s.blackWhiteSeparators);
    EXPECT_TRUE(c.blackWhiteSeparators.checked);
    // Separators are forced on and locked for the Desk family, while starting lines stay editable.
    EXPECT_FALSE(c.blackWhiteSeparators.enabled);
    EXPECT_TRUE(c.startingLinesDesk.enabled);
    EXPECT_FALSE(c.autoPositioning.enabled);
    EXPECT_TRUE(s.showLeftHeader);
    EXPECT_FALSE(s.showReferenceArea);
    // The reference area is both cleared and disabled, so it cannot be turned back on.
    EXPECT_FALSE(c.referenceArea.enabled);
}

TEST(InstrumentDefaultsTest, PendraShowsBothHeaders)
{
    const TargetSettings s = settingsFor(DevOption::TintoraPendra);
    EXPECT_TRUE(s.devicePendra);
    EXPECT_TRUE(s.showLeftHeader && s.showRightHeader && s.showReferenceArea);
    EXPECT_TRUE(s.manualPosPendra);
    EXPECT_FALSE(s.manualPosVestra);
}

// Custom turns on every device flag but keeps the user's options and apertures. It resets only the
// margins and recomputes the minimum.
TEST(InstrumentDefaultsTest, CustomSetsAllFlagsAndKeepsOptions)
{
    TargetSettings s;
    s.autopositioning = false;
    s.blackWhiteSeparators = true;
    s.showRightHeader = true;
    s.aperture2mm = false;
    s.aperture6mm = false;
    s.aperture8mm = true;
    s.patchMarginX = 700;
    const InstrumentControls c = InstrumentCatalogue::applyDefaults(s, DevOption::Custom);
    EXPECT_TRUE(s.deviceDesk && s.devicePrinton && s.deviceVestra && s.deviceVestrazq
                && s.deviceVestrazqTextile && s.devicePendra);
    EXPECT_FALSE(s.autopositioning);
    EXPECT_TRUE(s.blackWhiteSeparators);
    EXPECT_TRUE(s.showRightHeader);
    EXPECT_TRUE(s.aperture8mm);
    EXPECT_DOUBLE_EQ(s.patchMarginX, 0);
    // With only 8 mm left checked, Custom gets the same 12000 as Vestra 8 mm.
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, 12000); // rule 3 with 8 mm
    EXPECT_TRUE(c.autoPositioning.enabled && c.blackWhiteSeparators.enabled
                && c.aperture2mm.enabled && c.aperture8mm.enabled && c.includeRightHeader.enabled);
    EXPECT_FALSE(c.autoPositioning.checked);
    EXPECT_TRUE(c.aperture8mm.checked);
}

TEST(MinimumPatchSizeTest, UncheckingTheLastApertureInCustomFallsBackTo2mm)
{
    // Custom starts with its defaults here, which leaves the apertures in whatever state
    // applyDefaults gives.
    TargetSettings s = settingsFor(DevOption::Custom);
    InstrumentCatalogue::setAperture(s, InstrumentCatalogue::Aperture2mm, false);
    InstrumentCatalogue::setAperture(s, InstrumentCatalogue::Aperture6mm, false);
    InstrumentCatalogue::setAperture(s, InstrumentCatalogue::Aperture8mm, false);
    // Clearing the last checked aperture turns 2 mm back on, so at least one aperture stays
    // selected.
    EXPECT_TRUE(s.aperture2mm);
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, 6000);
    EXPECT_DOUBLE_EQ(s.minPatchSizeY, 6000);
    InstrumentCatalogue::setAperture(s, InstrumentCatalogue::Aperture6mm, true);
    // With 2 mm and 6 mm both checked, the minimum is the 6 mm value of 8000, not 6000.
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, 8000);
}

TEST(MinimumPatchSizeTest, PendraWith8mmOnlyKeepsTheMinimum)
{
    TargetSettings s = settingsFor(DevOption::TintoraPendra);
    // Hand-set minimums are used to see whether setAperture recalculates them for Pendra.
    s.minPatchSizeX = 4321;
    s.minPatchSizeY = 1234;
    s.aperture2mm = false;
    InstrumentCatalogue::setAperture(s, InstrumentCatalogue::Aperture8mm, true);
    // Pendra's minimum is not recomputed from the aperture, and 2 mm is not forced back on.
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, 4321);
    EXPECT_DOUBLE_EQ(s.minPatchSizeY, 1234);
    EXPECT_FALSE(s.aperture2mm);
}

TEST(MinimumPatchSizeTest, DeskIgnoresTheApertures)
{
    TargetSettings s = settingsFor(DevOption::TintoraDesk);
    InstrumentCatalogue::setAperture(s, InstrumentCatalogue::Aperture6mm, false);
    InstrumentCatalogue::setAperture(s, InstrumentCatalogue::Aperture8mm, true);
    // Desk keeps its 12 mm minimum whatever apertures are toggled, and 2 mm stays off.
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, 12000);
    EXPECT_FALSE(s.aperture2mm);
}

struct RestoreCase
{
    const char *name;
    // These are stored device flags. The textile flag is not part of the table and is always
    // stored false.
    bool desk, printon, vestra, pendra, vestrazq;
    bool a2, a6, a8;
    DevOption expected;
};

class RestoreTest : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreTest, SelectionFromStoredFlags)
{
    const RestoreCase &r = GetParam();
    TargetSettings s;
    s.deviceDesk = r.desk;
    s.devicePrinton = r.printon;
    s.deviceVestra = r.vestra;
    s.devicePendra = r.pendra;
    s.deviceVestrazq = r.vestrazq;
    // The textile flag stays false so that only the aperture pattern can select the textile entry.
    s.deviceVestrazqTextile = false;
    s.aperture2mm = r.a2;
    s.aperture6mm = r.a6;
    s.aperture8mm = r.a8;
    // Advanced mode starts off so the check below sees restoreSelection switch it on, which
    // happens only when the result is Custom.
    s.advancedMode = false;
    const DevOption got = InstrumentCatalogue::restoreSelection(s);
    EXPECT_EQ(got, r.expected) << r.name;
    const bool custom = r.expected == DevOption::Custom;
    EXPECT_EQ(s.advancedMode, custom) << r.name;
    if (custom) {
        // Falling back to Custom also sets all six device flags, matching what applyDefaults does
        // for Custom.
        EXPECT_TRUE(s.deviceDesk && s.devicePrinton && s.deviceVestra && s.deviceVestrazq
                    && s.deviceVestrazqTextile && s.devicePendra);
    } else {
        // For a recognised instrument the stored Desk and Pendra flags are left unchanged.
        EXPECT_EQ(s.deviceDesk, r.desk) << r.name;
        EXPECT_EQ(s.devicePendra, r.pendra) << r.name;
    }
}

// Flag sets that fit no single instrument restore as Custom: two or no apertures, two devices, or
// no device. Printon wins even without Desk, Pendra with 6 mm maps to plain Pendra, and Vestra zq
// with all three apertures maps to textile.
INSTANTIATE_TEST_SUITE_P(
    Flags, RestoreTest,
    testing::Values(
        RestoreCase{"desk", true, false, false, false, false, false, true, false, DevOption::TintoraDesk},
        RestoreCase{"printon", true, true, false, false, false, true, false, false, DevOption::TintoraDeskPrinton},
        RestoreCase{"printon without desk", false, true, false, false, false, true, false, false, DevOption::TintoraDeskPrinton},
        RestoreCase{"vestra 2", false, false, true, false, false, true, false, false, DevOption::TintoraVestra2mm},
        RestoreCase{"vestra 6", false, false, true, false, false, false, true, false, DevOption::TintoraVestra6mm},
        RestoreCase{"vestra 8", false, false, true, false, false, false, false, true, DevOption::TintoraVestra8mm},
        RestoreCase{"vestra two apertures", false, false, true, false, false, true, true, false, DevOption::Custom},
        RestoreCase{"vestra no aperture", false, false, true, false, false, false, false, false, DevOption::Custom},
        RestoreCase{"pendra zq 6", false, false, false, true, false, false, true, false, DevOption::TintoraPendra},
        RestoreCase{"zq 2", false, false, false, false, true, true, false, false, DevOption::TintoraVestraZq2mm},
        RestoreCase{"zq 8", false, false, false, false, true, false, false, true, DevOption::TintoraVestraZq8mm},
        RestoreCase{"zq textile", false, false, false, false, true, true, true, true, DevOption::TintoraVestraZqTextile},
        RestoreCase{"zq 2 and 8", false, false, false, false, true, true, false, true, DevOption::Custom},
        RestoreCase{"desk and vestra", true, false, true, false, false, false, false, true, DevOption::Custom},
        RestoreCase{"nothing", false, false, false, false, false, false, false, true, DevOption::Custom}));

TEST(InstrumentOptionsTest, RecognitionBordersLockSeparatorsAndKeepAGap)
{
    TargetSettings s;
    s.blackWhiteSeparators = true;
    s.patchMarginX = 0;
    s.patchMarginY = 500;
    // Turning borders on clears the separators and lifts a zero X margin to 200. The 500 in Y is
    // left as it is.
    EXPECT_FALSE(InstrumentCatalogue::setAutopositioningBorders(s, true));
    EXPECT_TRUE(s.autopositioningBorders);
    EXPECT_FALSE(s.blackWhiteSeparators);
    EXPECT_DOUBLE_EQ(s.patchMarginX, 200);
    EXPECT_DOUBLE_EQ(s.patchMarginY, 500);

    s.blackWhiteSeparators = true;
    // Turning borders off returns true and does not bring the separators back.
    EXPECT_TRUE(InstrumentCatalogue::setAutopositioningBorders(s, false));
    EXPECT_FALSE(s.autopositioningBorders);
    EXPECT_FALSE(s.blackWhiteSeparators);
}

TEST(TargetAreaCapTest, VestraCapsAndTextileBonus)
{
    // A paper large enough that only the cap decides.
    TargetSettings s = settingsFor(DevOption::TintoraVestra8mm);
    // The page is 900 mm square and the borders are zero (next line), so only the instrument's cap
    // limits the area.
    s.pageSize = QSizeF(900000, 900000);
    s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = 0;
    // With the headers and reference area shown, Vestra 8 mm gets 250000 by 230000.
    EXPECT_EQ(s.availableTargetSize(), QSizeF(250000, 230000));
    s.showLeftHeader = s.showReferenceArea = false;
    // Hiding the left header and reference area gives 50000 more width.
    EXPECT_EQ(s.availableTargetSize(), QSizeF(300000, 230000));
    s.autopositioning = false;
    // Without autopositioning the cap shrinks to 295000 by 209000.
    EXPECT_EQ(s.availableTargetSize(), QSizeF(295000, 209000));

    TargetSettings t = settingsFor(DevOption::TintoraVestraZqTextile);
    t.pageSize = QSizeF(900000, 900000);
    t.borderLeft = t.borderRight = t.borderTop = t.borderBottom = 0;
    // Textile defaults have autopositioning off, which gives 305000 by 241000.
    EXPECT_EQ(t.availableTargetSize(), QSizeF(305000, 230000 + 11000));
    t.autopositioning = true;
    // With autopositioning on, textile gets 300000 in width but 23000 extra in height.
    EXPECT_EQ(t.availableTargetSize(), QSizeF(300000, 230000 + 23000));

    // Custom has Desk and Pendra set: no cap at all.
    TargetSettings c = settingsFor(DevOption::Custom);
    c.pageSize = QSizeF(900000, 900000);
    c.borderLeft = c.borderRight = c.borderTop = c.borderBottom = 0;
    // Custom has Desk and Pendra set, so the area exceeds both textile caps.
    EXPECT_GT(c.availableTargetSize().width(), 305000);
    EXPECT_GT(c.availableTargetSize().height(), 253000);
}
