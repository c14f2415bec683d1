// Tests of ReportGenerator: input loading with its codes and messages, the DOC folder
// fix-ups, the measurement checks, the global verdict with and without a checker, the
// per-patch verdicts, the number decimals by report type and the value getters.
#include "PatchComparer.h"
#include "ReportFixture.h"
#include "ReportGenerator.h"
#include "Tintlib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <functional>
#include <utime.h>
#include <sys/stat.h>

namespace
{
using Mutation = std::function<void(ReportFixture&)>;

// The fixture's Delta E values (CIE 1976, lightness offsets only), patch by patch.
const double kDeltaE[12] = {1.0, 2.0, 1.5, 0.5, 1.0, 3.0, 1.0, 0.25, 0.75, 2.0, 6.0, 0.0};

// The fixture reference with its last set removed.
void WriteElevenSets(ReportFixture& f, const std::string& relative)
{
    // Reads the fixture reference as text and rewrites it in place, so the copy differs from the
    // original only in its set count and its last set.
    std::string text = ReadText(f.docFolder + "/" + relative);
    const std::size_t sets = text.find("NUMBER_OF_SETS\t12");
    ASSERT_NE(sets, std::string::npos);
    // The 17 characters replaced are exactly "NUMBER_OF_SETS\t12": 14 for the keyword, one tab and
    // two digits.
    text.replace(sets, 17, "NUMBER_OF_SETS\t11");
    // The last data line that starts with set number 12 followed by a tab; the search includes the
    // newline before it, so a 12 inside another line is not matched.
    const std::size_t last = text.rfind("\n12\t");
    ASSERT_NE(last, std::string::npos);
    // Erases from the first character of that line through its own newline: with the line starting
    // at last + 1 and its newline at n, the count n - last covers both ends.
    text.erase(last + 1, text.find('\n', last + 1) - last);
    // For example "DOCReferences/Doc12.ref" becomes "DOCReferences/Doc12_11.ref", written next to
    // the original below the fixture's DOC folder.
    const std::string name = relative.substr(0, relative.rfind('.')) + "_11.ref";
    f.dir.Write("DOC/" + name, text);
}
}  // namespace

// One load scenario: a mutation of a fresh fixture, the code LoadData must report, and the one
// message the error handler must receive.
struct LoadCase
{
    const char* name;
    Mutation mutate;
    // The expected code; 0 means the load succeeds, and every other value must make LoadData
    // return false.
    int code;
    const char* message;            // the message, or its fixed start where a detail follows
    const char* detail = nullptr;   // what the rest of the message must say
};

class LoadDataTest : public ::testing::TestWithParam<LoadCase>
{
};

// Each case runs on its own fixture, so the mutation and the collected messages of one case never
// reach another.
TEST_P(LoadDataTest, FailsWithItsCodeAndOneMessage)
{
    const LoadCase& c = GetParam();
    ReportFixture f;
    c.mutate(f);
    ReportGenerator& g = f.Prepare();
    // Preset to a value no case expects, so the check below proves LoadData wrote the code itself.
    int code = -1;
    // Whatever the outcome, the condition given to LoadData is what GetMeasurementCondition
    // reports afterwards, as the last check shows.
    std::string condition = "Condition M1";
    const bool ok = g.LoadData(f.job.get(), code, &condition);
    EXPECT_EQ(ok, c.code == 0);
    EXPECT_EQ(code, c.code);
    // With a detail the message is only matched at its start and for a contained detail, because
    // the rest carries a path that changes with the fixture's temporary folder.
    if (c.message != nullptr && c.detail != nullptr) {
        ASSERT_EQ(ReportMessages().size(), 1u);
        // rfind with position 0 can only match at the start, so a result of 0 means the message
        // begins with the fixed text followed by ": ".
        EXPECT_EQ(ReportMessages()[0].rfind(std::string(c.message) + ": ", 0), 0u) << ReportMessages()[0];
        EXPECT_NE(ReportMessages()[0].find(c.detail), std::string::npos) << ReportMessages()[0];
    } else if (c.message != nullptr)
        EXPECT_EQ(ReportMessages(), std::vector<std::string>{c.message});
    else
        EXPECT_TRUE(ReportMessages().empty());
    EXPECT_EQ(g.GetMeasurementCondition(nullptr), "Condition M1");
}

