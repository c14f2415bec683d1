// PatchComparer: the comparison passes, the colour classes and the summary statistics.
//
// Skipped patches: a patch index for which the DOC reference has no set, whose cell the
// instrument did not measure, or whose class set is missing (the chart set, when only the
// chart reference has device values of the colour branch) is left out of both passes. It adds nothing to any list, map or statistic, so every statistic
// describes only patches that have a reference, a class and a measurement. The position
// table (ListPosition) keeps, for every patch index, its entry in the per-patch lists, so
// the checkers and the report find each patch's own values and a skipped patch shifts no
// other; the report generator compares only targets whose set counts match.
#include "PatchComparer.h"

#include "ColorDifference.h"
#include "FixedText.h"
#include "GFileFormatTool.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "Tintlib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr char kMediaTypeOpen[] = "<DOCMediaType>";
constexpr char kMediaTypeClose[] = "</DOCMediaType>";
// A media type of this value switches the comparison to media-relative differences.
constexpr int kMediaRelative = 2;

// Bounded copy of a text field of the target record.

// The integer inside the first "<DOCMediaType>...</DOCMediaType>"; `fallback` when the
// element is missing, unterminated or holds no number.
int ReadDocMediaType(const std::string& info, int fallback)
{
    const size_t open = info.find(kMediaTypeOpen);
    if (open == std::string::npos)
        return fallback;
    // sizeof counts the terminating null, so one is subtracted to step just past the opening tag.
    const size_t start = open + sizeof kMediaTypeOpen - 1;
    const size_t close = info.find(kMediaTypeClose, start);
    if (close == std::string::npos)
        return fallback;
    const std::string text = info.substr(start, close - start);
    size_t i = 0;
    // Leading spaces, tabs and line breaks are skipped, and digits then run up to the first
    // non-digit. Example: " 2 " gives 2, "-3" gives -3, "2x" gives 2, and "x" gives the fallback.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return fallback;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        // Values above 1000000 give the fallback, which keeps the cast to int in range.
        if (value > 1000000)
            return fallback;
    }
    return static_cast<int>(negative ? -value : value);
}

cmsCIELab ToLab(const double* lab) { return cmsCIELab{lab[0], lab[1], lab[2]}; }

double MeanOf(const std::vector<double>& values)
{
    // An empty list gives the uncomputed marker, not zero.
    if (values.empty())
        return Utils::UNCOMPUTED_DOUBLE_VALUE;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

// The larger of two differences; a difference that is no number wins, so a maximum over
// it is no number too and fails its limit.
double Larger(double m, double v)
{
    // Once m is NaN it stays NaN, because std::max returns its first argument when the comparison
    // is false.
    return std::isnan(v) ? v : std::max(m, v);
}

double MaxOf(const std::vector<double>& values, double initial)
{
    double m = initial;
    for (double v : values)
        m = Larger(m, v);
    return m;
}

// An empty list gives (0, 0, 0).
cmsCIELab MeanLab(const std::vector<cmsCIELab>& values)
{
    cmsCIELab mean{0.0, 0.0, 0.0};
    if (values.empty())
        return mean;
    for (const cmsCIELab& v : values)
    {
        mean.L += v.L;
        mean.a += v.a;
        mean.b += v.b;
    }
    const double n = static_cast<double>(values.size());
    mean.L /= n;
    mean.a /= n;
    mean.b /= n;
    return mean;
}
}  // namespace

PatchComparer::PatchComparer() = default;

int PatchComparer::ListPosition(int index) const
{
    if (index < 0)
        return -1;
    const auto i = static_cast<size_t>(index);
    // Before the first comparison an index is its own list position, bounded by the deltaE list.
    if (!comparedOnce)
        return i < deltaE.size() ? index : -1;
    return i < listPositions.size() ? listPositions[i] : -1;
}

bool PatchComparer::PatchDeltaE(int index, double& dE) const
{
    const int position = ListPosition(index);
    if (position < 0 || static_cast<size_t>(position) >= deltaE.size())
        return false;
    dE = deltaE[static_cast<size_t>(position)];
    return true;
}

