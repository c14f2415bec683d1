// Instrument defaults, minimum patch size and the instrument restored from the flags.
#include "InstrumentCatalogue.h"

#include "TargetSettings.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The six instrument flags, in the column order of the defaults table.
struct InstrumentFlags
{
    bool desk;
    bool printon;
    bool vestra;
    bool vestrazq;
    bool textile;
    bool pendra;
};

// Vestra variants of one family share their flags, so only the apertures tell them apart. Pendra
// zq 2 mm and 6 mm get the Pendra flag alone, not the zq flag. Custom, and any value the switch
// does not name, falls through to all six flags set.
InstrumentFlags flagsOf(DevOption option)
{
    switch (option) {
    case DevOption::TintoraDesk:
        return {true, false, false, false, false, false};
    case DevOption::TintoraDeskPrinton:
        return {true, true, false, false, false, false};
    case DevOption::TintoraVestra2mm:
    case DevOption::TintoraVestra6mm:
    case DevOption::TintoraVestra8mm:
        return {false, false, true, false, false, false};
    case DevOption::TintoraPendra:
    case DevOption::TintoraPendrazq2mm:
    case DevOption::TintoraPendrazq6mm:
        return {false, false, false, false, false, true};
    case DevOption::TintoraVestraZq2mm:
    case DevOption::TintoraVestraZq6mm:
    case DevOption::TintoraVestraZq8mm:
        return {false, false, false, true, false, false};
    case DevOption::TintoraVestraZqTextile:
        return {false, false, false, true, true, false};
    case DevOption::Custom:
        break;
    }
    return {true, true, true, true, true, true};
}

enum class Group { Desk, Vestra, Pendra, Textile, Custom };

// Pendra zq options fall into the Pendra group, and the textile option has its own group although
// its flags include the Vestra zq flag. Custom and unnamed values give Group::Custom, which the
// callers treat as "leave the settings as they are".
Group groupOf(DevOption option)
{
    switch (option) {
    case DevOption::TintoraDesk:
    case DevOption::TintoraDeskPrinton:
        return Group::Desk;
    case DevOption::TintoraVestra2mm:
    case DevOption::TintoraVestra6mm:
    case DevOption::TintoraVestra8mm:
    case DevOption::TintoraVestraZq2mm:
    case DevOption::TintoraVestraZq6mm:
    case DevOption::TintoraVestraZq8mm:
        return Group::Vestra;
    case DevOption::TintoraPendra:
    case DevOption::TintoraPendrazq2mm:
    case DevOption::TintoraPendrazq6mm:
        return Group::Pendra;
    case DevOption::TintoraVestraZqTextile:
        return Group::Textile;
    case DevOption::Custom:
        break;
    }
    return Group::Custom;
}

// Writes all three flags, so any aperture of the previous instrument is cleared.
void setApertures(TargetSettings &s, bool a2, bool a6, bool a8)
{
    s.aperture2mm = a2;
    s.aperture6mm = a6;
    s.aperture8mm = a8;
}

// Lengths are in micrometres: 16000 is a 16 mm patch, 1000 a 1 mm separator, 200 a 0.2 mm gap.
constexpr double kTextileMinPatch = 16000; // um
constexpr double kTextileSeparator = 1000; // um
constexpr double kRecognitionBorderSeparator = 200; // um

} // namespace

// Translated in the "Tessaro" context; Custom and any value the switch does not name get "Custom".
QString InstrumentCatalogue::displayName(DevOption option)
{
    switch (option) {
    case DevOption::TintoraDesk:
        return QCoreApplication::translate("Tessaro", "TintoraDesk");
    case DevOption::TintoraDeskPrinton:
        return QCoreApplication::translate("Tessaro", "TintoraDesk Printon");
    case DevOption::TintoraVestra2mm:
        return QCoreApplication::translate("Tessaro", "Tintora Vestra 2mm");
    case DevOption::TintoraVestra6mm:
        return QCoreApplication::translate("Tessaro", "Tintora Vestra 6mm");
    case DevOption::TintoraVestra8mm:
        return QCoreApplication::translate("Tessaro", "Tintora Vestra 8mm");
    case DevOption::TintoraPendra:
        return QCoreApplication::translate("Tessaro", "Tintora Pendra");
    case DevOption::TintoraPendrazq2mm:
        return QCoreApplication::translate("Tessaro", "Tintora Pendra zq 2mm");
    case DevOption::TintoraPendrazq6mm:
        return QCoreApplication::translate("Tessaro", "Tintora Pendra zq 6mm");
    case DevOption::TintoraVestraZq2mm:
        return QCoreApplication::translate("Tessaro", "Tintora Vestra zq 2mm");
    case DevOption::TintoraVestraZq6mm:
        return QCoreApplication::translate("Tessaro", "Tintora Vestra zq 6mm");
    case DevOption::TintoraVestraZq8mm:
        return QCoreApplication::translate("Tessaro", "Tintora Vestra zq 8mm");
    case DevOption::TintoraVestraZqTextile:
        return QCoreApplication::translate("Tessaro", "Tintora Vestra zq (textile)");
    case DevOption::Custom:
        break;
    }
    return QCoreApplication::translate("Tessaro", "Custom");
}

