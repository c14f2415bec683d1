// The ways a measurement can fail to fit its printed target, as one table: each is refused
// with a message that names the counts, the layouts and the element at fault, and a
// refusal writes no report; an unmeasured patch keeps its report line and is listed.
//
// The target: 10 patches placed column by column on one page of 4 x 3 cells, so the cell
// 1B4 is empty (a filler row of the saved reference) and 1C4 lies beyond the last printed
// position. Its instrument reads the printed patches row by row from the right:
// 1A4 1A3 1A2 1A1 1B3 1B2 1B1 1C3 1C2 1C1, and names each as the chart does.
#include "ColorSetup.h"
#include "ErrorHandler.h"
#include "Job.h"
#include "ReportGenerator.h"
#include "TestFiles.h"
#include "Tintlibdoc.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gMessages;
int Collect(char const* message)
{
    gMessages.emplace_back(message);
    return 0;
}

constexpr char kRightLeft[] = "QUORVANE - Horizontal (right left)";

struct Patch
{
    int id;
    std::string name;
    double c, m, y, k;
    double L, a, b;
};

// Positions 0-10 of the saved reference, row by row; position 7 (1B4) is the filler, with a
// sample ID above the patches' as the writer gives it. Position 11 (1C4) is paper beyond
// the last row.
std::vector<Patch> SavedRows()
{
    std::vector<Patch> rows;
    const char* names[11] = {"1A1", "1A2", "1A3", "1A4", "1B1", "1B2", "1B3", "1B4", "1C1", "1C2", "1C3"};
    int id = 1;
    for (int q = 0; q < 11; ++q) {
        if (q == 7)
            rows.push_back({11, names[q], 0, 0, 0, 0, 95.0, 0.5, -2.0});
        else
            rows.push_back({id++, names[q], 5.0 + 9 * q, 3.0 * q, 40.0 - 3 * q, 2.0 * q, 30.0 + 5 * q, 20.0 - 4 * q,
                            3.0 * q - 10});
    }
    return rows;
}

Patch PatchAt(int q)
{
    const std::vector<Patch> rows = SavedRows();
    return q < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(q)] : Patch{0, "1C4", 0, 0, 0, 0, 95.0, 0.5, -2.0};
}

// The measuring order of the instrument: positions of the printed cells, read row by row
// from the right.
const int kReadingOrder[10] = {3, 2, 1, 0, 6, 5, 4, 10, 9, 8};

struct Scenario
{
    std::string layout = kRightLeft;
    std::string grid = "4 3 10 1";
    std::vector<int> measured{std::begin(kReadingOrder), std::end(kReadingOrder)};   // positions, in order
    std::vector<int> withoutLab;                                                      // indices into `measured`
    bool patchLines = false;
    std::vector<std::string> docNames;   // names of the DOC reference rows; empty: the chart's
    bool docPrintedOnly = false;         // the DOC reference lists the printed patches only
    bool docWithoutLab = false;
    std::string firstMeasuredL;   // replaces the L* of the first patch read, as written
    std::string firstDocL;        // replaces the LAB_L of the DOC reference's first set
};

class Target
{
public:
    Target()
    {
        std::string error;
        EXPECT_TRUE(EnsureColorConversions(error)) << error;
        dir.Folder("DOC");
        dir.Folder("DOC/References");
        dir.Folder("DOC/DOCReferences");
        dir.Folder("DOC/Tolerances");
        dir.Write("DOC/Tolerances/T.xml", "<?xml version=\"1.0\"?>\n<settings>\n<reportType>QUORVANE_DOC</reportType>\n"
                                          "<colorDistanceFormula>0</colorDistanceFormula>\n"
                                          "<averageTotalError>3</averageTotalError>\n"
                                          "<maximumTotalError>6</maximumTotalError>\n</settings>\n");
        gMessages.clear();
    }