// The last argument names each instantiated test after the case's name field, so a failure reads
// as, for example, Cases/LoadDataTest.FailsWithItsCodeAndOneMessage/NoTolerance.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadDataTest,
    ::testing::Values(
        LoadCase{"Loads", [](ReportFixture&) {}, 0, nullptr},
        LoadCase{"NoReferenceType", [](ReportFixture& f) { f.RemoveTag("ReferenceType"); }, 2,
                 "Job does not have valid reference information"},
        LoadCase{"TextReferenceType", [](ReportFixture& f) { f.SetTag("ReferenceType", "DOC"); }, 2,
                 "Job does not have valid reference information"},
        LoadCase{"ReferenceTypeFour", [](ReportFixture& f) { f.SetTag("ReferenceType", "4"); }, 2,
                 "Job does not have valid reference information"},
        LoadCase{"ReferenceTypeCheckedFirst",
                 [](ReportFixture& f) {
                     // Both faults are present but code 2 is expected, so the reference type is
                     // judged before the tolerance file is looked for.
                     f.SetTag("ReferenceType", "0");
                     f.RemoveTag("DOCSettingsFile");
                 },
                 2, "Job does not have valid reference information"},
        // Before any reference is looked at: the DOC reference named here does not exist.
        LoadCase{"NoTolerance",
                 [](ReportFixture& f) {
                     f.RemoveTag("DOCSettingsFile");
                     f.SetTag("DOCReferenceFile", "DOCReferences/None.ref");
                 },
                 3, "No tolerance information"},
        LoadCase{"EmptyTolerance", [](ReportFixture& f) { f.SetTag("DOCSettingsFile", ""); }, 3,
                 "No tolerance information"},
        LoadCase{"MissingDocReference", [](ReportFixture& f) { f.SetTag("DOCReferenceFile", "DOCReferences/None.ref"); },
                 5, "Reference file could not be loaded", "None.ref: No such file or directory"},
        // A device never ends and a pipe never opens: neither is read.
        LoadCase{"DocReferenceIsADevice", [](ReportFixture& f) { f.SetTag("DOCReferenceFile", "/dev/zero"); }, 5,
                 "Reference file could not be loaded", "zero: not a regular file"},
        LoadCase{"DocReferenceIsAPipe",
                 [](ReportFixture& f) {
                     // Opening a FIFO for reading blocks until a writer appears, so this case can
                     // only finish because the pipe is refused as not a regular file.
                     const std::string fifo = f.dir.File("DOC/DOCReferences/pipe.ref");
                     ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                     f.SetTag("DOCReferenceFile", "DOCReferences/pipe.ref");
                 },
                 5, "Reference file could not be loaded", "pipe.ref: not a regular file"},
        LoadCase{"DocReferenceSetCount",
                 [](ReportFixture& f) {
                     // The chart still prints 12 patches, so a DOC reference of 11 sets is refused
                     // under the general reference code 5.
                     WriteElevenSets(f, "DOCReferences/Doc12.ref");
                     f.SetTag("DOCReferenceFile", "DOCReferences/Doc12_11.ref");
                 },
                 5, "Reference file could not be loaded", "Doc12_11.ref: it holds 11 sets for 12 printed patches."},
        LoadCase{"MissingChartReference", [](ReportFixture& f) { f.chartReference = "References/None.ref"; }, 6,
                 "Chart reference file could not be loaded", "None.ref: No such file or directory"},
        LoadCase{"ChartReferenceSetCount",
                 [](ReportFixture& f) {
                     // A chart reference with the wrong set count has its own code 7, apart from
                     // code 6 for a chart reference that cannot be loaded at all.
                     WriteElevenSets(f, "References/Chart12.ref");
                     f.chartReference = "References/Chart12_11.ref";
                 },
                 7, "Chart reference file with incorrect number of sets",
                 "Chart12_11.ref: it holds 11 sets for 12 printed patches."},
        LoadCase{"MissingToleranceFile", [](ReportFixture& f) { f.SetTag("DOCSettingsFile", "Tolerances/None.xml"); },
                 8, "Tolerance file could not be loaded"},
        LoadCase{"ToleranceWithoutFormula",
                 [](ReportFixture& f) {
                     // A tolerance file that exists but has no colorDistanceFormula element fails
                     // with the same code and message as a missing one.
                     f.WriteTolerance("NoFormula.xml", "<reportType>QUORVANE_DOC</reportType>\n");
                     f.SetTag("DOCSettingsFile", "Tolerances/NoFormula.xml");
                 },
                 8, "Tolerance file could not be loaded"},
        // A shape the XML parser would take minutes over is refused at once, with its line.
        LoadCase{"ToleranceNestedTooDeep",
                 [](ReportFixture& f) {
                     // 50000 opening tags on one line; the depth limit of 64 is reached long
                     // before the end, and the message names the line where that happens.
                     std::string deep;
                     for (int k = 0; k < 50000; ++k)
                         deep += "<reportType>";
                     f.WriteTolerance("Deep.xml", "<colorDistanceFormula>3</colorDistanceFormula>\n" + deep + "\n");
                     f.SetTag("DOCSettingsFile", "Tolerances/Deep.xml");
                 },
                 8, "Tolerance file could not be loaded", "Deep.xml: line 4: elements nested deeper than 64."}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The generator is built without a job, and both entry points must refuse it with code 1 and the
// same single message.
TEST(ReportGenerator, NullJobIsCodeOne)
{
    ReportFixture f;
    ReportGenerator g(nullptr, f.base, f.docFolder);
    g.setErrorHandler(&f.handler);
    int code = -1;
    EXPECT_FALSE(g.LoadData(nullptr, code, nullptr));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ReportMessages(), std::vector<std::string>{"Job is null"});
    // Emptied between the two calls so the second check sees only what GenerateRaport itself
    // reported.
    ReportMessages().clear();
    EXPECT_FALSE(g.GenerateRaport());
    EXPECT_EQ(ReportMessages(), std::vector<std::string>{"Job is null"});
}

