// Instrument limits and general checks of a laid-out target.
#include "LayoutValidation.h"

#include "InstrumentCatalogue.h"
#include "TargetSettings.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Tessaro", text);
}

// Translates a literal at the point of use in the same "Tessaro" context as tr(). The literals
// passed to this macro are fixed, while tr() takes the texts that checkPatchSize only marked.
#define TR(text) QCoreApplication::translate("Tessaro", text)

// Minimum patch width x and height y in um that checkOversizedPatches compares patches and
// separators against.
struct Limits
{
    double x;
    double y;
};

// Maximum page size per instrument (rows 1 to 3 of the limits); one at most.
void checkMaximumPageSize(const TargetSettings &s, QList<ValidationFinding> &out)
{
    double w = s.pageSize.width();
    double h = s.pageSize.height();
    // The textile instrument's paper is a frame whose borders lie outside its reading
    // area (405 x 330 mm with 50 mm borders reads 305 x 230 mm): the printable size counts.
    if (s.deviceVestrazqTextile && !s.deviceDesk && !s.deviceVestra && !s.devicePendra) {
        w = s.printableSize().width();
        h = s.printableSize().height();
    }
    // The zq flag is tested before plain Vestra, so a record with both flags gets the larger
    // 305x230 mm limit. For example, a 300x220 mm page passes here but would fail the 297x210 mm
    // branch. Desk and Printon match no branch and have no maximum.
    if (s.deviceVestrazq) {
        if (w > 305000 || h > 230000)
            out.append({ValidationFinding::eError, TR("Page Size"),
                        TR("The maximum page size for Tintora Vestra is 305x230 mm")});
    } else if (s.deviceVestra) {
        if (w > 297000 || h > 210000)
            out.append({ValidationFinding::eError, TR("Page Size"),
                        TR("The maximum page size for Tintora Vestra is 297x210 mm")});
    } else if (s.devicePendra) {
        if (w > 650000 || h > 220000)
            out.append({ValidationFinding::eError, TR("Page Size"),
                        TR("The maximum page size for Tintora Pendra, Pendra zq 2 mm and Pendra zq 6 mm is 650x220 mm")});
    }
}

// Patch chain (rows 8 to 14): the first step whose instrument and aperture
// hold is the only one tested.
void checkPatchSize(const TargetSettings &s, QList<ValidationFinding> &out)
{
    // Lengths are in um, so 7000 is 7 mm.
    const double w = s.patchSizeX;
    const double h = s.patchSizeY;
    const bool printon = InstrumentCatalogue::isPrintonFamily(s);
    const bool desk = InstrumentCatalogue::isDeskFamily(s);
    const bool pendraOnly = InstrumentCatalogue::isPendraOnlyFamily(s);

    // Stays null when no step applies or the patch is large enough. Family steps come before the
    // plain aperture steps, so a Printon record with 2 mm is held to 7x12 mm, not 6x6 mm. A 6.5x12
    // mm patch therefore warns here.
    const char *text = nullptr;
    if (printon && s.aperture2mm) {
        if (w < 7000 || h < 12000)
            text = QT_TRANSLATE_NOOP("Tessaro", "The minimum patch size for TintoraDesk Printon with 2mm aperture is 7x12 mm");
    } else if (desk && s.aperture6mm) {
        if (w < 12000 || h < 12000)
            text = QT_TRANSLATE_NOOP("Tessaro", "The minimum patch size for TintoraDesk with 6mm aperture is 12x12 mm");
    } else if (pendraOnly && s.aperture2mm) {
        if (w < 8000 || h < 8000)
            text = QT_TRANSLATE_NOOP("Tessaro", "The minimum patch size for Tintora Pendra with 2mm aperture is 8x8 mm");
    } else if (pendraOnly && s.aperture6mm) {
        if (w < 10000 || h < 10000)
            text = QT_TRANSLATE_NOOP("Tessaro", "The minimum patch size for Tintora Pendra with 6mm aperture is 10x10 mm");
    } else if (s.aperture2mm) {
        if (w < 6000 || h < 6000)
            text = QT_TRANSLATE_NOOP("Tessaro", "The minimum patch size for 2mm aperture is 6x6 mm");
    } else if (s.aperture6mm) {
        if (w < 8000 || h < 8000)
            text = QT_TRANSLATE_NOOP("Tessaro", "The minimum patch size for 6mm aperture is 8x8 mm");
    } else if (s.aperture8mm) {
        // The 8 mm head reads the row separator as part of the patch.
        if (w < 12000 || (h - s.patchMarginY) < 12000)
            text = QT_TRANSLATE_NOOP("Tessaro", "The minimum patch size for 8mm aperture is 12x12 mm");
    }
    // QT_TRANSLATE_NOOP only marks the text for extraction; the translation happens here, in the
    // same context.
    if (text)
        out.append({ValidationFinding::eWarning, TR("Patch Size"), tr(text)});
}

