// Tests of the tolerance checkers: Fogra PSD 2022 groups with their strict and non-strict
// limits, and the four G7 Master Pass/Fail levels with their inherited rules and ok flags.
#include "FograPSD2022ToleranceChecker.h"
#include "IdeAllianceG7MasterToleranceChecker.h"
#include "PatchComparer.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "Tolerances.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace DOCReport;

namespace
{
// Chart sets whose device values put them into the colour classes.
class Sets
{
public:
    // The seven sets are created in this order, so their set numbers run 0 to 6 from paper to
    // plain. Each set is built against &data and appended to it, so the sets are used only while
    // this Sets object lives; every test keeps its Sets alive for all of its checks.
    Sets() : data(ReferenceFlavour::ReportLibrary)
    {
        // This is set before any Make call, so every set below belongs to a CMYK chart and the
        // four device values are read as C, M, Y and K.
        data.isCMYK = true;
        // All four device values are zero, which makes this the paper patch. The Fogra substrate
        // and white-point limits and the G7 paper limit are tested against it.
        paper = Make({0, 0, 0, 0});
        gray = Make({50, 40, 40, 0});            // gray balance, G7 CMY gray
        cyan = Make({100, 0, 0, 0});             // primary, boundary, G7 CMY solid
        red = Make({0, 100, 100, 0});            // primary, boundary, G7 RGB solid
        black = Make({0, 0, 0, 100});            // dark, G7 K gray, G7 K solid
        kHalf = Make({0, 0, 0, 50});             // G7 K gray
        plain = Make({30, 60, 10, 0});           // no class, not a boundary colour
    }
    ReferenceFileSet* paper;
    ReferenceFileSet* gray;
    ReferenceFileSet* cyan;
    ReferenceFileSet* red;
    ReferenceFileSet* black;
    ReferenceFileSet* kHalf;
    ReferenceFileSet* plain;

private:
    // The new set is numbered by the current set count, so paper gets 0, gray gets 1 and so on. It
    // is given the device values and then appended. The third constructor argument is false for
    // every set.
    ReferenceFileSet* Make(std::vector<double> cmyk)
    {
        auto* set = new ReferenceFileSet(&data, data.GetSetCount(), false);
        set->SetCMYK(cmyk.data());
        data.AppendSet(set);
        return set;
    }
    // This is the last member declared, but it is still constructed before the constructor body
    // runs, so Make can use it there.
    ReferenceFileData data;
};

// A comparer holding one patch (index 0) with the given per-patch values.
void OnePatch(PatchComparer& c, double dE, double dCh = 0.0, double dH = 0.0)
{
    // Only patch 0 gets an entry in the DeltaE vector and in both per-patch maps. A check of any
    // other index finds no entry, which PatchWithoutAnEntryHasNoVerdict relies on.
    c.deltaE = {dE};
    c.grayDeltaChByPatch[0] = dCh;
    c.primariesDeltaH[0] = dH;
}

// Sets all comparer statistics that the Fogra values read to distinct values and fills
// the lists of the three 95th percentiles (20 values each, so Q95 = the 19th smallest).
void FillStatistics(PatchComparer& c)
{
    // Each statistic gets its own value, so a check that reads the wrong field shows up as a wrong
    // colour. kFograValues repeats these numbers as its expected statistics.
    c.maximumPaperWhiteDeltaE = 1.25;
    c.maximumDeltaE = 6.5;
    c.averageDeltaE = 2.25;
    c.maximumGrayDeltaCh = 3.5;
    c.averageGrayDeltaCh = 1.75;
    c.maximumPrimariesDeltaH = 2.75;
    c.maximumPrimariesDeltaE = 4.5;
    c.averageNoBoundaryDeltaE = 1.5;
    c.averageDeltaERelative = 2.0;
    c.maximumGrayDeltaChRelative = 3.0;
    c.whitePointDeltaE = 0.75;
    c.blackPointDifference = 1.0;
    // The lists are cleared first, so that after filling each one holds exactly 20 values even if
    // it already had entries, for example after OnePatch.
    c.deltaE.clear();
    c.deltaERelative.clear();
    c.noBoundaryDeltaE.clear();
    // With 20 values per list, the 95th percentile is the 19th smallest, i.e. 19 times the step.
    // For example, 19 × 0.25 = 4.75. noBoundaryDeltaE is keyed by patch numbers 1 to 20 and has no
    // entry for patch 0.
    for (int i = 1; i <= 20; ++i)
    {
        c.deltaE.push_back(0.25 * i);           // Q95 4.75
        c.deltaERelative.push_back(0.5 * i);    // Q95 9.5
        c.noBoundaryDeltaE[i] = 0.125 * i;      // Q95 2.375
    }
}

// Report value -> (its statistic after FillStatistics, its limit, fails when equal).
struct FograValueCase
{
    // This is the report value being checked. GroupOf maps it to a group by its position in the
    // enum.
    eErrorTypeQtRpt type;
    // This is what FillStatistics sets for this value. It is stored as a double and compared
    // against a float limit.
    double statistic;
    // This is a pointer to the TolerancesData member holding the limit, so one loop can move any
    // limit with t.*limit.
    float TolerancesData::*limit;
    // When true, the check is strict: a statistic equal to its limit is red. When false, equality
    // still passes.
    bool failsWhenEqual;
};
// In this table, cp and vp pass at equality. ma and mr fail at equality, except for their
// grayscale maximums, which pass. Every statistic here is a binary fraction that a float holds
// exactly, so casting it to float gives a limit exactly equal to the statistic.
const std::vector<FograValueCase> kFograValues = {
    {eCPSubstrate, 1.25, &TolerancesData::cp_paperWhiteTotalError, false},
    {eCPMaximumTotal, 6.5, &TolerancesData::cp_maximumTotalError, false},
    {eCPAverageTotal, 2.25, &TolerancesData::cp_averageTotalError, false},
    {eCPMaximumGrayscale, 3.5, &TolerancesData::cp_grayBalanceError, false},
    {eCPAverageGrayscale, 1.75, &TolerancesData::cp_averageGrayBalanceError, false},
    {eCPPrimariesH, 2.75, &TolerancesData::cp_primaryColorsDeltaHTotalError, false},
    {eCPPrimaries, 4.5, &TolerancesData::cp_primaryColorsTotalError, false},
    {eVPSubstrate, 1.25, &TolerancesData::vp_paperWhiteTotalError, false},
    {eVPAverageNoBoundaryColors, 1.5, &TolerancesData::vp_averageNoBoundaryColorsError, false},
    {eVPQuantile95NoBoundaryColors, 2.375, &TolerancesData::vp_95thPercentileNoBoundaryColors, false},
    {eVPMaximumGrayscale, 3.5, &TolerancesData::vp_grayBalanceError, false},
    {eVPAverageGrayscale, 1.75, &TolerancesData::vp_averageGrayBalanceError, false},
    {eMASubstrate, 1.25, &TolerancesData::ma_paperWhiteTotalError, true},
    {eMAMaximumTotal, 6.5, &TolerancesData::ma_maximumTotalError, true},
    {eMAAverageTotal, 2.25, &TolerancesData::ma_averageTotalError, true},
    {eMAQuantile95, 4.75, &TolerancesData::ma_95thPercentile, true},
    {eMAMaximumGrayscale, 3.5, &TolerancesData::ma_grayBalanceError, false},
    {eMRAverageTotal, 2.0, &TolerancesData::mr_averageTotalError, true},
    {eMRQuantile95, 9.5, &TolerancesData::mr_95thPercentile, true},
    {eMRMaximumGrayscale, 3.0, &TolerancesData::mr_grayBalanceError, false},
    {eMRWhitepoint, 0.75, &TolerancesData::mr_whitepoint, true},
    {eMRBlackpoint, 1.0, &TolerancesData::mr_blackpoint, true},
};

// Which group flag (0 cp, 1 vp, 2 ma, 3 mr) a Fogra value belongs to.
int GroupOf(int type) { return type <= eCPPrimaries ? 0 : type <= eVPAverageGrayscale ? 1 : type <= eMAMaximumGrayscale ? 2 : 3; }

// This turns on exactly one of the four group flags, given to the constructor in the order cp, vp,
// ma, mr. The two-argument constructor used elsewhere is the all-groups checker.
std::unique_ptr<FograPSD2022ToleranceChecker> OnlyGroup(PatchComparer& c, TolerancesData& t, int group)
{
    return std::make_unique<FograPSD2022ToleranceChecker>(&c, &t, group == 0, group == 1, group == 2, group == 3);
}
}  // namespace