const PatchComparer::Pairing* PatchComparer::pairingOf(int index) const
{
    // A skipped patch has position -1 and yields no pairing, so each Patch*Set accessor and
    // PatchMeasurement return null for it.
    if (ListPosition(index) < 0 || static_cast<size_t>(index) >= pairings.size())
        return nullptr;
    return &pairings[static_cast<size_t>(index)];
}

const ReferenceFileSet* PatchComparer::PatchDocSet(int index) const
{
    const Pairing* p = pairingOf(index);
    return p ? p->docSet : nullptr;
}

const ReferenceFileSet* PatchComparer::PatchChartSet(int index) const
{
    const Pairing* p = pairingOf(index);
    return p ? p->chartSet : nullptr;
}

const ReferenceFileSet* PatchComparer::PatchClassSet(int index) const
{
    const Pairing* p = pairingOf(index);
    return p ? p->classSet : nullptr;
}

const Tintora_patch* PatchComparer::PatchMeasurement(int index) const
{
    const Pairing* p = pairingOf(index);
    return p ? p->measured : nullptr;
}

double PatchComparer::valueAt(const std::map<int, double>& values, int index)
{
    const auto it = values.find(index);
    // A patch index absent from the map reads as 0.
    return it == values.end() ? 0.0 : it->second;
}

void PatchComparer::clearComparison()
{
    deltaE.clear();
    deltaEAbsolute.clear();
    primariesDeltaE.clear();
    paperWhiteDeltaE.clear();
    grayDeltaE.clear();
    grayDeltaCh.clear();
    grayDeltaChRelative.clear();
    deltaERelative.clear();
    patchLab.clear();
    patchRefLab.clear();
    wDeltaLstarByPatch.clear();
    wDeltaChByPatch.clear();
    cmySolidsDeltaE.clear();
    rgbSolidsDeltaE.clear();
    kSolidDeltaE.clear();
    noBoundaryDeltaE.clear();
    grayDeltaChByPatch.clear();
    primariesDeltaH.clear();
    grayIdeaDeltaE.clear();
    paperWhiteLab.clear();
    paperWhiteRefLab.clear();
    darkLab.clear();
    darkRefLab.clear();
    // Per-pass results of an earlier comparison must not survive into this one.
    grayBalanceSpecialDeltaE = Utils::UNCOMPUTED_DOUBLE_VALUE;
    paperWhiteDeltaL = Utils::UNCOMPUTED_DOUBLE_VALUE;
    paperWhiteDeltaA = Utils::UNCOMPUTED_DOUBLE_VALUE;
    paperWhiteDeltaB = Utils::UNCOMPUTED_DOUBLE_VALUE;
    referenceWhite = cmsCIELab{0.0, 0.0, 0.0};
    measuredWhite = cmsCIELab{0.0, 0.0, 0.0};
    // docMediaType returns to 0 here, and ComparePatches reads it anew from the target.
    docMediaType = 0;
    // From the first comparison on, the position table is the only pairing of patch
    // indices with list entries.
    listPositions.clear();
    pairings.clear();
    comparedOnce = true;
}

void PatchComparer::CompareReferenceFileData(ReferenceFileData* docReference, Tintora_target* target,
                                             ReferenceFileData* chartReference)
{
    // Patch i is DOC set i. Its cell comes from the DOC reference's own order; the
    // measurement and the chart set are taken from that cell, so each measured patch meets
    // the sets printed where it was measured.
    std::vector<PlannedPatch> patches;
    if (docReference != nullptr && target != nullptr)
    {
        const int columns = target->patchesPerRow;
        const int rows = target->rowsPerStrip;
        // A negative patch count gives no patches.
        const int patchCount = std::max(target->patchCount, 0);
        patches.resize(static_cast<size_t>(patchCount));
        for (int i = 0; i < patchCount; ++i)
        {
            PlannedPatch& p = patches[static_cast<size_t>(i)];
            ReferenceFileSet* docSet = docReference->GetSet(i);
            // A patch without a DOC set or without a cell keeps a null docSet, and ComparePatches
            // skips it.
            if (docSet == nullptr || !docReference->GetCellOfSet(columns, rows, i, p.cell))
                continue;
            p.docSet = docSet;
            // The chart set is looked up at the DOC set's cell, so the two references are paired
            // by position, not by set index.
            p.chartSet = chartReference != nullptr ? chartReference->GetFileSetAtCell(columns, rows, p.cell) : nullptr;
        }
    }
    ComparePatches(patches, docReference, target, chartReference);
}

