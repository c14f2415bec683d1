// ReportGenerator: input loading, comparison, verdicts and the value getters of one DOC
// report. The XML itself is written by XmlReportWriter from the parser's tables.
#include "ReportGenerator.h"

#include "CxfDevice.h"
#include "DecimalText.h"
#include "ErrorHandler.h"
#include "FileOperations.h"
#include "FixedText.h"
#include "FograPSD2022ToleranceChecker.h"
#include "GFileFormatTool.h"
#include "IdeAllianceG7MasterToleranceChecker.h"
#include "Job.h"
#include "Loader.h"
#include "MeasurementPairing.h"
#include "MeasurementRoad.h"
#include "PatchComparer.h"
#include "PrintedChart.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "StringUtil.h"
#include "Tintlib.h"
#include "ToleranceChecker.h"
#include "Tolerances.h"
#include "ToleranceSetsDOC.h"
#include "Utils.h"
#include "XmlLimits.h"
#include "XmlReportWriter.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <thread>

using DOCReport::eErrorTypeQtRpt;
using DOCReport::ePatchAttributeQtRpt;

// The four result colours are the texts the report and the checkers exchange as verdicts;
// kColorMap gives each its shown wording and VerdictText turns any other text into the gray
// wording.
const char* const ReportGenerator::kResultRed = "RED";
const char* const ReportGenerator::kResultGreen = "GREEN";
const char* const ReportGenerator::kResultYellow = "YELLOW";
const char* const ReportGenerator::kResultGray = "GRAY";
const char* const ReportGenerator::kLibraryVersion = "1.06";

// Fail passes these texts to the error handler; most callers append ": <path>: <reason>." so the
// host sees which file failed and why.
const char* const ReportGenerator::kMsgJobNull = "Job is null";
const char* const ReportGenerator::kMsgInvalidReferenceType = "Job does not have valid reference information";
const char* const ReportGenerator::kMsgNoTolerance = "No tolerance information";
const char* const ReportGenerator::kMsgReferenceNotLoaded = "Reference file could not be loaded";
const char* const ReportGenerator::kMsgChartNotLoaded = "Chart reference file could not be loaded";
const char* const ReportGenerator::kMsgChartSetCount = "Chart reference file with incorrect number of sets";
const char* const ReportGenerator::kMsgToleranceNotLoaded = "Tolerance file could not be loaded";
const char* const ReportGenerator::kMsgMeasurementInvalid = "Measurement file is invalid.";
const char* const ReportGenerator::kMsgReportNotWritten = "The report file could not be written.";
const char* const ReportGenerator::kMsgReportNotMade = "The report could not be made:";
const char* const ReportGenerator::kMsgNotPaired = "The measurement does not pair with the reference";