// ---- Fogra PSD 2022 ---------------------------------------------------------------------

TEST(FograPSD2022, PatchMaximumEqualityFailsInMaButPassesInCp)
{
    Sets sets;
    PatchComparer c;
    OnePatch(c, 2.0);
    // All limits start at 1000, far above any difference in these tests, so only the limits
    // changed below can turn a patch red.
    TolerancesData t(1000.0f);
    t.cp_maximumTotalError = 2.0f;
    t.ma_maximumTotalError = 2.0f;
    // Here a patch DeltaE of 2.0 meets a limit of 2.0. cp accepts equality, but ma fails on it.
    EXPECT_EQ(OnlyGroup(c, t, 0)->checkSinglePatch(0, sets.plain), eGreen);
    EXPECT_EQ(OnlyGroup(c, t, 2)->checkSinglePatch(0, sets.plain), eRed);
    // With 2.0 above 1.99, cp now fails too. This shows cp still reads the patch maximum and the
    // green above came from the non-strict comparison.
    t.cp_maximumTotalError = 1.99f;
    EXPECT_EQ(OnlyGroup(c, t, 0)->checkSinglePatch(0, sets.plain), eRed);
}

TEST(FograPSD2022, PatchRulesByClassAndGroup)
{
    Sets sets;
    // Each case moves one limit of one group. The fields `set` and `limit` are member pointers, so
    // one loop can pick both the patch class and the limit.
    struct Case
    {
        const char* name;
        int group;
        ReferenceFileSet* Sets::*set;
        double dE, dCh, dH;
        float TolerancesData::*limit;
        float value;
        eToleranceColourQtRpt expected;
    };
    // The "equal" and "above" cases show where each limit is strict. The "on plain" and "on gray"
    // cases show a class limit is ignored for patches outside its class. "boundary colour exempt"
    // shows cyan skips the vp non-boundary limit.
    const std::vector<Case> cases = {
        {"cp paper equal", 0, &Sets::paper, 2.0, 0, 0, &TolerancesData::cp_paperWhiteTotalError, 2.0f, eGreen},
        {"cp paper above", 0, &Sets::paper, 2.0, 0, 0, &TolerancesData::cp_paperWhiteTotalError, 1.9f, eRed},
        {"cp paper limit on plain", 0, &Sets::plain, 2.0, 0, 0, &TolerancesData::cp_paperWhiteTotalError, 1.0f, eGreen},
        {"cp gray DeltaCh above", 0, &Sets::gray, 0.5, 2.0, 0, &TolerancesData::cp_grayBalanceError, 1.5f, eRed},
        {"cp primary DeltaE above", 0, &Sets::cyan, 2.0, 0, 0, &TolerancesData::cp_primaryColorsTotalError, 1.5f, eRed},
        {"cp primary DeltaH above", 0, &Sets::red, 0.5, 0, 2.0, &TolerancesData::cp_primaryColorsDeltaHTotalError, 1.5f, eRed},
        {"cp DeltaH limit on gray", 0, &Sets::gray, 0.5, 0, 2.0, &TolerancesData::cp_primaryColorsDeltaHTotalError, 1.5f, eGreen},
        {"vp paper above", 1, &Sets::paper, 2.0, 0, 0, &TolerancesData::vp_paperWhiteTotalError, 1.5f, eRed},
        {"vp gray equal", 1, &Sets::gray, 0.5, 2.0, 0, &TolerancesData::vp_grayBalanceError, 2.0f, eGreen},
        {"vp non-boundary above", 1, &Sets::plain, 2.0, 0, 0, &TolerancesData::vp_95thPercentileNoBoundaryColors, 1.5f, eRed},
        {"vp boundary colour exempt", 1, &Sets::cyan, 2.0, 0, 0, &TolerancesData::vp_95thPercentileNoBoundaryColors, 1.5f, eGreen},
        {"ma paper equal", 2, &Sets::paper, 2.0, 0, 0, &TolerancesData::ma_paperWhiteTotalError, 2.0f, eRed},
        {"ma gray equal", 2, &Sets::gray, 0.5, 2.0, 0, &TolerancesData::ma_grayBalanceError, 2.0f, eGreen},
        {"ma gray above", 2, &Sets::gray, 0.5, 2.0, 0, &TolerancesData::ma_grayBalanceError, 1.9f, eRed},
        {"ma 95th equal", 2, &Sets::plain, 2.0, 0, 0, &TolerancesData::ma_95thPercentile, 2.0f, eRed},
        {"mr paper equal", 3, &Sets::paper, 2.0, 0, 0, &TolerancesData::mr_whitepoint, 2.0f, eRed},
        {"mr white point on plain", 3, &Sets::plain, 2.0, 0, 0, &TolerancesData::mr_whitepoint, 2.0f, eGreen},
        {"mr gray equal", 3, &Sets::gray, 0.5, 2.0, 0, &TolerancesData::mr_grayBalanceError, 2.0f, eGreen},
        {"mr dark equal", 3, &Sets::black, 2.0, 0, 0, &TolerancesData::mr_blackpoint, 2.0f, eRed},
        {"mr black point on plain", 3, &Sets::plain, 2.0, 0, 0, &TolerancesData::mr_blackpoint, 2.0f, eGreen},
        {"mr 95th equal", 3, &Sets::plain, 2.0, 0, 0, &TolerancesData::mr_95thPercentile, 2.0f, eRed},
    };
    for (const Case& k : cases)
    {
        // A fresh comparer and fresh limits are made for each case, so a limit moved by one case
        // cannot affect the next.
        PatchComparer c;
        OnePatch(c, k.dE, k.dCh, k.dH);
        TolerancesData t(1000.0f);
        t.*k.limit = k.value;
        EXPECT_EQ(OnlyGroup(c, t, k.group)->checkSinglePatch(0, sets.*k.set), k.expected) << k.name;
        // The other groups ignore this limit.
        for (int other = 0; other < 4; ++other)
        {
            // The other groups should pass, because each group ignores this limit and every other
            // limit is still 1000.
            if (other != k.group)
            {
                EXPECT_EQ(OnlyGroup(c, t, other)->checkSinglePatch(0, sets.*k.set), eGreen) << k.name << " / " << other;
            }
        }
        // All groups together: the failing group decides.
        FograPSD2022ToleranceChecker all(&c, &t);
        EXPECT_EQ(all.checkSinglePatch(0, sets.*k.set), k.expected) << k.name;
    }
}

