// FograPSD2022ToleranceChecker: per-patch, per-value and report verdicts of the four groups.
#include "FograPSD2022ToleranceChecker.h"

#include "PatchComparer.h"
#include "ReferenceFileSet.h"
#include "Tolerances.h"

#include <cmath>

namespace
{
// Numbered from zero in the order that groupEnabled switches on; each FograValue names one of
// these groups, and a value counts only when its group's flag is set on the checker.
enum Group
{
    kCP,
    kVP,
    kMA,
    kMR
};

// Each statistic picks exactly one figure from the PatchComparer in StatisticOf, either a stored
// field or a 95 % quantile call.
enum class Statistic
{
    PaperWhite,
    Maximum,
    Average,
    MaximumGrayCh,
    AverageGrayCh,
    PrimariesDeltaH,
    Primaries,
    AverageNoBoundary,
    Quantile95NoBoundary,
    Quantile95,
    AverageRelative,
    Quantile95Relative,
    MaximumGrayChRelative,
    WhitePoint,
    BlackPoint
};

// One report value of the groups: its statistic, its limit and whether equality fails.
struct FograValue
{
    Group group;
    Statistic statistic;
    // Pointer to a member of TolerancesData, read as tolerances->*limit, so one table entry works
    // for any tolerance set handed to the checker.
    float TolerancesData::*limit;
    bool failsWhenEqual;
};

// The report value types from kFirstFograValue to kLastFograValue are the only ones this checker
// judges; the table below is indexed by type minus kFirstFograValue.
constexpr int kFirstFograValue = DOCReport::eCPSubstrate;
constexpr int kLastFograValue = DOCReport::eMRBlackpoint;

// One entry per report value type, in the same order as the DOCReport types; the array length
// comes from the two bounds, so inserting a type means inserting its entry at the matching place.
const FograValue kValues[kLastFograValue - kFirstFograValue + 1] = {
    {kCP, Statistic::PaperWhite, &TolerancesData::cp_paperWhiteTotalError, false},                // 22
    {kCP, Statistic::Maximum, &TolerancesData::cp_maximumTotalError, false},                      // 23
    {kCP, Statistic::Average, &TolerancesData::cp_averageTotalError, false},                      // 24
    {kCP, Statistic::MaximumGrayCh, &TolerancesData::cp_grayBalanceError, false},                 // 25
    {kCP, Statistic::AverageGrayCh, &TolerancesData::cp_averageGrayBalanceError, false},          // 26
    {kCP, Statistic::PrimariesDeltaH, &TolerancesData::cp_primaryColorsDeltaHTotalError, false},  // 27
    {kCP, Statistic::Primaries, &TolerancesData::cp_primaryColorsTotalError, false},              // 28
    {kVP, Statistic::PaperWhite, &TolerancesData::vp_paperWhiteTotalError, false},                // 29
    {kVP, Statistic::AverageNoBoundary, &TolerancesData::vp_averageNoBoundaryColorsError, false}, // 30
    {kVP, Statistic::Quantile95NoBoundary, &TolerancesData::vp_95thPercentileNoBoundaryColors, false},  // 31
    {kVP, Statistic::MaximumGrayCh, &TolerancesData::vp_grayBalanceError, false},                 // 32
    {kVP, Statistic::AverageGrayCh, &TolerancesData::vp_averageGrayBalanceError, false},          // 33
    {kMA, Statistic::PaperWhite, &TolerancesData::ma_paperWhiteTotalError, true},                 // 34
    {kMA, Statistic::Maximum, &TolerancesData::ma_maximumTotalError, true},                       // 35
    {kMA, Statistic::Average, &TolerancesData::ma_averageTotalError, true},                       // 36
    {kMA, Statistic::Quantile95, &TolerancesData::ma_95thPercentile, true},                       // 37
    {kMA, Statistic::MaximumGrayCh, &TolerancesData::ma_grayBalanceError, false},                 // 38
    {kMR, Statistic::AverageRelative, &TolerancesData::mr_averageTotalError, true},               // 39
    {kMR, Statistic::Quantile95Relative, &TolerancesData::mr_95thPercentile, true},               // 40
    {kMR, Statistic::MaximumGrayChRelative, &TolerancesData::mr_grayBalanceError, false},         // 41
    {kMR, Statistic::WhitePoint, &TolerancesData::mr_whitepoint, true},                           // 42
    {kMR, Statistic::BlackPoint, &TolerancesData::mr_blackpoint, true},                           // 43
};

// Maps a report value type to its table entry, e.g. kFirstFograValue + 2 gives index 2, the CP
// average entry; any type outside the range gives null, which the callers read as "not judged
// here".
const FograValue* FindValue(int type)
{
    if (type < kFirstFograValue || type > kLastFograValue)
        return nullptr;
    return &kValues[type - kFirstFograValue];
}

// The quantile level used by all three 95th-percentile statistics.
constexpr float kQuantile = 0.95f;

// Quantile statistics are computed on each call, not cached; the return after the switch is
// reached only for a Statistic outside the enumerators.
double StatisticOf(const PatchComparer& c, Statistic s)
{
    switch (s)
    {
    case Statistic::PaperWhite: return c.maximumPaperWhiteDeltaE;
    case Statistic::Maximum: return c.maximumDeltaE;
    case Statistic::Average: return c.averageDeltaE;
    case Statistic::MaximumGrayCh: return c.maximumGrayDeltaCh;
    case Statistic::AverageGrayCh: return c.averageGrayDeltaCh;
    case Statistic::PrimariesDeltaH: return c.maximumPrimariesDeltaH;
    case Statistic::Primaries: return c.maximumPrimariesDeltaE;
    case Statistic::AverageNoBoundary: return c.averageNoBoundaryDeltaE;
    case Statistic::Quantile95NoBoundary: return c.GetQuantileNoBoundaryColors(kQuantile, 0);
    case Statistic::Quantile95: return c.GetQuantileAllPatches(kQuantile, 0, false);
    case Statistic::AverageRelative: return c.averageDeltaERelative;
    case Statistic::Quantile95Relative: return c.GetQuantileAllPatches(kQuantile, 0, true);
    case Statistic::MaximumGrayChRelative: return c.maximumGrayDeltaChRelative;
    case Statistic::WhitePoint: return c.whitePointDeltaE;
    case Statistic::BlackPoint: return c.blackPointDifference;
    }
    return Utils::UNCOMPUTED_DOUBLE_VALUE;
}

// x > t, or x >= t when equality fails; limits compare in double precision. A value that
// is no number exceeds every limit.
bool Exceeds(double x, float limit, bool failsWhenEqual)
{
    // The float limit is widened before comparing; with a limit of 3.0 and x equal to 3.0, a
    // failsWhenEqual entry (MA, most MR) fails while a CP or VP entry passes.
    const double t = static_cast<double>(limit);
    return std::isnan(x) || (failsWhenEqual ? x >= t : x > t);
}
}  // namespace