void PatchComparer::ComparePatches(const std::vector<PlannedPatch>& patches, ReferenceFileData* docReference,
                                   Tintora_target* target, ReferenceFileData* chartReference)
{
    clearComparison();
    if (docReference == nullptr || target == nullptr)
        return;

    // The media type comes from the target's info text, with the job's media type as the fallback.
    docMediaType = ReadDocMediaType(RecordText(target->infoText), jobMediaType);
    const bool mediaRelative = docMediaType == kMediaRelative;

    GFileFormatTool grid;
    const std::string layoutName = RecordText(target->layoutName);
    // vertical is taken from the layout's table entry for the target's layout name.
    vertical = grid.GetSDMap(layoutName.c_str()).isVertical;

    // The colour branch and where its class set comes from are the same for every patch.
    Branch branch = Branch::None;
    bool classesFromChart = false;
    // CMYK wins over RGB when either reference has it, and the classes come from the chart set
    // only when the DOC reference lacks that model. With neither model no patch is classified and
    // a class set is never required.
    if (docReference->isCMYK || (chartReference != nullptr && chartReference->isCMYK))
    {
        branch = Branch::CMYK;
        classesFromChart = !docReference->isCMYK;
    }
    else if (docReference->isRGB || (chartReference != nullptr && chartReference->isRGB))
    {
        branch = Branch::RGB;
        classesFromChart = !docReference->isRGB;
    }

    std::vector<ComparedPatch> compared;
    const int patchCount = static_cast<int>(patches.size());
    // Every index starts unpaired at -1 and gets a position only after it passes all the skips
    // below.
    listPositions.assign(static_cast<size_t>(patchCount), -1);
    pairings.assign(static_cast<size_t>(patchCount), Pairing{});
    for (int i = 0; i < patchCount; ++i)
    {
        const PlannedPatch& planned = patches[static_cast<size_t>(i)];
        const ReferenceFileSet* docSet = planned.docSet;
        if (docSet == nullptr)
            continue;
        const GFileFormatTool::GridCell& cell = planned.cell;
        const Tintora_patch* measuredPatch = Tintora_PatchAt(target, cell.strip, cell.y, cell.x);
        // A cell the instrument did not measure holds no colour to compare.
        if (measuredPatch == nullptr || measuredPatch->measured == 0)
            continue;
        const ReferenceFileSet* chartSet = planned.chartSet;
        const ReferenceFileSet* classSet = classesFromChart ? chartSet : docSet;
        // Skipped only when the set that decides the classes is missing.
        if (branch != Branch::None && classSet == nullptr)
            continue;
        const cmsCIELab measured{measuredPatch->L, measuredPatch->a, measuredPatch->b};
        // The position is the index of this patch's entry in the per-patch lists. Example: if
        // patches 0 and 2 are compared and 1 is skipped, patch 2 maps to position 1.
        listPositions[static_cast<size_t>(i)] = static_cast<int>(compared.size());
        pairings[static_cast<size_t>(i)] = Pairing{docSet, chartSet, classSet, measuredPatch};

        const cmsCIELab reference = ToLab(docSet->GetValuesLAB());
        const double refLab[3] = {reference.L, reference.a, reference.b};
        const double dE = ColorDifference::DeltaE(colorDistanceFormula, reference, measured);
        const double dCh = GetDelta_Ch(refLab, measured.L, measured.a, measured.b, false);
        const double dH = GetDelta_h(refLab, measured.L, measured.a, measured.b);

        deltaEAbsolute.push_back(dE);
        patchLab.push_back(measured);
        patchRefLab.push_back(reference);
        // In media-relative mode deltaE is filled by the second pass with relative values instead.
        if (!mediaRelative)
            deltaE.push_back(dE);

        bool grayBalance = false;
        if (branch == Branch::CMYK)
        {
            classifyCMYK(i, *classSet, reference, measured, dE, dCh, dH);
            grayBalance = classSet->IsGrayScale();
        }
        else if (branch == Branch::RGB)
        {
            classifyRGB(i, *classSet, reference, measured, dE, dCh, dH);
            grayBalance = classSet->IsRGBGrayScale();
        }
        compared.push_back(ComparedPatch{reference, measured, grayBalance});
    }

    // The whites are means of the paper-white lists filled during classification, so the relative
    // pass has to run after the first loop. Without paper-white patches both whites are (0, 0, 0).
    referenceWhite = MeanLab(paperWhiteRefLab);
    measuredWhite = MeanLab(paperWhiteLab);

    for (const ComparedPatch& patch : compared)
    {
        const double refLab[3] = {patch.reference.L, patch.reference.a, patch.reference.b};
        const cmsCIELab& m = patch.measured;
        const double dERel = deltaERel(colorDistanceFormula, patch.reference, m);
        deltaERelative.push_back(dERel);
        if (patch.grayBalance)
            grayDeltaChRelative.push_back(GetDelta_Ch(refLab, m.L, m.a, m.b, true));
        if (mediaRelative)
            deltaE.push_back(dERel);
    }

    // The stored Lab lists are converted last, after the whites are fixed: measured values against
    // the measured white and reference values against the reference white.
    if (mediaRelative)
    {
        for (cmsCIELab& lab : patchLab)
            lab2relativ(&lab, 1);
        for (cmsCIELab& lab : patchRefLab)
            lab2relativ(&lab, 0);
    }

    // Summary statistics are computed only when a chart reference is given.
    if (chartReference != nullptr)
        ComputeDelta(docReference);
}