TEST(FograPSD2022, ValueImagesAtAndAroundTheirLimits)
{
    PatchComparer c;
    // FillStatistics is called once, and the comparer is shared by all iterations. Only the limits
    // are rebuilt for each value.
    FillStatistics(c);
    for (const FograValueCase& v : kFograValues)
    {
        SCOPED_TRACE("value " + std::to_string(v.type));
        TolerancesData t(1000.0f);
        // The checker keeps &t, and the checks below change t after construction. So these
        // expectations assume the limit is read again on every call.
        FograPSD2022ToleranceChecker all(&c, &t);
        bool ok = false;
        // The float cast keeps the value exact (see kFograValues), so this tests exact equality.
        t.*v.limit = static_cast<float>(v.statistic);
        EXPECT_EQ(all.GetToleranceValImage(v.type, &ok), v.failsWhenEqual ? eRed : eGreen);
        EXPECT_TRUE(ok);
        // Every other limit is 1000, so the whole-report verdict equals the colour of this one
        // value.
        EXPECT_EQ(all.checkReport(), v.failsWhenEqual ? eRed : eGreen);
        // For example, 6.5 − 0.1 gives a limit of 6.4, which is below the statistic, so the value
        // is red in every group whatever failsWhenEqual says.
        t.*v.limit = static_cast<float>(v.statistic - 0.1);
        EXPECT_EQ(all.GetToleranceValImage(v.type, &ok), eRed);
        EXPECT_EQ(all.checkReport(), eRed);
        t.*v.limit = static_cast<float>(v.statistic + 0.1);
        EXPECT_EQ(all.GetToleranceValImage(v.type, &ok), eGreen);
        EXPECT_EQ(all.checkReport(), eGreen);

        // A failing value whose group is off reads as passed.
        t.*v.limit = 0.0f;
        // A zero limit fails every positive statistic. Only a checker that has this value's group
        // turned on may show red; the other three groups must report green.
        for (int group = 0; group < 4; ++group)
        {
            const auto checker = OnlyGroup(c, t, group);
            const eToleranceColourQtRpt expected = group == GroupOf(v.type) ? eRed : eGreen;
            EXPECT_EQ(checker->GetToleranceValImage(v.type, &ok), expected) << "group " << group;
            EXPECT_EQ(checker->checkReport(), expected) << "group " << group;
        }
    }
}

