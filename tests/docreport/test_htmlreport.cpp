// Tests of the HTML view of a DOC report: reading the XML, the rows each report type
// evaluates, the limits, escaping, the page's self-containment and the atomic write.
#include "FileOperations.h"
#include "HtmlReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Owns a fresh, uniquely named folder under /tmp for one test and deletes it and everything in it
// when the object goes out of scope.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp overwrites the six X characters in place, so the buffer must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/htmlreport-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        // If mkdtemp fails, the path stays empty. The destructor then deletes nothing, and tests
        // that check path() can stop early.
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        // The path is wrapped in single quotes so that the shell reads it as one word.
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes the text byte for byte, with no newline translation, and truncates any earlier content.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Returns the whole file as one string, or an empty string when the file cannot be opened.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A report as the library writes it, with the values the tests look at.
std::string ReportXml(const std::string& type, const std::string& printer = "Press 4")
{
    // The header carries "Media" twice: once as the media name and once with a WithinTolerance
    // attribute as a statistic. The three patches cover one of each verdict kind: A1 passes, D11
    // fails with the largest ΔE (4.65), and E1 carries the warning text. D11 and E1 have an empty
    // Spectral element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<docReport>\n"
           "<GlobalPassed>Not Passed</GlobalPassed>\n"
           "<MeasurementName>/w/m.cxf</MeasurementName>\n"
           "<Printer>" + printer + "</Printer>\n"
           "<Creator>TintlibDOC 1.06 docreport 1.0</Creator>\n"
           "<Media>Gloss 115</Media>\n"
           "<DateTime>2025-03-10T09:37:00</DateTime>\n"
           "<MeasurementDevice>Tintora Strip</MeasurementDevice>\n"
           "<ReportType>" + type + "</ReportType>\n"
           "<ColorDistanceFormula>Delta E 2000</ColorDistanceFormula>\n"
           "<ToleranceSet>Set.xml</ToleranceSet>\n"
           "<AverageTotal WithinTolerance=\"Passed\">0.34</AverageTotal>\n"
           "<MaximumTotal WithinTolerance=\"Not Passed\">6.10</MaximumTotal>\n"
           "<AverageGrayscale WithinTolerance=\"Passed\">0.49</AverageGrayscale>\n"
           "<Media WithinTolerance=\"Passed\">0.20</Media>\n"
           "<Quantile95 WithinTolerance=\"Passed\">0.60</Quantile95>\n"
           "<Gamutcheck>Passed</Gamutcheck>\n"
           "<IdeSpecialgray WithinTolerance=\"Not calculated\"/>\n"
           "<AverageWDeltaLstar WithinTolerance=\"Passed\">0.2</AverageWDeltaLstar>\n"
           "<G7KSolids WithinTolerance=\"Not Passed\">0.8</G7KSolids>\n"
           "<FograPSD2022-CP-Substrate WithinTolerance=\"Passed\">0.4</FograPSD2022-CP-Substrate>\n"
           "<FograPSD2022-MA-Quantile95 WithinTolerance=\"Not Passed\">3.6</FograPSD2022-MA-Quantile95>\n"
           "<FograPSD2022-MR-Whitepoint WithinTolerance=\"Passed\">0.2</FograPSD2022-MR-Whitepoint>\n"
           "<Measurements>\n"
           "<Measurement Name=\"A1\"><Ref_L>95.00</Ref_L><Ref_a>-0.00</Ref_a><Ref_b>-2.00</Ref_b>"
           "<L>94.96</L><a>0.25</a><b>-2.10</b><Spectral>0.9 0.9</Spectral><DeltaE>0.38</DeltaE>"
           "<WithinTolerance>Passed</WithinTolerance></Measurement>\n"
           "<Measurement Name=\"D11\"><Ref_L>60.00</Ref_L><Ref_a>1.00</Ref_a><Ref_b>2.00</Ref_b>"
           "<L>58.00</L><a>4.00</a><b>-1.50</b><Spectral/><DeltaE>4.65</DeltaE>"
           "<WithinTolerance>Not Passed</WithinTolerance></Measurement>\n"
           "<Measurement Name=\"E1\"><Ref_L>50.00</Ref_L><Ref_a>0.00</Ref_a><Ref_b>0.00</Ref_b>"
           "<L>50.50</L><a>1.00</a><b>1.00</b><Spectral/><DeltaE>2.10</DeltaE>"
           "<WithinTolerance>Passed , above average</WithinTolerance></Measurement>\n"
           "</Measurements>\n</docReport>\n";
}