FograPSD2022ToleranceChecker::FograPSD2022ToleranceChecker(PatchComparer* comparer_, TolerancesData* tolerances_)
    : FograPSD2022ToleranceChecker(comparer_, tolerances_, true, true, true, true)
{
}

FograPSD2022ToleranceChecker::FograPSD2022ToleranceChecker(PatchComparer* comparer_, TolerancesData* tolerances_,
                                                           bool cp_, bool vp_, bool ma_, bool mr_)
    : ToleranceChecker(comparer_, tolerances_), cp(cp_), vp(vp_), ma(ma_), mr(mr_)
{
}

// Takes the plain Group number from a table entry; any number outside the four groups counts as
// disabled.
bool FograPSD2022ToleranceChecker::groupEnabled(int group) const
{
    switch (group)
    {
    case kCP: return cp;
    case kVP: return vp;
    case kMA: return ma;
    case kMR: return mr;
    default: return false;
    }
}

// Checks only the limit, not whether the group is enabled; without a comparer or tolerance set the
// value reads as passed.
bool FograPSD2022ToleranceChecker::valueFails(int type) const
{
    const FograValue* value = FindValue(type);
    if (value == nullptr || comparer == nullptr || tolerances == nullptr)
        return false;
    return Exceeds(StatisticOf(*comparer, value->statistic), tolerances->*value->limit, value->failsWhenEqual);
}

