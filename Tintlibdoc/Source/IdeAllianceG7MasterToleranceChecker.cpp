// IdeAllianceG7MasterToleranceChecker: the rules of the four G7 Master Pass/Fail levels.
#include "IdeAllianceG7MasterToleranceChecker.h"

#include "PatchComparer.h"
#include "ReferenceFileSet.h"
#include "Tolerances.h"

#include <cmath>

using DOCReport::eGreen;
using DOCReport::eNone;
using DOCReport::eRed;
using DOCReport::eToleranceColourQtRpt;

namespace
{
constexpr float kQuantile = 0.95f;

// A statistic that is no number is above every limit.
bool Above(double statistic, float limit) { return std::isnan(statistic) || statistic > static_cast<double>(limit); }

double Quantile95(const PatchComparer& comparer) { return comparer.GetQuantileAllPatches(kQuantile, 0, false); }
}  // namespace

// ---- Grayscale -------------------------------------------------------------------------

G7MPFGrayscaleToleranceChecker::G7MPFGrayscaleToleranceChecker(PatchComparer* comparer_, TolerancesData* tolerances_)
    : ToleranceChecker(comparer_, tolerances_)
{
}

// Equality passes: with a limit of 2.0, a statistic of 2.0 is green and 2.01 is red. A NaN
// statistic is red because `Above` treats it as past every limit.
eToleranceColourQtRpt G7MPFGrayscaleToleranceChecker::RedWhenAbove(double statistic, float limit)
{
    return Above(statistic, limit) ? eRed : eGreen;
}

// Judges one patch by the grayscale rules only. Each deeper level calls this first and passes an
// eRed or eNone from here straight through.
eToleranceColourQtRpt G7MPFGrayscaleToleranceChecker::checkSinglePatch(int index, ReferenceFileSet* set)
{
    // eNone means the patch is not judged at all. It comes back when an input is missing or the
    // patch was not compared, and it is distinct from a pass. Because of this guard, the derived
    // levels may dereference `set` and `tolerances` once the base result is neither eRed nor
    // eNone.
    if (set == nullptr || comparer == nullptr || tolerances == nullptr || !PatchCompared(index))
        return eNone;
    const bool cmyGray = set->IsG7CMYGrayScale();
    // The weighted ΔL* maximum applies to both CMY-gray and K-gray patches.
    if ((cmyGray || set->IsG7KGrayScale()) && Above(comparer->getWDeltaLStar(index), tolerances->maximumWDeltaLstarError))
        return eRed;
    // Only CMY-gray patches are also held to the weighted ΔCh maximum; a K-gray patch is judged on
    // ΔL* alone.
    if (cmyGray && Above(comparer->wDeltaCh(index), tolerances->maximumWDeltaChError))
        return eRed;
    // A patch that is neither kind of gray passes at this level, so the deeper levels decide it.
    return eGreen;
}

// Gives the limit text for the four weighted grayscale items and sets `ok` true for them. Any
// other item, or a missing tolerance set, yields an empty string with `ok` false.
std::string G7MPFGrayscaleToleranceChecker::GetToleranceValText(DOCReport::eErrorTypeQtRpt type, bool* ok)
{
    if (tolerances != nullptr)
    {
        switch (type)
        {
        case DOCReport::eAverageWDeltaLstar: SetOk(ok, true); return LimitText(tolerances->averageWDeltaLstarError);
        case DOCReport::eMaximumWDeltaLstar: SetOk(ok, true); return LimitText(tolerances->maximumWDeltaLstarError);
        case DOCReport::eAverageWDeltaCh: SetOk(ok, true); return LimitText(tolerances->averageWDeltaChError);
        case DOCReport::eMaximumWDeltaCh: SetOk(ok, true); return LimitText(tolerances->maximumWDeltaChError);
        default: break;
        }
    }
    SetOk(ok, false);
    return "";
}

