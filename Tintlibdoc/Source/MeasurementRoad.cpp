/*
 * Produces a report from a measurement file and a reference file without a host job. Generate
 * makes the paths absolute and detects the measurement's format from its first line. It loads CxF3
 * directly and anything else through the reference reader, then makes sure the measurement has
 * Lab, deriving it from XYZ or spectra. It then builds a Job whose new target names the reference,
 * sets the DOC tags, and hands the measurement and its origin lines to ReportGenerator, returning
 * GenerateRaport's result. Each failure sends one message through the handler and returns false.
 */
#include "MeasurementRoad.h"

#include "ColorSetup.h"
#include "ErrorHandler.h"
#include "FileOperations.h"
#include "FixedText.h"
#include "GFileFormatTool.h"
#include "Job.h"
#include "ReferenceFileData.h"
#include "ReportGenerator.h"
#include "StringUtil.h"
#include "ToleranceSetsDOC.h"
#include "Utils.h"

#include <filesystem>
#include <memory>

namespace
{
const char* const kMsgMeasurementNotLoaded = "Measurement file could not be loaded";

// `path` from the working folder when it is relative; "" stays "".
std::string Absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // A failed conversion keeps the path as given. Example: "m.ti3" becomes the working folder
    // joined with "m.ti3".
    return path.empty() || error ? path : absolute.string();
}

// The first line that is not blank, trimmed.
std::string FirstLine(const std::string& path)
{
    // A file that cannot be opened yields "", which FileKind treats as CGATS.
    FILE* f = FileOperations::OpenRegularFile(path.c_str());
    if (f == nullptr)
        return "";
    std::string line;
    std::string first;
    // Reads lines of up to 4096 characters until one trims to non-empty text. A line that starts
    // with the three-byte marker loses those bytes before trimming.
    while (first.empty() && FileOperations::readLine(f, line, 4096))
        first = StringUtil::Trim(StringUtil::StartsWith(line, "\xEF\xBB\xBF") ? std::string_view(line).substr(3) : std::string_view(line));
    std::fclose(f);
    return first;
}

std::string KeywordsText(const ReferenceFileData& file, bool instrument)
{
    std::string text;
    for (const auto& [key, value] : file.measurementKeywords) {
        // Instrument keywords are INSTRUMENTATION and TARGET_INSTRUMENT; the flag selects either
        // those or all the others.
        const bool isInstrument = key == "INSTRUMENTATION" || key == "TARGET_INSTRUMENT";
        if (isInstrument != instrument)
            continue;
        if (!text.empty())
            text += instrument ? ", " : "; ";
        // Example: instrument text joins values as "A, B", while condition text joins pairs as "K1
        // v1; K2 v2".
        text += instrument ? value : key + " " + value;
    }
    return text;
}

}  // namespace

std::string MeasurementRoad::FileKind(const std::string& path)
{
    const std::string first = FirstLine(path);
    if (!first.empty() && first[0] == '<')
        return "CxF3";
    // rfind at position 0 is a prefix test, so "CTI3 ..." gives "ArgyllCMS CTI3".
    if (first.rfind("CTI3", 0) == 0 || first.rfind("CTI2", 0) == 0 || first.rfind("CTI1", 0) == 0)
        return "ArgyllCMS " + first.substr(0, 4);
    return "CGATS";
}