// A statistic or patch difference that is no number fails every limit; it never passes.
TEST(FograPSD2022, NotANumberNeverPasses)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const FograValueCase& v : kFograValues)
    {
        SCOPED_TRACE("value " + std::to_string(v.type));
        PatchComparer c;
        FillStatistics(c);
        TolerancesData t(1000.0f);
        FograPSD2022ToleranceChecker all(&c, &t);
        bool ok = false;
        // With every limit at 1000, the value starts green. This shows that the red below comes
        // from the NaN.
        ASSERT_EQ(all.GetToleranceValImage(v.type, &ok), eGreen);
        // The statistic the value reads, made NaN through the comparer's own fields.
        c.maximumPaperWhiteDeltaE = c.maximumDeltaE = c.averageDeltaE = c.maximumGrayDeltaCh = c.averageGrayDeltaCh =
            c.maximumPrimariesDeltaH = c.maximumPrimariesDeltaE = c.averageNoBoundaryDeltaE = c.averageDeltaERelative =
                c.maximumGrayDeltaChRelative = c.whitePointDeltaE = c.blackPointDifference = nan;
        // The percentile lists keep their 20 entries but hold only NaN. noBoundaryDeltaE keeps its
        // keys 1 to 20 and only has its values replaced.
        c.deltaE.assign(20, nan);
        c.deltaERelative.assign(20, nan);
        for (auto& entry : c.noBoundaryDeltaE)
            entry.second = nan;
        // Every comparison with NaN is false. For this to be red, the checker must report red
        // whenever the "within limit" comparison is false, not only when an "above limit"
        // comparison is true.
        EXPECT_EQ(all.GetToleranceValImage(v.type, &ok), eRed);
        EXPECT_EQ(all.checkReport(), eRed);
    }
    // The plain set belongs to no class, so each group judges it only by its whole-patch rule.
    // That rule must turn a NaN DeltaE red even with limits of 1000.
    Sets sets;
    PatchComparer c;
    OnePatch(c, nan);
    TolerancesData t(1000.0f);
    for (int group = 0; group < 4; ++group)
        EXPECT_EQ(OnlyGroup(c, t, group)->checkSinglePatch(0, sets.plain), eRed) << "group " << group;
}

TEST(FograPSD2022, MediaRelativeTypeEvaluatesOnlyMr)
{
    PatchComparer c;
    FillStatistics(c);
    TolerancesData t(0.0f);   // every CP, VP and MA statistic fails
    for (const FograValueCase& v : kFograValues)
    {
        // Only the mr limits are raised above their statistics. With the 0 default, every cp, vp
        // and ma value would be red if those groups were evaluated.
        if (GroupOf(v.type) == 3)
            t.*v.limit = 100.0f;
    }
    // This limit is below the maximum of 6.5, so it would fail if cp were evaluated. It also gives
    // a known text for the check further down.
    t.cp_maximumTotalError = 1.5f;
    FograPSD2022ToleranceChecker mrOnly(&c, &t, false, false, false, true);
    for (const FograValueCase& v : kFograValues)
    {
        bool imageOk = false;
        bool textOk = false;
        // This includes the failing cp, vp and ma values. A value from a group that is turned off
        // reads as green with ok set to true, and it still has a limit text.
        EXPECT_EQ(mrOnly.GetToleranceValImage(v.type, &imageOk), eGreen) << v.type;
        EXPECT_TRUE(imageOk);
        EXPECT_FALSE(mrOnly.GetToleranceValText(v.type, &textOk).empty()) << v.type;
        EXPECT_TRUE(textOk);
    }
    // A null ok pointer is accepted. The text of a group that is off still shows its limit.
    EXPECT_EQ(mrOnly.GetToleranceValText(eCPMaximumTotal, nullptr), "1.5");
    EXPECT_EQ(mrOnly.checkReport(), eGreen);
    Sets sets;
    // Patch differences of 5.0 are well below the mr limit of 100, and the failing cp, vp and ma
    // limits are not applied to patches here.
    OnePatch(c, 5.0, 5.0, 5.0);
    EXPECT_EQ(mrOnly.checkSinglePatch(0, sets.paper), eGreen);

    // 0.75 equals whitePointDeltaE. The white-point limit is strict, so equality turns both the
    // value and the report red.
    t.mr_whitepoint = 0.75f;
    EXPECT_EQ(mrOnly.GetToleranceValImage(eMRWhitepoint, nullptr), eRed);
    EXPECT_EQ(mrOnly.checkReport(), eRed);
}