// Casts every int from 0 to kDevOptionCount - 1 to a DevOption, so the list follows enum order and
// needs the values to run from 0 without gaps.
QList<InstrumentEntry> InstrumentCatalogue::allEntries()
{
    QList<InstrumentEntry> entries;
    for (int i = 0; i < kDevOptionCount; ++i) {
        const auto option = static_cast<DevOption>(i);
        entries.append({displayName(option), option});
    }
    return entries;
}

// Outside the advanced mode, the last entry of allEntries is dropped and the rest keep their
// order.
QList<InstrumentEntry> InstrumentCatalogue::entries(bool advancedMode)
{
    QList<InstrumentEntry> entries = allEntries();
    if (!advancedMode)
        entries.removeLast();
    return entries;
}

// The steps run in a fixed order: flags, the group's boxes and apertures, the minimum patch size
// computed from those flags and apertures, the textile override, the separators, the headers, and
// then the control states. Custom sets every flag but keeps the boxes, apertures and headers it
// had. Its minimum size then comes from the third branch of updateMinimumPatchSize, using the
// apertures already set.
InstrumentControls InstrumentCatalogue::applyDefaults(TargetSettings &s, DevOption option)
{
    const InstrumentFlags f = flagsOf(option);
    s.deviceDesk = f.desk;
    s.devicePrinton = f.printon;
    s.deviceVestra = f.vestra;
    s.deviceVestrazq = f.vestrazq;
    s.deviceVestrazqTextile = f.textile;
    s.devicePendra = f.pendra;

    const Group group = groupOf(option);
    switch (group) {
    case Group::Desk:
        s.autopositioning = false;
        s.manualPosVestra = false;
        s.manualPosPendra = false;
        s.startingLinesTintoraDesk = true;
        s.autopositioningBorders = false;
        s.blackWhiteSeparators = true;
        // Printon gets the 2 mm aperture and plain Desk the 6 mm one. The Desk branch of
        // updateMinimumPatchSize ignores them: Desk gives 12000 x 12000 and Printon 7000 x 12000.
        if (option == DevOption::TintoraDeskPrinton)
            setApertures(s, true, false, false);
        else
            setApertures(s, false, true, false);
        break;
    case Group::Vestra:
        s.autopositioning = true;
        s.manualPosVestra = true;
        s.manualPosPendra = false;
        s.startingLinesTintoraDesk = false;
        s.autopositioningBorders = false;
        s.blackWhiteSeparators = false;
        // Exactly one aperture is set per Vestra option. For example, Vestra 6mm gives 8000 x 8000
        // through the 6 mm case of updateMinimumPatchSize.
        setApertures(s,
                     option == DevOption::TintoraVestra2mm || option == DevOption::TintoraVestraZq2mm,
                     option == DevOption::TintoraVestra6mm || option == DevOption::TintoraVestraZq6mm,
                     option == DevOption::TintoraVestra8mm || option == DevOption::TintoraVestraZq8mm);
        break;
    case Group::Pendra:
        s.autopositioning = true;
        s.manualPosVestra = false;
        s.manualPosPendra = true;
        s.startingLinesTintoraDesk = false;
        s.autopositioningBorders = false;
        s.blackWhiteSeparators = false;
        // Only Pendra zq 6mm takes 6 mm, giving a 10000 minimum. Plain Pendra and Pendra zq 2mm
        // take 2 mm, giving 8000.
        if (option == DevOption::TintoraPendrazq6mm)
            setApertures(s, false, true, false);
        else
            setApertures(s, true, false, false);
        break;
    case Group::Textile:
        s.autopositioning = false;
        s.manualPosVestra = true;
        s.manualPosPendra = false;
        s.startingLinesTintoraDesk = false;
        s.autopositioningBorders = true;
        s.blackWhiteSeparators = false;
        // With all three apertures set, the third branch of updateMinimumPatchSize picks 8 mm and
        // gives 12000. The textile check below then raises it to 16000.
        setApertures(s, true, true, true);
        break;
    case Group::Custom:
        break;
    }

    updateMinimumPatchSize(s);
    if (group == Group::Textile) {
        s.minPatchSizeX = kTextileMinPatch;
        s.minPatchSizeY = kTextileMinPatch;
    }

    // Any group except Textile resets the separators to 0, Custom included, so a gap left by the
    // previous instrument does not carry over.
    const double separator = group == Group::Textile ? kTextileSeparator : 0;
    s.patchMarginX = separator;
    s.patchMarginY = separator;

    // Custom keeps the header and reference-area choices it already had.
    switch (group) {
    case Group::Desk:
        s.showLeftHeader = true;
        s.showRightHeader = false;
        s.showReferenceArea = false;
        break;
    case Group::Vestra:
        s.showLeftHeader = true;
        s.showRightHeader = false;
        s.showReferenceArea = true;
        break;
    case Group::Pendra:
        s.showLeftHeader = true;
        s.showRightHeader = true;
        s.showReferenceArea = true;
        break;
    case Group::Textile:
        s.showLeftHeader = false;
        s.showRightHeader = false;
        s.showReferenceArea = false;
        break;
    case Group::Custom:
        break;
    }
    return controlStates(s, option);
}