// Row 15: on a multi-page target a patch or separator above what the
// instrument needs hints at a better layout. 8 mm is tried before 2 mm here.
void checkOversizedPatches(const TargetSettings &s, QList<ValidationFinding> &out)
{
    // A single-page target never gets this hint.
    if (s.numberOfPages < 2)
        return;
    // With both 8 mm and 2 mm set and no family, this gives 12x12 mm while checkPatchSize tests
    // 6x6 mm.
    Limits limit{};
    if (InstrumentCatalogue::isPrintonFamily(s) && s.aperture2mm)
        limit = {7000, 12000};
    else if (InstrumentCatalogue::isDeskFamily(s) && s.aperture6mm)
        limit = {12000, 12000};
    else if (InstrumentCatalogue::isPendraOnlyFamily(s) && s.aperture2mm)
        limit = {8000, 8000};
    else if (InstrumentCatalogue::isPendraOnlyFamily(s) && s.aperture6mm)
        limit = {10000, 10000};
    else if (s.aperture8mm)
        limit = {12000, 12000};
    else if (s.aperture6mm)
        limit = {8000, 8000};
    else if (s.aperture2mm)
        limit = {6000, 6000};
    else
        return;
    // Separators are held to the same limits as patches, and any one of the four values above its
    // limit adds the info. Example: Pendra only, 2 mm, 8x8 mm patches with a 9 mm column separator
    // gives the hint.
    if (s.patchSizeX > limit.x || s.patchMarginX > limit.x || s.patchSizeY > limit.y
        || s.patchMarginY > limit.y)
        out.append({ValidationFinding::eInfo, TR("Patch Size"),
                    TR("Your target needs more than 1 page and the patch size is bigger than needed. You can adjust the patch size to maybe get a better result.")});
}

} // namespace

QList<ValidationFinding> LayoutValidation::findings(const TargetSettings &s, bool referenceLoaded)
{
    QList<ValidationFinding> out;
    // Without a reference, no other check runs and the list holds exactly this one error.
    if (!referenceLoaded) {
        out.append({ValidationFinding::eError, TR("Open Reference"),
                    TR("Use the Browse button to open a reference file.")});
        return out;
    }

    checkMaximumPageSize(s, out);

    // One flag gates both the minimum page check and the minimum target check. Instruments without
    // a minimum target size skip both.
    const bool headInstrument = s.hasMinimumTargetSize();
    // A 110x80 mm page fails on its width alone.
    if (headInstrument && (s.pageSize.width() < 120000 || s.pageSize.height() < 70000))
        out.append({ValidationFinding::eError, TR("Page Size"),
                    TR("The minimum page size for Tintora Vestra and Pendra, Pendra zq 2 mm and Pendra zq 6 mm is 120x70 mm")});
    if (headInstrument && (s.targetSize.width() < TargetSettings::kMinTargetSize ||
                           s.targetSize.height() < TargetSettings::kMinTargetSize))
        out.append({ValidationFinding::eError, TR("Target Size"),
                    TR("The minimum target size for Tintora Vestra and Pendra, Pendra zq 2 mm and Pendra zq 6 mm is 50x50 mm")});

    const bool anyAperture = s.aperture2mm || s.aperture6mm || s.aperture8mm;
    if (anyAperture) {
        // Pendra warns about 8 mm even when 2 mm is also checked.
        if (s.devicePendra && s.aperture8mm)
            out.append({ValidationFinding::eWarning, TR("Aperture"),
                        TR("Tintora Pendra has only 2mm aperture mode")});
    } else {
        // With no aperture, checkPatchSize finds no step and checkOversizedPatches returns early,
        // so this warning is the only aperture-related finding.
        out.append({ValidationFinding::eWarning, TR("Aperture"),
                    TR("Select an aperture mode for better target info")});
    }

    checkPatchSize(s, out);
    checkOversizedPatches(s, out);

    // Only the horizontal header offset is checked, and only when the Pendra flag is set.
    if (s.devicePendra && s.headerOffset().x() < TargetSettings::kPendraMinHeaderOffset)
        out.append({ValidationFinding::eError, TR("Left Border"),
                    TR("The minimum left border for Tintora Pendra, Pendra zq 2 mm and Pendra zq 6 mm is 60mm")});

    // patchesX and patchesY are the per-page counts the layout run wrote; the text uses tr()
    // because its placeholders are filled after translation.
    if (s.verificationPatches && !s.hasVerificationFrame())
        out.append({ValidationFinding::eError, TR("Verification Patches"),
                     tr("Verification patches need at least 3x3 patches per page; the page holds %1x%2.")
                         .arg(s.patchesX)
                         .arg(s.patchesY)});

    // Only an empty string counts as missing, so a version of blanks passes.
    if (s.targetVersion.isEmpty())
        out.append({ValidationFinding::eWarning, TR("Version"),
                    TR("No target version given. Please enter a version number in the left pane.")});
    return out;
}

ValidationCounts LayoutValidation::counts(const QList<ValidationFinding> &findings)
{
    // All three counters start at 0. A kind other than the three enum values is counted nowhere.
    ValidationCounts c;
    for (const ValidationFinding &f : findings) {
        if (f.kind == ValidationFinding::eError)
            ++c.errors;
        else if (f.kind == ValidationFinding::eWarning)
            ++c.warnings;
        else if (f.kind == ValidationFinding::eInfo)
            ++c.infos;
    }
    return c;
}