// Uses EXPECT rather than ASSERT, so a parse failure is reported while the test goes on with
// whatever the report holds.
HtmlReport::Report Parsed(const std::string& xml)
{
    HtmlReport::Report report;
    std::string error;
    EXPECT_TRUE(HtmlReport::ParseReport(xml, report, error)) << error;
    return report;
}

// Flattens every group's rows into one list of element names, in group order and then row order.
std::vector<std::string> Elements(const std::vector<HtmlReport::ValueGroup>& groups)
{
    std::vector<std::string> out;
    for (const auto& g : groups)
        for (const auto& r : g.rows)
            out.push_back(r.element);
    return out;
}

// Plain linear search. The lists here hold only a handful of names.
bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
}  // namespace

// Escaping is not idempotent: every ampersand is replaced, so an already escaped "&amp;" becomes
// "&amp;amp;". Non-ASCII UTF-8 such as ΔE passes through unchanged, and an empty string stays
// empty.
TEST(HtmlReportEscape, ReplacesEveryMarkupCharacter)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"a&b", "a&amp;b"},
        {"<script>", "&lt;script&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&#39;s"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
        {"ΔE 2000", "ΔE 2000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlReport::Escape(c.in), c.out) << c.in;
}

// The match is exact and case-sensitive. Only the three texts the report writes get a class;
// lowercase "passed", empty text and "Not calculated" all fall back to "none".
TEST(HtmlReportVerdict, ClassOfEachVerdictText)
{
    EXPECT_STREQ(HtmlReport::VerdictClass("Passed"), "pass");
    EXPECT_STREQ(HtmlReport::VerdictClass("Not Passed"), "fail");
    EXPECT_STREQ(HtmlReport::VerdictClass("Passed , above average"), "warn");
    EXPECT_STREQ(HtmlReport::VerdictClass("Not calculated"), "none");
    EXPECT_STREQ(HtmlReport::VerdictClass(""), "none");
    EXPECT_STREQ(HtmlReport::VerdictClass("passed"), "none");
}

// Each case must fail and leave an error that contains the given fragment. The fragments tell
// apart malformed XML, a wrong root, a missing GlobalPassed and nesting that is too deep.
TEST(HtmlReportParse, RejectsWhatIsNoReport)
{
    std::string deep = "<docReport><GlobalPassed>Passed</GlobalPassed>\n";
    for (int k = 0; k < 50000; ++k)
        deep += "<Patch>";
    const struct
    {
        std::string xml;
        const char* error;
    } cases[] = {
        {"", "well-formed"},
        {"<docReport><GlobalPassed>Passed</docReport>", "well-formed"},
        {"<settings><GlobalPassed>Passed</GlobalPassed></settings>", "root element"},
        {"<docReport><Printer>P</Printer></docReport>", "GlobalPassed"},
        {deep, "the report cannot be read: line 2: elements nested deeper than 64"},
    };
    for (const auto& c : cases) {
        HtmlReport::Report report;
        std::string error;
        // Only the first 80 characters are printed, so the 50000-tag case does not flood the
        // failure message.
        EXPECT_FALSE(HtmlReport::ParseReport(c.xml, report, error)) << c.xml.substr(0, 80);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(HtmlReportParse, ReadsHeaderValuesAndPatches)
{
    // Parses the shared sample once and checks the header fields, the keyed statistics and the
    // patch list.
    const HtmlReport::Report r = Parsed(ReportXml("QUORVANE_DOC"));
    EXPECT_EQ(r.globalPassed, "Not Passed");
    EXPECT_EQ(r.printer, "Press 4");
    EXPECT_EQ(r.dateTime, "2025-03-10T09:37:00");
    EXPECT_EQ(r.device, "Tintora Strip");
    EXPECT_EQ(r.reportType, "QUORVANE_DOC");
    EXPECT_EQ(r.colorDistanceFormula, "Delta E 2000");
    EXPECT_EQ(r.toleranceSet, "Set.xml");
    // "Media" is the media name and, with the attribute, the paper white value.
    EXPECT_EQ(r.media, "Gloss 115");
    ASSERT_EQ(r.values.count("Media"), 1u);
    EXPECT_EQ(r.values.at("Media").text, "0.20");
    EXPECT_EQ(r.values.at("MaximumTotal").verdict, "Not Passed");
    // An uncomputed statistic keeps its verdict and has no text.
    EXPECT_EQ(r.values.at("IdeSpecialgray").text, "");
    EXPECT_EQ(r.values.at("IdeSpecialgray").verdict, "Not calculated");
    // The gamut check's text is its verdict.
    EXPECT_FALSE(r.values.at("Gamutcheck").hasVerdict);
    EXPECT_EQ(r.values.at("Gamutcheck").verdict, "Passed");
    EXPECT_EQ(r.values.at("Gamutcheck").text, "");
    // Patches keep the order of the XML, so index 1 is D11 and index 2 is E1.
    ASSERT_EQ(r.patches.size(), 3u);
    EXPECT_EQ(r.patches[1].name, "D11");
    EXPECT_EQ(r.patches[1].refL, "60.00");
    EXPECT_EQ(r.patches[1].b, "-1.50");
    EXPECT_EQ(r.patches[1].deltaE, "4.65");
    EXPECT_EQ(r.patches[1].verdict, "Not Passed");
    EXPECT_EQ(r.patches[2].verdict, "Passed , above average");
}

// For each report type, "shown" must appear among the evaluated rows and "hidden" must not.
// "further" lists values that appear only in the further rows. The further rows must never repeat
// an evaluated row, and they must be empty when the case lists none.
TEST(HtmlReportGroups, EachReportTypeShowsWhatItEvaluates)
{
    const struct
    {
        const char* type;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
        std::vector<std::string> further;
    } cases[] = {
        {"QUORVANE_DOC",
         {"AverageTotal", "MaximumTotal", "Media", "Quantile95", "Gamutcheck", "AverageGrayscale", "IdeSpecialgray"},
         {"AverageWDeltaLstar", "G7KSolids", "FograPSD2022-CP-Substrate", "FograPSD2022-MA-Quantile95"},
         {}},
        {"IDEAllianceCW_2013", {"AverageTotal", "IdeSpecialgray"}, {"G7KSolids", "FograPSD2022-MR-Whitepoint"}, {}},
        {"FOGRA_PSD_2022",
         {"FograPSD2022-CP-Substrate", "FograPSD2022-MA-Quantile95", "FograPSD2022-MR-Whitepoint"},
         {"AverageTotal", "G7KSolids"},
         {"AverageTotal", "MaximumTotal", "Media", "Gamutcheck"}},
        {"FOGRA_PSD_2022_Side-by-Side",
         {"FograPSD2022-MA-Quantile95"},
         {"FograPSD2022-CP-Substrate", "FograPSD2022-MR-Whitepoint"},
         {"AverageTotal"}},
        {"FOGRA_PSD_2022_mediarelative",
         {"FograPSD2022-MR-Whitepoint"},
         {"FograPSD2022-CP-Substrate", "FograPSD2022-MA-Quantile95"},
         {"AverageTotal"}},
        {"IDEAllianceG7MasterPassFail-Targeted",
         {"AverageWDeltaLstar", "G7KSolids", "Media"},
         {"AverageTotal", "MaximumTotal", "FograPSD2022-CP-Substrate"},
         {"AverageTotal", "MaximumTotal", "Quantile95"}},
        {"IDEAllianceG7MasterPassFail-Colorspace-Proof",
         {"AverageWDeltaLstar", "G7KSolids", "AverageTotal", "MaximumTotal", "Quantile95"},
         {"FograPSD2022-MA-Quantile95"},
         {"AverageGrayscale"}},
        {"IDEAllianceG7MasterPassFail-Colorspace-Press",
         {"AverageTotal", "Quantile95", "G7KSolids"},
         {"MaximumTotal"},
         {"MaximumTotal"}},
    };
    for (const auto& c : cases) {
        const HtmlReport::Report r = Parsed(ReportXml(c.type));
        // An empty Supplement is passed. Which rows are chosen must depend only on the report
        // type, not on the available limits.
        const std::vector<std::string> shown = Elements(HtmlReport::EvaluatedGroups(r, {}));
        for (const auto& e : c.shown)
            EXPECT_TRUE(Contains(shown, e)) << c.type << " lacks " << e;
        for (const auto& e : c.hidden)
            EXPECT_FALSE(Contains(shown, e)) << c.type << " shows " << e;
        std::vector<std::string> further;
        for (const auto& row : HtmlReport::FurtherRows(r))
            further.push_back(row.element);
        for (const auto& e : c.further)
            EXPECT_TRUE(Contains(further, e)) << c.type << " further lacks " << e;
        for (const auto& e : shown)
            EXPECT_FALSE(Contains(further, e)) << c.type << " shows " << e << " twice";
        // Only the first two types have no further rows, so for them every value the type does not
        // evaluate is left off the page entirely.
        if (c.further.empty()) {
            EXPECT_TRUE(further.empty()) << c.type;
        }
    }
}

TEST(HtmlReportGroups, RowsCarryTheReportsTextsAndTheLimits)
{
    HtmlReport::Supplement s;
    // The set has no averageTotalError, so AverageTotal is left with an empty limit.
    s.tolerances = {{"maximumTotalError", 6.0}, {"cp_paperWhiteTotalError", 3.0}, {"ma_95thPercentile", 3.5},
                    {"blackColorTotalError", 5.26}};
    const struct
    {
        const char* type;
        const char* element;
        const char* statistic;
        const char* limit;
        const char* verdict;
    } cases[] = {
        {"QUORVANE_DOC", "MaximumTotal", "6.10", "< 6.00", "Not Passed"},
        {"QUORVANE_DOC", "AverageTotal", "0.34", "", "Passed"},  // limit not in the set
        {"QUORVANE_DOC", "Gamutcheck", "", "", "Passed"},
        {"QUORVANE_DOC", "IdeSpecialgray", "", "", "Not calculated"},
        {"FOGRA_PSD_2022", "FograPSD2022-CP-Substrate", "0.4", "≤ 3.0", "Passed"},
        {"FOGRA_PSD_2022", "FograPSD2022-MA-Quantile95", "3.6", "< 3.5", "Not Passed"},
        {"IDEAllianceG7MasterPassFail-Targeted", "G7KSolids", "0.8", "≤ 5.3", "Not Passed"},
    };
    for (const auto& c : cases) {
        const HtmlReport::Report r = Parsed(ReportXml(c.type));
        bool found = false;
        // Every row with the element's name is checked, and found records that at least one
        // exists.
        for (const auto& g : HtmlReport::EvaluatedGroups(r, s))
            for (const auto& row : g.rows)
                if (row.element == c.element) {
                    found = true;
                    EXPECT_EQ(row.statistic, c.statistic) << c.element;
                    EXPECT_EQ(row.limit, c.limit) << c.element;
                    EXPECT_EQ(row.verdict, c.verdict) << c.element;
                }
        EXPECT_TRUE(found) << c.type << " " << c.element;
    }
}

// Entities in the XML are decoded by the parser, so the report holds raw markup such as <script>.
// Render must escape it again, both in element text and in attribute values such as a patch name.
// The Supplement's reference text is escaped too.
TEST(HtmlReportRender, EscapesEveryTextOfTheReport)
{
    std::string xml = ReportXml("QUORVANE_DOC", "&lt;script&gt;alert(1)&lt;/script&gt; &amp; \"Co\"");
    const std::string hostile = "Name=\"A1\"";
    // Replaces only the first Name="A1", turning patch A1's name into markup.
    xml.replace(xml.find(hostile), hostile.size(), "Name=\"&lt;img src=x onerror=alert(2)&gt;\"");
    HtmlReport::Supplement s;
    s.reference = "<b>ref</b>";
    const std::string page = HtmlReport::Render(Parsed(xml), s);
    // No raw tag may survive, and each escaped form must appear, including the quotes as &quot;.
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<b>ref"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;"), std::string::npos);
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;ref&lt;/b&gt;"), std::string::npos);
}

TEST(HtmlReportRender, PageIsSelfContainedAndShowsTheVerdicts)
{
    // The page must not load anything from outside itself: no URLs, stylesheet links, src
    // attributes, imports or CSS url() references.
    const std::string page = HtmlReport::Render(Parsed(ReportXml("QUORVANE_DOC")), {});
    for (const char* external : {"http:", "https:", "//cdn", "<link", " src=", "@import", "url("})
        EXPECT_EQ(page.find(external), std::string::npos) << external;
    // rfind with start position 0 can only match at offset 0, so this checks that the page begins
    // with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("id=\"global-verdict\" data-verdict=\"Not Passed\""), std::string::npos);
    // The global verdict "Not Passed" maps through VerdictClass to "fail".
    EXPECT_NE(page.find("class=\"global fail\""), std::string::npos);
    EXPECT_NE(page.find("<tr data-element=\"MaximumTotal\" class=\"fail\">"), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"histogram\""), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"ab-plot\""), std::string::npos);
    // Only D11 fails, so the fail count is 1; only E1 carries the warning text, so the warn count
    // is 1.
    EXPECT_NE(page.find("data-de=\"4.65\" class=\"fail\""), std::string::npos);
    EXPECT_NE(page.find("<span class=\"badge warn\">Passed , above average</span>"), std::string::npos);
    // The T between date and time in the report's timestamp is shown as a space.
    EXPECT_NE(page.find("<dd id=\"fact-date\">2025-03-10 09:37:00</dd>"), std::string::npos);
    // The largest ΔE is named in the summary, and the missing limits are told.
    EXPECT_NE(page.find("<b id=\"worst-de\">4.65</b><span>largest ΔE (D11)"), std::string::npos);
    // The Supplement is empty, so the page states that no limits were available instead of leaving
    // the limit cells unexplained.
    EXPECT_NE(page.find("limits of the tolerance set were not available"), std::string::npos);
    EXPECT_NE(page.find("<b id=\"count-fail\">1</b>"), std::string::npos);
    EXPECT_NE(page.find("<b id=\"count-warn\">1</b>"), std::string::npos);
}