// Judges one patch by its own ΔE, ΔCh and ΔH against the group limits; it returns eNone when there
// is no reference set, no tolerance set, or no ΔE for the index.
DOCReport::eToleranceColourQtRpt FograPSD2022ToleranceChecker::checkSinglePatch(int index, ReferenceFileSet* set)
{
    double dE = 0.0;
    if (set == nullptr || tolerances == nullptr || !PatchDeltaE(index, dE))
        return DOCReport::eNone;
    const TolerancesData& t = *tolerances;
    const double dCh = comparer->getDeltaCh_Grayscale(index);
    const double dH = comparer->GetPatchDeltaH(index);
    // Each patch class accepts either the RGB or the CMYK test of the reference set, so a single
    // check serves both kinds of chart.
    const bool paper = set->IsRGBPaperWhite() || set->IsPaperWhite();
    const bool gray = set->IsRGBGrayScale() || set->IsGrayScale();
    const bool primary = set->IsRGBPrimaryColor() || set->IsCMYKPrimaryColor();
    const bool boundary = set->IsRGBBoundaryColor() || set->isCMYKBoundaryColor();
    const bool dark = set->IsRGBGamutDarkColor() || set->IsGamutDarkColor();

    // Groups are tried in order CP, VP, MA, MR, and the !fails guards stop at the first failing
    // group, so later groups are not evaluated once one has failed.
    bool fails = false;
    // The CP maximum applies to every patch; paper, gray and primary limits apply only to patches
    // of that class.
    if (cp)
        fails = (paper && Exceeds(dE, t.cp_paperWhiteTotalError, false)) ||
                (gray && Exceeds(dCh, t.cp_grayBalanceError, false)) ||
                (primary && Exceeds(dE, t.cp_primaryColorsTotalError, false)) ||
                (primary && Exceeds(dH, t.cp_primaryColorsDeltaHTotalError, false)) ||
                Exceeds(dE, t.cp_maximumTotalError, false);
    // The 95th-percentile limit is applied to this single patch's ΔE, but only when the patch is
    // not a boundary colour.
    if (!fails && vp)
        fails = (paper && Exceeds(dE, t.vp_paperWhiteTotalError, false)) ||
                (gray && Exceeds(dCh, t.vp_grayBalanceError, false)) ||
                (!boundary && Exceeds(dE, t.vp_95thPercentileNoBoundaryColors, false));
    // Within MA, only the gray balance limit lets equality pass; the other three fail at equality,
    // as in the table.
    if (!fails && ma)
        fails = (paper && Exceeds(dE, t.ma_paperWhiteTotalError, true)) ||
                (gray && Exceeds(dCh, t.ma_grayBalanceError, false)) || Exceeds(dE, t.ma_maximumTotalError, true) ||
                Exceeds(dE, t.ma_95thPercentile, true);
    // The MR black point limit is applied only to dark gamut patches.
    if (!fails && mr)
        fails = (paper && Exceeds(dE, t.mr_whitepoint, true)) || (gray && Exceeds(dCh, t.mr_grayBalanceError, false)) ||
                (dark && Exceeds(dE, t.mr_blackpoint, true)) || Exceeds(dE, t.mr_95thPercentile, true);
    // A patch that reaches this point with a ΔE is always either red or green, never eNone.
    return fails ? DOCReport::eRed : DOCReport::eGreen;
}

std::string FograPSD2022ToleranceChecker::GetToleranceValText(DOCReport::eErrorTypeQtRpt type, bool* ok)
{
    const FograValue* value = FindValue(type);
    if (value == nullptr || tolerances == nullptr)
    {
        // Types outside the range report failure through ok and give an empty text.
        SetOk(ok, false);
        return "";
    }
    SetOk(ok, true);
    // Any type in the range gets its limit text, even when its group is disabled.
    return LimitText(tolerances->*value->limit);
}

// Values 0-21 belong to the library's own evaluation and always read as passed here.
DOCReport::eToleranceColourQtRpt FograPSD2022ToleranceChecker::GetToleranceValImage(DOCReport::eErrorTypeQtRpt type,
                                                                                  bool* ok)
{
    SetOk(ok, true);
    const FograValue* value = FindValue(type);
    // A value of a disabled group also reads as passed, so switching a group off turns its report
    // images green.
    if (value == nullptr || !groupEnabled(value->group))
        return DOCReport::eGreen;
    return valueFails(type) ? DOCReport::eRed : DOCReport::eGreen;
}

DOCReport::eToleranceColourQtRpt FograPSD2022ToleranceChecker::checkReport()
{
    // Walks every judged type in table order and returns red at the first enabled value that
    // fails; FindValue cannot return null here because the loop bounds equal its range.
    for (int type = kFirstFograValue; type <= kLastFograValue; ++type)
    {
        if (groupEnabled(FindValue(type)->group) && valueFails(type))
            return DOCReport::eRed;
    }
    return DOCReport::eGreen;
}