    static std::string Reference(const std::vector<Patch>& rows, bool lab, const std::string& header)
    {
        std::ostringstream s;
        s << "CGATS.17\nDESCRIPTOR\t\"T\"\n" << header << "NUMBER_OF_SETS\t" << rows.size() << "\nNUMBER_OF_FIELDS\t"
          << (lab ? 9 : 6) << "\nLGOROWLENGTH\t4\nBEGIN_DATA_FORMAT\n SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K"
          << (lab ? "\tLAB_L\tLAB_A\tLAB_B" : "") << "\nEND_DATA_FORMAT\nBEGIN_DATA\n";
        for (const Patch& p : rows) {
            s << ' ' << p.id << "\t\"" << p.name << "\"\t" << p.c << '\t' << p.m << '\t' << p.y << '\t' << p.k;
            if (lab)
                s << '\t' << p.L << '\t' << p.a << '\t' << p.b;
            s << '\n';
        }
        s << "END_DATA\n";
        return s.str();
    }

    // Writes the references, the measurement and the job of `setup`, and runs the report.
    bool Run(const Scenario& setup)
    {
        const std::vector<Patch> rows = SavedRows();
        dir.Write("DOC/References/T.ref", Reference(rows, false, "EMPTY_SAMPLE_IDS\t\"11-11\"\n"));

        std::vector<Patch> docRows = rows;
        if (setup.docPrintedOnly)
            docRows.erase(docRows.begin() + 7);
        for (std::size_t i = 0; i < setup.docNames.size() && i < docRows.size(); ++i)
            docRows[i].name = setup.docNames[i];
        std::string docText = Reference(docRows, !setup.docWithoutLab, "");
        if (!setup.firstDocL.empty()) {
            const std::size_t row = docText.find(" 1\t\"1A1\"");
            const std::size_t at = docText.find("\t30\t", row);   // LAB_L of 1A1
            docText.replace(at + 1, 2, setup.firstDocL);
        }
        dir.Write("DOC/DOCReferences/T.ref", docText);

        std::ostringstream cxf;
        cxf << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">\n<cc:Resources><cc:ObjectCollection>\n";
        std::ostringstream patchLines;
        for (std::size_t k = 0; k < setup.measured.size(); ++k) {
            const int q = setup.measured[k];
            const Patch p = PatchAt(q);
            const double L = p.L + 0.1 * (k + 1);
            cxf << "<cc:Object ObjectType=\"Target\" Name=\"" << p.name << "\" Id=\"" << p.name << "\"><cc:ColorValues>";
            if (std::find(setup.withoutLab.begin(), setup.withoutLab.end(), static_cast<int>(k)) == setup.withoutLab.end())
                cxf << "<cc:ColorCIELab><cc:L>"
                    << (k == 0 && !setup.firstMeasuredL.empty() ? setup.firstMeasuredL : std::to_string(L))
                    << "</cc:L><cc:A>" << p.a << "</cc:A><cc:B>" << p.b << "</cc:B></cc:ColorCIELab>";
            cxf << "</cc:ColorValues></cc:Object>\n";
            patchLines << "PATCH 0 " << q / 4 << ' ' << q % 4 << ' ' << L << ' ' << p.a << ' ' << p.b << '\n';
        }
        cxf << "</cc:ObjectCollection></cc:Resources>\n</cc:CxF>\n";
        base = dir.File("M_2025010112000000");
        dir.Write("M_2025010112000000.cxf", cxf.str());

        const std::string job = JobXml(
            "<Type>eDOCJob</Type>\n<ReferenceType>1</ReferenceType>\n<DOCReferenceFile>DOCReferences/T.ref"
            "</DOCReferenceFile>\n<DOCSettingsFile>Tolerances/T.xml</DOCSettingsFile>\n<DOCMediaType>1</DOCMediaType>\n"
            "<DOCReportTemplate>QUORVANE_DOC</DOCReportTemplate>\n<DOCPrinter>Press 4</DOCPrinter>\n"
            "<DOCMedia>Gloss 250</DOCMedia>\n<TintoraTarget>TINTORA_MEASUREMENT 1\nLAYOUT " +
            setup.layout + "\nCHART_REFERENCE References/T.ref\nGRID " + setup.grid + "\n" +
            (setup.patchLines ? patchLines.str() : std::string()) + "END\n</TintoraTarget>\n");
        const std::string jobPath = dir.Write("job.xml", job);
        Tintora_DOC_SetErrorHandler(Collect);
        return Tintora_Generate_Xml_DocReport(jobPath.c_str(), base.c_str(), dir.File("DOC").c_str());
    }