// A report on part of the printed patches says so at the top of the page, with the names.
TEST(HtmlReportRender, NamesThePatchesThatWereNotMeasured)
{
    // The coverage block is inserted just before the closing root tag, so it follows the
    // Measurements element.
    std::string xml = ReportXml("QUORVANE_DOC");
    const std::string coverage =
        "<MeasuredPatches Printed=\"5\" Measured=\"3\"><Note>3 of the 5 printed patches were measured; the "
        "statistics and verdicts are computed from the measured patches only.</Note>"
        "<NotMeasured Name=\"B2\"/><NotMeasured Name=\"C&lt;1\"/></MeasuredPatches>\n";
    xml.insert(xml.find("</docReport>"), coverage);
    const HtmlReport::Report report = Parsed(xml);
    EXPECT_EQ(report.printedPatches, 5);
    EXPECT_EQ(report.measuredPatches, 3);
    // "C&lt;1" is decoded to "C<1" in the report and must be escaped again when shown.
    EXPECT_EQ(report.notMeasured, (std::vector<std::string>{"B2", "C<1"}));
    const std::string page = HtmlReport::Render(report, {});
    EXPECT_NE(page.find("<b id=\"count-not-measured\">2</b><span>not measured</span>"), std::string::npos);
    EXPECT_NE(page.find("id=\"not-measured\">3 of the 5 printed patches were measured;"), std::string::npos);
    // The names follow the report's note, joined with ", " in report order, inside a span.
    EXPECT_NE(page.find("only. Not measured: <span class=\"names\">B2, C&lt;1</span>."), std::string::npos);

    // Every printed patch measured: no note, no count.
    const std::string whole = HtmlReport::Render(Parsed(ReportXml("QUORVANE_DOC")), {});
    // With no coverage element, neither the note nor the count appears; no "not-measured"
    // substring is anywhere in the page.
    EXPECT_EQ(whole.find("not-measured"), std::string::npos);
}

