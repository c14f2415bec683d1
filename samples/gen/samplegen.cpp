// samplegen: writes the suite's sample data, a DOC folder with charts, tolerance sets,
// jobs and measured prints, and sample references for Tessaro.
//
// Glossary: chart reference = the device values of a printed chart (what Tessaro saves);
// DOC reference = the same patches with the Lab colour they should print; print = one
// simulated measurement of the chart: the expected Lab plus a small deterministic scatter,
// and for a failing print one defect aimed at the checks of its report type.
//
// Expected colours come from the suite's own CMYK output profile (ColorUtil) and sRGB;
// spectra and spot-ink colours from the band-spectrum model of Spectra.h. Everything is
// deterministic: no clock, no random device, locale-independent numbers, so the output
// can be compared byte for byte with the copy committed in samples/.
//
// Usage: samplegen <output folder>   (writes <output>/DOC and <output>/references; reads the
// Tessaro target of samples/target)
#include "Charts.h"
#include "SampleFiles.h"
#include "Spectra.h"

#include "ColorUtil.h"
#include "EmbeddedProfiles.h"
#include "GFileFormatTool.h"
#include "ReferenceFileData.h"
#include "ReferenceWriter.h"

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace samplegen;

namespace
{
// Fixed header texts take the place of a clock, so every run writes the same bytes into the CGATS
// headers.
const char* const kCreated = "Mon Mar 10 09:00:00 2025";
const char* const kOriginator = "QUORVANE Vantrel 4.7.19";
const char* const kLayout = GFileFormatTool::kHorizontalDefault;
const char* const kDevice = "Tintora Strip";
// Row lengths of the two DOC charts; each value feeds PatchName, the saved row length and the GRID
// line of the measurement text, so changing one renames patches and reshapes the grid together.
const int kCmykColumns = 16;
const int kRgbColumns = 10;

// splitmix64: a small deterministic generator, seeded per print.
class Scatter
{
public:
    // Folds each seed byte into the state by xor and multiply, so equal seeds give equal sequences
    // and prints with different names scatter differently.
    explicit Scatter(const std::string& seed)
    {
        for (unsigned char c : seed)
            state = (state ^ c) * 1099511628211ull;
    }
    // Uniform in [-1, 1].
    double Next()
    {
        // Each call advances the state by a fixed step and then mixes it; the value returned
        // depends only on the seed and how many draws came before.
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        // The top 53 bits divided by 2^52 give a value from 0 up to 2, and subtracting 1 centres
        // it on zero.
        return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

private:
    // Starting state used before the constructor folds in the seed; an empty seed leaves it
    // unchanged.
    uint64_t state = 14695981039346656037ull;
};

// Lab as an instrument reports it: two decimals.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// Expected colour of a CMYK patch through the output profile ColorUtil holds; ColorUtil::Init must
// have succeeded first. Example: L 51.237 becomes 5123.7, rounds to 5124 and is returned as 51.24.
Lab CmykLab(const Cmyk& c)
{
    double lab[3] = {0, 0, 0};
    ColorUtil::CMYKtoLab(c.data(), lab);
    return {Round2(lab[0]), Round2(lab[1]), Round2(lab[2])};
}

Lab RgbLab(const Rgb& c)
{
    double lab[3] = {0, 0, 0};
    ColorUtil::RGBtoLab(c.data(), lab);
    return {Round2(lab[0]), Round2(lab[1]), Round2(lab[2])};
}

// Gives a reference the fixed creation and originator texts plus its descriptor, and turns on the
// sample ID and name columns that AddSet fills.
void FillHeader(ReferenceFileData& d, const std::string& descriptor)
{
    CopyFixedText(d.created, kCreated);
    CopyFixedText(d.originator, kOriginator);
    CopyFixedText(d.descriptor, descriptor.c_str());
    d.hasSampleID = true;
    d.hasSampleName = true;
}

// Appends one patch set. IDs are 1-based (index 0 gets ID 1), and the name comes from PatchName
// with the chart's row length, so index and column count together decide the label.
ReferenceFileSet* AddSet(ReferenceFileData& d, int index, int columns)
{
    auto* s = new ReferenceFileSet(&d, index, false);
    s->SetID(index + 1);
    s->SetName(PatchName(index, columns).c_str());
    d.AppendSet(s);
    return s;
}

// Writes a reference with or without Lab columns. The Lab switch is stored on the data itself, so
// the same data can be written twice in turn, once without and once with Lab.
bool WriteCgats(ReferenceFileData& d, const std::string& path, bool withLab)
{
    d.saveLab = withLab;
    // Creates the parent folder of the file, the text before the last slash, before writing.
    const std::size_t slash = path.rfind('/');
    return MakeFolders(path.substr(0, slash)) && WriteReferenceFile(d, nullptr, path.c_str(), false);
}

// ---------------------------------------------------------------------------------------
// DOC charts

struct DocChart
{
    // Used as the file name of both references and as their descriptor; jobs and measurement texts
    // point to it by this name.
    std::string name;
    int columns = 0;
    std::unique_ptr<ReferenceFileData> data;   // device values and expected Lab
};

// Builds the CMYK DOC chart: device values from DocChartCmyk plus the profile's Lab for each
// patch, in the chart's row-major order.
DocChart MakeCmykChart()
{
    DocChart chart{"DOC_Chart_CMYK", kCmykColumns, std::make_unique<ReferenceFileData>()};
    ReferenceFileData& d = *chart.data;
    FillHeader(d, chart.name);
    d.isCMYK = true;
    d.hasLab = true;
    // The saved row length and the layout row length are both set to the column count, so a reader
    // lays the sets out in the same rows that PatchName numbered.
    d.saveRowLength = d.lgoRowLength = chart.columns;
    const std::vector<Cmyk> patches = DocChartCmyk(chart.columns);
    for (std::size_t i = 0; i < patches.size(); ++i) {
        ReferenceFileSet* s = AddSet(d, static_cast<int>(i), chart.columns);
        s->SetCMYK(patches[i].data());
        // Each set gets the Lab it should print; Measure later reads it back as the centre of the
        // scatter.
        const Lab lab = CmykLab(patches[i]);
        const double v[3] = {lab.L, lab.a, lab.b};
        s->SetLAB(v);
    }
    // Called only after every set exists, so it sees the complete patch list. The RGB chart below
    // does not call it.
    d.SetCMYKLabDefs();
    return chart;
}

// Same as the CMYK chart but with RGB device values from DocChartRgb, Lab through the sRGB
// conversion, and no SetCMYKLabDefs step.
DocChart MakeRgbChart()
{
    DocChart chart{"DOC_Chart_RGB", kRgbColumns, std::make_unique<ReferenceFileData>()};
    ReferenceFileData& d = *chart.data;
    FillHeader(d, chart.name);
    d.isRGB = true;
    d.hasLab = true;
    d.saveRowLength = d.lgoRowLength = chart.columns;
    const std::vector<Rgb> patches = DocChartRgb(chart.columns);
    for (std::size_t i = 0; i < patches.size(); ++i) {
        ReferenceFileSet* s = AddSet(d, static_cast<int>(i), chart.columns);
        s->SetRGB(patches[i].data());
        const Lab lab = RgbLab(patches[i]);
        const double v[3] = {lab.L, lab.a, lab.b};
        s->SetLAB(v);
    }
    return chart;
}

// ---------------------------------------------------------------------------------------
// Tolerance sets

const char* const kKeys[39] = {
    "averageTotalError", "maximumTotalError", "primaryColorsTotalError", "paperWhiteTotalError",
    "grayBalanceError", "deviationBest90Error", "grayBalanceIDEASpecialError", "paperWhiteTotalLError",
    "paperWhiteTotalaError", "paperWhiteTotalbError", "averageWDeltaLstarError", "maximumWDeltaLstarError",
    "averageWDeltaChError", "maximumWDeltaChError", "blackColorTotalError", "secondaryColorsTotalError",
    "deviationTotalError", "cp_paperWhiteTotalError", "cp_maximumTotalError", "cp_averageTotalError",
    "cp_grayBalanceError", "cp_averageGrayBalanceError", "cp_primaryColorsTotalError",
    "cp_primaryColorsDeltaHTotalError", "vp_paperWhiteTotalError", "vp_averageNoBoundaryColorsError",
    "vp_95thPercentileNoBoundaryColors", "vp_grayBalanceError", "vp_averageGrayBalanceError",
    "ma_paperWhiteTotalError", "ma_averageTotalError", "ma_maximumTotalError", "ma_95thPercentile",
    "ma_grayBalanceError", "mr_averageTotalError", "mr_95thPercentile", "mr_grayBalanceError", "mr_whitepoint",
    "mr_blackpoint",
};
// Limits shared by every set unless a set overrides them, in key order.
const double kBaseLimits[39] = {
    3.0, 6.0, 5.0, 3.0, 3.0, 4.5, 2.5, 2.0, 1.5, 2.0,   // general and IDEAlliance
    1.5, 3.0, 1.5, 3.0, 5.0, 7.0, 4.0,                   // G7 and spare
    3.0, 6.0, 2.5, 3.0, 2.0, 4.0, 2.5,                   // Fogra PSD 2022 CP
    3.0, 3.0, 5.0, 3.5, 2.5,                             // VP
    3.0, 2.0, 5.0, 3.5, 2.5,                             // MA
    2.0, 3.5, 2.5, 2.0, 3.0,                             // MR
};

// One tolerance file: its name below the Tolerances folder, the single report type it is written
// for, the formula number passed through, and the limits that differ from kBaseLimits.
struct ToleranceSet
{
    std::string file;         // below "Tolerances"
    std::string reportType;
    // Passed as is to ToleranceDocument; the sets use only 0 and 4.
    int formula;
    // Keys matched by exact string against kKeys; a key not in kKeys changes nothing.
    std::vector<std::pair<std::string, double>> overrides;
};

// Built once on first use and shared by WriteTolerances and WriteDocFolder, which looks up each
// scheme's report type here by file name.
const std::vector<ToleranceSet>& ToleranceSets()
{
    // File names must match the toleranceFile of the schemes in WriteDocFolder, or that scheme's
    // report type is left empty.
    static const std::vector<ToleranceSet> sets = {
        {"QuorvaneDOC.xml", "QUORVANE_DOC", 4, {}},
        {"FograPSD.xml", "FOGRA_PSD", 0,
         {{"averageTotalError", 4.0}, {"maximumTotalError", 10.0}, {"deviationBest90Error", 6.0}}},
        {"FograPSD_REL.xml", "FOGRA_PSD_REL", 0,
         {{"averageTotalError", 4.0}, {"maximumTotalError", 10.0}, {"deviationBest90Error", 6.0}}},
        {"IDEAllianceCW2013.xml", "IDEAllianceCW_2013", 4, {}},
        {"IDEAllianceDCS2009.xml", "IDEAllianceDCS_2009", 0, {{"maximumTotalError", 10.0}}},
        {"FograPSD2022.xml", "FOGRA_PSD_2022", 4, {}},
        {"FograPSD2022_SideBySide.xml", "FOGRA_PSD_2022_Side-by-Side", 4, {}},
        {"FograPSD2022_MediaRelative.xml", "FOGRA_PSD_2022_mediarelative", 4, {}},
        {"G7_Targeted.xml", "IDEAllianceG7MasterPassFail-Targeted", 4, {}},
        {"G7_Proof.xml", "IDEAllianceG7MasterPassFail-Colorspace-Proof", 4,
         {{"averageTotalError", 2.0}, {"maximumTotalError", 6.0}, {"deviationBest90Error", 4.0}}},
        {"G7_Press.xml", "IDEAllianceG7MasterPassFail-Colorspace-Press", 4,
         {{"averageTotalError", 3.0}, {"maximumTotalError", 10.0}, {"deviationBest90Error", 6.0}}},
    };
    return sets;
}

// Writes one file per tolerance set, each carrying all 39 keys in key order, and stops at the
// first write that fails.
bool WriteTolerances(const std::string& doc)
{
    for (const ToleranceSet& t : ToleranceSets()) {
        std::vector<Limit> limits;
        for (int k = 0; k < 39; ++k) {
            // Starts from the shared limit and lets an override replace it; if a key appeared
            // twice among the overrides, the later one would win. Example: FograPSD raises
            // averageTotalError from 3.0 to 4.0 and keeps the other 36 base values.
            double v = kBaseLimits[k];
            for (const auto& o : t.overrides)
                if (o.first == kKeys[k])
                    v = o.second;
            limits.push_back({kKeys[k], v});
        }
        // The report types are passed as a list holding only this set's type.
        if (!WriteText(doc + "/Tolerances/" + t.file, ToleranceDocument({t.reportType}, t.formula, limits)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Prints: the expected colours plus scatter, and one defect for a failing print.

enum class Defect
{
    // Only the passing prints use None; each failing print carries exactly one of the other
    // values, chosen by its scheme.
    None,
    MagentaWeak,    // magenta solids and overprints too light and too little red
    GrayCast,       // three-colour grays reddish-yellow
    PaperYellow,    // paper white yellower than the reference paper
    IdeaGrayCast,   // IDEAlliance grays and the special gray with a green-blue cast
    PaperDark,      // paper white darker than the reference paper
    Darker,         // everything but paper printed darker
    WashedBlacks,   // dark colours and heavy shadows too light
    G7GrayCast,     // G7 CMY grays reddish-yellow
    Outliers,       // every seventh patch far too dark or too light
    ChromaLoss,     // all colours desaturated and a little light
    BlueLight,      // blues too light and too little blue
};

// The text goes into the INFO line of the measurement text and the CXF description. The final
// empty string covers a value outside the listed cases.
const char* DefectText(Defect d)
{
    switch (d) {
    case Defect::None: return "within tolerance";
    case Defect::MagentaWeak: return "magenta too weak";
    case Defect::GrayCast: return "gray balance cast";
    case Defect::PaperYellow: return "paper white too yellow";
    case Defect::IdeaGrayCast: return "IDEAlliance grays off";
    case Defect::PaperDark: return "paper white too dark";
    case Defect::Darker: return "whole print too dark";
    case Defect::WashedBlacks: return "shadows washed out";
    case Defect::G7GrayCast: return "G7 gray balance cast";
    case Defect::Outliers: return "single patches far off";
    case Defect::ChromaLoss: return "colours desaturated";
    case Defect::BlueLight: return "blue too weak";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// Applies one defect to a single measured patch. The device values decide whether the patch is
// hit, and the Lab passed in already carries its scatter. Every value but BlueLight is paired with
// the CMYK chart in WriteDocFolder, and BlueLight only with the RGB chart, so each check reads the
// device values of its own chart.
Lab Defective(Defect d, const ReferenceFileSet& s, Lab m)
{
    const double* v = s.GetValuesCMYK();
    const double* rgb = s.GetValuesRGB();
    // Paper white is tested with the RGB rule on RGB charts and the CMYK rule otherwise, the same
    // choice Measure makes.
    const bool paper = s.GetData()->isRGB ? s.IsRGBPaperWhite() : s.IsPaperWhite();
    switch (d) {
    case Defect::None: break;
    case Defect::MagentaWeak:
        // Hits magenta at 70 % or more with no black, that is magenta solids and their overprints.
        // Example: L 48.00 and a 74.00 become L 55.00 and a 64.00.
        if (v[1] >= 70 && v[3] == 0) {
            m.L += 7.0;
            m.a -= 10.0;
        }
        break;
    case Defect::GrayCast:
        // Shifts every patch IsGrayScale accepts toward red and yellow, a positive change of both
        // a and b.
        if (s.IsGrayScale()) {
            m.a += 2.5;
            m.b += 3.0;
        }
        break;
    case Defect::PaperYellow:
        if (paper)
            m.b += 4.0;
        break;
    case Defect::IdeaGrayCast:
        if (s.IsGrayScaleIDEA() || s.IsGrayBalanceIDEASpecial()) {
            m.a -= 2.5;
            m.b -= 3.0;
        }
        break;
    case Defect::PaperDark:
        if (paper)
            m.L -= 3.0;
        break;
    case Defect::Darker:
        if (!paper)
            m.L -= 4.0;
        break;
    case Defect::WashedBlacks:
        // Gamut-dark colours get the larger lift. Patches with black of 70 or more, or a total ink
        // of 250 or more, get half as much. Example: C 80, M 70, Y 70, K 40 sums to 260, so its L
        // rises by 3.
        if (s.IsGamutDarkColor())
            m.L += 6.0;
        else if (v[3] >= 70 || v[0] + v[1] + v[2] + v[3] >= 250)
            m.L += 3.0;
        break;
    case Defect::G7GrayCast:
        // Paper is left out even when the G7 gray test accepts it, so only the printed grays
        // shift.
        if (s.IsG7CMYGrayScale() && !paper) {
            m.a += 2.5;
            m.b += 2.5;
        }
        break;
    // Set indexes 3, 10, 17 and so on are hit. Example: L 75 drops to 67, and L 30 rises to 38.
    case Defect::Outliers:
        // Light patches darker and dark ones lighter, so no colour leaves the printable range.
        if (s.GetIdxInFile() % 7 == 3 && !paper)
            m.L += m.L > 60.0 ? -8.0 : 8.0;
        break;
    case Defect::ChromaLoss:
        // Cuts a and b to 60 %, so a 50 becomes 30, and lifts L by 1.5; paper is kept so the
        // paper-white checks still pass.
        if (!paper) {
            m.a *= 0.6;
            m.b *= 0.6;
            m.L += 1.5;
        }
        break;
    case Defect::BlueLight:
        // Hits only strong blues: blue at 192 or more with red and green at 64 or less.
        if (rgb[2] >= 192 && rgb[0] <= 64 && rgb[1] <= 64) {
            m.L += 10.0;
            m.b += 8.0;
        }
        break;
    }
    return m;
}

// Everything one simulated print needs: the chart to measure, the files and report type its job
// names, and the defect to apply.
struct PrintJob
{
    std::string name;          // job and measurement base name
    // Not owned; the chart must outlive the job, as the local charts of WriteDocFolder do.
    const DocChart* chart;
    std::string toleranceFile;
    std::string reportType;
    int mediaType;             // 1 absolute, 2 media relative
    bool oldReportTag;         // "DOCReportType" instead of "DOCReportTemplate"
    Defect defect;
    // Minutes after nine; TimeStamp turns it into the time of the measurement file name and of the
    // CXF header.
    int minute;                // of the measurement time stamp
};

struct MeasuredPatch
{
    std::string name;
    Lab lab;
};

// Simulates one measurement: for each set in chart order, the expected Lab plus scatter, then the
// job's defect, then rounding to two decimals as an instrument reports.
std::vector<MeasuredPatch> Measure(const PrintJob& job)
{
    // Seeded by the job name, so a pass and a fail of the same scheme scatter differently, while
    // reruns repeat exactly.
    Scatter scatter(job.name);
    std::vector<MeasuredPatch> out;
    const ReferenceFileData& d = *job.chart->data;
    for (int i = 0; i < d.GetSetCount(); ++i) {
        const ReferenceFileSet& s = *d.GetSet(i);
        const double* e = s.GetValuesLAB();
        const bool paper = d.isRGB ? s.IsRGBPaperWhite() : s.IsPaperWhite();
        // Paper scatters less. L scatters 1.1 times as wide as a and b, for example up to ±0.495
        // against ±0.45 for a printed patch.
        const double spread = paper ? 0.25 : 0.45;
        // Braced initializers are evaluated left to right, so the three draws always go to L, a
        // and b in that order.
        Lab m{e[0] + spread * 1.1 * scatter.Next(), e[1] + spread * scatter.Next(), e[2] + spread * scatter.Next()};
        // The defect is added after the scatter, so a failing print differs from a clean one by
        // the defect plus its own scatter.
        m = Defective(job.defect, s, m);
        out.push_back({s.GetName(), {Round2(m.L), Round2(m.a), Round2(m.b)}});
    }
    return out;
}

// Fixed day prefix, then the hour 9 + minute/60 and minute%60 as two digits each, then four zeros.
// Example: minute 70 gives hour 10 and minute 10, so "1010" follows the prefix.
std::string TimeStamp(int minute)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "20250310%02d%02d0000", 9 + minute / 60, minute % 60);
    return buf;
}

// Measurement file name; the measurement text's OUTPUT_FILE and WritePrint's CXF file share it.
std::string MeasurementFile(const PrintJob& job) { return job.name + "_" + TimeStamp(job.minute) + ".cxf"; }

// Tag pairs shared by the XML job and the version-3 job. Only the report tag's name depends on
// oldReportTag.
std::vector<std::pair<std::string, std::string>> JobTags(const PrintJob& job)
{
    return {
        {"ReferenceType", "1"},
        {"DOCReferenceFile", "DOCReferences/" + job.chart->name + ".ref"},
        {"DOCSettingsFile", "Tolerances/" + job.toleranceFile},
        {"DOCPrinter", "Press 4"},
        {"DOCMedia", "Gloss coated 115 g/m2"},
        {"DOCMediaType", std::to_string(job.mediaType)},
        {job.oldReportTag ? "DOCReportType" : "DOCReportTemplate", job.reportType},
    };
}

// The measurement text of the instrument library for one print.
std::string MeasurementText(const PrintJob& job, const std::vector<MeasuredPatch>& patches)
{
    // The grid takes the chart's row length as its width and as many rows as the patches fill, so
    // a last partial row counts as a whole one. Example: 50 patches at width 16 give 4 rows.
    const int w = job.chart->columns;
    const int n = static_cast<int>(patches.size());
    std::string t = "TINTORA_MEASUREMENT 1\n";
    t += std::string("LAYOUT ") + kLayout + "\n";
    t += "CHART_REFERENCE References/" + job.chart->name + ".ref\n";
    t += "OUTPUT_FILE Measurements/" + MeasurementFile(job) + "\n";
    t += "INFO Sample print " + job.name + " (" + job.reportType + "): " + DefectText(job.defect) + "\n";
    t += "MEASURING_MODE 1\nSCAN_MODE 5\n";
    t += "GRID " + std::to_string(w) + " " + std::to_string((n + w - 1) / w) + " " + std::to_string(n) + " 1\n";
    // Patches go in chart order, row i/w and column i%w; with width 16, patch 17 lands in row 1,
    // column 1.
    for (int i = 0; i < n; ++i) {
        const Lab& l = patches[static_cast<std::size_t>(i)].lab;
        t += "PATCH 0 " + std::to_string(i / w) + " " + std::to_string(i % w) + " " + Fixed(l.L, 2) + " " +
             Fixed(l.a, 2) + " " + Fixed(l.b, 2) + "\n";
    }
    t += "END\n";
    return t;
}

// Wraps the measurement text in an XML job, escaping each tag value and the whole text.
std::string JobDocument(const PrintJob& job, const std::string& measurement)
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job>\n<Type>eDOCJob</Type>\n";
    // The tags stand before the target so that they reach the measurement's information text.
    for (const auto& tag : JobTags(job))
        x += "<" + tag.first + ">" + XmlEscape(tag.second) + "</" + tag.first + ">\n";
    x += "<TintoraTarget>" + XmlEscape(measurement) + "</TintoraTarget>\n</Job>\n";
    return x;
}

// A version-3 job: the measurement text itself, the job tags as its leading tag lines.
std::string Version3Job(const PrintJob& job, const std::string& measurement)
{
    // Unlike JobDocument, tag values here are written without XML escaping.
    std::string t = "# Version-3 DOC job: a measurement text whose tag lines carry the job tags.\n";
    for (const auto& tag : JobTags(job))
        t += "<" + tag.first + ">" + tag.second + "</" + tag.first + ">\n";
    return t + measurement;
}

// Writes the job, an optional version-3 copy and the CXF measurement for one print, stopping at
// the first write that fails. Measure runs once, so the text and the CXF carry the same Lab
// values.
bool WritePrint(const std::string& doc, const PrintJob& job, bool version3)
{
    const std::vector<MeasuredPatch> patches = Measure(job);
    const std::string measurement = MeasurementText(job, patches);
    if (!WriteText(doc + "/Jobs/" + job.name + ".xml", JobDocument(job, measurement)))
        return false;
    // The version-3 job goes to two paths, a per-print text and Job.XML in run.txt.d. Both receive
    // the same content.
    if (version3 && (!WriteText(doc + "/Jobs/Version3/" + job.name + ".txt", Version3Job(job, measurement)) ||
                     !WriteText(doc + "/Jobs/run.txt.d/Job.XML", Version3Job(job, measurement))))
        return false;

    // CXF patches keep the names and Lab of the measurement text, plus a spectrum fitted to each
    // measured Lab.
    std::vector<CxfPatch> cxf;
    for (const MeasuredPatch& p : patches) {
        CxfPatch c;
        c.name = p.name;
        c.lab = p.lab;
        c.hasSpectrum = true;
        c.spectrum = FitSpectrum(p.lab);
        cxf.push_back(c);
    }
    const std::string stamp = TimeStamp(job.minute);
    // The header time reads the hour and minute from characters 8 to 11 of the stamp, so it
    // matches the file name's time.
    const CxfHeader header{kDevice,
                           "2025-03-10T" + stamp.substr(8, 2) + ":" + stamp.substr(10, 2) + ":00",
                           "Sample print " + job.name + " of " + job.chart->name + ": " + DefectText(job.defect),
                           kDevice};
    return WriteText(doc + "/Measurements/" + MeasurementFile(job), CxfDocument(header, cxf));
}

// ---------------------------------------------------------------------------------------
// The DOC target Tessaro made (samples/target, see README.md there): its saved reference is
// the chart reference; the DOC reference adds the expected Lab; the print is measured by an
// instrument reading column by column from the right, the order Tessaro laid it out in.

const char* const kTessaroTarget = "DOC_Target_Strip54";
const char* const kTessaroLayout = GFileFormatTool::kVerticalRightLeft;
const int kTessaroRows = 6;   // patches per column of the page (--patch-count 9x6)

// Reads a whole file in binary mode so the copy keeps its bytes. An unreadable file gives an empty
// string, which the caller treats as failure.
std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Turns the saved target into the DOC sample: a byte-for-byte copy of the chart reference, a DOC
// reference with the profile's Lab, one passing CXF measurement and its job, all in the order the
// instrument reads the page.
bool WriteTessaroTargetPrint(const std::string& doc, const std::string& targetFolder)
{
    const std::string saved = targetFolder + "/" + kTessaroTarget + ".ref";
    const std::string chartText = ReadText(saved);
    // The same file is parsed as a report-library reference for its sets and layout; only CMYK
    // targets are accepted.
    ReferenceFileData d(ReferenceFlavour::ReportLibrary);
    if (chartText.empty() || !d.loadReferenceFileData(nullptr, saved.c_str(), false) || !d.isCMYK)
        return false;
    const int w = d.lgoRowLength;
    const int h = kTessaroRows;
    const int n = d.GetSetCount();
    // The patch count must fill exactly the six-row page the layout was made with; otherwise
    // nothing is written.
    if (w <= 0 || n != w * h)
        return false;
    // The chart reference exactly as Tessaro saved it.
    if (!WriteText(doc + "/References/" + kTessaroTarget + ".ref", chartText))
        return false;
    // The header is overwritten only after the verbatim copy has gone out, so only the DOC
    // reference carries the suite's header.
    FillHeader(d, kTessaroTarget);
    // Every set gets its Lab from its own CMYK values, just as the DOC charts do.
    for (int i = 0; i < n; ++i) {
        const double* c = d.GetSet(i)->GetValuesCMYK();
        const Lab e = CmykLab({c[0], c[1], c[2], c[3]});
        const double lab[3] = {e.L, e.a, e.b};
        d.GetSet(i)->SetLAB(lab);
    }
    d.hasLab = true;
    d.saveRowLength = w;
    if (!WriteCgats(d, doc + "/DOCReferences/" + kTessaroTarget + ".ref", true))
        return false;

    // Seed, file names and job name all derive from this one name, so the target print scatters
    // differently from every scheme print.
    const std::string name = std::string(kTessaroTarget) + "_Pass";
    // Minute 70 falls after the last scheme print at minute 61, so its stamp differs from all of
    // them.
    const int minute = 70;
    // Draws are taken in reading order, so each value is tied to its position in the instrument's
    // path, not to the set index.
    Scatter scatter(name);
    std::vector<CxfPatch> cxf;
    std::string patchLines;
    for (int k = 0; k < n; ++k) {
        const int row = k % h;
        // Reads each column top to bottom, starting at the right. With width 9, step k = 7 gives
        // row 1 and column 7, which is set 1*9+7 = 16 of the row-major reference.
        const int column = w - 1 - k / h;
        const ReferenceFileSet& set = *d.GetSet(row * w + column);
        const double* e = set.GetValuesLAB();
        // Paper is tested with the CMYK rule only, since the target was required to be CMYK.
        const double spread = set.IsPaperWhite() ? 0.25 : 0.45;
        const Lab m{Round2(e[0] + spread * 1.1 * scatter.Next()), Round2(e[1] + spread * scatter.Next()),
                    Round2(e[2] + spread * scatter.Next())};
        CxfPatch c;
        c.name = set.GetName();
        c.lab = m;
        c.hasSpectrum = true;
        c.spectrum = FitSpectrum(m);
        cxf.push_back(c);
        // PATCH lines keep the grid row and column, while their order follows the reading path;
        // the CXF list keeps the same order.
        patchLines += "PATCH 0 " + std::to_string(row) + " " + std::to_string(column) + " " + Fixed(m.L, 2) + " " +
                      Fixed(m.a, 2) + " " + Fixed(m.b, 2) + "\n";
    }
    const std::string stamp = TimeStamp(minute);
    const std::string measurementFile = name + "_" + stamp + ".cxf";
    const CxfHeader header{kDevice, "2025-03-10T" + stamp.substr(8, 2) + ":" + stamp.substr(10, 2) + ":00",
                           std::string("Sample print of the Tessaro target ") + kTessaroTarget +
                               ", read column by column from the right",
                           kDevice};
    if (!WriteText(doc + "/Measurements/" + measurementFile, CxfDocument(header, cxf)))
        return false;

    std::string text = "TINTORA_MEASUREMENT 1\n";
    text += std::string("LAYOUT ") + kTessaroLayout + "\n";
    text += std::string("CHART_REFERENCE References/") + kTessaroTarget + ".ref\n";
    text += "OUTPUT_FILE Measurements/" + measurementFile + "\n";
    text += "INFO Sample print " + name + " (QUORVANE_DOC): the Tessaro target, read column by column from the right\n";
    text += "MEASURING_MODE 1\nSCAN_MODE 5\n";
    // The grid height is the fixed row count; it fits exactly because n was checked to equal w*h.
    text += "GRID " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(n) + " 1\n";
    text += patchLines + "END\n";
    std::string job = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job>\n<Type>eDOCJob</Type>\n";
    // The same tag set JobTags builds, fixed for this print: absolute media type and the new
    // report tag.
    const std::pair<const char*, std::string> tags[] = {
        {"ReferenceType", "1"},
        {"DOCReferenceFile", std::string("DOCReferences/") + kTessaroTarget + ".ref"},
        {"DOCSettingsFile", "Tolerances/QuorvaneDOC.xml"},
        {"DOCPrinter", "Press 4"},
        {"DOCMedia", "Gloss coated 115 g/m2"},
        {"DOCMediaType", "1"},
        {"DOCReportTemplate", "QUORVANE_DOC"},
    };
    for (const auto& tag : tags)
        job += std::string("<") + tag.first + ">" + XmlEscape(tag.second) + "</" + tag.first + ">\n";
    job += "<TintoraTarget>" + XmlEscape(text) + "</TintoraTarget>\n</Job>\n";
    return WriteText(doc + "/Jobs/" + name + ".xml", job);
}

// Writes both DOC charts, the tolerance files and a passing and a failing print for every scheme,
// stopping at the first failure.
bool WriteDocFolder(const std::string& doc)
{
    const DocChart cmyk = MakeCmykChart();
    const DocChart rgb = MakeRgbChart();
    // Each chart goes out twice, without Lab as the chart reference and with Lab as the DOC
    // reference; WriteCgats switches the Lab flag between the two writes.
    for (const DocChart* c : {&cmyk, &rgb}) {
        if (!WriteCgats(*c->data, doc + "/References/" + c->name + ".ref", false) ||
            !WriteCgats(*c->data, doc + "/DOCReferences/" + c->name + ".ref", true))
            return false;
    }
    if (!WriteTolerances(doc))
        return false;

    // One print scheme: which tolerance file and media type its jobs name, whether they use the
    // old report tag, which defect its failing print gets and which chart it measures.
    struct Scheme
    {
        const char* name;
        const char* toleranceFile;
        int mediaType;
        bool oldTag;
        Defect defect;
        const DocChart* chart;
    };
    // The RGB scheme reuses the first tolerance file and so gets its report type.
    const Scheme schemes[] = {
        {"QuorvaneDOC", "QuorvaneDOC.xml", 1, false, Defect::MagentaWeak, &cmyk},
        {"FograPSD", "FograPSD.xml", 1, true, Defect::GrayCast, &cmyk},
        {"FograPSD_REL", "FograPSD_REL.xml", 2, true, Defect::PaperYellow, &cmyk},
        {"IDEAllianceCW2013", "IDEAllianceCW2013.xml", 1, false, Defect::IdeaGrayCast, &cmyk},
        {"IDEAllianceDCS2009", "IDEAllianceDCS2009.xml", 1, false, Defect::PaperDark, &cmyk},
        {"FograPSD2022", "FograPSD2022.xml", 1, false, Defect::GrayCast, &cmyk},
        {"FograPSD2022_SideBySide", "FograPSD2022_SideBySide.xml", 1, false, Defect::Darker, &cmyk},
        {"FograPSD2022_MediaRelative", "FograPSD2022_MediaRelative.xml", 2, false, Defect::WashedBlacks, &cmyk},
        {"G7_Targeted", "G7_Targeted.xml", 1, false, Defect::G7GrayCast, &cmyk},
        {"G7_Proof", "G7_Proof.xml", 1, false, Defect::Outliers, &cmyk},
        {"G7_Press", "G7_Press.xml", 1, false, Defect::ChromaLoss, &cmyk},
        {"QuorvaneDOC_RGB", "QuorvaneDOC.xml", 1, false, Defect::BlueLight, &rgb},
    };
    // Each print takes the next even step, pass before fail. Twelve schemes give 24 prints at
    // minutes 15 to 61.
    int minute = 15;
    for (const Scheme& s : schemes) {
        std::string reportType;
        // Looked up by file name; if more than one set matched, the last would win, and with no
        // match the type stays empty.
        for (const ToleranceSet& t : ToleranceSets())
            if (t.file == s.toleranceFile)
                reportType = t.reportType;
        // The passing print gets no defect and the failing one the scheme's defect. Both are
        // seeded by their own name.
        for (bool pass : {true, false}) {
            const PrintJob job{std::string(s.name) + (pass ? "_Pass" : "_Fail"), s.chart, s.toleranceFile,
                               reportType, s.mediaType, s.oldTag, pass ? Defect::None : s.defect, minute};
            minute += 2;
            // Only the passing print of the MagentaWeak scheme also writes the version-3 job.
            if (!WritePrint(doc, job, pass && s.defect == Defect::MagentaWeak))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Tessaro references

bool WriteCmykReference(const std::string& path, const std::string& descriptor, const std::vector<Cmyk>& patches,
                        int columns)
{
    // A CMYK reference with the profile's Lab per patch, built like the DOC chart but written
    // straight out with Lab columns.
    ReferenceFileData d;
    FillHeader(d, descriptor);
    d.isCMYK = true;
    d.hasLab = true;
    d.saveRowLength = d.lgoRowLength = columns;
    for (std::size_t i = 0; i < patches.size(); ++i) {
        ReferenceFileSet* s = AddSet(d, static_cast<int>(i), columns);
        s->SetCMYK(patches[i].data());
        const Lab lab = CmykLab(patches[i]);
        const double v[3] = {lab.L, lab.a, lab.b};
        s->SetLAB(v);
    }
    d.SetCMYKLabDefs();
    return WriteCgats(d, path, true);
}

// The RGB chart reference, 18 patches to a row and Lab through sRGB. As with the RGB DOC chart,
// SetCMYKLabDefs is not called.
bool WriteRgbReference(const std::string& path)
{
    const int columns = 18;
    ReferenceFileData d;
    FillHeader(d, "RGB_216");
    d.isRGB = true;
    d.hasLab = true;
    d.saveRowLength = d.lgoRowLength = columns;
    const std::vector<Rgb> patches = RgbChart();
    for (std::size_t i = 0; i < patches.size(); ++i) {
        ReferenceFileSet* s = AddSet(d, static_cast<int>(i), columns);
        s->SetRGB(patches[i].data());
        const Lab lab = RgbLab(patches[i]);
        const double v[3] = {lab.L, lab.a, lab.b};
        s->SetLAB(v);
    }
    return WriteCgats(d, path, true);
}

// A CGATS text of our own: the reader's keyword lines, a data format and the rows.
std::string CgatsText(const std::vector<std::string>& header, const std::vector<std::string>& fields,
                      const std::vector<std::vector<std::string>>& rows)
{
    // NUMBER_OF_FIELDS and NUMBER_OF_SETS come from the vectors' sizes, so they always match what
    // follows. Each field and row value is tab-separated and ends its line.
    std::string t = "CGATS.17\n";
    for (const std::string& h : header)
        t += h + "\n";
    t += "NUMBER_OF_FIELDS\t" + std::to_string(fields.size()) + "\nBEGIN_DATA_FORMAT\n";
    for (std::size_t i = 0; i < fields.size(); ++i)
        t += fields[i] + (i + 1 < fields.size() ? "\t" : "\n");
    t += "END_DATA_FORMAT\nNUMBER_OF_SETS\t" + std::to_string(rows.size()) + "\nBEGIN_DATA\n";
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            t += row[i] + (i + 1 < row.size() ? "\t" : "\n");
    return t + "END_DATA\n";
}

// Lab of a single solid ink at 100 % with the other three at 0; the ink index 0 to 3 picks C, M, Y
// or K.
Lab Solid(int ink)
{
    Cmyk c{0, 0, 0, 0};
    c[static_cast<std::size_t>(ink)] = 100;
    return CmykLab(c);
}

// CMYK plus the spot inks Orange and Green; their display colours in "PLUS_%1_COLOR".
bool WriteSpotReference(const std::string& path)
{
    const Lab orange{64.0, 56.0, 72.0};
    const Lab green{55.0, -66.0, 26.0};
    // Paper is the profile's Lab for no ink. The CMYK solids come from the profile, and the two
    // spot inks from the fixed Lab values above, in the field order of the data.
    const InkSet inks(CmykLab({0, 0, 0, 0}), {Solid(0), Solid(1), Solid(2), Solid(3), orange, green});
    std::vector<std::string> header = {
        "ORIGINATOR\t\"" + std::string(kOriginator) + "\"", "DESCRIPTOR\t\"CMYK_Orange_Green\"",
        "CREATED\t\"" + std::string(kCreated) + "\"",
        "PLUS_1_COLOR\t\"Orange|" + Fixed(orange.L, 2) + "|" + Fixed(orange.a, 2) + "|" + Fixed(orange.b, 2) + "\"",
        "PLUS_2_COLOR\t\"Green|" + Fixed(green.L, 2) + "|" + Fixed(green.a, 2) + "|" + Fixed(green.b, 2) + "\"",
        "LGOROWLENGTH\t12"};
    // Channel fields must follow the value order of each SpotChart patch, since the rows append
    // those values in order before the Lab.
    const std::vector<std::string> fields = {"SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K",
                                             "Orange", "Green", "LAB_L", "LAB_A", "LAB_B"};
    std::vector<std::vector<std::string>> rows;
    const auto patches = SpotChart();
    for (std::size_t i = 0; i < patches.size(); ++i) {
        // Names use a 12-patch row, the same value as LGOROWLENGTH in the header.
        std::vector<std::string> row = {std::to_string(i + 1), "\"" + PatchName(static_cast<int>(i), 12) + "\""};
        for (double v : patches[i])
            row.push_back(Fixed(v, 2));
        // The Lab of a spot patch comes from the mixed spectrum of the band model, not from the
        // CMYK profile, since the profile has no spot channels.
        const Lab lab = SpectrumLab(inks.Mix(patches[i]));
        row.push_back(Fixed(lab.L, 2));
        row.push_back(Fixed(lab.a, 2));
        row.push_back(Fixed(lab.b, 2));
        rows.push_back(row);
    }
    return WriteText(path, CgatsText(header, fields, rows));
}

// Six inks of a photo printer (light cyan and light magenta beside CMYK) as an N-colour
// file without CMYK fields: PC6_ channels, "ChannelInfo" colours and 41-value spectra.
bool WriteSixInkReference(const std::string& path)
{
    const char* const names[6] = {"Light Cyan", "Light Magenta", "Cyan", "Magenta", "Yellow", "Black"};
    // The two light inks use fixed Lab values; the four process inks use the profile's solids, in
    // the same order as the channel names.
    const std::vector<Lab> solids = {{74.0, -24.0, -27.0}, {70.0, 36.0, -9.0}, Solid(0), Solid(1), Solid(2), Solid(3)};
    const InkSet inks(CmykLab({0, 0, 0, 0}), solids);
    std::vector<std::string> header = {"ORIGINATOR\t\"" + std::string(kOriginator) + "\"",
                                       "DESCRIPTOR\t\"NColor6_Photo\"", "CREATED\t\"" + std::string(kCreated) + "\""};
    for (int k = 0; k < 6; ++k) {
        const Lab& l = solids[static_cast<std::size_t>(k)];
        // Each channel's Lab goes into its ChannelInfo line as three space-separated values,
        // followed by a space before the closing quote.
        header.push_back("ChannelInfo" + std::to_string(k) + "\t\"" + names[k] + ",Lab," + Fixed(l.L, 2) + " " +
                         Fixed(l.a, 2) + " " + Fixed(l.b, 2) + " \"");
    }
    header.push_back("LGOROWLENGTH\t10");
    std::vector<std::string> fields = {"SAMPLE_ID", "SAMPLE_NAME"};
    for (int k = 1; k <= 6; ++k)
        fields.push_back("PC6_" + std::to_string(k));
    for (const char* f : {"LAB_L", "LAB_A", "LAB_B"})
        fields.push_back(f);
    // One spectral field per band, 10 nm apart from 380; band 2, for example, is SPECTRAL_NM400.
    for (int i = 0; i < kSpectralCount; ++i)
        fields.push_back("SPECTRAL_NM" + std::to_string(380 + 10 * i));
    std::vector<std::vector<std::string>> rows;
    const auto patches = SixInkChart();
    for (std::size_t i = 0; i < patches.size(); ++i) {
        std::vector<std::string> row = {std::to_string(i + 1), "\"" + PatchName(static_cast<int>(i), 10) + "\""};
        for (double v : patches[i])
            row.push_back(Fixed(v, 2));
        // One mixed spectrum gives both the Lab columns and the spectral values, so the two always
        // agree.
        const Spectrum s = inks.Mix(patches[i]);
        const Lab lab = SpectrumLab(s);
        row.push_back(Fixed(lab.L, 2));
        row.push_back(Fixed(lab.a, 2));
        row.push_back(Fixed(lab.b, 2));
        // Spectral values are written with four decimals, Lab with two.
        for (double v : s)
            row.push_back(Fixed(v, 4));
        rows.push_back(row);
    }
    return WriteText(path, CgatsText(header, fields, rows));
}

// A CXF version of the small CMYK chart: names with a 9-patch row, CMYK values and the profile's
// Lab, but no spectrum.
bool WriteCxfReference(const std::string& path)
{
    std::vector<CxfPatch> patches;
    const std::vector<Cmyk> chart = SmallCmykChart();
    for (std::size_t i = 0; i < chart.size(); ++i) {
        CxfPatch p;
        p.name = PatchName(static_cast<int>(i), 9);
        p.lab = CmykLab(chart[i]);
        p.hasCmyk = true;
        for (int k = 0; k < 4; ++k)
            p.cmyk[k] = chart[i][static_cast<std::size_t>(k)];
        patches.push_back(p);
    }
    // A fixed timestamp keeps the file identical across runs; the last header field is left empty.
    const CxfHeader header{kOriginator, "2025-03-10T09:00:00", "CMYK_ControlStrip54", ""};
    return WriteText(path, CxfDocument(header, patches));
}

// Writes the six sample references in order; && stops at the first one that fails, leaving later
// files unwritten.
bool WriteReferences(const std::string& folder)
{
    return WriteCmykReference(folder + "/CMYK_1485.ref", "CMYK_1485", LargeCmykChart(), 33) &&
           WriteCmykReference(folder + "/CMYK_ControlStrip54.ref", "CMYK_ControlStrip54", SmallCmykChart(), 9) &&
           WriteRgbReference(folder + "/RGB_216.ref") && WriteSpotReference(folder + "/CMYK_Orange_Green.ref") &&
           WriteSixInkReference(folder + "/NColor6_Photo.ref") &&
           WriteCxfReference(folder + "/CMYK_ControlStrip54.cxf");
}
}  // namespace

// Exits with 2 on wrong usage and with 1 when the colour setup or any write fails.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: samplegen <output folder>\n");
        return 2;
    }
    // Every CmykLab and RgbLab call below depends on this conversion setup, so it must come before
    // any file is built.
    if (!ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize(), false)) {
        std::fprintf(stderr, "samplegen: colour conversion: %s\n", ColorUtil::LastError().c_str());
        return 1;
    }
    const std::string out = argv[1];
    // The target folder is the build-time VANTREL_SAMPLES_DIR joined with "/target", independent
    // of the output folder. Each step runs only if the one before succeeded.
    const bool ok = MakeFolders(out) && WriteDocFolder(out + "/DOC") &&
                    WriteTessaroTargetPrint(out + "/DOC", VANTREL_SAMPLES_DIR "/target") &&
                    WriteReferences(out + "/references");
    // Runs whether or not writing succeeded, so the conversion setup is always released before
    // exit.
    ColorUtil::Shutdown();
    if (!ok) {
        std::fprintf(stderr, "samplegen: could not write the samples below %s\n", out.c_str());
        return 1;
    }
    return 0;
}