bool MeasurementRoad::Generate(const Inputs& in, ErrorHandler* handler)
{
    auto fail = [handler](const std::string& message) {
        ReportError(handler, message);
        return false;
    };
    std::string error;
    if (!EnsureColorConversions(error))
        return fail(error);

    const std::string referencePath = Absolute(in.reference);
    const std::string measurementPath = Absolute(in.measurement);
    const std::string tolerancePath = Absolute(in.tolerances);
    // The path must fit the target's fixed reference field together with its terminator, so at
    // most capacity minus one characters are accepted.
    if (referencePath.size() >= TINTORA_REFERENCE_FILE_CAPACITY)
        return fail(std::string(ReportGenerator::kMsgReferenceNotLoaded) + ": " + referencePath +
                    ": the path is longer than " + std::to_string(TINTORA_REFERENCE_FILE_CAPACITY - 1) +
                    " characters.");

    const std::string measurementKind = FileKind(measurementPath);
    auto measurement = std::make_unique<ReferenceFileData>(ReferenceFlavour::ReportLibrary);
    const bool read = measurementKind == "CxF3"
                          ? measurement->loadCXFFileData(measurementPath.c_str(), GFileFormatTool::kHorizontalDefault)
                          : measurement->loadReferenceFileData(nullptr, measurementPath.c_str(), false);
    if (!read)
        return fail(std::string(kMsgMeasurementNotLoaded) + ": " +
                    (measurement->loadError.empty() ? measurementPath : measurement->loadError));
    measurement->NormaliseSpectra();
    // A measured colour is its Lab, else its XYZ, else its spectrum; never its device
    // values' profile colour.
    if (!measurement->hasLab) {
        // XYZ is converted only when Lab is absent, and spectra are used only when both are absent
        // and spectralFirstNm is non-zero.
        if (measurement->hasXYZ) {
            if (!measurement->InitLabFromXYZ())
                return fail(std::string(kMsgMeasurementNotLoaded) + ": " + measurementPath +
                            ": a set's XYZ values do not convert to Lab.");
        } else if (measurement->spectralFirstNm != 0) {
            std::string why;
            if (!measurement->InitLabFromSpectra(&why))
                return fail(std::string(kMsgMeasurementNotLoaded) + ": " + measurementPath + ": " + why + ".");
        } else {
            return fail(std::string(kMsgMeasurementNotLoaded) + ": " + measurementPath +
                        ": it has neither LAB_, XYZ_ nor SPECTRAL_ values.");
        }
    }

    // The job: the reference's printed sets as one row of one strip, read left to right, with
    // the 41 spectral values of the suite's own layouts; the generator sizes the row when it
    // has paired the measurement with the chart reference.
    Job job;
    job.setErrorHandler(handler);
    TintoraTargetPtr target = NewTintoraTarget();
    CopyFixedText(target->layoutName, GFileFormatTool::kHorizontalDefault);
    CopyFixedText(target->referenceFileName, referencePath.c_str());
    // release hands the target to the job; the local pointer is empty afterwards.
    job.ReplaceTintoraTarget(target.release());
    // An empty tolerance path means statistics only, and the report template then stays empty
    // unless reportType is given.
    const bool statisticsOnly = tolerancePath.empty();
    job.SetExtraTagValue("ReferenceType", "1");
    job.SetExtraTagValue("DOCReferenceFile", referencePath);
    job.SetExtraTagValue(ToleranceSetsDOC::DOC_SETTINGS_FILE_TAG, tolerancePath);
    job.SetExtraTagValue(ToleranceSetsDOC::DOC_PRINTER_TAG, "");
    job.SetExtraTagValue(ToleranceSetsDOC::DOC_MEDIA_TAG, "");
    job.SetExtraTagValue(ToleranceSetsDOC::DOC_MEDIA_TYPE_TAG, "1");
    job.SetExtraTagValue(ToleranceSetsDOC::DOC_REPORT_TEMPLATE_TAG_OLD,
                         !in.reportType.empty() ? in.reportType
                         : statisticsOnly       ? std::string()
                                                : std::string(ToleranceSetsDOC::DOC_REPORTTYPE_QUORVANEDOC));

    ReportGenerator::PairedMeasurement paired;
    paired.path = measurementPath;
    // The device is the file's device model when it has one, else the joined instrument keywords.
    paired.device = measurement->hasDeviceModel ? measurement->deviceModel : KeywordsText(*measurement, true);
    paired.statisticsOnly = statisticsOnly;
    paired.origin = {
        {"File", measurementPath},
        {"Format", measurementKind},
        {"Instrument", paired.device},
        {"Conditions", KeywordsText(*measurement, false)},
        {"Reference", referencePath},
    };
    // The sets move into the pairing last, because device and origin above still read the
    // measurement.
    paired.sets = std::move(measurement);

    ReportGenerator generator(&job, in.reportBase, "");
    generator.setErrorHandler(handler);
    generator.SetAppVersion(Utils::appVersion);
    generator.UsePairedMeasurement(std::move(paired));
    return generator.GenerateRaport();
}