// A report made without a job: where the measurement came from, in report order, escaped,
// with "—" for what the file did not say; a job's report has no such block.
TEST(HtmlReportRender, ShowsWhereAMeasurementWithoutAJobCameFrom)
{
    std::string xml = ReportXml("QUORVANE_DOC");
    xml.insert(xml.find("</docReport>"),
               "<MeasurementOrigin File=\"/m/meas&lt;1&gt;.ti3\" Format=\"ArgyllCMS CTI3\" Instrument=\"\" "
               "Conditions=\"MEASUREMENT_SOURCE Illumination=D50\" Reference=\"/m/ref.ti3\" PairedBy=\"SAMPLE_ID\" "
               "Patches=\"208\"/>\n");
    const HtmlReport::Report report = Parsed(xml);
    // All seven attributes are kept as name and value pairs in document order, including the empty
    // Instrument, so File is at index 0 and PairedBy at index 5.
    ASSERT_EQ(report.origin.size(), 7u);
    EXPECT_EQ(report.origin[0], (std::pair<std::string, std::string>{"File", "/m/meas<1>.ti3"}));
    EXPECT_EQ(report.origin[5], (std::pair<std::string, std::string>{"PairedBy", "SAMPLE_ID"}));
    const std::string page = HtmlReport::Render(report, {});
    EXPECT_NE(page.find("<dt>Measurement file</dt><dd data-origin=\"File\">/m/meas&lt;1&gt;.ti3</dd>"), std::string::npos);
    // An empty attribute value is shown as an em dash.
    EXPECT_NE(page.find("<dt>Instrument</dt><dd data-origin=\"Instrument\">—</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Patches paired by</dt><dd data-origin=\"PairedBy\">SAMPLE_ID</dd>"), std::string::npos);
    // The display keeps the attribute order: File comes before Patches.
    EXPECT_LT(page.find("data-origin=\"File\""), page.find("data-origin=\"Patches\""));

    // A report without an origin element renders no origin block at all.
    EXPECT_EQ(HtmlReport::Render(Parsed(ReportXml("QUORVANE_DOC")), {}).find("measurement-origin"), std::string::npos);
}