TEST(FograPSD2022, GeneralValuesAlwaysPass)
{
    PatchComparer c;
    FillStatistics(c);
    // Zero limits would fail every Fogra value. The loop shows these values ignore the limits
    // altogether.
    TolerancesData t(0.0f);
    FograPSD2022ToleranceChecker all(&c, &t);
    // This range covers the general values and the G7 values. The Fogra checker shows them as
    // passed but gives them no limit text.
    for (int type = eAverageTotal; type <= eG7KSolids; ++type)
    {
        bool ok = false;
        EXPECT_EQ(all.GetToleranceValImage(static_cast<eErrorTypeQtRpt>(type), &ok), eGreen) << type;
        EXPECT_TRUE(ok);
        // ok is set back to true before the text call, so the false expected below must come from
        // the call writing it.
        ok = true;
        EXPECT_EQ(all.GetToleranceValText(static_cast<eErrorTypeQtRpt>(type), &ok), "") << type;
        EXPECT_FALSE(ok);
    }
}

TEST(FograPSD2022, UncomputedStatisticsPassEveryLimit)
{
    // A CMYK chart without gray patches: average gray DeltaCh -1, maximum 0.
    PatchComparer c;
    // The maximums are set to 0 and the averages keep the comparer's defaults. None of the
    // statistics is above the limits set below.
    c.maximumGrayDeltaCh = 0.0;
    c.maximumGrayDeltaChRelative = 0.0;
    c.maximumDeltaE = 0.0;
    c.blackPointDifference = 0.0;
    TolerancesData t(0.5f);
    // These gray limits are set to 0. A maximum of 0 equals them, and every grayscale maximum
    // passes at equality (see kFograValues), so none of them turns red.
    for (float TolerancesData::*limit : {&TolerancesData::cp_grayBalanceError, &TolerancesData::vp_grayBalanceError,
                                         &TolerancesData::ma_grayBalanceError, &TolerancesData::mr_grayBalanceError,
                                         &TolerancesData::cp_averageGrayBalanceError,
                                         &TolerancesData::vp_averageGrayBalanceError})
        t.*limit = 0.0f;
    FograPSD2022ToleranceChecker all(&c, &t);
    EXPECT_EQ(all.checkReport(), eGreen);
}

TEST(FograPSD2022, LimitTextsHaveOneDecimal)
{
    PatchComparer c;
    TolerancesData t(2.0f);
    t.cp_paperWhiteTotalError = 1.5f;
    t.mr_blackpoint = 1000.0f;
    t.ma_95thPercentile = 2.25f;
    FograPSD2022ToleranceChecker all(&c, &t);
    EXPECT_EQ(all.GetToleranceValText(eCPSubstrate, nullptr), "1.5");
    EXPECT_EQ(all.GetToleranceValText(eVPSubstrate, nullptr), "2.0");
    EXPECT_EQ(all.GetToleranceValText(eMRBlackpoint, nullptr), "1000.0");
    // 2.25 is an exact tie. The expected one-decimal text rounds it down to 2.2, not up to 2.3.
    EXPECT_EQ(all.GetToleranceValText(eMAQuantile95, nullptr), "2.2");
}

TEST(FograPSD2022, PatchWithoutAnEntryHasNoVerdict)
{
    Sets sets;
    PatchComparer c;
    OnePatch(c, 1.0);
    TolerancesData t(1000.0f);
    FograPSD2022ToleranceChecker all(&c, &t);
    // Patch 1 has no DeltaE entry, and a null set has no class. In both cases the result is eNone,
    // not a colour.
    EXPECT_EQ(all.checkSinglePatch(1, sets.plain), eNone);
    EXPECT_EQ(all.checkSinglePatch(0, nullptr), eNone);
    EXPECT_EQ(all.checkSinglePatch(0, sets.plain), eGreen);
}

// ---- G7 Master Pass/Fail ----------------------------------------------------------------