// Loading stops at the missing tolerance (code 3), so neither reference is ever read and no report
// file appears.
TEST(ReportGenerator, NoToleranceLoadsNoReference)
{
    ReportFixture f;
    f.RemoveTag("DOCSettingsFile");
    EXPECT_FALSE(f.Generate());
    EXPECT_EQ(f.generator->GetDocReference(), nullptr);
    EXPECT_EQ(f.generator->GetChartReference(), nullptr);
    EXPECT_FALSE(f.ReportWritten());
}

// Relative tag values are joined to the DOC folder, while the tolerance and reference getters give
// only the file name.
TEST(ReportGenerator, PathsAreResolvedBelowTheDocFolder)
{
    ReportFixture f;
    ReportGenerator& g = f.Prepare();
    ASSERT_TRUE(g.LoadData());
    EXPECT_EQ(g.GetTolerancePath(), f.docFolder + "/Tolerances/QuorvaneDOC.xml");
    EXPECT_EQ(g.GetDocReferencePath(), f.docFolder + "/DOCReferences/Doc12.ref");
    EXPECT_EQ(g.GetChartReferencePath(), f.docFolder + "/References/Chart12.ref");
    EXPECT_EQ(g.GetTolerance(nullptr), "QuorvaneDOC.xml");
    EXPECT_EQ(g.GetReference(nullptr), "Doc12.ref");
    // LoadData was called without a condition, so the measurement condition falls back to the
    // fixture's base path.
    EXPECT_EQ(g.GetMeasurementCondition(nullptr), f.base);

    // A path that does not start with a folder name of the DOC folder is used as it is.
    ReportFixture g2;
    g2.SetTag("DOCSettingsFile", g2.docFolder + "/Tolerances/QuorvaneDOC.xml");
    ReportGenerator& other = g2.Prepare();
    ASSERT_TRUE(other.LoadData());
    EXPECT_EQ(other.GetTolerancePath(), g2.docFolder + "/Tolerances/QuorvaneDOC.xml");
}

// Each case breaks the measurement in another way; each must fail the whole run with exactly one
// message and leave no report.
TEST(ReportGenerator, InvalidMeasurementIsOneMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(ReportFixture&)> mutate;
        const char* message;
    };
    const Case cases[] = {
        {"missing", [](ReportFixture& f) { std::filesystem::remove(f.base + ".cxf"); },
         "Measurement file is invalid. Press_2024013114302512.cxf: the file cannot be read."},
        {"not xml", [](ReportFixture& f) { f.dir.Write(std::string(ReportFixture::kMeasurementName) + ".cxf", "CGATS"); },
         "Measurement file is invalid."},
        {"eleven sets",
         [](ReportFixture& f) {
             // Erases from the first object element up to the start of the second, leaving 11
             // objects for the 12 printed patches.
             std::string text = ReadText(f.base + ".cxf");
             const std::size_t first = text.find("   <cc:Object ");
             const std::size_t second = text.find("   <cc:Object ", first + 1);
             text.erase(first, second - first);
             f.dir.Write(std::string(ReportFixture::kMeasurementName) + ".cxf", text);
         },
         "Measurement file is invalid. It holds 11 patches, but the target prints 12 patches on a grid of 4 x 3 cells "
         "on 1 page (12 cells) (layout \"QUORVANE - Horizontal (default)\"); a measurement holds one patch per printed "
         "patch, or one per cell."},
        // Every object without its Lab: no patch can be compared, and a verdict on none
        // would read "Passed".
        {"no patch with a colour",
         [](ReportFixture& f) {
             std::string text = ReadText(f.base + ".cxf");
             // Removes every Lab element, each from its opening tag through the end of its closing
             // tag, until none is left.
             for (std::size_t at; (at = text.find("<cc:ColorCIELab>")) != std::string::npos;) {
                 const std::string close = "</cc:ColorCIELab>";
                 text.erase(at, text.find(close, at) + close.size() - at);
             }
             f.dir.Write(std::string(ReportFixture::kMeasurementName) + ".cxf", text);
         },
         "Measurement file is invalid. Not one of the 12 printed patches has a measured colour to compare."},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        c.mutate(f);
        EXPECT_FALSE(f.Generate()) << c.what;
        EXPECT_EQ(ReportMessages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(f.ReportWritten()) << c.what;
    }
}