void PatchComparer::recordCommonClasses(int index, CommonClasses classes, const cmsCIELab& reference,
                                        const cmsCIELab& measured, double dE, double dCh, double dH)
{
    if (classes.primary)
    {
        primariesDeltaE.push_back(dE);
        // Hue differences are kept per patch index in a map, while ΔE values go into a plain list.
        primariesDeltaH[index] = dH;
    }
    if (classes.paperWhite)
    {
        paperWhiteDeltaE.push_back(dE);
        paperWhiteLab.push_back(measured);
        paperWhiteRefLab.push_back(reference);
        // The component differences are overwritten by each paper-white patch, so the last one
        // wins.
        paperWhiteDeltaL = std::fabs(measured.L - reference.L);
        paperWhiteDeltaA = std::fabs(measured.a - reference.a);
        paperWhiteDeltaB = std::fabs(measured.b - reference.b);
    }
    if (classes.gray)
    {
        grayDeltaE.push_back(dE);
        grayDeltaCh.push_back(dCh);
        grayDeltaChByPatch[index] = dCh;
    }
    if (classes.dark)
    {
        darkLab.push_back(measured);
        darkRefLab.push_back(reference);
    }
}

void PatchComparer::classifyCMYK(int index, const ReferenceFileSet& s, const cmsCIELab& reference,
                                 const cmsCIELab& measured, double dE, double dCh, double dH)
{
    const double refLab[3] = {reference.L, reference.a, reference.b};
    const double measLab[3] = {measured.L, measured.a, measured.b};
    // The flags are passed in the order primary, paper white, gray, gamut dark.
    recordCommonClasses(index, {s.IsCMYKPrimaryColor(), s.IsPaperWhite(), s.IsGrayScale(), s.IsGamutDarkColor()},
                        reference, measured, dE, dCh, dH);
    if (s.IsGrayScaleIDEA())
        grayIdeaDeltaE.push_back(dE);
    if (s.IsGrayBalanceIDEASpecial())
        grayBalanceSpecialDeltaE = dE;
    const double* cmyk = s.GetValuesCMYK();
    if (s.IsG7KGrayScale())
        wDeltaLstarByPatch[index] = GetWeightedDeltaLStar(refLab, measLab, cmyk[3]);
    // A patch that is both K gray and CMY gray keeps the CMY weighted ΔL*, written second. The CMY
    // weight uses the cyan value cmyk[0], and the K weight uses cmyk[3].
    if (s.IsG7CMYGrayScale())
    {
        wDeltaLstarByPatch[index] = GetWeightedDeltaLStar(refLab, measLab, cmyk[0]);
        wDeltaChByPatch[index] = GetWeightedDeltaCh(refLab, measLab, cmyk[0]);
    }
    if (s.IsG7CMYSolid())
        cmySolidsDeltaE[index] = dE;
    if (s.IsG7RGBSolid())
        rgbSolidsDeltaE[index] = dE;
    if (s.IsG7KSolid())
        kSolidDeltaE[index] = dE;
    // noBoundaryDeltaE collects every patch that is not a boundary colour, for the no-boundary
    // quantile.
    if (!s.isCMYKBoundaryColor())
        noBoundaryDeltaE[index] = dE;
}

