// Tests of GPDFTemplateParser: tag order, what a complete parse leaves in the tables, the
// actions that end a parse, the stop request, and an owner that is no report generator.
#include "GPDFTemplateParser.h"
#include "ReportFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

// The first 17 tags name single values; the last three end in an underscore and cover families of
// values, so a fresh parser's general table has 17 entries.
TEST(TemplateParser, TagsInParseOrder)
{
    const std::vector<std::string> expected = {
        "$TAG_PRINTER_NAME", "$TAG_MEDIA_NAME", "$TAG_DATE", "$TAG_TIME", "$TAG_CREATOR", "$TAG_DEVICE",
        "$TAG_REFERENCE", "$TAG_MEASUREMENT", "$TAG_EVALUATION", "$TAG_TOLERANCE", "$TAG_COLOR_DISTANCE_FORMULA",
        "$TAG_CONTROL_STRIP", "$TAG_IMAGE_GLOBAL_PASSED", "$TAG_NUM_PATCHES", "$TAG_MEAS_CONDITION", "$TAG_BACKING",
        "$TAG_DELTA_E_FORMULA", "$TAG_ERROR_", "$TAG_TOL_", "$TAG_PATCH_"};
    EXPECT_EQ(GPDFTemplateParser::sTags(), expected);
    // Each tag has exactly one action.
    for (const auto& tag : expected)
        EXPECT_EQ(GPDFTemplateParser::sTagActions().count(tag), 1u) << tag;

    // Constructing the parser with a plain Object runs no parse, so it starts finished with a
    // false result and no stop request.
    Object notAGenerator;
    GPDFTemplateParser parser(&notAGenerator);
    EXPECT_EQ(parser.GetGeneralValues().size(), 17u);
    EXPECT_TRUE(parser.IsParseFinished());
    EXPECT_FALSE(parser.GetParseResult());
    EXPECT_FALSE(parser.GetQuitFlag());
}

TEST(TemplateParser, OwnerMustBeAReportGenerator)
{
    Object notAGenerator;
    // A plain Object and a null owner are treated alike.
    for (Object* owner : {&notAGenerator, static_cast<Object*>(nullptr)}) {
        // Each action returns false and every table stays empty, since the parser has no generator
        // to ask for values.
        GPDFTemplateParser parser(owner);
        parser.StartParsing();
        EXPECT_FALSE(parser.GetParseResult());
        EXPECT_FALSE(parser.TagError());
        EXPECT_FALSE(parser.TagBacking());
        EXPECT_FALSE(parser.TagPatch());
        EXPECT_TRUE(parser.GetErrorValues().empty());
        for (const auto& value : parser.GetGeneralValues())
            EXPECT_EQ(value.second, "") << value.first;
    }
}

TEST(TemplateParser, CompleteParseFillsEveryTable)
{
    ReportFixture f;
    ASSERT_TRUE(f.Generate());
    const GPDFTemplateParser& p = f.generator->GetParser();
    EXPECT_TRUE(p.GetParseResult());
    EXPECT_TRUE(p.IsParseFinished());
    // The last tag, $TAG_PATCH_, has index 19 in the tag order, so a complete parse ends there.
    EXPECT_EQ(p.GetCurrentTag(), 19);
    const std::map<std::string, std::string> general = {
        {"$TAG_PRINTER_NAME", "Press 4"},
        {"$TAG_MEDIA_NAME", "Gloss 250"},
        {"$TAG_DATE", "2024-01-31"},
        {"$TAG_TIME", "14:30:25"},
        {"$TAG_CREATOR", "TintlibDOC 1.06 Host 3.2"},
        {"$TAG_DEVICE", "Tintora S2"},
        {"$TAG_REFERENCE", "Doc12.ref"},
        {"$TAG_MEASUREMENT", f.base + ".cxf"},
        {"$TAG_EVALUATION", "Media Absolute"},
        {"$TAG_TOLERANCE", "QuorvaneDOC.xml"},
        {"$TAG_COLOR_DISTANCE_FORMULA", "Delta E"},
        {"$TAG_CONTROL_STRIP", "Chart12"},
        {"$TAG_IMAGE_GLOBAL_PASSED", "RED"},
        {"$TAG_NUM_PATCHES", "12"},
        {"$TAG_MEAS_CONDITION", f.base},
        {"$TAG_BACKING", "White Backing"},
        {"$TAG_DELTA_E_FORMULA", ""},
    };
    EXPECT_EQ(p.GetGeneralValues(), general);

    std::set<int> errorKeys;
    for (const auto& e : p.GetErrorValues())
        errorKeys.insert(e.first);
    std::set<int> expectedKeys;
    // The keys 0 to 43 except 11 and 14 give 42 error values, while the tolerance images and texts
    // keep all 44 types.
    for (int v = 0; v <= 43; ++v)
        if (v != 11 && v != 14)
            expectedKeys.insert(v);
    EXPECT_EQ(errorKeys, expectedKeys);
    EXPECT_EQ(p.GetToleranceImages().size(), 44u);
    EXPECT_EQ(p.GetToleranceTexts().size(), 44u);
    // The largest Delta E of 6, with two decimals.
    EXPECT_EQ(p.GetErrorValues().at(1), "6.00");
    // Of the ten patch attributes only attribute 1 stays empty; each of the others holds one value
    // per patch.
    for (int a = 0; a < 10; ++a)
        EXPECT_EQ(p.GetPatchValues(a).size(), a == 1 ? 0u : 12u) << a;
    EXPECT_EQ(p.GetPatchValues(DOCReport::ePatchWithinTolerance)[5], "YELLOW");
    EXPECT_EQ(p.GetPatchValues(DOCReport::ePatchName)[11], "P12");
}