TEST(HtmlReportSupplement, FromTheFilesOfAReportWithoutAJob)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteText(dir.path() + "/Set.xml", "<settings><maximumTotalError>6.5</maximumTotalError></settings>");
    HtmlReport::Supplement s;
    std::string error;
    // The reference path is kept exactly as given, and numeric entries of the set file become
    // tolerances.
    ASSERT_TRUE(HtmlReport::SupplementFromFiles("/m/ref.ti3", dir.path() + "/Set.xml", s, error)) << error;
    EXPECT_EQ(s.reference, "/m/ref.ti3");
    EXPECT_DOUBLE_EQ(s.tolerances.at("maximumTotalError"), 6.5);
    // Statistics without a tolerance set: no limits, and no error.
    ASSERT_TRUE(HtmlReport::SupplementFromFiles("/m/ref.ti3", "", s, error));
    EXPECT_TRUE(s.tolerances.empty());
    // A set file that does not exist makes the call fail, with an error that names the file.
    EXPECT_FALSE(HtmlReport::SupplementFromFiles("/m/ref.ti3", dir.path() + "/None.xml", s, error));
    EXPECT_NE(error.find("None.xml"), std::string::npos);
}

TEST(HtmlReportRender, SurvivesReportsWithoutNumbers)
{
    std::string xml = "<docReport><GlobalPassed>Passed</GlobalPassed><Measurements>"
                      "<Measurement Name=\"X\"><L>abc</L><DeltaE>n/a</DeltaE></Measurement>"
                      "</Measurements></docReport>";
    const std::string page = HtmlReport::Render(Parsed(xml), {});
    EXPECT_NE(page.find("No patch carries a ΔE value."), std::string::npos);
    EXPECT_NE(page.find("No patch carries reference and measured Lab values."), std::string::npos);
    EXPECT_NE(page.find("class=\"global pass\""), std::string::npos);
    EXPECT_NE(page.find("The report holds no value that its type evaluates."), std::string::npos);
}