// Per-patch Delta E equals kDeltaE because only L* differs: for example patch 6 has reference L*
// 60.00 and measured 57.00, giving 3.
TEST(ReportGenerator, ComparesTheMappedMeasurement)
{
    ReportFixture f;
    ASSERT_TRUE(f.Generate());
    const PatchComparer* c = f.generator->GetComparer();
    ASSERT_EQ(c->GetPatchDeltaE().size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(c->GetPatchDeltaE()[static_cast<std::size_t>(i)], kDeltaE[i], 1e-9) << i;
    EXPECT_EQ(f.generator->GetNoOfPatches(), 12);
    // The fixture's default report type runs without a checker.
    EXPECT_EQ(f.generator->GetChecker(), nullptr);
    EXPECT_TRUE(f.generator->IsParseFinished());
}

// One global verdict scenario: the report type tag, the elements that go into the tolerance file,
// and the GetGlobalPassed value expected, where 1 passes and 3 fails.
struct VerdictCase
{
    const char* reportType;
    std::string tolerance;   // elements of the tolerance file
    int expected;
};

TEST(ReportGenerator, GlobalVerdict)
{
    const std::string fogra = ReadText(std::string(VANTREL_TEST_DATA_DIR) +
                                       "/tintlibdoc/report/DOC/Tolerances/FograPSD2022.xml");
    // The 10 skipped characters are the length of "<settings>", so only the inner elements are
    // kept and can be combined with extra limits.
    const std::string fograBody = fogra.substr(fogra.find("<settings>") + 10, fogra.find("</settings>") - fogra.find("<settings>") - 10);
    const std::string g7 = ReadText(std::string(VANTREL_TEST_DATA_DIR) + "/tintlibdoc/report/DOC/Tolerances/G7Targeted.xml");
    const std::string g7Body = g7.substr(g7.find("<settings>") + 10, g7.find("</settings>") - g7.find("<settings>") - 10);
    // A limit of 6.5 lies just above the largest Delta E of 6, so the maximum check passes and any
    // failure comes from the limit added after it.
    const std::string relaxed = "<maximumTotalError>6.5</maximumTotalError>\n";
    const std::string gray = "<grayBalanceError>3.5</grayBalanceError>\n";
    // In the checker cases the added element goes either after the body or before it, as with the
    // cp_ limit of 5.5, which fails the plain FOGRA type but not the side-by-side type, which
    // fails on the ma_ limit of 6 instead.
    const std::vector<VerdictCase> cases = {
        // Without a checker: maximum Delta E 6 against 5, 6 (at least fails) and 6.5.
        {"QUORVANE_DOC", QuorvaneLimits(), 3},
        {"QUORVANE_DOC", QuorvaneLimits("<maximumTotalError>6</maximumTotalError>\n"), 3},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed), 1},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + "<averageTotalError>1.5</averageTotalError>\n"), 3},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + "<primaryColorsTotalError>2</primaryColorsTotalError>\n"), 3},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + "<grayBalanceError>2</grayBalanceError>\n"), 3},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + "<paperWhiteTotalError>1</paperWhiteTotalError>\n"), 3},
        // The IDEAlliance report types do not judge the paper white Delta E ...
        {"IDEAllianceDCS_2009", QuorvaneLimits(relaxed + "<paperWhiteTotalError>1</paperWhiteTotalError>\n"), 1},
        // ... but a tolerance set declaring them judges the paper white L*, a*, b* (at least
        // the limit fails) and the IDEAlliance grays, whose -1 never fails.
        // (IDEAlliance gray 50/40/40 has Delta E 3: it fails grayBalanceError 2.5 there.)
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + gray + "<paperWhiteTotalLError>1</paperWhiteTotalLError>\n", "IDEAllianceCW_2013"), 3},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + gray + "<paperWhiteTotalLError>1.5</paperWhiteTotalLError>\n"
                                        "<grayBalanceIDEASpecialError>0</grayBalanceIDEASpecialError>\n", "IDEAllianceCW_2013"), 1},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + "<paperWhiteTotalLError>1.5</paperWhiteTotalLError>\n", "IDEAllianceDCS_2009"), 3},
        {"QUORVANE_DOC", QuorvaneLimits(relaxed + "<paperWhiteTotalLError>1</paperWhiteTotalLError>\n"), 1},
        // With a checker only the checker's report verdict counts.
        {"FOGRA_PSD_2022", fograBody + "<maximumTotalError>5</maximumTotalError>\n", 1},
        {"FOGRA_PSD_2022", "<cp_maximumTotalError>5.5</cp_maximumTotalError>\n" + fograBody, 3},
        {"FOGRA_PSD_2022_Side-by-Side", "<cp_maximumTotalError>5.5</cp_maximumTotalError>\n" + fograBody, 1},
        {"FOGRA_PSD_2022_Side-by-Side", "<ma_maximumTotalError>6</ma_maximumTotalError>\n" + fograBody, 3},
        {"IDEAllianceG7MasterPassFail-Targeted", g7Body, 1},
        {"IDEAllianceG7MasterPassFail-Targeted", "<maximumWDeltaLstarError>2.9</maximumWDeltaLstarError>\n" + g7Body, 3},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const VerdictCase& c = cases[i];
        ReportFixture f;
        f.WriteTolerance("Case.xml", c.tolerance);
        // Each case writes its own tolerance file and points the job at it, so the fixture's
        // standard tolerance plays no part.
        f.SetTag("DOCSettingsFile", "Tolerances/Case.xml");
        f.SetTag("DOCReportTemplate", c.reportType);
        EXPECT_TRUE(f.Generate()) << i;
        EXPECT_EQ(f.generator->GetGlobalPassed(), c.expected) << "case " << i << " " << c.reportType;
        // A checker is expected for exactly the report types that start with neither QUORVANE nor
        // IDEAllianceDCS; rfind with position 0 is a starts-with test.
        EXPECT_EQ(f.generator->GetChecker() != nullptr, std::string(c.reportType).rfind("QUORVANE", 0) != 0 &&
                                                            std::string(c.reportType).rfind("IDEAllianceDCS", 0) != 0)
            << i;
    }
}