namespace
{
// The 95 % quantile that GetStatistic asks the comparer for, for every quantile value of the
// report.
constexpr float kQuantile = 0.95f;
// Values of the job's media type tag: GetDocMediaType falls back to absolute when the job has no
// such tag, and GetEvaluation shows any other number as undefined.
constexpr int kMediaAbsolute = 1;
constexpr int kMediaRelative = 2;

// Fixed notation, independent of the locale.
std::string Fixed(double value, int decimals) { return DecimalText::Fixed(value, decimals); }

// Every getter takes an optional flag pointer; a null pointer means the caller does not want to
// know whether the value was found.
void SetOk(bool* ok, bool value)
{
    if (ok != nullptr)
        *ok = value;
}


using StringUtil::StartsWith;

// "<prefix><one separator>rest" -> "rest"; other texts stay as they are.
std::string WithoutFolder(const std::string& text, const char* prefix)
{
    // Only a text that begins with the prefix loses it and the one character after it: prefix "P"
    // and "P/a.ref" give cut 2 and "a.ref"; the min keeps a text that is exactly "P" from reading
    // past its end, which then gives an empty text.
    if (!StartsWith(text, prefix))
        return text;
    const std::size_t cut = std::min(text.size(), std::strlen(prefix) + 1);
    return text.substr(cut);
}

// `prefix` at the start of `path` becomes `replacement`.
std::string Resolve(const std::string& path, const char* prefix, const std::string& replacement)
{
    // Unlike WithoutFolder, the character after the prefix stays: prefix "P", path "P/x" and
    // replacement "R" give "R/x"; a path without the prefix comes back unchanged.
    if (!StartsWith(path, prefix))
        return path;
    return replacement + path.substr(std::strlen(prefix));
}

// True only when each of the `count` characters from `from` is a decimal digit; a text that ends
// first fails, and a count of 0 passes.
bool AllDigits(const std::string& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// At least the limit, and computed; a value that is no number never passes.
bool FailsLimit(double statistic, float limit)
{
    // The uncomputed sentinel never fails, NaN always does, and reaching the limit fails: an
    // average of 3.0 against a limit of 3.0 fails, 2.99 passes.
    return std::isnan(statistic) ||
           (statistic != Utils::UNCOMPUTED_DOUBLE_VALUE && statistic >= static_cast<double>(limit));
}
}  // namespace

const std::map<std::string, std::string>& ReportGenerator::kColorMap()
{
    // Built once, on the first call, and shared by every generator afterwards.
    static const std::map<std::string, std::string> map = {
        {kResultRed, "Not Passed"},
        {kResultGreen, "Passed"},
        {kResultYellow, "Passed , above average"},
        {kResultGray, "Not calculated"},
    };
    return map;
}

std::string ReportGenerator::VerdictText(const std::string& colourName)
{
    const auto& map = kColorMap();
    const auto found = map.find(colourName);
    // An unknown colour name reads as the gray wording, "Not calculated", rather than as an error.
    return found != map.end() ? found->second : map.at(kResultGray);
}

// Until UpdateStatistics switches `target` to the job's record, the getters read this zeroed
// record of the generator's own, so they see a patch count of 0 instead of a null pointer.
ReportGenerator::ReportGenerator(Job* job_, std::string measurementBase_, std::string docFolder_)
    : docFolder(std::move(docFolder_)),
      comparer(std::make_unique<PatchComparer>()),
      ownTarget(std::make_unique<Tintora_target>()),
      measurementBase(std::move(measurementBase_)),
      job(job_),
      parser(this)
{
    std::memset(ownTarget.get(), 0, sizeof(Tintora_target));
    target = ownTarget.get();
}

// Raises the parser's quit flag and then waits until the parser reports it has finished, so no
// parse still runs when the generator's members go away.
ReportGenerator::~ReportGenerator() { QuitParse(); }

// A paired measurement changes the load: references may be CxF3, the chart is paired with the
// measurement by MeasurementPairing, and UpdateStatistics takes the colours from these sets
// instead of reading measurementBase + ".cxf".
void ReportGenerator::UsePairedMeasurement(PairedMeasurement measurement)
{
    paired = std::make_unique<PairedMeasurement>(std::move(measurement));
}

bool ReportGenerator::PairWithChart(Tintora_target& record, int& errorCode)
{
    // A failed pairing stops the load with code 7, naming both files and the pairing's own reason.
    MeasurementPairing pairing;
    if (!pairing.pair(*chartReference, *paired->sets))
        return Fail(errorCode, 7, std::string(kMsgNotPaired) + ": " + paired->path + " against " +
                                      chartReferencePath + ": " + pairing.reason() + ".");
    // Set k of the measurement becomes the one measured on printed set k.
    ReferenceFileData& measurement = *paired->sets;
    // The measured sets are moved, in the order pairing.measuredSets() gives, into a new list that
    // replaces the old one; sets the pairing did not pick are dropped with the old list.
    std::vector<std::unique_ptr<ReferenceFileSet>> sets;
    sets.reserve(pairing.measuredSets().size());
    for (int j : pairing.measuredSets())
        sets.push_back(std::move(measurement.sets[static_cast<std::size_t>(j)]));
    measurement.sets = std::move(sets);
    // The chart's cells as one row, its printed sets read left to right.
    record.patchesPerRow = chartReference->GetSetCount();
    record.rowsPerStrip = 1;
    record.stripCount = 1;
    record.patchCount = static_cast<int32_t>(pairing.printedSets().size());
    // The pairing's key and the patch count are added to the measurement's origin entries.
    paired->origin.emplace_back("PairedBy", MeasurementPairing::keyText(pairing.key()));
    paired->origin.emplace_back("Patches", std::to_string(pairing.printedSets().size()));
    return true;
}

// The order matters: the checker needs the loaded tolerances and the comparer's formula, the
// statistics need the checker, and the template parse reads the statistics; parseFinished is set
// only once a parse was attempted.
bool ReportGenerator::GenerateRaport()
{
    if (!LoadData())
        return false;
    if (tolerances) {
        comparer->colorDistanceFormula = tolerances->colorDistanceFormula;
        CreateChecker();
    }
    if (!UpdateStatistics())
        return false;
    bool produced = StartParsing();
    // A parse that fails while the quit flag is down stopped at a value it could not fill; a
    // raised flag means QuitParse stopped it and nothing is reported.
    if (!produced && !parser.GetQuitFlag()) {
        // A value the report must show has none: the host hears which.
        ReportError(errorHandler, MissingValueText());
    }
    // The XML is written only after a complete parse.
    if (produced && !saveToXML(measurementBase + ".xml")) {
        // A report that did not reach the disk is no report: the host hears it once.
        ReportError(errorHandler, kMsgReportNotWritten);
        produced = false;
    }
    parseFinished.store(true);
    return produced;
}

// The parser's current tag at the moment of failure is the value that had none; an index outside
// the tag table gives an empty name and the generic wording.
std::string ReportGenerator::MissingValueText() const
{
    static const std::map<std::string, std::string> kWhy = {
        {"$TAG_PRINTER_NAME", "the job has no DOCPrinter element"},
        {"$TAG_MEDIA_NAME", "the job has no DOCMedia element"},
        {"$TAG_COLOR_DISTANCE_FORMULA", "the tolerance set names no colour distance formula"},
        {"$TAG_DELTA_E_FORMULA", "the tolerance set names no colour distance formula"},
    };
    const int tag = parser.GetCurrentTag();
    const auto& tags = GPDFTemplateParser::sTags();
    const std::string name = tag >= 0 && static_cast<std::size_t>(tag) < tags.size() ? tags[static_cast<std::size_t>(tag)] : "";
    const auto why = kWhy.find(name);
    return std::string(kMsgReportNotMade) + " " +
           (why != kWhy.end() ? why->second : "the report value " + name + " has none") + ".";
}

// Only the six report types below get a checker; any other type leaves it null, and verdicts and
// limits then come from ComputeGlobalVerdictWithoutChecker and GetToleranceValWithoutChecker. The
// checker keeps the comparer and tolerance pointers, so LoadData resets it before replacing them.
void ReportGenerator::CreateChecker()
{
    checker.reset();
    const std::string type = GetReportType();
    PatchComparer* c = comparer.get();
    TolerancesData* t = tolerances.get();
    if (type == ToleranceSetsDOC::DOC_REPORTTYPE_G7_MASTERPF_TARGETED)
        checker = std::make_unique<G7MPFTargetedToleranceChecker>(c, t);
    else if (type == ToleranceSetsDOC::DOC_REPORTTYPE_G7_MASTERPF_PROOF)
        checker = std::make_unique<G7MPFColorspaceProofToleranceChecker>(c, t);
    else if (type == ToleranceSetsDOC::DOC_REPORTTYPE_G7_MASTERPF_PRESS)
        checker = std::make_unique<G7MPFColorspacePressToleranceChecker>(c, t);
    else if (type == ToleranceSetsDOC::DOC_REPORTTYPE_FOGRAPSD_2022)
        checker = std::make_unique<FograPSD2022ToleranceChecker>(c, t);
    else if (type == ToleranceSetsDOC::DOC_REPORTTYPE_FOGRAPSD_2022_MA)
        checker = std::make_unique<FograPSD2022ToleranceChecker>(c, t, false, false, true, false);
    else if (type == ToleranceSetsDOC::DOC_REPORTTYPE_FOGRAPSD_2022_MR)
        checker = std::make_unique<FograPSD2022ToleranceChecker>(c, t, false, false, false, true);
}

// Loads for the generator's own job; the measurement condition shown in the report is the
// measurement base path, and the error code is not passed on.
bool ReportGenerator::LoadData()
{
    int errorCode = 0;
    std::string condition = measurementBase;
    return LoadData(job, errorCode, &condition);
}

// Reports the message, stores the code and returns false, so each failing step of the load can end
// with a single return.
bool ReportGenerator::Fail(int& errorCode, int code, const std::string& message) const
{
    ReportError(errorHandler, message);
    errorCode = code;
    return false;
}

// Error codes: 1 no job, 2 bad reference type, 3 no tolerance file, 5 DOC reference, 6 chart
// reference, 7 pairing or chart grid, 8 tolerance file; 0 on success.
bool ReportGenerator::LoadData(Job* loadJob, int& errorCode, std::string* condition)
{
    if (condition != nullptr)
        measurementCondition = *condition;
    if (loadJob == nullptr)
        return Fail(errorCode, 1, kMsgJobNull);

    std::string value;
    int type = 0;
    // A missing or unreadable tag counts as type 0, which the range check below rejects.
    if (!loadJob->GetExtraTagValue("ReferenceType", value) || !ToleranceNumbers::ReadInt(value.c_str(), type))
        type = 0;
    // The type is kept even when it is rejected.
    referenceType = type;
    if (type < 1 || type > 3)
        return Fail(errorCode, 2, kMsgInvalidReferenceType);

    std::string docPath;
    loadJob->GetExtraTagValue("DOCReferenceFile", docPath);
    std::string tolerancePathTag;
    loadJob->GetExtraTagValue(ToleranceSetsDOC::DOC_SETTINGS_FILE_TAG, tolerancePathTag);
    const Tintora_target* jobTarget = loadJob->GetTintoraTarget();
    std::string chartPath;
    if (jobTarget != nullptr)
        chartPath = RecordText(jobTarget->referenceFileName);
    // The job's patch count, or 0 when the job has no target record.
    int patchCount = jobTarget != nullptr ? jobTarget->patchCount : 0;

    // A paired statistics-only run compares without limits, so it alone may go on without a
    // tolerance file.
    const bool statisticsOnly = paired && paired->statisticsOnly;
    if (tolerancePathTag.empty() && !statisticsOnly)
        return Fail(errorCode, 3, kMsgNoTolerance);

    // Each path whose tag begins with its folder prefix gets that prefix replaced by the folder's
    // path relative to docFolder; other paths are used as written.
    tolerancePath = Resolve(tolerancePathTag, Utils::TOLERANCES,
                            Utils::GetDOCTolerancesPathRelatedToDOCFolder(tolerancePathTag, docFolder));
    docReferencePath =
        Resolve(docPath, Utils::DOCREFERENCES, Utils::GetDOCReferencesPathRelatedToDOCFolder(docPath, docFolder));
    chartReferencePath =
        Resolve(chartPath, Utils::REFERENCES, Utils::GetReferencesPathRelatedToDOCFolder(chartPath, docFolder));

    // The checker and the comparer's pairings point into the objects replaced below.
    checker.reset();
    comparer->ReleaseInputs();
    // Every load reads into new reference objects, so a second LoadData starts from nothing left
    // over by the first.
    docReference = std::make_shared<ReferenceFileData>(ReferenceFlavour::ReportLibrary);
    // Outside a job one file is both references: it is read once.
    const bool oneFile = paired && chartReferencePath == docReferencePath;
    // When both references are one file, both pointers share one object, and the chart load
    // further down is skipped.
    chartReference = oneFile ? docReference : std::make_shared<ReferenceFileData>(ReferenceFlavour::ReportLibrary);
    // A new tolerance object for each load; a statistics-only run drops it again before returning.
    tolerances = std::make_unique<TolerancesData>(1000.0f);

    // Stays false until ReadChart and ReadDocReference have both succeeded; GetNoOfPatches,
    // GetPatchAttribute and UpdateStatistics read it to tell a known printed chart from a
    // fallback.
    printedKnown = false;
    // The reader's reason (file, line, field) follows the fixed text.
    auto withReason = [](const char* message, const ReferenceFileData& reference) {
        return reference.loadError.empty() ? std::string(message) : std::string(message) + ": " + reference.loadError;
    };
    // A job names CGATS references; a reference outside a job may be CxF3 too.
    auto load = [this](ReferenceFileData& reference, const std::string& path) {
        // Only a paired run reads a CxF3 file as a reference; a job always goes through the CGATS
        // reader.
        if (paired && MeasurementRoad::FileKind(path) == "CxF3")
            return reference.loadCXFFileData(path.c_str(), nullptr);
        return reference.loadReferenceFileData(nullptr, path.c_str(), false);
    };
    if (!load(*docReference, docReferencePath))
        return Fail(errorCode, 5, withReason(kMsgReferenceNotLoaded, *docReference));
    // A reference outside a job may give its colours as XYZ (an ArgyllCMS .ti3) or spectra.
    if (paired && !docReference->hasLab) {
        std::string why = "it has neither LAB_, XYZ_ nor SPECTRAL_ values to compare with";
        docReference->NormaliseSpectra();
        const bool lab = docReference->hasXYZ             ? docReference->InitLabFromXYZ()
                         : docReference->spectralFirstNm ? docReference->InitLabFromSpectra(&why)
                                                          : false;
        if (!lab)
            return Fail(errorCode, 5, std::string(kMsgReferenceNotLoaded) + ": " + docReferencePath + ": " +
                                          (docReference->hasXYZ ? "its XYZ values do not convert to Lab" : why) + ".");
    }
    if (!oneFile && !load(*chartReference, chartReferencePath))
        return Fail(errorCode, 6, withReason(kMsgChartNotLoaded, *chartReference));
    // Pairing rewrites the job's target record, so the ReadChart call below sees the one-row grid
    // PairWithChart made.
    if (paired && !PairWithChart(*loadJob->GetTintoraTarget(), errorCode))
        return false;
    // Refreshed because pairing has just set the record's patch count to the number of printed
    // sets.
    if (paired)
        patchCount = jobTarget->patchCount;
    // A reference outside a job may name its patches by SAMPLE_ID only (an ArgyllCMS .ti3):
    // the report names them so.
    for (int i = 0; paired && i < chartReference->GetSetCount(); ++i) {
        ReferenceFileSet& set = *chartReference->GetSet(i);
        if (set.GetName()[0] == '\0')
            set.SetOldName(std::to_string(set.GetOldIndex()).c_str());
    }
    // Which cells hold a printed patch (the chart may list empty positions as fillers), and
    // the DOC set of each.
    std::string reason;
    // Grid sizes come from the job's target record, or are 0 without one; a chart that does not
    // hold patchCount printed patches on that grid fails with code 7.
    if (!printed.ReadChart(jobTarget != nullptr ? jobTarget->patchesPerRow : 0,
                           jobTarget != nullptr ? jobTarget->rowsPerStrip : 0,
                           jobTarget != nullptr ? jobTarget->stripCount : 0, patchCount, *chartReference, reason))
        return Fail(errorCode, 7, std::string(kMsgChartSetCount) + ": " + chartReferencePath + ": " + reason + ".");
    // Runs after ReadChart, since it matches the DOC sets against the printed cells ReadChart
    // found.
    if (!printed.ReadDocReference(*docReference, reason))
        return Fail(errorCode, 5,
                    std::string(kMsgReferenceNotLoaded) + ": " + docReferencePath + ": " + reason + ".");
    printedKnown = true;
    reason.clear();
    // Without a tolerance object GenerateRaport makes no checker and UpdateStatistics gives the
    // report no verdict.
    if (statisticsOnly) {
        tolerances.reset();
        errorCode = 0;
        return true;
    }
    // A tolerance read without a reason gives the bare message; with one, the path and reason are
    // appended.
    if (!tolerances->LoadFromXML(tolerancePath, &reason))
        return Fail(errorCode, 8,
                    reason.empty() ? std::string(kMsgToleranceNotLoaded)
                                   : std::string(kMsgToleranceNotLoaded) + ": " + tolerancePath + ": " + reason + ".");
    errorCode = 0;
    return true;
}

// Runs after a successful LoadData: reads the measurement, places its colours in the job's grid,
// compares every printed patch and sets the global verdict.
bool ReportGenerator::UpdateStatistics()
{
    // The date, time, device and measurement getters all read this path later.
    measurementFile = paired ? paired->path : measurementBase + ".cxf";
    Tintora_target* jobTarget = job != nullptr ? job->GetTintoraTarget() : nullptr;
    // The references are null when LoadData has not run or failed before creating them.
    if (jobTarget == nullptr || !docReference || !chartReference || (paired && !paired->sets)) {
        ReportError(errorHandler, kMsgMeasurementInvalid);
        return false;
    }
    const std::string layoutName = RecordText(jobTarget->layoutName);
    // The measurement is only needed until its colours are in the target's grid.
    ReferenceFileData ownMeasurement(ReferenceFlavour::ReportLibrary);
    ReferenceFileData& measurement = paired ? *paired->sets : ownMeasurement;
    if (paired) {
        measuredDeviceKnown = true;
        measuredDevice = paired->device;
    } else if (!measurement.loadCXFFileData(measurementFile.c_str(), layoutName.c_str())) {
        ReportError(errorHandler, measurement.loadError.empty()
                                      ? std::string(kMsgMeasurementInvalid)
                                      : std::string(kMsgMeasurementInvalid) + " " + measurement.loadError + ".");
        return false;
    } else {
        // The measurement's read already found the device the report names.
        measuredDeviceKnown = measurement.hasDeviceModel;
        measuredDevice = measurement.deviceModel;
    }
    // A LoadData that failed after creating the references leaves printedKnown false, which is
    // caught here.
    if (!printedKnown) {
        ReportError(errorHandler, kMsgMeasurementInvalid);
        return false;
    }
    // From here on the getters read the job's record, which the generator does not own; its own
    // zeroed record is freed.
    target = jobTarget;
    ownTarget.reset();
    // Each measured patch goes to the printed cell the instrument read it at.
    Loader loader(target, &measurement);
    std::string reason;
    // The Loader places each measured patch at its printed cell, using the job's own patch cells;
    // its reason follows the fixed text.
    if (!loader.Load(layoutName, printed, job->GetPatchCells(), reason)) {
        ReportError(errorHandler, std::string(kMsgMeasurementInvalid) + " " + reason);
        return false;
    }

    // Both references take the row width of the target's grid.
    docReference->lgoRowLength = target->patchesPerRow;
    chartReference->lgoRowLength = target->patchesPerRow;
    // A "DOCMediaType" element after the measurement is in the job but not in the target's
    // information text; the comparison then evaluates what the report names.
    comparer->SetJobMediaType(GetDocMediaType());
    // One plan entry per printed patch, in patch index order; a patch whose cell has no record or
    // an unmeasured one is still planned and is also listed in `unmeasured`.
    std::vector<PatchComparer::PlannedPatch> plan;
    unmeasured.clear();
    for (std::size_t p = 0; p < printed.Patches().size(); ++p) {
        const PrintedChart::Patch& patch = printed.Patches()[p];
        plan.push_back({patch.docSet, patch.chartSet, patch.cell});
        const Tintora_patch* measured = Tintora_PatchAt(target, patch.cell.strip, patch.cell.y, patch.cell.x);
        if (measured == nullptr || measured->measured == 0)
            unmeasured.push_back(static_cast<int>(p));
    }
    comparer->ComparePatches(plan, docReference.get(), target, chartReference.get());
    if (comparer->GetPatchDeltaE().empty()) {
        // Not one patch has a measured colour at its cell: every statistic is empty, and
        // a verdict on nothing would read "Passed".
        ReportError(errorHandler, std::string(kMsgMeasurementInvalid) + " Not one of the " +
                                      std::to_string(printed.Patches().size()) +
                                      " printed patches has a measured colour to compare.");
        return false;
    }

    // Green unless a test turns it red; no tolerances means no verdict at all, a checker decides
    // for its report types, and the limit checks decide for the rest.
    globalPassed = DOCReport::eGreen;
    if (!tolerances)
        globalPassed = DOCReport::eNone; // statistics without a tolerance set: no verdict
    else if (checker)
        globalPassed = checker->checkReport();
    else
        ComputeGlobalVerdictWithoutChecker();
    return true;
}

// Each statistic is held against its tolerance with FailsLimit; paper white is left out for the
// two IdeAlliance report types, and when the tolerance set lists an IdeAlliance type the gray and
// paper white L, a, b limits are checked as well.
void ReportGenerator::ComputeGlobalVerdictWithoutChecker()
{
    const PatchComparer& c = *comparer;
    const TolerancesData& t = *tolerances;
    const std::string type = GetReportType();
    const bool ideAllianceType = type == ToleranceSetsDOC::DOC_REPORTTYPE_IDEALLIANCEDCS_2009 ||
                                 type == ToleranceSetsDOC::DOC_REPORTTYPE_IDEALLIANCECW_2013;
    bool failed = FailsLimit(c.averageDeltaE, t.averageTotalError) ||
                  FailsLimit(c.maximumDeltaE, t.maximumTotalError) ||
                  FailsLimit(c.maximumPrimariesDeltaE, t.primaryColorsTotalError) ||
                  (!ideAllianceType && FailsLimit(c.maximumPaperWhiteDeltaE, t.paperWhiteTotalError)) ||
                  FailsLimit(c.averageGrayDeltaE, t.grayBalanceError);
    if (t.reportTypes.count(ToleranceSetsDOC::DOC_REPORTTYPE_IDEALLIANCECW_2013) != 0 ||
        t.reportTypes.count(ToleranceSetsDOC::DOC_REPORTTYPE_IDEALLIANCEDCS_2009) != 0) {
        // The paper white L, a and b differences are compared directly: reaching the limit fails,
        // as in FailsLimit, but the uncomputed sentinel gets no exception.
        failed = failed || FailsLimit(c.maximumGrayIdeaDeltaE, t.grayBalanceError) ||
                 FailsLimit(c.grayBalanceSpecialDeltaE, t.grayBalanceIDEASpecialError) ||
                 c.paperWhiteDeltaL >= static_cast<double>(t.paperWhiteTotalLError) ||
                 c.paperWhiteDeltaA >= static_cast<double>(t.paperWhiteTotalaError) ||
                 c.paperWhiteDeltaB >= static_cast<double>(t.paperWhiteTotalbError);
    }
    if (failed)
        globalPassed = DOCReport::eRed;
}

// The outcome is the parser's result as it stands once StartParsing returns.
bool ReportGenerator::StartParsing()
{
    parser.StartParsing();
    return parser.GetParseResult();
}

// Returns at once when the parser has already finished; otherwise yields the thread until it has.
void ReportGenerator::QuitParse()
{
    parser.SetQuitFlag(true);
    while (!parser.IsParseFinished())
        std::this_thread::yield();
}

// Reads the report template tag, handing the older tag name to the job as well; empty without a
// job.
std::string ReportGenerator::GetReportType() const
{
    std::string type;
    if (job != nullptr)
        job->GetExtraTagValue(ToleranceSetsDOC::DOC_REPORT_TEMPLATE_TAG, ToleranceSetsDOC::DOC_REPORT_TEMPLATE_TAG_OLD,
                              type);
    return type;
}

// Media absolute stands when there is no job or the job has no media type tag.
int ReportGenerator::GetDocMediaType() const
{
    std::string value;
    int mediaType = kMediaAbsolute;
    if (job != nullptr && job->GetExtraTagValue(ToleranceSetsDOC::DOC_MEDIA_TYPE_TAG, value))
        ToleranceNumbers::ReadInt(value.c_str(), mediaType);
    return mediaType;
}

// The flag is false, and the value empty, without a job or without the tag.
std::string ReportGenerator::JobTag(const char* tag, bool* found) const
{
    std::string value;
    const bool present = job != nullptr && job->GetExtraTagValue(tag, value);
    SetOk(found, present);
    return value;
}

std::string ReportGenerator::GetPrinterName(bool* ok) const { return JobTag(ToleranceSetsDOC::DOC_PRINTER_TAG, ok); }

std::string ReportGenerator::GetMediaName(bool* ok) const { return JobTag(ToleranceSetsDOC::DOC_MEDIA_TAG, ok); }

// Eight digits starting 16 characters before the first ".cxf" are read as YYYYMMDD and shown as
// YYYY-MM-DD; a name too short or not all digits there fails, and the digits are not checked as a
// real date.
bool ReportGenerator::DateFromName(std::string& date) const
{
    const std::size_t p = measurementFile.find(".cxf");
    if (p == std::string::npos || p < 16 || !AllDigits(measurementFile, p - 16, 8))
        return false;
    date = measurementFile.substr(p - 16, 4) + "-" + measurementFile.substr(p - 12, 2) + "-" +
           measurementFile.substr(p - 10, 2);
    return true;
}

// Six digits starting 8 characters before ".cxf" are read as HHMMSS and shown as HH:MM:SS; the two
// characters just before ".cxf" are not read.
bool ReportGenerator::TimeFromName(std::string& time) const
{
    const std::size_t p = measurementFile.find(".cxf");
    if (p == std::string::npos || p < 8 || !AllDigits(measurementFile, p - 8, 6))
        return false;
    time = measurementFile.substr(p - 8, 2) + ":" + measurementFile.substr(p - 6, 2) + ":" +
           measurementFile.substr(p - 4, 2);
    return true;
}

// Local modification time of the measurement; the present moment when the file cannot be
// examined, so a report always carries the time it describes at the latest.
std::string ReportGenerator::ModificationTime(const char* format) const
{
    // Starts at the present moment, which stat replaces with the file's modification time when it
    // can read the file.
    std::time_t when = std::time(nullptr);
    struct stat info;
    if (::stat(measurementFile.c_str(), &info) == 0)
        when = info.st_mtime;
    std::tm local{};
    // A time localtime_r cannot convert gives an empty text.
    if (::localtime_r(&when, &local) == nullptr)
        return "";
    char buffer[64];
    // strftime returns 0 when the result does not fit the buffer, which gives an empty text.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

// Always found: the file name's date if it holds one, else the file's modification date.
std::string ReportGenerator::GetDate(bool* ok) const
{
    SetOk(ok, true);
    std::string date;
    return DateFromName(date) ? date : ModificationTime("%Y-%m-%d");
}

// Always found: the file name's time if it holds one, else the file's modification time.
std::string ReportGenerator::GetTime(bool* ok) const
{
    SetOk(ok, true);
    std::string time;
    return TimeFromName(time) ? time : ModificationTime("%H:%M:%S");
}

// The library's name and constant, followed by the application's version text when one was given.
std::string ReportGenerator::GetCreator(bool* ok) const
{
    SetOk(ok, true);
    std::string creator = std::string("TintlibDOC ") + kLibraryVersion;
    if (!appVersion.empty())
        creator += " " + appVersion;
    return creator;
}

// A device already known from the measurement's read is used; otherwise the file is read again,
// size-checked by XmlLimits and parsed, and any failure gives an empty name while the flag stays
// true.
std::string ReportGenerator::GetDevice(bool* ok) const
{
    SetOk(ok, true);
    if (measuredDeviceKnown)
        return measuredDevice;
    std::string bytes;
    if (!FileOperations::ReadWholeFile(measurementFile.c_str(), bytes) || !XmlLimits::Check(bytes).empty())
        return "";
    tinyxml2::XMLDocument doc;
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return "";
    return CxfDevice::ModelText(doc);
}

// The job's DOC reference path without its folder prefix; found only when there is a job.
std::string ReportGenerator::GetReference(bool* ok) const
{
    SetOk(ok, job != nullptr);
    std::string path;
    if (job != nullptr)
        job->GetExtraTagValue("DOCReferenceFile", path);
    return WithoutFolder(path, Utils::DOCREFERENCES);
}

// The measurement's path when the file can be opened for reading, else empty; either way the flag
// says found.
std::string ReportGenerator::GetMeasurement(bool* ok) const
{
    SetOk(ok, true);
    FILE* f = std::fopen(measurementFile.c_str(), "rb");
    if (f == nullptr)
        return "";
    std::fclose(f);
    return measurementFile;
}

// Names the evaluation from GetDocMediaType, which reads absolute when there is no job even though
// the flag is then false.
std::string ReportGenerator::GetEvaluation(bool* ok) const
{
    SetOk(ok, job != nullptr);
    switch (GetDocMediaType()) {
    case kMediaAbsolute: return "Media Absolute";
    case kMediaRelative: return "Media Relative";
    default: return "Media Undefined";
    }
}

// The job's tolerance file path without its folder prefix; found only when there is a job.
std::string ReportGenerator::GetTolerance(bool* ok) const
{
    SetOk(ok, job != nullptr);
    std::string path;
    if (job != nullptr)
        job->GetExtraTagValue(ToleranceSetsDOC::DOC_SETTINGS_FILE_TAG, path);
    return WithoutFolder(path, Utils::TOLERANCES);
}

std::string ReportGenerator::GetColorDistanceFormula(bool* ok) const
{
    // Statistics without a tolerance set are computed with the comparer's own formula.
    const bool statisticsOnly = paired && paired->statisticsOnly;
    SetOk(ok, tolerances != nullptr || statisticsOnly);
    if (tolerances)
        return Eval::ColorDistanceFormulaName(tolerances->colorDistanceFormula);
    return statisticsOnly ? Eval::ColorDistanceFormulaName(comparer->colorDistanceFormula) : "";
}

// The chart reference's name without its folder prefix and a trailing ".ref": "strip.ref" becomes
// "strip".
std::string ReportGenerator::GetControlStrip(bool* ok) const
{
    SetOk(ok, target != nullptr);
    if (target == nullptr)
        return "";
    std::string name = WithoutFolder(RecordText(target->referenceFileName),
                                     Utils::REFERENCES);
    const std::string suffix = ".ref";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

// After a paired load this is the number of printed sets PairWithChart counted.
std::string ReportGenerator::GetNumPatches(bool* ok) const
{
    SetOk(ok, true);
    return std::to_string(target != nullptr ? target->patchCount : 0);
}

// The text LoadData was given as the condition; the no-argument LoadData gives the measurement
// base.
std::string ReportGenerator::GetMeasurementCondition(bool* ok) const
{
    SetOk(ok, true);
    return measurementCondition;
}

std::string ReportGenerator::GetBacking(bool* ok) const
{
    SetOk(ok, true);
    return "White Backing";
}

// The Fogra PSD, Fogra PSD 2022 and G7 Master pass/fail types show one decimal, all others two:
// 2.34 reads "2.3" or "2.34".
int ReportGenerator::ErrorDecimals() const
{
    const std::string type = GetReportType();
    if (type == ToleranceSetsDOC::DOC_REPORTTYPE_FOGRAPSD || type == ToleranceSetsDOC::DOC_REPORTTYPE_FOGRAPSDREL ||
        ToleranceSetsDOC::IsG7MasterPassFail(type) || ToleranceSetsDOC::IsFograPSD2022(type))
        return 1;
    return 2;
}

// Several report types read the same comparer value; eGamutcheck and eMediaIDE have no statistic
// here and read 0, as does any type not listed.
double ReportGenerator::GetStatistic(eErrorTypeQtRpt type) const
{
    const PatchComparer& c = *comparer;
    switch (type) {
    case DOCReport::eAverageTotal: return c.averageDeltaE;
    case DOCReport::eMaximumTotal: return c.maximumDeltaE;
    case DOCReport::eAverageGrayscale: return c.averageGrayDeltaE;
    case DOCReport::eAverageGrayscaleC: return c.averageGrayDeltaCh;
    case DOCReport::eMedia: return c.maximumPaperWhiteDeltaE;
    case DOCReport::ePrimaries: return c.maximumPrimariesDeltaE;
    case DOCReport::ePrimariesH: return c.maximumPrimariesDeltaH;
    case DOCReport::eAverageAllPatches: return c.averageDeltaERelative;
    case DOCReport::eQuantile95:
        // Relative unless the job says absolute; a generator without a job reads relative.
        return c.GetQuantileAllPatches(kQuantile, 0, job == nullptr || GetDocMediaType() != kMediaAbsolute);
    case DOCReport::eBlackPoint: return c.blackPointDifference;
    case DOCReport::eWhitePoint: return c.whitePointDeltaE;
    case DOCReport::eGamutcheck: return 0.0;
    case DOCReport::eGrayscale: return c.maximumGrayIdeaDeltaE;
    case DOCReport::eIdeSpecialgray: return c.grayBalanceSpecialDeltaE;
    case DOCReport::eMediaIDE: return 0.0;
    case DOCReport::eAverageWDeltaLstar: return c.averageWDeltaLstar;
    case DOCReport::eMaximumWDeltaLstar: return c.maximumWDeltaLstar;
    case DOCReport::eAverageWDeltaCh: return c.averageWDeltaCh;
    case DOCReport::eMaximumWDeltaCh: return c.maximumWDeltaCh;
    case DOCReport::eG7CMYSolids: return c.maximumCMYSolidsDeltaE;
    case DOCReport::eG7RGBSolids: return c.maximumRGBSolidsDeltaE;
    case DOCReport::eG7KSolids: return c.maximumKSolidDeltaE;
    case DOCReport::eCPSubstrate: return c.maximumPaperWhiteDeltaE;
    case DOCReport::eCPMaximumTotal: return c.maximumDeltaE;
    case DOCReport::eCPAverageTotal: return c.averageDeltaE;
    case DOCReport::eCPMaximumGrayscale: return c.maximumGrayDeltaCh;
    case DOCReport::eCPAverageGrayscale: return c.averageGrayDeltaCh;
    case DOCReport::eCPPrimariesH: return c.maximumPrimariesDeltaH;
    case DOCReport::eCPPrimaries: return c.maximumPrimariesDeltaE;
    case DOCReport::eVPSubstrate: return c.maximumPaperWhiteDeltaE;
    case DOCReport::eVPAverageNoBoundaryColors: return c.averageNoBoundaryDeltaE;
    // The 95 % quantile over the patches the comparer does not count as boundary colours.
    case DOCReport::eVPQuantile95NoBoundaryColors: return c.GetQuantileNoBoundaryColors(kQuantile, 0);
    case DOCReport::eVPMaximumGrayscale: return c.maximumGrayDeltaCh;
    case DOCReport::eVPAverageGrayscale: return c.averageGrayDeltaCh;
    case DOCReport::eMASubstrate: return c.maximumPaperWhiteDeltaE;
    case DOCReport::eMAMaximumTotal: return c.maximumDeltaE;
    case DOCReport::eMAAverageTotal: return c.averageDeltaE;
    // The media absolute quantile asks for absolute values and the media relative one below for
    // relative ones, whatever the job says.
    case DOCReport::eMAQuantile95: return c.GetQuantileAllPatches(kQuantile, 0, false);
    case DOCReport::eMAMaximumGrayscale: return c.maximumGrayDeltaCh;
    case DOCReport::eMRAverageTotal: return c.averageDeltaERelative;
    case DOCReport::eMRQuantile95: return c.GetQuantileAllPatches(kQuantile, 0, true);
    case DOCReport::eMRMaximumGrayscale: return c.maximumGrayDeltaChRelative;
    case DOCReport::eMRWhitepoint: return c.whitePointDeltaE;
    case DOCReport::eMRBlackpoint: return c.blackPointDifference;
    }
    return 0.0;
}

std::string ReportGenerator::GetError(eErrorTypeQtRpt type, bool* ok) const
{
    SetOk(ok, true);
    // The statistic in fixed notation with the report type's number of decimals.
    return Fixed(GetStatistic(type), ErrorDecimals());
}

std::string ReportGenerator::GetToleranceVal(bool image, eErrorTypeQtRpt type, bool* ok) const
{
    // A checker both sets the flag and formats the value; without one the flag is always true.
    if (checker) {
        if (image)
            return checker->colorString(checker->GetToleranceValImage(type, ok));
        return checker->GetToleranceValText(type, ok);
    }
    SetOk(ok, true);
    return GetToleranceValWithoutChecker(image, type);
}

// Without tolerances every value is gray or " 0.00"; otherwise each type is held against its own
// limit, and types with no limit here are gray or " 0.00".
std::string ReportGenerator::GetToleranceValWithoutChecker(bool image, eErrorTypeQtRpt type) const
{
    const TolerancesData* t = tolerances.get();
    if (t == nullptr)
        return image ? kResultGray : " 0.00";
    if (type == DOCReport::eMediaIDE) {
        // The text for eMediaIDE is fixed; the colour is red when any of the paper white L, a or b
        // differences reaches its limit.
        if (!image)
            return "< 0.00";
        const PatchComparer& c = *comparer;
        const bool red = c.paperWhiteDeltaL >= static_cast<double>(t->paperWhiteTotalLError) ||
                         c.paperWhiteDeltaA >= static_cast<double>(t->paperWhiteTotalaError) ||
                         c.paperWhiteDeltaB >= static_cast<double>(t->paperWhiteTotalbError);
        return red ? kResultRed : kResultGreen;
    }
    if (type == DOCReport::eGamutcheck)
        return image ? "" : " 0.00";
    float limit = 0.0f;
    switch (type) {
    case DOCReport::eAverageTotal:
    case DOCReport::eAverageAllPatches: limit = t->averageTotalError; break;
    case DOCReport::eMaximumTotal: limit = t->maximumTotalError; break;
    case DOCReport::eAverageGrayscale:
    case DOCReport::eAverageGrayscaleC:
    case DOCReport::eGrayscale: limit = t->grayBalanceError; break;
    case DOCReport::eMedia:
    case DOCReport::eWhitePoint: limit = t->paperWhiteTotalError; break;
    case DOCReport::ePrimaries:
    case DOCReport::ePrimariesH:
    case DOCReport::eBlackPoint:
    case DOCReport::eG7CMYSolids: limit = t->primaryColorsTotalError; break;
    case DOCReport::eQuantile95: limit = t->deviationBest90Error; break;
    case DOCReport::eIdeSpecialgray: limit = t->grayBalanceIDEASpecialError; break;
    case DOCReport::eAverageWDeltaLstar: limit = t->averageWDeltaLstarError; break;
    case DOCReport::eMaximumWDeltaLstar: limit = t->maximumWDeltaLstarError; break;
    case DOCReport::eAverageWDeltaCh: limit = t->averageWDeltaChError; break;
    case DOCReport::eMaximumWDeltaCh: limit = t->maximumWDeltaChError; break;
    case DOCReport::eG7RGBSolids: limit = t->secondaryColorsTotalError; break;
    case DOCReport::eG7KSolids: limit = t->blackColorTotalError; break;
    default:
        // The Fogra PSD 2022 values have no limit of their own here.
        return image ? kResultGray : " 0.00";
    }
    // Image: uncomputed is gray, strictly below the limit green, anything else red, NaN included,
    // so 3.0 against 3.0 is red. Text: "< 3.00" for a limit of 3, or " 3.00" when the statistic is
    // uncomputed.
    const double s = GetStatistic(type);
    const double l = static_cast<double>(limit);
    if (image) {
        if (s == Utils::UNCOMPUTED_DOUBLE_VALUE)
            return kResultGray;
        return s < l ? kResultGreen : kResultRed;
    }
    return (s == Utils::UNCOMPUTED_DOUBLE_VALUE ? " " : "< ") + Fixed(l, 2);
}

// The printed patch count once the chart is known; before that the smaller of the target's patch
// count and the DOC set count.
int ReportGenerator::GetNoOfPatches() const
{
    if (printedKnown)
        return static_cast<int>(printed.Patches().size());
    const int patches = target != nullptr ? target->patchCount : 0;
    const int sets = docReference ? docReference->GetSetCount() : 0;
    return std::min(patches, sets);
}

std::string ReportGenerator::GetPatchAttribute(int index, ePatchAttributeQtRpt attribute, bool* ok) const
{
    // Starts as not found and is set true only where a value is returned.
    SetOk(ok, false);
    if (target == nullptr || index < 0 || index >= GetNoOfPatches() || !docReference || !chartReference)
        return "";
    // A printed patch keeps its name whether or not it was compared, and its expected
    // colour where the DOC reference has one (media relative like the compared ones).
    if (attribute == DOCReport::ePatchName && printedKnown) {
        const std::string name = GetPatchName(index);
        SetOk(ok, true);
        return name;
    }
    const bool refValue = attribute == DOCReport::ePatchRefL || attribute == DOCReport::ePatchRefa ||
                          attribute == DOCReport::ePatchRefb;
    // A patch the comparison left out shows the DOC set's expected Lab; a missing set, or a Lab of
    // 255 in all three values, gives no value.
    if (refValue && printedKnown && comparer->ListPosition(index) < 0) {
        const ReferenceFileSet* expected = printed.Patches()[static_cast<std::size_t>(index)].docSet;
        const double* lab = expected != nullptr ? expected->GetValuesLAB() : nullptr;
        if (lab == nullptr || (lab[0] == 255.0 && lab[1] == 255.0 && lab[2] == 255.0))
            return "";
        cmsCIELab shown{lab[0], lab[1], lab[2]};
        // Media relative jobs show the expected colour converted as the compared patches are.
        if (comparer->GetDocMediaType() == kMediaRelative)
            comparer->lab2relativ(&shown, 0);
        SetOk(ok, true);
        return Fixed(attribute == DOCReport::ePatchRefL ? shown.L : attribute == DOCReport::ePatchRefa ? shown.a : shown.b,
                     2);
    }
    // The sets the comparison paired with the measurement at the patch's cell; a patch it
    // left out has no value and no verdict (the report shows it as not calculated).
    const int listPosition = comparer->ListPosition(index);
    const ReferenceFileSet* docSet = comparer->PatchDocSet(index);
    const ReferenceFileSet* chartSet = comparer->PatchChartSet(index);
    const ReferenceFileSet* classSet = comparer->PatchClassSet(index);
    if (listPosition < 0 || docSet == nullptr)
        return "";
    // listPosition indexes the comparer's per-patch lists, which differ from the patch index; each
    // list is bounds-checked before use.
    const auto i = static_cast<std::size_t>(listPosition);
    const auto& refLab = comparer->GetPatchRefLab();
    const auto& lab = comparer->GetPatchLab();
    const auto& deltaE = comparer->GetPatchDeltaE();
    std::string value;
    switch (attribute) {
    // Reached for names only before the printed chart is known; the chart set's name wins over the
    // DOC set's.
    case DOCReport::ePatchName: value = (chartSet != nullptr ? chartSet : docSet)->GetName(); break;
    case DOCReport::ePatchNone: break;
    case DOCReport::ePatchRefL:
    case DOCReport::ePatchRefa:
    case DOCReport::ePatchRefb:
        if (i >= refLab.size())
            return "";
        value = Fixed(attribute == DOCReport::ePatchRefL   ? refLab[i].L
                      : attribute == DOCReport::ePatchRefa ? refLab[i].a
                                                           : refLab[i].b,
                      2);
        break;
    case DOCReport::ePatchL:
    case DOCReport::ePatcha:
    case DOCReport::ePatchb:
        if (i >= lab.size())
            return "";
        value = Fixed(attribute == DOCReport::ePatchL ? lab[i].L : attribute == DOCReport::ePatcha ? lab[i].a : lab[i].b,
                      2);
        break;
    case DOCReport::ePatchDeltaE:
        if (i >= deltaE.size())
            return "";
        value = Fixed(deltaE[i], 2);
        break;
    case DOCReport::ePatchWithinTolerance:
        // The chart set when there is one (its device values are the printed ones).
        value = PatchVerdict(index, const_cast<ReferenceFileSet*>(chartSet != nullptr   ? chartSet
                                                                  : classSet != nullptr ? classSet
                                                                                        : docSet));
        if (value.empty())
            return "";
        break;
    default: return "";
    }
    SetOk(ok, true);
    return value;
}

// A checker decides when there is one; otherwise a patch without a delta E gets no verdict, no
// tolerances give gray and NaN gives red.
std::string ReportGenerator::PatchVerdict(int index, ReferenceFileSet* classSet) const
{
    if (checker)
        return checker->colorString(checker->checkSinglePatch(index, classSet));
    double dE = 0.0;
    if (!comparer->PatchDeltaE(index, dE))
        return "";
    if (!tolerances)
        return kResultGray;
    if (std::isnan(dE))
        return kResultRed;
    const TolerancesData& t = *tolerances;
    // Per patch the limits are strict: a delta E of 3.0 against a maximum of 3.0 is still green.
    const bool aboveMaximum = dE > static_cast<double>(t.maximumTotalError);
    // Class rules apply only to CMYK charts: primaries also meet the primary limit, paper white
    // the paper white limit except for IdeAlliance types, and gray patches between the gray limit
    // and the maximum are yellow.
    if (chartReference->isCMYK) {
        if (classSet->IsCMYKPrimaryColor())
            return aboveMaximum || dE > static_cast<double>(t.primaryColorsTotalError) ? kResultRed : kResultGreen;
        if (classSet->IsPaperWhite()) {
            const std::string type = GetReportType();
            const bool ideAllianceType = type == ToleranceSetsDOC::DOC_REPORTTYPE_IDEALLIANCEDCS_2009 ||
                                         type == ToleranceSetsDOC::DOC_REPORTTYPE_IDEALLIANCECW_2013;
            if (aboveMaximum || (!ideAllianceType && dE > static_cast<double>(t.paperWhiteTotalError)))
                return kResultRed;
            return kResultGreen;
        }
        if (classSet->IsGrayScale()) {
            if (aboveMaximum)
                return kResultRed;
            return dE > static_cast<double>(t.grayBalanceError) ? kResultYellow : kResultGreen;
        }
    }
    return aboveMaximum ? kResultRed : kResultGreen;
}

// The index is checked against the target's patch count, and the measured record is the one the
// comparer matched to the patch.
bool ReportGenerator::GetPatchSpectrum(int index, double (&values)[41]) const
{
    if (target == nullptr || index < 0 || index >= target->patchCount || target->rowsPerStrip <= 0)
        return false;
    // The measured patch sits where the comparison found it.
    const Tintora_patch* patch = comparer->PatchMeasurement(index);
    if (patch == nullptr)
        return false;
    bool any = false;
    for (int k = 0; k < 41; ++k) {
        // Each of the 41 values is capped at 1.0.
        values[k] = std::min(patch->spectrum[k], 1.0);
        any = any || values[k] != 0.0;
    }
    // A measurement file without spectra (a CGATS export, an ArgyllCMS .ti3 of XYZ) leaves
    // the record's spectrum empty: no spectrum rather than one of zeros.
    return any || !paired;
}

// The writer reads all values back through this generator's getters.
bool ReportGenerator::saveToXML(const std::string& path) const { return XmlReportWriter::Write(*this, path); }

// The chart set's name when the patch has one, else the DOC set's; empty before the chart is known
// or for an index outside the patches.
std::string ReportGenerator::GetPatchName(int index) const
{
    if (!printedKnown || index < 0 || static_cast<std::size_t>(index) >= printed.Patches().size())
        return "";
    const PrintedChart::Patch& patch = printed.Patches()[static_cast<std::size_t>(index)];
    return (patch.chartSet != nullptr ? patch.chartSet : patch.docSet)->GetName();
}