TEST(HtmlReportSupplement, ReadsReferenceAndLimitsAsTheLibraryResolvesThem)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // The settings path in the job is relative ("Tolerances/Set.xml"), so the folder must exist
    // under the base directory passed as the second argument.
    ASSERT_EQ(::mkdir((dir.path() + "/Tolerances").c_str(), 0755), 0);
    // The tolerance set also holds a report type and a non-numeric entry. Neither may become a
    // tolerance.
    WriteText(dir.path() + "/Tolerances/Set.xml",
              "<settings><reportType>QUORVANE_DOC</reportType><averageTotalError>3.0</averageTotalError>"
              "<maximumTotalError>6.5</maximumTotalError><bad>x</bad></settings>");
    WriteText(dir.path() + "/job.xml",
              "<Job><DOCReferenceFile>DOCReferences/DOC_Chart_CMYK.ref</DOCReferenceFile>"
              "<DOCSettingsFile>Tolerances/Set.xml</DOCSettingsFile></Job>");
    HtmlReport::Supplement s;
    std::string error;
    ASSERT_TRUE(HtmlReport::LoadSupplement(dir.path() + "/job.xml", dir.path(), s, error)) << error;
    // A relative reference path is reduced to its file name; the absolute one in job2 is kept
    // whole.
    EXPECT_EQ(s.reference, "DOC_Chart_CMYK.ref");
    EXPECT_DOUBLE_EQ(s.tolerances.at("maximumTotalError"), 6.5);
    EXPECT_DOUBLE_EQ(s.tolerances.at("averageTotalError"), 3.0);
    EXPECT_EQ(s.tolerances.count("bad"), 0u);
    EXPECT_EQ(s.tolerances.count("reportType"), 0u);

    // A tolerance set that is missing keeps the reference and tells why.
    WriteText(dir.path() + "/job2.xml",
              "<Job><DOCReferenceFile>/abs/R.ref</DOCReferenceFile>"
              "<DOCSettingsFile>Tolerances/None.xml</DOCSettingsFile></Job>");
    // Fails because the set is missing, yet the reference is still filled in and the tolerances
    // cleared.
    EXPECT_FALSE(HtmlReport::LoadSupplement(dir.path() + "/job2.xml", dir.path(), s, error));
    EXPECT_EQ(s.reference, "/abs/R.ref");
    EXPECT_TRUE(s.tolerances.empty());
    EXPECT_NE(error.find("None.xml"), std::string::npos);

    // A job file that is not XML fails the load, and the reference left over from the previous
    // call is cleared.
    WriteText(dir.path() + "/job.txt", "TINTORA_MEASUREMENT 1\n");
    EXPECT_FALSE(HtmlReport::LoadSupplement(dir.path() + "/job.txt", dir.path(), s, error));
    EXPECT_TRUE(s.reference.empty());
}

