// XmlReportWriter: the "docReport" document, streamed through XmlStreamPrinter (the same
// indented output tinyxml2 prints for a document, without holding every patch as a node),
// then moved into place by rename.
#include "XmlReportWriter.h"

#include "DecimalText.h"
#include "FileOperations.h"
#include "GPDFTemplateParser.h"
#include "ReportGenerator.h"
#include "XmlStreamPrinter.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace
{
// The attribute that carries the verdict on each tolerance element except Gamutcheck.
const char* const kWithinTolerance = "WithinTolerance";

// A key absent from the map gives an empty string.
std::string MapValue(const std::map<int, std::string>& values, int key)
{
    const auto found = values.find(key);
    return found != values.end() ? found->second : "";
}

const std::string& ListValue(const std::vector<std::string>& values, int index)
{
    static const std::string none;
    // A negative or out-of-range index gives the shared empty string. A per-patch list shorter
    // than the patch count therefore yields empty elements instead of failing.
    return index >= 0 && static_cast<std::size_t>(index) < values.size() ? values[static_cast<std::size_t>(index)] : none;
}

// An element with a text child; an empty text leaves the element empty.
void TextElement(XmlStreamPrinter& printer, const char* name, const std::string& text)
{
    printer.OpenElement(name);
    if (!text.empty())
        printer.PushText(text.c_str());
    printer.CloseElement();
}

// Any value other than green, red or none is reported as the yellow verdict, including yellow
// itself and any unknown value.
std::string GlobalPassedText(int verdict)
{
    if (verdict == DOCReport::eGreen)
        return ReportGenerator::VerdictText(ReportGenerator::kResultGreen);
    if (verdict == DOCReport::eRed)
        return ReportGenerator::VerdictText(ReportGenerator::kResultRed);
    if (verdict == DOCReport::eNone)
        return ReportGenerator::VerdictText(ReportGenerator::kResultGray);
    return ReportGenerator::VerdictText(ReportGenerator::kResultYellow);
}

void ValueElementOut(XmlStreamPrinter& printer, const GPDFTemplateParser& parser,
                     const XmlReportWriter::ValueElement& element)
{
    printer.OpenElement(element.name);
    // The verdict colour comes from the parser's tolerance-image map, keyed by the element's
    // value. A missing key gives "", which is passed to VerdictText as it is.
    const std::string colour = MapValue(parser.GetToleranceImages(), element.value);
    if (element.value == DOCReport::eGamutcheck) {
        // Gamutcheck carries its verdict as text and has no attribute or error value.
        printer.PushText(ReportGenerator::VerdictText(colour).c_str());
    } else {
        printer.PushAttribute(kWithinTolerance, ReportGenerator::VerdictText(colour).c_str());
        const std::string text = MapValue(parser.GetErrorValues(), element.value);
        // An empty error text, or one reading as the uncomputed marker -1, leaves the element with
        // only its attribute.
        if (!text.empty() && !XmlReportWriter::ReadsAsUncomputed(text))
            printer.PushText(text.c_str());
    }
    printer.CloseElement();
}

std::string SpectralText(const ReportGenerator& generator, int index)
{
    // Without a spectrum the element stays empty. Otherwise there are 41 values with six decimals
    // each, separated by single spaces.
    double values[41] = {};
    if (!generator.GetPatchSpectrum(index, values))
        return "";
    std::string text;
    text.reserve(41 * 9);
    char buffer[64];
    for (int k = 0; k < 41; ++k) {
        char* end = DecimalText::WriteFixed(buffer, buffer + sizeof buffer, values[k], 6);
        if (k > 0)
            text += ' ';
        // A nullptr from WriteFixed appends nothing for that value, and only its separator
        // remains.
        text.append(buffer, end != nullptr ? end : buffer);
    }
    return text;
}

// How many printed patches were measured, and the names of those that were not: the
// statistics and verdicts above describe the measured ones only.
void MeasuredPatchesOut(XmlStreamPrinter& printer, const ReportGenerator& generator)
{
    const int printed = generator.GetNoOfPatches();
    const std::vector<int>& missing = generator.GetUnmeasuredPatches();
    // Example: 48 printed and 2 unmeasured give Printed="48", Measured="46" and two NotMeasured
    // elements.
    const int measured = printed - static_cast<int>(missing.size());
    printer.OpenElement("MeasuredPatches");
    printer.PushAttribute("Printed", std::to_string(printed).c_str());
    printer.PushAttribute("Measured", std::to_string(measured).c_str());
    std::string note;
    if (missing.empty())
        note = "All " + std::to_string(printed) + " printed patches were measured.";
    else
        note = std::to_string(measured) + " of the " + std::to_string(printed) +
               " printed patches were measured; the statistics and verdicts are computed from the measured "
               "patches only.";
    TextElement(printer, "Note", note);
    for (int index : missing) {
        printer.OpenElement("NotMeasured");
        // The names come from the generator, which is looked up by the unmeasured indices.
        printer.PushAttribute("Name", generator.GetPatchName(index).c_str());
        printer.CloseElement();
    }
    printer.CloseElement();
}

void PrintReport(XmlStreamPrinter& printer, const ReportGenerator& generator)
{
    const GPDFTemplateParser& parser = generator.GetParser();
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    // Each report has one docReport element. Its children come in a fixed order: the header texts,
    // the value elements, the Fogra elements, Measurements, MeasuredPatches, and MeasurementOrigin
    // when there is one.
    printer.OpenElement("docReport");
    TextElement(printer, "GlobalPassed", GlobalPassedText(generator.GetGlobalPassed()));
    TextElement(printer, "MeasurementName", parser.GeneralValue("$TAG_MEASUREMENT"));
    TextElement(printer, "Printer", parser.GeneralValue("$TAG_PRINTER_NAME"));
    TextElement(printer, "Creator", parser.GeneralValue("$TAG_CREATOR"));
    TextElement(printer, "Media", parser.GeneralValue("$TAG_MEDIA_NAME"));
    // Date and time are joined with "T"; when both are empty the element holds just "T".
    TextElement(printer, "DateTime", parser.GeneralValue("$TAG_DATE") + "T" + parser.GeneralValue("$TAG_TIME"));
    TextElement(printer, "MeasurementDevice", parser.GeneralValue("$TAG_DEVICE"));
    TextElement(printer, "ReportType", generator.GetReportType());
    TextElement(printer, "ColorDistanceFormula", parser.GeneralValue("$TAG_COLOR_DISTANCE_FORMULA"));
    TextElement(printer, "ToleranceSet", parser.GeneralValue("$TAG_TOLERANCE"));
    // Every listed element is written in list order, even when the parser holds no value for it.
    for (const auto& element : XmlReportWriter::ValueElements())
        ValueElementOut(printer, parser, element);
    for (const auto& element : XmlReportWriter::FograElements())
        ValueElementOut(printer, parser, element);

    printer.OpenElement("Measurements");
    // Within each Measurement, the reference Lab comes before the measured Lab.
    static const struct
    {
        const char* name;
        int attribute;
    } kPatchElements[] = {
        {"Ref_L", DOCReport::ePatchRefL}, {"Ref_a", DOCReport::ePatchRefa}, {"Ref_b", DOCReport::ePatchRefb},
        {"L", DOCReport::ePatchL},        {"a", DOCReport::ePatcha},        {"b", DOCReport::ePatchb},
    };
    const int patches = generator.GetNoOfPatches();
    // One Measurement per patch up to GetNoOfPatches, with each value read through ListValue.
    for (int i = 0; i < patches; ++i) {
        printer.OpenElement("Measurement");
        printer.PushAttribute("Name", ListValue(parser.GetPatchValues(DOCReport::ePatchName), i).c_str());
        for (const auto& e : kPatchElements)
            TextElement(printer, e.name, ListValue(parser.GetPatchValues(e.attribute), i));
        TextElement(printer, "Spectral", SpectralText(generator, i));
        TextElement(printer, "DeltaE", ListValue(parser.GetPatchValues(DOCReport::ePatchDeltaE), i));
        TextElement(printer, "WithinTolerance",
                    ReportGenerator::VerdictText(ListValue(parser.GetPatchValues(DOCReport::ePatchWithinTolerance), i)));
        printer.CloseElement();
    }
    printer.CloseElement();
    MeasuredPatchesOut(printer, generator);
    // A measurement evaluated outside a job: where it came from and how it was paired.
    if (const ReportGenerator::PairedMeasurement* paired = generator.GetPairedMeasurement()) {
        printer.OpenElement("MeasurementOrigin");
        // Each origin entry becomes an attribute, in the order the container iterates.
        for (const auto& [name, value] : paired->origin)
            printer.PushAttribute(name.c_str(), value.c_str());
        printer.CloseElement();
    }
    printer.CloseElement();
}

}  // namespace