TEST(G7MasterPassFail, TargetedReportGreenWithRedPatches)
{
    Sets sets;
    PatchComparer c;
    // Patch 0: CMY gray with a weighted DeltaCh above its limit; patch 1: a passing K step.
    c.deltaE = {1.0, 1.0};
    // Patch 1 has weighted L* but no weighted DeltaCh entry, so it is judged only on what it has.
    c.wDeltaLstarByPatch = {{0, 0.5}, {1, 0.5}};
    c.wDeltaChByPatch = {{0, 4.0}};
    c.averageWDeltaLstar = 0.5;
    c.maximumWDeltaLstar = 0.5;
    c.averageWDeltaCh = 1.0;
    c.maximumWDeltaCh = 4.0;
    TolerancesData t(3.0f);
    // The level is used through the base-class pointer. The verdicts below therefore come from the
    // calls dispatched to G7MPFTargetedToleranceChecker.
    std::unique_ptr<ToleranceChecker> checker = std::make_unique<G7MPFTargetedToleranceChecker>(&c, &t);
    // The report is green even though maximumWDeltaCh is 4.0, above the limit of 3. No level's
    // report verdict reads that maximum (see ReportVerdictOfEachLevel).
    EXPECT_EQ(checker->checkReport(), eGreen);
    // Patch 0 is a CMY gray patch with a weighted DeltaCh of 4.0, which is above 3. A patch can be
    // red while the report is green.
    EXPECT_EQ(checker->checkSinglePatch(0, sets.gray), eRed);
    EXPECT_EQ(checker->checkSinglePatch(1, sets.kHalf), eGreen);
    // The image for this value still compares its statistic, 4.0 against 3, even though that
    // statistic does not decide the report.
    EXPECT_EQ(checker->GetToleranceValImage(eMaximumWDeltaCh, nullptr), eRed);
    EXPECT_EQ(checker->GetToleranceValImage(eAverageWDeltaCh, nullptr), eGreen);
    EXPECT_EQ(checker->colorString(checker->checkSinglePatch(0, sets.gray)), "RED");
}

TEST(G7MasterPassFail, PatchRulesAreInheritedLevelByLevel)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    Sets sets;
    struct Case
    {
        const char* name;
        ReferenceFileSet* Sets::*set;
        double dE;
        double wL;
        double wCh;
        eToleranceColourQtRpt grayscale, targeted, proof, press;
    };
    // Limits: weighted 2, solids and paper 3, whole chart 5.
    const std::vector<Case> cases = {
        {"K gray weighted L* above", &Sets::kHalf, 1.0, 2.5, 0.0, eRed, eRed, eRed, eRed},
        {"weighted DeltaCh ignored on K ramp", &Sets::kHalf, 1.0, 1.0, 2.5, eGreen, eGreen, eGreen, eGreen},
        {"CMY gray weighted DeltaCh above", &Sets::gray, 1.0, 1.0, 2.5, eRed, eRed, eRed, eRed},
        {"paper above", &Sets::paper, 3.5, 0.0, 0.0, eGreen, eRed, eRed, eRed},
        {"CMY solid above", &Sets::cyan, 3.5, 0.0, 0.0, eGreen, eRed, eRed, eRed},
        {"RGB solid above", &Sets::red, 3.5, 0.0, 0.0, eGreen, eRed, eRed, eRed},
        {"K solid above", &Sets::black, 3.5, 0.0, 0.0, eGreen, eRed, eRed, eRed},
        {"solid limit on plain colour", &Sets::plain, 3.5, 0.0, 0.0, eGreen, eGreen, eGreen, eGreen},
        {"whole-chart maximum above", &Sets::plain, 5.5, 0.0, 0.0, eGreen, eGreen, eRed, eGreen},
        {"whole-chart maximum no number", &Sets::plain, kNaN, 0.0, 0.0, eGreen, eGreen, eRed, eGreen},
        {"paper no number", &Sets::paper, kNaN, 0.0, 0.0, eGreen, eRed, eRed, eRed},
        {"CMY gray weighted L* no number", &Sets::gray, 1.0, kNaN, 1.0, eRed, eRed, eRed, eRed},
        {"at every limit", &Sets::gray, 3.0, 2.0, 2.0, eGreen, eGreen, eGreen, eGreen},
    };
    // The limits are: weighted 2, the per-class limits at the default of 3, and the whole-chart
    // maximum 5. For example, 3.5 is above 3 but below 5, so it fails only the class rules from
    // the targeted level up.
    TolerancesData t(3.0f);
    t.maximumWDeltaLstarError = 2.0f;
    t.maximumWDeltaChError = 2.0f;
    t.maximumTotalError = 5.0f;
    for (const Case& k : cases)
    {
        // A fresh comparer is made for each case. The four levels read the same limits and the
        // same single patch.
        PatchComparer c;
        c.deltaE = {k.dE};
        c.wDeltaLstarByPatch[0] = k.wL;
        c.wDeltaChByPatch[0] = k.wCh;
        G7MPFGrayscaleToleranceChecker grayscale(&c, &t);
        G7MPFTargetedToleranceChecker targeted(&c, &t);
        G7MPFColorspaceProofToleranceChecker proof(&c, &t);
        G7MPFColorspacePressToleranceChecker press(&c, &t);
        ReferenceFileSet* set = sets.*k.set;
        EXPECT_EQ(grayscale.checkSinglePatch(0, set), k.grayscale) << k.name;
        EXPECT_EQ(targeted.checkSinglePatch(0, set), k.targeted) << k.name;
        EXPECT_EQ(proof.checkSinglePatch(0, set), k.proof) << k.name;
        EXPECT_EQ(press.checkSinglePatch(0, set), k.press) << k.name;
    }
}