// Colours a whole-report statistic of the comparer against its limit for the four weighted
// grayscale items.
eToleranceColourQtRpt G7MPFGrayscaleToleranceChecker::GetToleranceValImage(DOCReport::eErrorTypeQtRpt type, bool* ok)
{
    if (comparer != nullptr && tolerances != nullptr)
    {
        const PatchComparer& c = *comparer;
        const TolerancesData& t = *tolerances;
        switch (type)
        {
        case DOCReport::eAverageWDeltaLstar: SetOk(ok, true); return RedWhenAbove(c.averageWDeltaLstar, t.averageWDeltaLstarError);
        case DOCReport::eMaximumWDeltaLstar: SetOk(ok, true); return RedWhenAbove(c.maximumWDeltaLstar, t.maximumWDeltaLstarError);
        case DOCReport::eAverageWDeltaCh: SetOk(ok, true); return RedWhenAbove(c.averageWDeltaCh, t.averageWDeltaChError);
        case DOCReport::eMaximumWDeltaCh: SetOk(ok, true); return RedWhenAbove(c.maximumWDeltaCh, t.maximumWDeltaChError);
        default: break;
        }
    }
    SetOk(ok, false);
    // An unknown item comes back eGreen, so a caller has to read `ok` to tell it apart from a real
    // pass.
    return eGreen;
}

// The weighted DeltaCh maximum only marks patches; it is not part of the report verdict.
eToleranceColourQtRpt G7MPFGrayscaleToleranceChecker::checkReport()
{
    // With no comparer or tolerances the report fails. The derived checkReport methods rely on
    // this: they dereference both pointers only after this verdict was not eRed.
    if (comparer == nullptr || tolerances == nullptr)
        return eRed;
    const PatchComparer& c = *comparer;
    const TolerancesData& t = *tolerances;
    // Any one of the three statistics above its limit fails the report.
    const bool fails = Above(c.averageWDeltaLstar, t.averageWDeltaLstarError) ||
                       Above(c.maximumWDeltaLstar, t.maximumWDeltaLstarError) ||
                       Above(c.averageWDeltaCh, t.averageWDeltaChError);
    return fails ? eRed : eGreen;
}

// ---- Targeted --------------------------------------------------------------------------

G7MPFTargetedToleranceChecker::G7MPFTargetedToleranceChecker(PatchComparer* comparer_, TolerancesData* tolerances_)
    : G7MPFGrayscaleToleranceChecker(comparer_, tolerances_)
{
}

// Adds the solid and paper-white ΔE limits to the grayscale patch rules.
eToleranceColourQtRpt G7MPFTargetedToleranceChecker::checkSinglePatch(int index, ReferenceFileSet* set)
{
    const eToleranceColourQtRpt base = G7MPFGrayscaleToleranceChecker::checkSinglePatch(index, set);
    double dE = 0.0;
    // The base result is returned unchanged when it is red or unjudged, or when the patch has no
    // ΔE. In the last case a green base stays green.
    if (base == eRed || base == eNone || !PatchDeltaE(index, dE))
        return base;
    const TolerancesData& t = *tolerances;
    // A patch may belong to several categories; it fails if any category it belongs to is over its
    // limit. A patch in none of the four categories keeps the grayscale result.
    const bool fails = (set->IsPaperWhite() && Above(dE, t.paperWhiteTotalError)) ||
                       (set->IsG7CMYSolid() && Above(dE, t.primaryColorsTotalError)) ||
                       (set->IsG7KSolid() && Above(dE, t.blackColorTotalError)) ||
                       (set->IsG7RGBSolid() && Above(dE, t.secondaryColorsTotalError));
    return fails ? eRed : eGreen;
}

// The texts of 4, 19, 20 and 21 leave `ok` as the caller set it.
std::string G7MPFTargetedToleranceChecker::GetToleranceValText(DOCReport::eErrorTypeQtRpt type, bool* ok)
{
    if (tolerances != nullptr)
    {
        switch (type)
        {
        case DOCReport::eMedia: return LimitText(tolerances->paperWhiteTotalError);
        case DOCReport::eG7CMYSolids: return LimitText(tolerances->primaryColorsTotalError);
        case DOCReport::eG7RGBSolids: return LimitText(tolerances->secondaryColorsTotalError);
        case DOCReport::eG7KSolids: return LimitText(tolerances->blackColorTotalError);
        default: break;
        }
    }
    // Items other than the four solids, and a missing tolerance set, are answered by the grayscale
    // level, which sets `ok` itself.
    return G7MPFGrayscaleToleranceChecker::GetToleranceValText(type, ok);
}