// Each control pair is {checked, enabled}. The checked part is read from the settings and the
// enabled part depends only on the group. The three apertures share one enabled flag, which only
// Custom sets.
InstrumentControls InstrumentCatalogue::controlStates(const TargetSettings &s, DevOption option)
{
    // Enabled states per box, in the column order of the defaults table.
    struct Enabled
    {
        bool autoPos, manualVestra, manualPendra, startingLines, borders, bwSeparators,
            apertures, leftHeader, rightHeader, referenceArea;
    };
    Enabled e{};
    switch (groupOf(option)) {
    case Group::Desk:
        e = {false, false, false, true, false, false, false, true, false, false};
        break;
    case Group::Vestra:
        e = {true, true, false, false, false, false, false, true, false, true};
        break;
    case Group::Pendra:
        e = {true, false, true, false, false, false, false, true, true, true};
        break;
    case Group::Textile:
        e = {true, true, false, false, true, false, false, true, false, true};
        break;
    case Group::Custom:
        e = {true, true, true, true, true, true, true, true, true, true};
        break;
    }

    InstrumentControls c;
    c.autoPositioning = {s.autopositioning, e.autoPos};
    c.manualPositioningVestra = {s.manualPosVestra, e.manualVestra};
    c.manualPositioningPendra = {s.manualPosPendra, e.manualPendra};
    c.startingLinesDesk = {s.startingLinesTintoraDesk, e.startingLines};
    c.autopositioningBorders = {s.autopositioningBorders, e.borders};
    c.blackWhiteSeparators = {s.blackWhiteSeparators, e.bwSeparators};
    c.aperture2mm = {s.aperture2mm, e.apertures};
    c.aperture6mm = {s.aperture6mm, e.apertures};
    c.aperture8mm = {s.aperture8mm, e.apertures};
    c.includeLeftHeader = {s.showLeftHeader, e.leftHeader};
    c.includeRightHeader = {s.showRightHeader, e.rightHeader};
    c.referenceArea = {s.showReferenceArea, e.referenceArea};
    return c;
}

// Textile and the Vestra zq flag take no part in the first two tests. Any combination they do not
// match, for example Desk together with Vestra, is sized by its apertures in the third branch.
void InstrumentCatalogue::updateMinimumPatchSize(TargetSettings &s)
{
    // The Printon flag may accompany Desk here; it only narrows the width from 12000 to 7000.
    if (s.deviceDesk && !s.deviceVestra && !s.deviceVestrazq && !s.devicePendra) {
        // The Desk reads by its own track; the apertures do not matter.
        s.minPatchSizeX = s.devicePrinton ? 7000 : 12000;
        s.minPatchSizeY = 12000;
        return;
    }
    if (!s.deviceDesk && s.devicePendra && !s.devicePrinton && !s.deviceVestra
        && !s.deviceVestrazq) {
        // With neither 2 mm nor 6 mm set, a Pendra-only instrument keeps its previous minimum
        // size, and no aperture is forced on.
        if (s.aperture2mm) {
            s.minPatchSizeX = s.minPatchSizeY = 8000;
        } else if (s.aperture6mm) {
            s.minPatchSizeX = s.minPatchSizeY = 10000;
        }
        return;
    }
    // 8 mm takes precedence over 6 mm, and 6 mm over 2 mm. For example, 2 mm and 8 mm together
    // give 12000, and 2 mm alone gives 6000.
    if (s.aperture8mm) {
        s.minPatchSizeX = s.minPatchSizeY = 12000;
    } else if (s.aperture6mm) {
        s.minPatchSizeX = s.minPatchSizeY = 8000;
    } else {
        // An instrument always measures with some aperture: fall back to 2 mm.
        s.aperture2mm = true;
        s.minPatchSizeX = s.minPatchSizeY = 6000;
    }
}