TEST(G7MasterPassFail, ReportVerdictOfEachLevel)
{
    struct Case
    {
        const char* name;
        // Each case changes only the comparer fields it names. Everything else keeps its defaults,
        // which the "nothing computed" case shows pass at every level.
        std::function<void(PatchComparer&)> change;
        eToleranceColourQtRpt grayscale, targeted, proof, press;
    };
    const std::vector<Case> cases = {
        {"nothing computed", [](PatchComparer&) {}, eGreen, eGreen, eGreen, eGreen},
        {"average weighted L*", [](PatchComparer& c) { c.averageWDeltaLstar = 2.5; }, eRed, eRed, eRed, eRed},
        {"maximum weighted L*", [](PatchComparer& c) { c.maximumWDeltaLstar = 2.5; }, eRed, eRed, eRed, eRed},
        {"average weighted DeltaCh", [](PatchComparer& c) { c.averageWDeltaCh = 2.5; }, eRed, eRed, eRed, eRed},
        {"maximum weighted DeltaCh", [](PatchComparer& c) { c.maximumWDeltaCh = 2.5; }, eGreen, eGreen, eGreen, eGreen},
        {"paper white", [](PatchComparer& c) { c.maximumPaperWhiteDeltaE = 3.5; }, eGreen, eRed, eRed, eRed},
        {"CMY solids", [](PatchComparer& c) { c.maximumCMYSolidsDeltaE = 3.5; }, eGreen, eRed, eRed, eRed},
        {"RGB solids", [](PatchComparer& c) { c.maximumRGBSolidsDeltaE = 3.5; }, eGreen, eRed, eRed, eRed},
        {"K solid", [](PatchComparer& c) { c.maximumKSolidDeltaE = 3.5; }, eGreen, eRed, eRed, eRed},
        {"whole-chart maximum", [](PatchComparer& c) { c.maximumDeltaE = 5.5; }, eGreen, eGreen, eRed, eGreen},
        {"whole-chart average", [](PatchComparer& c) { c.averageDeltaE = 5.5; }, eGreen, eGreen, eRed, eRed},
        {"95th percentile",
         [](PatchComparer& c) {
             // Only the DeltaE list is filled. maximumDeltaE and averageDeltaE stay unset, so the
             // red at proof and press comes from the percentile read from this list.
             for (int i = 1; i <= 20; ++i)
                 c.deltaE.push_back(0.5 * i);   // Q95 9.5
         },
         eGreen, eGreen, eRed, eRed},
        {"average weighted L* no number",
         [](PatchComparer& c) { c.averageWDeltaLstar = std::numeric_limits<double>::quiet_NaN(); }, eRed, eRed, eRed,
         eRed},
        {"paper white no number",
         [](PatchComparer& c) { c.maximumPaperWhiteDeltaE = std::numeric_limits<double>::quiet_NaN(); }, eGreen, eRed,
         eRed, eRed},
        {"whole-chart average no number",
         [](PatchComparer& c) { c.averageDeltaE = std::numeric_limits<double>::quiet_NaN(); }, eGreen, eGreen, eRed,
         eRed},
        {"at every limit",
         [](PatchComparer& c) {
             // Each value sits exactly on its limit: weighted at 2, paper and K solid at 3, whole
             // chart at 5. The green expected at every level shows that these report limits pass
             // at equality.
             c.averageWDeltaLstar = c.maximumWDeltaLstar = c.averageWDeltaCh = 2.0;
             c.maximumPaperWhiteDeltaE = c.maximumKSolidDeltaE = 3.0;
             c.maximumDeltaE = c.averageDeltaE = 5.0;
         },
         eGreen, eGreen, eGreen, eGreen},
    };
    TolerancesData t(3.0f);
    // Both weighted maximums share the limit of 2, but only the maximum weighted L* affects the
    // report.
    t.averageWDeltaLstarError = t.maximumWDeltaLstarError = t.averageWDeltaChError = t.maximumWDeltaChError = 2.0f;
    t.maximumTotalError = t.averageTotalError = 5.0f;
    // The percentile case needs a limit here. Its 9.5 is still above every limit set in this test.
    t.deviationBest90Error = 9.0f;
    for (const Case& k : cases)
    {
        PatchComparer c;
        k.change(c);
        EXPECT_EQ(G7MPFGrayscaleToleranceChecker(&c, &t).checkReport(), k.grayscale) << k.name;
        EXPECT_EQ(G7MPFTargetedToleranceChecker(&c, &t).checkReport(), k.targeted) << k.name;
        EXPECT_EQ(G7MPFColorspaceProofToleranceChecker(&c, &t).checkReport(), k.proof) << k.name;
        EXPECT_EQ(G7MPFColorspacePressToleranceChecker(&c, &t).checkReport(), k.press) << k.name;
    }
}