// Compares the largest ΔE of each solid category and of paper white with that category's limit.
// All other items go to the grayscale level.
eToleranceColourQtRpt G7MPFTargetedToleranceChecker::GetToleranceValImage(DOCReport::eErrorTypeQtRpt type, bool* ok)
{
    if (comparer != nullptr && tolerances != nullptr)
    {
        const PatchComparer& c = *comparer;
        const TolerancesData& t = *tolerances;
        switch (type)
        {
        case DOCReport::eMedia: SetOk(ok, true); return RedWhenAbove(c.maximumPaperWhiteDeltaE, t.paperWhiteTotalError);
        case DOCReport::eG7CMYSolids: SetOk(ok, true); return RedWhenAbove(c.maximumCMYSolidsDeltaE, t.primaryColorsTotalError);
        case DOCReport::eG7RGBSolids: SetOk(ok, true); return RedWhenAbove(c.maximumRGBSolidsDeltaE, t.secondaryColorsTotalError);
        case DOCReport::eG7KSolids: SetOk(ok, true); return RedWhenAbove(c.maximumKSolidDeltaE, t.blackColorTotalError);
        default: break;
        }
    }
    return G7MPFGrayscaleToleranceChecker::GetToleranceValImage(type, ok);
}

// The grayscale verdict comes first, and its red ends the check. Reaching the dereferences below
// means both pointers are set.
eToleranceColourQtRpt G7MPFTargetedToleranceChecker::checkReport()
{
    if (G7MPFGrayscaleToleranceChecker::checkReport() == eRed)
        return eRed;
    const PatchComparer& c = *comparer;
    const TolerancesData& t = *tolerances;
    const bool fails = Above(c.maximumPaperWhiteDeltaE, t.paperWhiteTotalError) ||
                       Above(c.maximumCMYSolidsDeltaE, t.primaryColorsTotalError) ||
                       Above(c.maximumRGBSolidsDeltaE, t.secondaryColorsTotalError) ||
                       Above(c.maximumKSolidDeltaE, t.blackColorTotalError);
    return fails ? eRed : eGreen;
}

// ---- Colorspace Proof ------------------------------------------------------------------

G7MPFColorspaceProofToleranceChecker::G7MPFColorspaceProofToleranceChecker(PatchComparer* comparer_,
                                                                           TolerancesData* tolerances_)
    : G7MPFTargetedToleranceChecker(comparer_, tolerances_)
{
}

// Adds one overall per-patch ΔE maximum on top of the targeted patch rules.
eToleranceColourQtRpt G7MPFColorspaceProofToleranceChecker::checkSinglePatch(int index, ReferenceFileSet* set)
{
    const eToleranceColourQtRpt base = G7MPFTargetedToleranceChecker::checkSinglePatch(index, set);
    double dE = 0.0;
    if (base == eRed || base == eNone || !PatchDeltaE(index, dE))
        return base;
    // A patch that passed every category limit still fails if its ΔE exceeds the overall maximum.
    return RedWhenAbove(dE, tolerances->maximumTotalError);
}

// A request handed on to the lower levels comes back with `ok` false unless they answer it
// and set it themselves.
std::string G7MPFColorspaceProofToleranceChecker::GetToleranceValText(DOCReport::eErrorTypeQtRpt type, bool* ok)
{
    if (tolerances != nullptr)
    {
        switch (type)
        {
        case DOCReport::eAverageTotal: SetOk(ok, true); return LimitText(tolerances->averageTotalError);
        case DOCReport::eMaximumTotal: SetOk(ok, true); return LimitText(tolerances->maximumTotalError);
        // The 95% quantile item is labelled with `deviationBest90Error`. That same limit is used
        // for this item in GetToleranceValImage and checkReport.
        case DOCReport::eQuantile95: SetOk(ok, true); return LimitText(tolerances->deviationBest90Error);
        default: break;
        }
    }
    SetOk(ok, false);
    return G7MPFTargetedToleranceChecker::GetToleranceValText(type, ok);
}