void PatchComparer::classifyRGB(int index, const ReferenceFileSet& s, const cmsCIELab& reference,
                                const cmsCIELab& measured, double dE, double dCh, double dH)
{
    recordCommonClasses(index, {s.IsRGBPrimaryColor(), s.IsRGBPaperWhite(), s.IsRGBGrayScale(), s.IsRGBGamutDarkColor()},
                        reference, measured, dE, dCh, dH);
    if (!s.IsRGBBoundaryColor())
        noBoundaryDeltaE[index] = dE;
}

void PatchComparer::ComputeDelta(ReferenceFileData* /*unused*/)
{
    averageDeltaE = MeanOf(deltaEAbsolute);
    // maximumDeltaE starts from 0, while the class maxima start from the uncomputed marker. An
    // empty class therefore reports uncomputed, and an empty comparison reports a maximum of 0.
    maximumDeltaE = MaxOf(deltaEAbsolute, 0.0);
    averageDeltaERelative = MeanOf(deltaERelative);
    maximumPrimariesDeltaE = MaxOf(primariesDeltaE, Utils::UNCOMPUTED_DOUBLE_VALUE);
    maximumPrimariesDeltaH = Utils::UNCOMPUTED_DOUBLE_VALUE;
    for (const auto& entry : primariesDeltaH)
        maximumPrimariesDeltaH = Larger(maximumPrimariesDeltaH, entry.second);
    maximumPaperWhiteDeltaE = MaxOf(paperWhiteDeltaE, Utils::UNCOMPUTED_DOUBLE_VALUE);
    averageGrayDeltaE = MeanOf(grayDeltaE);
    averageGrayDeltaCh = MeanOf(grayDeltaCh);
    maximumGrayDeltaCh = MaxOf(grayDeltaCh, 0.0);
    maximumGrayDeltaChRelative = MaxOf(grayDeltaChRelative, 0.0);
    maximumGrayIdeaDeltaE = MaxOf(grayIdeaDeltaE, Utils::UNCOMPUTED_DOUBLE_VALUE);

    // An empty map leaves its pair at -1; reset first so a repeated comparison does not
    // report the previous comparison's values.
    double* mapStatistics[] = {&averageWDeltaLstar,     &maximumWDeltaLstar,     &averageWDeltaCh,
                               &maximumWDeltaCh,        &averageCMYSolidsDeltaE, &maximumCMYSolidsDeltaE,
                               &averageRGBSolidsDeltaE, &maximumRGBSolidsDeltaE, &averageKSolidDeltaE,
                               &maximumKSolidDeltaE};
    for (double* statistic : mapStatistics)
        *statistic = Utils::UNCOMPUTED_DOUBLE_VALUE;
    computeAvgAndMax(&wDeltaLstarByPatch, &averageWDeltaLstar, &maximumWDeltaLstar);
    computeAvgAndMax(&wDeltaChByPatch, &averageWDeltaCh, &maximumWDeltaCh);
    computeAvgAndMax(&cmySolidsDeltaE, &averageCMYSolidsDeltaE, &maximumCMYSolidsDeltaE);
    computeAvgAndMax(&rgbSolidsDeltaE, &averageRGBSolidsDeltaE, &maximumRGBSolidsDeltaE);
    computeAvgAndMax(&kSolidDeltaE, &averageKSolidDeltaE, &maximumKSolidDeltaE);

    averageNoBoundaryDeltaE = Utils::UNCOMPUTED_DOUBLE_VALUE;
    computeAvgAndMax(&noBoundaryDeltaE, &averageNoBoundaryDeltaE, nullptr);

    whitePointDeltaE = Utils::UNCOMPUTED_DOUBLE_VALUE;
    // whitePointDeltaE stays uncomputed when there is no paper white, and the black point is 0
    // when there is no dark patch.
    GamutCheck(&blackPointDifference, &whitePointDeltaE);
}