TEST(G7MasterPassFail, OkFlagsAndTextsOfEachLevel)
{
    // Expected `ok` per type after a text request made with `ok` preset to true and to
    // false ('u' = left untouched), and whether a text comes back.
    struct Expect
    {
        // 'u' means the call left ok unchanged, so it reads back as the preset value.
        char textOk;   // 't', 'f' or 'u'
        bool hasText;
        bool imageOk;
    };
    // Weighted values have texts at every level. The media and solid values have texts from the
    // targeted level up, with ok left unchanged at targeted and set false above it. The proof
    // values are extra at level 2, and the press values at level 3. Everything else gets ok false
    // and no text.
    auto expectFor = [](int level, int type) -> Expect {
        // This relies on the weighted values forming one unbroken range in the enum.
        const bool weighted = type >= eAverageWDeltaLstar && type <= eMaximumWDeltaCh;
        const bool targeted = type == eMedia || type == eG7CMYSolids || type == eG7RGBSolids || type == eG7KSolids;
        const bool proof = type == eAverageTotal || type == eMaximumTotal || type == eQuantile95;
        const bool press = type == eAverageTotal || type == eQuantile95;
        if (weighted)
            return {'t', true, true};
        if (targeted && level >= 1)
            return {level == 1 ? 'u' : 'f', true, true};
        if ((level == 2 && proof) || (level == 3 && press))
            return {'t', true, true};
        return {'f', false, false};
    };
    PatchComparer c;
    // Every limit is 1.5, so every text that comes back must read "1.5".
    TolerancesData t(1.5f);
    G7MPFGrayscaleToleranceChecker grayscale(&c, &t);
    G7MPFTargetedToleranceChecker targeted(&c, &t);
    G7MPFColorspaceProofToleranceChecker proof(&c, &t);
    G7MPFColorspacePressToleranceChecker press(&c, &t);
    ToleranceChecker* levels[] = {&grayscale, &targeted, &proof, &press};
    for (int level = 0; level < 4; ++level)
    {
        // The range also covers the Fogra values. They fall through to the last return of
        // expectFor at every level.
        for (int type = eAverageTotal; type <= eMRBlackpoint; ++type)
        {
            SCOPED_TRACE("level " + std::to_string(level) + " type " + std::to_string(type));
            const Expect e = expectFor(level, type);
            const auto value = static_cast<eErrorTypeQtRpt>(type);
            // Running with both presets tells a flag the call left unchanged apart from one it
            // wrote.
            for (bool preset : {true, false})
            {
                bool ok = preset;
                const std::string text = levels[level]->GetToleranceValText(value, &ok);
                EXPECT_EQ(ok, e.textOk == 'u' ? preset : e.textOk == 't');
                EXPECT_EQ(text, e.hasText ? "1.5" : "");
            }
            // ok starts as the opposite of the expected value, so the check below proves the image
            // call writes the flag.
            bool ok = !e.imageOk;
            // The comparer is empty, so every image is green. Only the ok flag differs between
            // types and levels.
            EXPECT_EQ(levels[level]->GetToleranceValImage(value, &ok), eGreen);
            EXPECT_EQ(ok, e.imageOk);
        }
    }
}

TEST(G7MasterPassFail, ValueImagesCompareTheirStatistic)
{
    PatchComparer c;
    // 3.5 is above the default limit of 3, so the K solid is red. The CMY solids were never set
    // and stay green.
    c.maximumKSolidDeltaE = 3.5;
    c.averageDeltaE = 2.5;
    // 1.0 is below the default limit of 3, so the maximum stays green until it is raised below.
    c.maximumDeltaE = 1.0;
    TolerancesData t(3.0f);
    t.averageTotalError = 2.0f;
    G7MPFColorspaceProofToleranceChecker proof(&c, &t);
    G7MPFColorspacePressToleranceChecker press(&c, &t);
    EXPECT_EQ(proof.GetToleranceValImage(eG7KSolids, nullptr), eRed);
    EXPECT_EQ(proof.GetToleranceValImage(eG7CMYSolids, nullptr), eGreen);
    EXPECT_EQ(proof.GetToleranceValImage(eAverageTotal, nullptr), eRed);
    EXPECT_EQ(proof.GetToleranceValImage(eMaximumTotal, nullptr), eGreen);
    EXPECT_EQ(press.GetToleranceValImage(eAverageTotal, nullptr), eRed);
    c.maximumDeltaE = 9.0;
    EXPECT_EQ(proof.GetToleranceValImage(eMaximumTotal, nullptr), eRed);
    // The press level turns the maximum red neither here nor in its report; only the proof level
    // does (see ReportVerdictOfEachLevel).
    EXPECT_EQ(press.GetToleranceValImage(eMaximumTotal, nullptr), eGreen);
}

TEST(ToleranceChecker, ColourTexts)
{
    PatchComparer c;
    TolerancesData t(1.0f);
    G7MPFGrayscaleToleranceChecker checker(&c, &t);
    EXPECT_EQ(checker.colorString(eNone), "");
    EXPECT_EQ(checker.colorString(eGreen), "GREEN");
    EXPECT_EQ(checker.colorString(eYellow), "YELLOW");
    EXPECT_EQ(checker.colorString(eRed), "RED");
    // A value outside the named colours gives an empty text, the same as eNone.
    EXPECT_EQ(checker.colorString(static_cast<eToleranceColourQtRpt>(7)), "");
}