TEST(HtmlReportLoad, ReadsAFileAndNamesItInErrors)
{
    TempDir dir;
    WriteText(dir.path() + "/r.xml", ReportXml("QUORVANE_DOC"));
    HtmlReport::Report r;
    std::string error;
    ASSERT_TRUE(HtmlReport::LoadReport(dir.path() + "/r.xml", r, error)) << error;
    EXPECT_EQ(r.patches.size(), 3u);
    // Both a missing file and a file with the wrong root element must produce an error that names
    // the file.
    EXPECT_FALSE(HtmlReport::LoadReport(dir.path() + "/absent.xml", r, error));
    EXPECT_NE(error.find("absent.xml"), std::string::npos);
    WriteText(dir.path() + "/bad.xml", "<settings/>");
    EXPECT_FALSE(HtmlReport::LoadReport(dir.path() + "/bad.xml", r, error));
    EXPECT_NE(error.find("bad.xml"), std::string::npos);
}

TEST(HtmlReportWrite, ReplacesTheFileWholeOrLeavesItAlone)
{
    TempDir dir;
    const std::string path = dir.path() + "/page.html";
    std::string error;
    // The second call must replace the first file's content completely. The shorter-to-longer
    // change would not show leftovers, but the exact comparison on ReadText does.
    ASSERT_TRUE(FileOperations::WriteFileReplacing(path.c_str(), "first", &error)) << error;
    ASSERT_TRUE(FileOperations::WriteFileReplacing(path.c_str(), "second page", &error)) << error;
    EXPECT_EQ(ReadText(path), "second page");
    // The parent folder does not exist, so the write fails and the error names the target.
    EXPECT_FALSE(FileOperations::WriteFileReplacing((dir.path() + "/no/such/page.html").c_str(), "x", &error));
    EXPECT_NE(error.find("page.html"), std::string::npos);
    // No scratch file is left behind.
    std::string listing;
    // Lists the folder, including hidden files, to prove that no temporary file from either write
    // or from the failed write is left next to the page.
    FILE* ls = ::popen(("ls -A '" + dir.path() + "'").c_str(), "r");
    ASSERT_NE(ls, nullptr);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, ls))
        listing += buffer;
    ::pclose(ls);
    EXPECT_EQ(listing, "page.html\n");
}