TEST(TemplateParser, DeltaEFormulaSubscript)
{
    // Formulas 3 and 4 get the subscripts 94 and 00; formulas 0, 1, 2 and the out-of-range 9 get
    // none.
    const std::vector<std::pair<int, const char*>> cases = {{0, ""}, {1, ""}, {2, ""}, {3, "94"}, {4, "00"}, {9, ""}};
    for (const auto& c : cases) {
        ReportFixture f;
        f.WriteTolerance("Case.xml", "<colorDistanceFormula>" + std::to_string(c.first) +
                                         "</colorDistanceFormula>\n" + QuorvaneLimits());
        f.SetTag("DOCSettingsFile", "Tolerances/Case.xml");
        ASSERT_TRUE(f.Generate());
        EXPECT_EQ(f.generator->GetParser().GeneralValue("$TAG_DELTA_E_FORMULA"), c.second) << c.first;
    }
}

TEST(TemplateParser, MissingPrinterOrMediaEndsTheParse)
{
    const std::vector<std::pair<const char*, int>> cases = {{"DOCPrinter", 0}, {"DOCMedia", 1}};
    const std::vector<std::string> messages = {"The report could not be made: the job has no DOCPrinter element.",
                                               "The report could not be made: the job has no DOCMedia element."};
    for (const auto& c : cases) {
        ReportFixture f;
        // The printer is the first tag (index 0) and the media the second (index 1); the parse
        // stops at the failing tag, so the date at index 2 is never filled.
        f.RemoveTag(c.first);
        EXPECT_FALSE(f.Generate()) << c.first;
        const GPDFTemplateParser& p = f.generator->GetParser();
        EXPECT_FALSE(p.GetParseResult());
        EXPECT_EQ(p.GetCurrentTag(), c.second);
        EXPECT_TRUE(p.GetErrorValues().empty());
        EXPECT_EQ(p.GeneralValue("$TAG_DATE"), "");
        EXPECT_FALSE(f.ReportWritten()) << c.first;
        // The host hears why there is no report.
        EXPECT_EQ(ReportMessages(), std::vector<std::string>{messages[static_cast<std::size_t>(c.second)]});
        EXPECT_TRUE(f.generator->IsParseFinished());
    }
}

TEST(TemplateParser, StopRequestBeforeTheParse)
{
    ReportFixture f;
    ReportGenerator& g = f.Prepare();
    // With the stop flag set before the run, the parse ends before its first tag: the current tag
    // stays -1, no table is filled and no message is sent.
    g.GetParser().SetQuitFlag(true);
    EXPECT_FALSE(g.GenerateRaport());
    const GPDFTemplateParser& p = g.GetParser();
    EXPECT_EQ(p.GetCurrentTag(), -1);
    for (const auto& value : p.GetGeneralValues())
        EXPECT_EQ(value.second, "") << value.first;
    EXPECT_TRUE(p.GetToleranceImages().empty());
    EXPECT_TRUE(p.GetPatchValues(0).empty());
    EXPECT_FALSE(f.ReportWritten());
    EXPECT_TRUE(ReportMessages().empty());
    EXPECT_TRUE(p.IsParseFinished());
}

TEST(TemplateParser, StopRequestFromAnotherThread)
{
    // The timing between the threads differs from run to run, so three rounds try more than one
    // point of the parse for the stop to arrive.
    for (int round = 0; round < 3; ++round) {
        ReportFixture f;
        ReportGenerator& g = f.Prepare();
        bool produced = false;
        // produced is captured by reference; it is only read after join, once the worker has
        // written it.
        std::thread worker([&] { produced = g.GenerateRaport(); });
        g.QuitParse();   // returns only once no parse runs
        worker.join();
        EXPECT_TRUE(g.GetParser().IsParseFinished());
        // Either the parse was complete before the stop, or nothing was written.
        EXPECT_EQ(produced, f.ReportWritten());
        EXPECT_EQ(produced, g.GetParser().GetParseResult());
    }
}

TEST(TemplateParser, WhitePointVerdictWithoutChecker)
{
    ReportFixture f;
    f.WriteTolerance("Case.xml", QuorvaneLimits("<paperWhiteTotalError>0.5</paperWhiteTotalError>\n"));
    f.SetTag("DOCSettingsFile", "Tolerances/Case.xml");
    ASSERT_TRUE(f.Generate());
    const auto& images = f.generator->GetParser().GetToleranceImages();
    // With a paper white limit of 0.5 both types 10 and 11 fail, and the limit appears as "<
    // 0.50".
    EXPECT_EQ(images.at(10), "RED");
    EXPECT_EQ(images.at(11), "RED");
    EXPECT_EQ(f.generator->GetParser().GetToleranceTexts().at(11), "< 0.50");

    // Every checker answers the white point with GREEN.
    ReportFixture withChecker;
    withChecker.SetTag("DOCReportTemplate", "FOGRA_PSD_2022");
    withChecker.SetTag("DOCSettingsFile", "Tolerances/FograPSD2022.xml");
    // With a checker, types 9 and 11 show GREEN regardless of the tolerance.
    ASSERT_TRUE(withChecker.Generate());
    EXPECT_EQ(withChecker.generator->GetParser().GetToleranceImages().at(11), "GREEN");
    EXPECT_EQ(withChecker.generator->GetParser().GetToleranceImages().at(9), "GREEN");
}