    std::string Doc(const std::string& relative) const { return dir.File("DOC/" + relative); }
    bool ReportWritten() const { return std::filesystem::exists(base + ".xml"); }

    TempDir dir;
    std::string base;
};

struct Case
{
    const char* what;
    std::function<void(Scenario&)> change;
    // The one message, "{DOC}" standing for the DOC folder; empty when a report is expected.
    std::string message;
};
}   // namespace

TEST(MeasurementMapping, EveryMisfitIsRefusedWithItsReason)
{
    const std::string sized = "but the target prints 10 patches on a grid of 4 x 3 cells on 1 page (12 cells) (layout "
                              "\"QUORVANE - Horizontal (right left)\"); a measurement holds one patch per printed "
                              "patch, or one per cell.";
    const Case cases[] = {
        {"the measurement as read", [](Scenario&) {}, ""},
        {"with PATCH lines", [](Scenario& s) { s.patchLines = true; }, ""},
        {"every cell read", [](Scenario& s) { s.measured = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8}; }, ""},
        {"a DOC reference of the printed patches only", [](Scenario& s) { s.docPrintedOnly = true; }, ""},
        {"one patch too few", [](Scenario& s) { s.measured.pop_back(); },
         "Measurement file is invalid. It holds 9 patches, " + sized},
        {"one patch too many", [](Scenario& s) { s.measured.push_back(8); },
         "Measurement file is invalid. It holds 11 patches, " + sized},
        {"an unknown layout", [](Scenario& s) { s.layout = "Sideways"; },
         "Measurement file is invalid. The job names the layout \"Sideways\", which is not a known patch order."},
        {"the wrong layout", [](Scenario& s) { s.layout = "QUORVANE - Horizontal (default)"; },
         "Measurement file is invalid. Patch 1 of the measurement is named \"1A4\", but the job's layout "
         "\"QUORVANE - Horizontal (default)\" places it at the cell 1A1, where the chart reference prints \"1A1\"; "
         "the names fit the layout \"QUORVANE - Horizontal (right left)\"."},
        {"a PATCH line missing",
         [](Scenario& s) {
             s.patchLines = true;
             s.grid = "4 3 11 1";
         },
         "The jobfile passed as parameter has an invalid format: its TintoraTarget holds 10 PATCH lines for the 11 "
         "patches of its GRID line"},
        {"a located layout without PATCH lines", [](Scenario& s) { s.layout = "Agfa ColorTune"; },
         "Measurement file is invalid. The layout \"Agfa ColorTune\" places every patch at its own cell, but the "
         "job's TintoraTarget has no PATCH lines and the measurement's patches carry no page and location."},
        {"a located layout with PATCH lines",
         [](Scenario& s) {
             s.layout = "Agfa ColorTune";
             s.patchLines = true;
         },
         ""},
        {"a PATCH line at an empty cell",
         [](Scenario& s) {
             s.layout = "Agfa ColorTune";
             s.patchLines = true;
             s.measured[4] = 7;
         },
         "Measurement file is invalid. PATCH line 5 of the job names the cell 1B4 (page 1, row 2, column 4), where "
         "the chart reference prints no patch (layout \"Agfa ColorTune\")."},
        {"a grid beyond the instrument's 8192 patches", [](Scenario& s) { s.grid = "4 3 8193 683"; },
         "The jobfile passed as parameter has an invalid format: its line \"GRID 4 3 8193 683\" asks for 8196 patch "
         "positions; a target holds at most 8192"},
        {"a GRID count with the empty position", [](Scenario& s) { s.grid = "4 3 11 1"; },
         "Chart reference file with incorrect number of sets: {DOC}/References/T.ref: it holds 11 sets, 1 empty "
         "position among them, which leaves 10 printed patches, not 11."},
        {"a DOC reference without Lab (the saved reference itself)", [](Scenario& s) { s.docWithoutLab = true; },
         "Reference file could not be loaded: {DOC}/DOCReferences/T.ref: it holds no LAB_L, LAB_A and LAB_B values to "
         "compare the measurement with."},
        {"a measured L* of 1e308", [](Scenario& s) { s.firstMeasuredL = "1e308"; },
         "Measurement file is invalid. Patch 1 (\"1A4\") of the measurement has L* = 1e+308, beyond any measured "
         "colour (at most 1000 in magnitude)."},
        {"a measured L* with a decimal comma", [](Scenario& s) { s.firstMeasuredL = "50,5"; },
         "Measurement file is invalid. M_2025010112000000.cxf: line 4, cc:L: \"50,5\" is not a number."},
        {"a reference L* of -1e308", [](Scenario& s) { s.firstDocL = "-1e308"; },
         "Reference file could not be loaded: {DOC}/DOCReferences/T.ref: its set \"1A1\" for the printed patch at "
         "cell 1A1 has L* = -1e+308, beyond any colour (at most 1000 in magnitude)."},
        {"a DOC reference in another order", [](Scenario& s) { s.docNames = {"1A2", "1A1"}; },
         "Reference file could not be loaded: {DOC}/DOCReferences/T.ref: it lists \"1A2\" where the chart reference "
         "prints \"1A1\" (cell 1A1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target t;
        Scenario setup;
        c.change(setup);
        const bool produced = t.Run(setup);
        std::string expected = c.message;
        for (std::size_t at; (at = expected.find("{DOC}")) != std::string::npos;)
            expected.replace(at, 5, t.dir.File("DOC"));
        if (expected.empty()) {
            EXPECT_TRUE(produced) << (gMessages.empty() ? "" : gMessages.front());
            EXPECT_TRUE(t.ReportWritten());
            EXPECT_TRUE(gMessages.empty());
            continue;
        }
        EXPECT_FALSE(produced);
        EXPECT_FALSE(t.ReportWritten());
        EXPECT_EQ(gMessages, std::vector<std::string>{expected});
    }
}