// Each string gives the first letter of every patch's verdict in patch order, so one comparison
// covers all 12 patches.
TEST(ReportGenerator, PatchVerdictsWithoutChecker)
{
    struct Case
    {
        const char* reportType;
        std::string extra;
        const char* colours;   // G, Y, R per patch
    };
    // The second and third cases differ only in the first patch (Delta E 1 against the paper white
    // limit 0.5), which the IDEAlliance type leaves green; in the last case patch 6 (Delta E 3)
    // reaches the maximum 2.8 and turns red.
    const std::vector<Case> cases = {
        // Gray patch 6 (Delta E 3) lies between the gray balance limit 2.5 and the maximum 5.
        {"QUORVANE_DOC", "", "GGGGGYGGGGRG"},
        {"QUORVANE_DOC", "<primaryColorsTotalError>1.8</primaryColorsTotalError>\n<paperWhiteTotalError>0.5</paperWhiteTotalError>\n",
         "RRGGGYGGGRRG"},
        {"IDEAllianceCW_2013", "<primaryColorsTotalError>1.8</primaryColorsTotalError>\n<paperWhiteTotalError>0.5</paperWhiteTotalError>\n",
         "GRGGGYGGGRRG"},
        {"QUORVANE_DOC", "<maximumTotalError>2.8</maximumTotalError>\n", "GGGGGRGGGGRG"},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        f.WriteTolerance("Case.xml", QuorvaneLimits(c.extra));
        f.SetTag("DOCSettingsFile", "Tolerances/Case.xml");
        f.SetTag("DOCReportTemplate", c.reportType);
        ASSERT_TRUE(f.Generate());
        std::string colours;
        for (int i = 0; i < 12; ++i) {
            bool ok = false;
            const std::string colour = f.generator->GetPatchAttribute(i, DOCReport::ePatchWithinTolerance, &ok);
            EXPECT_TRUE(ok);
            // An empty verdict shows as '?', so a patch without a verdict cannot pass as a colour.
            colours += colour.empty() ? '?' : colour[0];
        }
        EXPECT_EQ(colours, c.colours) << c.reportType << " " << c.extra;
    }
}