// Recomputes the minimum size after each change. For an instrument outside the Desk and
// Pendra-only cases, clearing the last aperture switches 2 mm back on through the fallback.
void InstrumentCatalogue::setAperture(TargetSettings &s, Aperture aperture, bool checked)
{
    switch (aperture) {
    case Aperture2mm:
        s.aperture2mm = checked;
        break;
    case Aperture6mm:
        s.aperture6mm = checked;
        break;
    case Aperture8mm:
        s.aperture8mm = checked;
        break;
    }
    updateMinimumPatchSize(s);
}

// The black/white separators are switched off and the separators are raised to at least 200 um
// whether the box is checked or cleared. The return value is the negation of `checked`.
bool InstrumentCatalogue::setAutopositioningBorders(TargetSettings &s, bool checked)
{
    s.autopositioningBorders = checked;
    s.blackWhiteSeparators = false;
    // The recognition borders need a gap between the patches to be seen.
    s.patchMarginX = std::max(s.patchMarginX, kRecognitionBorderSeparator);
    s.patchMarginY = std::max(s.patchMarginY, kRecognitionBorderSeparator);
    return !checked;
}

// The textile flag is not part of the key, and the apertures form a mask of 1, 2 and 4. For
// example, the Vestra zq flag alone with all three apertures gives key 16 and mask 7, so the
// textile option. Key 8 gives Tintora Pendra whatever the apertures. Keys 2 and 3 both give
// Printon, and every unlisted key gives Custom.
DevOption InstrumentCatalogue::selectionForFlags(const TargetSettings &s)
{
    const int key = (s.deviceDesk ? 1 : 0) + (s.devicePrinton ? 2 : 0) + (s.deviceVestra ? 4 : 0)
                    + (s.devicePendra ? 8 : 0) + (s.deviceVestrazq ? 16 : 0);
    const int apertures = (s.aperture2mm ? 1 : 0) + (s.aperture6mm ? 2 : 0) + (s.aperture8mm ? 4 : 0);
    switch (key) {
    case 1:
        return DevOption::TintoraDesk;
    case 2:
    case 3:
        return DevOption::TintoraDeskPrinton;
    case 4:
        switch (apertures) {
        case 1:
            return DevOption::TintoraVestra2mm;
        case 2:
            return DevOption::TintoraVestra6mm;
        case 4:
            return DevOption::TintoraVestra8mm;
        default:
            return DevOption::Custom;
        }
    case 8:
        return DevOption::TintoraPendra;
    case 16:
        switch (apertures) {
        case 1:
            return DevOption::TintoraVestraZq2mm;
        case 2:
            return DevOption::TintoraVestraZq6mm;
        case 4:
            return DevOption::TintoraVestraZq8mm;
        case 7:
            return DevOption::TintoraVestraZqTextile;
        default:
            return DevOption::Custom;
        }
    default:
        return DevOption::Custom;
    }
}

// For Custom, all six flags are set, as flagsOf gives them, and the advanced mode is switched on.
DevOption InstrumentCatalogue::restoreSelection(TargetSettings &s)
{
    const DevOption option = selectionForFlags(s);
    if (option == DevOption::Custom) {
        s.deviceDesk = s.devicePrinton = s.deviceVestra = true;
        s.deviceVestrazq = s.deviceVestrazqTextile = s.devicePendra = true;
        s.advancedMode = true;
    }
    return option;
}

// These family tests need the exact flag combination and ignore the textile flag and the
// apertures.
bool InstrumentCatalogue::isPrintonFamily(const TargetSettings &s)
{
    return s.deviceDesk && s.devicePrinton && !s.deviceVestra && !s.deviceVestrazq
           && !s.devicePendra;
}

// The Printon flag must be clear, so a Printon setup is never in the Desk family.
bool InstrumentCatalogue::isDeskFamily(const TargetSettings &s)
{
    return s.deviceDesk && !s.devicePrinton && !s.deviceVestra && !s.deviceVestrazq
           && !s.devicePendra;
}

bool InstrumentCatalogue::isPendraOnlyFamily(const TargetSettings &s)
{
    return s.devicePendra && !s.deviceDesk && !s.devicePrinton && !s.deviceVestra
           && !s.deviceVestrazq;
}