// A patch the instrument left without a colour keeps its line and its name, is listed as
// not measured, and the statistics describe the measured patches only.
TEST(MeasurementMapping, AnUnmeasuredPatchIsListed)
{
    Target t;
    Scenario setup;
    setup.withoutLab = {2};   // the third patch read: 1A2
    ASSERT_TRUE(t.Run(setup)) << (gMessages.empty() ? "" : gMessages.front());
    tinyxml2::XMLDocument report;
    ASSERT_EQ(report.LoadFile((t.base + ".xml").c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = report.RootElement();
    int lines = 0;
    const tinyxml2::XMLElement* unmeasured = nullptr;
    for (const auto* m = root->FirstChildElement("Measurements")->FirstChildElement("Measurement"); m;
         m = m->NextSiblingElement("Measurement")) {
        ++lines;
        if (std::string(m->Attribute("Name")) == "1A2")
            unmeasured = m;
    }
    EXPECT_EQ(lines, 10);
    ASSERT_NE(unmeasured, nullptr);
    EXPECT_EQ(unmeasured->FirstChildElement("DeltaE")->GetText(), nullptr);
    EXPECT_STREQ(unmeasured->FirstChildElement("WithinTolerance")->GetText(), "Not calculated");
    EXPECT_STREQ(unmeasured->FirstChildElement("Ref_L")->GetText(), "35.00");   // its expected colour stays

    const tinyxml2::XMLElement* coverage = root->FirstChildElement("MeasuredPatches");
    ASSERT_NE(coverage, nullptr);
    EXPECT_EQ(coverage->IntAttribute("Printed"), 10);
    EXPECT_EQ(coverage->IntAttribute("Measured"), 9);
    ASSERT_NE(coverage->FirstChildElement("NotMeasured"), nullptr);
    EXPECT_STREQ(coverage->FirstChildElement("NotMeasured")->Attribute("Name"), "1A2");
    EXPECT_EQ(coverage->FirstChildElement("NotMeasured")->NextSiblingElement("NotMeasured"), nullptr);
    EXPECT_NE(std::string(coverage->FirstChildElement("Note")->GetText()).find("computed from the measured patches only"),
              std::string::npos);
    // Measurement k reads L* + 0.1 (k + 1): the nine measured patches average 5.2 / 9.
    EXPECT_STREQ(root->FirstChildElement("AverageTotal")->GetText(), "0.58");
    EXPECT_STREQ(root->FirstChildElement("MaximumTotal")->GetText(), "1.00");
}