const std::vector<XmlReportWriter::ValueElement>& XmlReportWriter::ValueElements()
{
    // The numbers are the keys looked up in the parser's tolerance-image and error-value maps. The
    // order here is the output order.
    static const std::vector<ValueElement> elements = {
        {"AverageTotal", 0},      {"MaximumTotal", 1},       {"AverageGrayscale", 2},   {"AverageGrayscaleC", 3},
        {"Media", 4},             {"Primaries", 5},          {"PrimariesH", 6},         {"AverageAllPatches", 7},
        {"Quantile95", 8},        {"Gamutcheck", 11},        {"Grayscale", 12},         {"IdeSpecialgray", 13},
        {"AverageWDeltaLstar", 15}, {"MaximumWDeltaLstar", 16}, {"AverageWDeltaCh", 17}, {"MaximumWDeltaCh", 18},
        {"G7CMYSolids", 19},      {"G7KSolids", 21},
    };
    return elements;
}

const std::vector<XmlReportWriter::ValueElement>& XmlReportWriter::FograElements()
{
    // These are written after ValueElements, in this order, with the same lookup by key.
    static const std::vector<ValueElement> elements = {
        {"FograPSD2022-CP-Substrate", 22},
        {"FograPSD2022-CP-MaximumTotal", 23},
        {"FograPSD2022-CP-AverageTotal", 24},
        {"FograPSD2022-CP-MaximumGrayscale", 25},
        {"FograPSD2022-CP-AverageGrayscale", 26},
        {"FograPSD2022-CP-PrimariesH", 27},
        {"FograPSD2022-CP-Primaries", 28},
        {"FograPSD2022-VP-Substrate", 29},
        {"FograPSD2022-VP-AverageNoBoundaryColors", 30},
        {"FograPSD2022-VP-Quantile95NoBoundaryColors", 31},
        {"FograPSD2022-VP-MaximumGrayscale", 32},
        {"FograPSD2022-VP-AverageGrayscale", 33},
        {"FograPSD2022-MA-Substrate", 34},
        {"FograPSD2022-MA-MaximumTotal", 35},
        {"FograPSD2022-MA-AverageTotal", 36},
        {"FograPSD2022-MA-Quantile95", 37},
        {"FograPSD2022-MA-MaximumGrayscale", 38},
        {"FograPSD2022-MR-AverageTotal", 39},
        {"FograPSD2022-MR-Quantile95", 40},
        {"FograPSD2022-MR-MaximumGrayscale", 41},
        {"FograPSD2022-MR-Whitepoint", 42},
        {"FograPSD2022-MR-Blackpoint", 43},
    };
    return elements;
}