// The page is an output of ours: a link at its name is replaced; a file the user keeps
// (LinkAtPath::Follow) is rewritten where the link points.
TEST(HtmlReportWrite, LinkAtThePageNameIsReplacedNotFollowed)
{
    TempDir dir;
    const std::string outside = dir.path() + "/outside.txt";
    const std::string page = dir.path() + "/page.html";
    WriteText(outside, "precious");
    // page.html starts out as a symbolic link to a file outside the page's own name.
    ASSERT_EQ(::symlink(outside.c_str(), page.c_str()), 0);
    std::string error;
    ASSERT_TRUE(FileOperations::WriteFileReplacing(page.c_str(), "page", &error, FileOperations::LinkAtPath::Replace))
        << error;
    struct stat info;
    // lstat inspects the link itself, not its target. After a Replace write it must be a regular
    // file holding the page, while the former target keeps its content.
    ASSERT_EQ(::lstat(page.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadText(page), "page");
    EXPECT_EQ(ReadText(outside), "precious");

    const std::string kept = dir.path() + "/kept.txt";
    ASSERT_EQ(::symlink(outside.c_str(), kept.c_str()), 0);
    // With Follow, the write goes through the link and changes the target file.
    ASSERT_TRUE(FileOperations::WriteFileReplacing(kept.c_str(), "edited", &error, FileOperations::LinkAtPath::Follow));
    EXPECT_EQ(ReadText(outside), "edited");
}

// A few failing patches beside a tall passing bar: each failing segment is tall enough to
// see, and a bin that mixes verdicts names its failing count.
TEST(HtmlReportRender, HistogramShowsFewFailingPatchesBesideATallBar)
{
    HtmlReport::Report report;
    report.globalPassed = "Not Passed";
    // Each added patch has equal reference and measured Lab values and differs only in ΔE and
    // verdict.
    auto add = [&](int count, const char* de, const char* verdict) {
        for (int i = 0; i < count; ++i)
            report.patches.push_back({"P", "50", "0", "0", "50", "0", "0", de, verdict});
    };
    // The 400 passing patches at 0.40 and the 3 failing ones at 0.45 are expected to share one
    // bin, giving a mixed bar of 403. The single failing patch at 9.00 sits apart in its own bin.
    add(400, "0.40", "Passed");
    add(3, "0.45", "Not Passed");
    add(1, "9.00", "Not Passed");
    const std::string page = HtmlReport::Render(report, {});
    const std::size_t begin = page.find("<svg id=\"histogram\"");
    ASSERT_NE(begin, std::string::npos);
    // The search is limited to the histogram's own svg element, so the ab-plot and other markup
    // are not counted.
    const std::string svg = page.substr(begin, page.find("</svg>", begin) - begin);

    int failingRects = 0;
    // The failing colour is searched for each time it occurs; each hit should be one failing
    // segment.
    for (std::size_t at = svg.find("fill=\"#d0453c\""); at != std::string::npos;
         at = svg.find("fill=\"#d0453c\"", at + 1)) {
        // Relies on the height attribute being written before the fill in the same rect. rfind
        // finds the nearest preceding height, and stod reads the leading number after the
        // 8-character 'height="'.
        const std::size_t h = svg.rfind("height=\"", at);
        ASSERT_NE(h, std::string::npos);
        // Every failing segment must be at least 6 units tall. Scaled by count alone, 3 of 403
        // patches would give a sliver.
        EXPECT_GE(std::stod(svg.substr(h + 8)), 6.0) << svg.substr(h, 40);
        ++failingRects;
    }
    // Exactly two failing segments are expected: the mixed bin and the bin at 9.00.
    EXPECT_EQ(failingRects, 2);
    EXPECT_NE(svg.find("<text class=\"failcount\""), std::string::npos);
    // The mixed bin labels its 3 failing patches, and the bar's total of 403 is printed as well.
    EXPECT_NE(svg.find(">3 ✗</text>"), std::string::npos);
    EXPECT_NE(svg.find(">403</text>"), std::string::npos);
}