void PatchComparer::computeAvgAndMax(std::map<int, double>* values, double* average, double* maximum)
{
    if (values == nullptr || values->empty())
        return;
    double sum = 0.0;
    // Starting at 0 gives a maximum of 0 for a map holding only negative values; a NaN still
    // propagates through Larger.
    double largest = 0.0;
    for (const auto& entry : *values)
    {
        sum += entry.second;
        largest = Larger(largest, entry.second);
    }
    if (average != nullptr)
        *average = sum / static_cast<double>(values->size());
    if (maximum != nullptr)
        *maximum = largest;
}

void PatchComparer::GamutCheck(double* blackPoint, double* whitePoint)
{
    if (blackPoint != nullptr)
    {
        // Both minima start at L* 100. Example: reference dark L* 20 and 18 with measured 22 and
        // 19 gives |18 − 19| = 1.
        double smallestMeasured = 100.0;
        double smallestReference = 100.0;
        const size_t n = std::min(darkLab.size(), darkRefLab.size());
        for (size_t i = 0; i < n; ++i)
        {
            smallestMeasured = std::min(smallestMeasured, darkLab[i].L);
            smallestReference = std::min(smallestReference, darkRefLab[i].L);
        }
        *blackPoint = n == 0 ? 0.0 : std::fabs(smallestReference - smallestMeasured);
    }
    if (whitePoint != nullptr && !paperWhiteDeltaE.empty())
        *whitePoint = paperWhiteDeltaE.back();
}

double PatchComparer::GetQuantile(float q, int mode, const std::vector<double>* values) const
{
    const size_t n = values == nullptr ? 0 : values->size();
    if (n > 0 && std::any_of(values->begin(), values->end(), [](double v) { return std::isnan(v); }))
        return std::numeric_limits<double>::quiet_NaN();
    double largestValue = 0.0;
    if (n > 0)
        largestValue = MaxOf(*values, 0.0);
    // k = floor(n · q) is how many values must lie strictly below the threshold. Example: n 10 and
    // q 0.95 give k 9.
    const float product = static_cast<float>(n) * q;
    const long k = static_cast<long>(product);
    if (k <= 0)
        return mode == 1 ? 0.0 : Utils::UNCOMPUTED_DOUBLE_VALUE;

    constexpr int kMaxCounts = 51;
    double lo = 0.0;
    double hi = largestValue;
    double threshold = largestValue / 2.0;
    long count = 0;
    double sum = 0.0;
    double largestBelow = 0.0;
    // Bisects the threshold between 0 and the largest value for up to 51 passes, until exactly k
    // values lie below it; with ties that never split at k, the last pass is used. Example: for
    // {1, 2, 3, 4} with q 0.5 and k 2, threshold 2 has 1 value below, so lo becomes 2 and
    // threshold 3 has 2 below.
    for (int pass = 1; pass <= kMaxCounts; ++pass)
    {
        count = 0;
        sum = 0.0;
        largestBelow = 0.0;
        for (double v : *values)
        {
            if (v < threshold)
            {
                ++count;
                sum += v;
                largestBelow = std::max(largestBelow, v);
            }
        }
        if (count == k || pass == kMaxCounts)
            break;
        if (count < k)
            lo = threshold;
        else
            hi = threshold;
        threshold = lo + (hi - lo) / 2.0;
    }
    // Mode 0 returns the largest value below the threshold (2 in the example) and mode 1 their
    // mean (1.5); any other mode gives uncomputed.
    if (mode == 0)
        return largestBelow;
    if (mode == 1)
        return count == 0 ? sum : sum / static_cast<double>(count);
    return Utils::UNCOMPUTED_DOUBLE_VALUE;
}

double PatchComparer::GetQuantileAllPatches(float q, int mode, bool relative) const
{
    // In media-relative mode deltaE also holds relative values, so both choices are relative then.
    return GetQuantile(q, mode, relative ? &deltaERelative : &deltaE);
}

double PatchComparer::GetQuantileNoBoundaryColors(float q, int mode) const
{
    std::vector<double> values;
    values.reserve(noBoundaryDeltaE.size());
    for (const auto& entry : noBoundaryDeltaE)
        values.push_back(entry.second);
    return GetQuantile(q, mode, &values);
}