eToleranceColourQtRpt G7MPFColorspaceProofToleranceChecker::GetToleranceValImage(DOCReport::eErrorTypeQtRpt type,
                                                                                bool* ok)
{
    // Handles the overall average, maximum and 95% quantile of ΔE. All other items fall to the
    // targeted level, which with the grayscale level sets `ok`.
    if (comparer != nullptr && tolerances != nullptr)
    {
        const PatchComparer& c = *comparer;
        const TolerancesData& t = *tolerances;
        switch (type)
        {
        case DOCReport::eAverageTotal: SetOk(ok, true); return RedWhenAbove(c.averageDeltaE, t.averageTotalError);
        case DOCReport::eMaximumTotal: SetOk(ok, true); return RedWhenAbove(c.maximumDeltaE, t.maximumTotalError);
        case DOCReport::eQuantile95: SetOk(ok, true); return RedWhenAbove(Quantile95(c), t.deviationBest90Error);
        default: break;
        }
    }
    return G7MPFTargetedToleranceChecker::GetToleranceValImage(type, ok);
}

// The verdict chains grayscale, then targeted, then the three overall ΔE statistics; the first red
// returns.
eToleranceColourQtRpt G7MPFColorspaceProofToleranceChecker::checkReport()
{
    if (G7MPFTargetedToleranceChecker::checkReport() == eRed)
        return eRed;
    const PatchComparer& c = *comparer;
    const TolerancesData& t = *tolerances;
    // The quantile is recomputed from the comparer here rather than cached. A NaN from it fails
    // the report.
    const bool fails = Above(c.maximumDeltaE, t.maximumTotalError) || Above(Quantile95(c), t.deviationBest90Error) ||
                       Above(c.averageDeltaE, t.averageTotalError);
    return fails ? eRed : eGreen;
}

// ---- Colorspace Press ------------------------------------------------------------------

G7MPFColorspacePressToleranceChecker::G7MPFColorspacePressToleranceChecker(PatchComparer* comparer_,
                                                                           TolerancesData* tolerances_)
    : G7MPFTargetedToleranceChecker(comparer_, tolerances_)
{
}

// Per patch this level judges exactly as the targeted level. There is no overall ΔE maximum per
// patch, unlike the proof level.
eToleranceColourQtRpt G7MPFColorspacePressToleranceChecker::checkSinglePatch(int index, ReferenceFileSet* set)
{
    return G7MPFTargetedToleranceChecker::checkSinglePatch(index, set);
}

// Only the overall average and the 95% quantile have their own text here; there is no
// maximum-total item at this level.
std::string G7MPFColorspacePressToleranceChecker::GetToleranceValText(DOCReport::eErrorTypeQtRpt type, bool* ok)
{
    if (tolerances != nullptr)
    {
        switch (type)
        {
        case DOCReport::eAverageTotal: SetOk(ok, true); return LimitText(tolerances->averageTotalError);
        case DOCReport::eQuantile95: SetOk(ok, true); return LimitText(tolerances->deviationBest90Error);
        default: break;
        }
    }
    SetOk(ok, false);
    return G7MPFTargetedToleranceChecker::GetToleranceValText(type, ok);
}

// Colours the overall average and the 95% quantile of ΔE; every other item is handled by the
// targeted level.
eToleranceColourQtRpt G7MPFColorspacePressToleranceChecker::GetToleranceValImage(DOCReport::eErrorTypeQtRpt type,
                                                                                bool* ok)
{
    if (comparer != nullptr && tolerances != nullptr)
    {
        const PatchComparer& c = *comparer;
        const TolerancesData& t = *tolerances;
        switch (type)
        {
        case DOCReport::eAverageTotal: SetOk(ok, true); return RedWhenAbove(c.averageDeltaE, t.averageTotalError);
        case DOCReport::eQuantile95: SetOk(ok, true); return RedWhenAbove(Quantile95(c), t.deviationBest90Error);
        default: break;
        }
    }
    return G7MPFTargetedToleranceChecker::GetToleranceValImage(type, ok);
}

// The press verdict adds the average and the quantile to the targeted verdict. The overall ΔE
// maximum is not part of it.
eToleranceColourQtRpt G7MPFColorspacePressToleranceChecker::checkReport()
{
    if (G7MPFTargetedToleranceChecker::checkReport() == eRed)
        return eRed;
    const PatchComparer& c = *comparer;
    const TolerancesData& t = *tolerances;
    const bool fails = Above(c.averageDeltaE, t.averageTotalError) || Above(Quantile95(c), t.deviationBest90Error);
    return fails ? eRed : eGreen;
}