TEST(ReportGenerator, PatchAttributes)
{
    ReportFixture f;
    ASSERT_TRUE(f.Generate());
    const ReportGenerator& g = *f.generator;
    bool ok = false;
    // Index 5 is the sixth patch, P06, whose Delta E of 3 comes only from L* 60.00 against 57.00;
    // the colour values have two decimals.
    EXPECT_EQ(g.GetPatchAttribute(5, DOCReport::ePatchName, &ok), "P06");
    EXPECT_TRUE(ok);
    EXPECT_EQ(g.GetPatchAttribute(5, DOCReport::ePatchRefL, nullptr), "60.00");
    EXPECT_EQ(g.GetPatchAttribute(5, DOCReport::ePatchRefa, nullptr), "1.00");
    EXPECT_EQ(g.GetPatchAttribute(5, DOCReport::ePatchRefb, nullptr), "0.50");
    EXPECT_EQ(g.GetPatchAttribute(5, DOCReport::ePatchL, nullptr), "57.00");
    EXPECT_EQ(g.GetPatchAttribute(7, DOCReport::ePatchDeltaE, nullptr), "0.25");
    // The attribute ePatchNone gives an empty string.
    EXPECT_EQ(g.GetPatchAttribute(5, DOCReport::ePatchNone, nullptr), "");
    for (int index : {-1, 12, 1000}) {
        // Set to true first so the check proves that an index outside 0 to 11 writes false.
        ok = true;
        EXPECT_EQ(g.GetPatchAttribute(index, DOCReport::ePatchWithinTolerance, &ok), "") << index;
        EXPECT_FALSE(ok) << index;
    }
    // The verdict of a patch that has no sets is not a colour; the report words it as
    // not calculated.
    EXPECT_EQ(ReportGenerator::VerdictText(""), "Not calculated");
    EXPECT_EQ(ReportGenerator::VerdictText("YELLOW"), "Passed , above average");
    EXPECT_EQ(ReportGenerator::VerdictText("RED"), "Not Passed");
    EXPECT_EQ(ReportGenerator::VerdictText("GREEN"), "Passed");
    EXPECT_EQ(ReportGenerator::VerdictText("GRAY"), "Not calculated");
}

// The sets of a patch are looked up again whenever what they were found by changes: the
// target's layout, and the references of a later load by the same generator.
// Patch attributes come from the pairing of the last comparison: a chart loaded again
// with other names is what the patches show.
TEST(ReportGenerator, PatchAttributesFollowReloadedReferences)
{
    // Without the pairing being redone, the names would stay those of the first comparison.
    ReportFixture f;
    ASSERT_TRUE(f.Generate());
    ReportGenerator& g = *f.generator;
    EXPECT_EQ(g.GetPatchAttribute(0, DOCReport::ePatchName, nullptr), "P01");

    // The same chart with other names, loaded again by this generator.
    const std::string chartPath = f.docFolder + "/References/Chart12.ref";
    std::string chart = ReadText(chartPath);
    // Replaces the letter after every tab followed by P, so P01 becomes Q01; any other field that
    // starts with P after a tab changes too.
    for (std::string::size_type at = chart.find("\tP"); at != std::string::npos; at = chart.find("\tP", at + 1))
        chart[at + 1] = 'Q';
    f.dir.Write("DOC/References/Chart12.ref", chart);
    // Loaded three times so the renamed pairing is shown to hold on every repeated load, not only
    // the first.
    for (int load = 0; load < 3; ++load) {
        ASSERT_TRUE(g.LoadData());
        // LoadData alone does not update the names; the comparison run by UpdateStatistics is what
        // the attributes follow.
        ASSERT_TRUE(g.UpdateStatistics());
        EXPECT_EQ(g.GetPatchAttribute(0, DOCReport::ePatchName, nullptr), "Q01") << load;
    }
}

TEST(ReportGenerator, ErrorDecimalsFollowTheReportType)
{
    // The average Delta E is 19 / 12 = 1.5833, shown as 1.58 with two decimals for the Quorvane
    // and IDEAlliance CW types or with no type, and as 1.6 with one decimal for the FOGRA and G7
    // types.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"QUORVANE_DOC", "1.58"},
        {"IDEAllianceCW_2013", "1.58"},
        {"", "1.58"},
        {"FOGRA_PSD", "1.6"},
        {"FOGRA_PSD_REL", "1.6"},
        {"FOGRA_PSD_2022", "1.6"},
        {"FOGRA_PSD_2022_Side-by-Side", "1.6"},
        {"FOGRA_PSD_2022_mediarelative", "1.6"},
        {"IDEAllianceG7MasterPassFail-Targeted", "1.6"},
        {"IDEAllianceG7MasterPassFail-Colorspace-Proof", "1.6"},
        {"IDEAllianceG7MasterPassFail-Colorspace-Press", "1.6"},
    };
    for (const auto& c : cases) {
        ReportFixture f;
        if (c.first.empty())
            f.RemoveTag("DOCReportTemplate");
        else
            f.SetTag("DOCReportTemplate", c.first);
        ASSERT_TRUE(f.Generate()) << c.first;
        EXPECT_EQ(f.generator->GetError(DOCReport::eAverageTotal, nullptr), c.second) << c.first;
        // The report type is the tag value as written, and empty when the tag is removed.
        EXPECT_EQ(f.generator->GetReportType(), c.first);
    }
    // The older tag is read when the newer one is absent.
    ReportFixture f;
    f.RemoveTag("DOCReportTemplate");
    f.SetTag("DOCReportType", "FOGRA_PSD");
    ASSERT_TRUE(f.Generate());
    // The maximum Delta E of 6 in the one-decimal format of the FOGRA type.
    EXPECT_EQ(f.generator->GetError(DOCReport::eMaximumTotal, nullptr), "6.0");
    EXPECT_EQ(f.generator->GetError(DOCReport::eGamutcheck, nullptr), "0.0");
}