double PatchComparer::GetDelta(Utils::ColorDistanceFormula formula, const double* refLab, double L, double a,
                               double b) const
{
    return ColorDifference::DeltaE(formula, ToLab(refLab), cmsCIELab{L, a, b});
}

double PatchComparer::GetDeltaRel(Utils::ColorDistanceFormula formula, const double* refLab, double L, double a,
                                  double b) const
{
    return deltaERel(formula, ToLab(refLab), cmsCIELab{L, a, b});
}

double PatchComparer::deltaERel(int formula, cmsCIELab reference, cmsCIELab measured) const
{
    // The reference colour is scaled by the reference white and the measured colour by the
    // measured white.
    lab2relativ(&reference, 0);
    lab2relativ(&measured, 1);
    return ColorDifference::DeltaE(formula, reference, measured);
}

double PatchComparer::GetDelta_h(const double* refLab, double L, double a, double b) const
{
    cmsCIELab reference = ToLab(refLab);
    cmsCIELab measured{L, a, b};
    ColorDifference::SubstituteZeros(reference);
    ColorDifference::SubstituteZeros(measured);
    return ColorDifference::DeltaH(reference, measured);
}

double PatchComparer::GetDelta_C(const double* refLab, double L, double a, double b) const
{
    return GetDelta_Ch(refLab, L, a, b, false);
}

double PatchComparer::GetDelta_Ch(const double* refLab, double L, double a, double b, bool relative) const
{
    cmsCIELab reference = ToLab(refLab);
    cmsCIELab measured{L, a, b};
    ColorDifference::SubstituteZeros(reference);
    ColorDifference::SubstituteZeros(measured);
    if (relative)
    {
        lab2relativ(&reference, 0);
        lab2relativ(&measured, 1);
    }
    return ColorDifference::DeltaCh(reference, measured);
}

double PatchComparer::GetWeightedDeltaLStar(const double* lab1, const double* lab2, double deviceValue) const
{
    // G7Weight of the device value sets the weight, and the result is that weight times |ΔL*|.
    return ColorDifference::G7Weight(deviceValue) * std::fabs(lab2[0] - lab1[0]);
}

double PatchComparer::GetWeightedDeltaCh(const double* lab1, const double* lab2, double deviceValue) const
{
    const double da = lab2[1] - lab1[1];
    const double db = lab2[2] - lab1[2];
    // The chroma part is the a*b* distance. Example: Δa 3 and Δb 4 give 5 before weighting.
    return ColorDifference::G7Weight(deviceValue) * std::sqrt(da * da + db * db);
}

// Scales XYZ so the chosen paper white maps onto the D50 white (0.9642, 1.0, 0.8249).
void PatchComparer::lab2relativ(cmsCIELab* lab, int white) const
{
    if (lab == nullptr)
        return;
    const cmsCIELab& whiteLab = white == 0 ? referenceWhite : measuredWhite;
    cmsCIEXYZ xyz;
    cmsCIEXYZ whiteXYZ;
    cmsLab2XYZ(nullptr, &xyz, lab);
    cmsLab2XYZ(nullptr, &whiteXYZ, &whiteLab);
    // A zero white component maps that component to 0 instead of dividing. With the (0, 0, 0)
    // white of a comparison without paper white, every white component is 0 and any converted
    // colour becomes L* 0.
    xyz.X = whiteXYZ.X == 0.0 ? 0.0 : xyz.X * (0.9642 / whiteXYZ.X);
    xyz.Y = whiteXYZ.Y == 0.0 ? 0.0 : xyz.Y * (1.0 / whiteXYZ.Y);
    xyz.Z = whiteXYZ.Z == 0.0 ? 0.0 : xyz.Z * (0.8249 / whiteXYZ.Z);
    cmsXYZ2Lab(nullptr, lab, &xyz);
}

ReferenceFileData* PatchComparer::GetReferenceFileData(std::string path)
{
    auto data = std::make_unique<ReferenceFileData>(ReferenceFlavour::ReportLibrary);
    // On a failed load the unique_ptr frees the data and null is returned; on success the caller
    // owns the released pointer.
    if (!data->loadReferenceFileData(nullptr, path.c_str(), false))
        return nullptr;
    return data.release();
}