bool XmlReportWriter::ReadsAsUncomputed(const std::string& text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // Only fixed notation with nothing after it counts. "-1", "-1.0" and "-1.000" match; "-1e0"
    // stops at "e", and " -1" fails to parse.
    return result.ec == std::errc() && result.ptr == end && value == -1.0;
}

bool XmlReportWriter::Write(const ReportGenerator& generator, const std::string& path)
{
    // A link at the report's name is replaced, never written through.
    const std::string& target = path;
    std::string scratch;
    // The temporary file is created next to the report, and its name is returned in `scratch`. A
    // negative descriptor means nothing was opened, so there is nothing to close or remove.
    const int fd = FileOperations::CreateSiblingTemp(target, scratch);
    if (fd < 0)
        return false;
    // When fdopen fails the descriptor is still ours, so it is closed and the temporary file
    // removed.
    FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(scratch.c_str());
        return false;
    }
    bool written = false;
    try {
        XmlStreamPrinter printer(file);
        PrintReport(printer, generator);
        // Success needs every buffered write done with all elements closed, a successful flush and
        // no error flag on the stream.
        written = printer.Finish() && std::fflush(file) == 0 && std::ferror(file) == 0;
    } catch (...) {
        // Any exception, including allocation failure while printing, counts as failure. The
        // stream is still closed below.
        written = false;
    }
    // fclose always runs and also closes the descriptor; its failure alone discards the report.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        ::unlink(scratch.c_str());
        return false;
    }
    // Flushed to disk and renamed over the report in one step.
    return FileOperations::CommitTemp(scratch, target);
}