TEST(ReportGenerator, MediaTypeChoosesTheEvaluationAndTheQuantile)
{
    struct Case
    {
        const char* value;   // nullptr: no tag
        const char* evaluation;
        bool relativeQuantile;
    };
    // A value that is not 1, 2 or 3, such as "matt", or a missing tag, gives the absolute
    // evaluation, while " 2" with a leading space still reads as 2.
    const std::vector<Case> cases = {
        {"1", "Media Absolute", false},  {"2", "Media Relative", true},   {"3", "Media Undefined", true},
        {nullptr, "Media Absolute", false}, {"matt", "Media Absolute", false}, {" 2", "Media Relative", true},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        if (c.value == nullptr)
            f.RemoveTag("DOCMediaType");
        else
            f.SetTag("DOCMediaType", c.value);
        ASSERT_TRUE(f.Generate());
        const ReportGenerator& g = *f.generator;
        EXPECT_EQ(g.GetEvaluation(nullptr), c.evaluation) << (c.value ? c.value : "none");
        const PatchComparer* comparer = g.GetComparer();
        // The same 95 % quantile over all patches, once on absolute and once on relative values,
        // as the two candidates for the statistic.
        const double absolute = comparer->GetQuantileAllPatches(0.95f, 0, false);
        const double relative = comparer->GetQuantileAllPatches(0.95f, 0, true);
        // With media type 2 the comparison itself reports relative values everywhere.
        if (g.GetComparer()->GetDocMediaType() != 2) {
            // The two must differ, or the check below could not tell which of them the statistic
            // used.
            ASSERT_NE(absolute, relative);
        }
        EXPECT_DOUBLE_EQ(g.GetStatistic(DOCReport::eQuantile95), c.relativeQuantile ? relative : absolute)
            << (c.value ? c.value : "none");
    }
}

TEST(ReportGenerator, DateAndTimeFromTheFileName)
{
    ReportFixture f;
    ASSERT_TRUE(f.Generate());
    // The digits 20240131143025 of the name Press_2024013114302512 give this date and time; the
    // last two digits of the name do not appear.
    EXPECT_EQ(f.generator->GetDate(nullptr), "2024-01-31");
    EXPECT_EQ(f.generator->GetTime(nullptr), "14:30:25");
}

TEST(ReportGenerator, DateAndTimeFromTheModificationTime)
{
    ReportFixture f;
    // A name without the date digits makes the generator take the date and time from the file's
    // modification time.
    std::filesystem::rename(f.base + ".cxf", f.dir.File("run.cxf"));
    // Any fixed time in seconds since the epoch; access and modification times are both set to it.
    const std::time_t when = 1700000000 + 3600 * 5 + 7;
    utimbuf times{when, when};
    ASSERT_EQ(::utime(f.dir.File("run.cxf").c_str(), &times), 0);
    // The base follows the renamed file, so the run finds the measurement as run.cxf.
    f.base = f.dir.File("run");
    ASSERT_TRUE(f.Generate());
    // The expected strings come from localtime_r of the same instant, so the test holds in any
    // time zone.
    std::tm local{};
    ASSERT_NE(::localtime_r(&when, &local), nullptr);
    char date[32];
    char time[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    EXPECT_EQ(f.generator->GetDate(nullptr), date);
    EXPECT_EQ(f.generator->GetTime(nullptr), time);
}

TEST(ReportGenerator, DeviceAsAParseOfTheWholeMeasurementFindsIt)
{
    // The device is taken from the whole file with the names as spelt in it, whatever the
    // measurement's own read keeps or renames.
    struct Case
    {
        const char* what;
        // A plain function pointer; the capture-less lambdas below convert to it.
        std::string (*edit)(std::string);
        const char* device;
    };
    const Case cases[] = {
        {"as written", [](std::string t) { return t; }, "Tintora S2"},
        {"byte-order mark, blank lines, two declarations",
         [](std::string t) { return "\xEF\xBB\xBF\n<?xml-stylesheet href=\"a.xsl\"?>  \r\n\n" + t + "\n\n"; }, "Tintora S2"},
        // The measurement's read drops what follows the root; a parse of the whole file fails.
        {"loose text after the root",
         [](std::string t) { return t + "trailing words\n"; }, ""},
        {"markup after the root",
         [](std::string t) { return t + "<unclosed\n"; }, ""},
        {"another prefix for the core namespace",
         [](std::string t) {
             // Changes every cc: prefix to x:; the declaration "xmlns:cc=" contains no "cc:" and
             // is renamed by the second loop, so the document stays consistent but no longer
             // spells its names with cc:.
             for (std::size_t p = 0; (p = t.find("cc:", p)) != std::string::npos;)
                 t.replace(p, 3, "x:");
             for (std::size_t p = 0; (p = t.find("xmlns:cc=", p)) != std::string::npos;)
                 t.replace(p, 9, "xmlns:x=");
             return t;
         },
         ""},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        const std::string path = f.base + ".cxf";
        std::string text;
        {
            // Read in binary so the edits and the rewrite keep every byte, including a byte-order
            // mark and carriage returns.
            std::ifstream in(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Each edit relies on the fixture's measurement naming this device with the cc: prefix.
        ASSERT_NE(text.find("<cc:Model>Tintora S2</cc:Model>"), std::string::npos);
        // The temporary stream is written and closed at the end of this statement, before Generate
        // reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.edit(text);
        ASSERT_TRUE(f.Generate()) << c.what;
        EXPECT_EQ(f.generator->GetDevice(nullptr), c.device) << c.what;
    }
}

TEST(ReportGenerator, GeneralGetters)
{
    ReportFixture f;
    ASSERT_TRUE(f.Generate());
    const ReportGenerator& g = *f.generator;
    bool ok = false;
    EXPECT_EQ(g.GetPrinterName(&ok), "Press 4");
    EXPECT_TRUE(ok);
    EXPECT_EQ(g.GetMediaName(&ok), "Gloss 250");
    EXPECT_TRUE(ok);
    // With a job the creator carries the host part after the library name; the bare generator
    // below gives the library part alone.
    EXPECT_EQ(g.GetCreator(nullptr), "TintlibDOC 1.06 Host 3.2");
    EXPECT_EQ(g.GetDevice(nullptr), "Tintora S2");
    EXPECT_EQ(g.GetMeasurement(nullptr), f.base + ".cxf");
    EXPECT_EQ(g.GetColorDistanceFormula(&ok), "Delta E");
    EXPECT_TRUE(ok);
    EXPECT_EQ(g.GetControlStrip(&ok), "Chart12");
    EXPECT_EQ(g.GetNumPatches(nullptr), "12");
    EXPECT_EQ(g.GetBacking(nullptr), "White Backing");
    // The output file is the base path without the .cxf extension.
    EXPECT_EQ(g.getOutputFile(), f.base);

    // A generator without job or folders: the getters report failure through the flag, and the
    // patch count is 0 both as text and as a number.
    ReportGenerator bare(nullptr, "", "");
    EXPECT_EQ(bare.GetCreator(nullptr), "TintlibDOC 1.06");
    bare.GetReference(&ok);
    EXPECT_FALSE(ok);
    bare.GetPrinterName(&ok);
    EXPECT_FALSE(ok);
    bare.GetColorDistanceFormula(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(bare.GetNumPatches(nullptr), "0");
    EXPECT_EQ(bare.GetNoOfPatches(), 0);
}

TEST(ReportGenerator, ToleranceValuesWithoutChecker)
{
    ReportFixture f;
    f.WriteTolerance("Case.xml", QuorvaneLimits("<paperWhiteTotalLError>0.5</paperWhiteTotalLError>\n"));
    f.SetTag("DOCSettingsFile", "Tolerances/Case.xml");
    ASSERT_TRUE(f.Generate());
    const ReportGenerator& g = *f.generator;
    // The flag selects the colour word shown as an image (true) or the limit as text (false); the
    // integer is cast to the error type it indexes.
    auto image = [&](int t) { return g.GetToleranceVal(true, static_cast<DOCReport::eErrorTypeQtRpt>(t), nullptr); };
    auto text = [&](int t) { return g.GetToleranceVal(false, static_cast<DOCReport::eErrorTypeQtRpt>(t), nullptr); };
    EXPECT_EQ(image(0), "GREEN");   // 1.58 < 3
    EXPECT_EQ(text(0), "< 3.00");
    EXPECT_EQ(image(1), "RED");     // 6 >= 5
    EXPECT_EQ(image(8), "GREEN");   // 95th percentile 3 < 4
    EXPECT_EQ(text(8), "< 4.00");
    EXPECT_EQ(image(13), "GRAY");   // no IDEAlliance special gray
    EXPECT_EQ(text(13), " 1000.00");
    EXPECT_EQ(image(14), "RED");    // paper white L* 1 >= 0.5
    // The paper white L* limit here is 0.5, yet the text reads "< 0.00".
    EXPECT_EQ(text(14), "< 0.00");
    EXPECT_EQ(image(11), "");
    EXPECT_EQ(text(11), " 0.00");
    EXPECT_EQ(image(30), "GRAY");
    EXPECT_EQ(text(43), " 0.00");
}
