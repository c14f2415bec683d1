// The report on a measurement without a job, from CGATS files written here: what the report
// says of the measurement's origin, statistics worked out by hand, and the refusals.
#include "ErrorHandler.h"
#include "MeasurementRoad.h"
#include "ReportFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Paper, cyan, magenta, yellow: SAMPLE_NAME, CMYK and Lab.
const char kReference[] =
    "CGATS.17\n"
    "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
    "END_DATA_FORMAT\nNUMBER_OF_SETS 4\nBEGIN_DATA\n"
    "A1 0 0 0 0 95 0 -2\nA2 100 0 0 0 55 -37 -50\nA3 0 100 0 0 48 74 -3\nA4 0 0 100 0 89 -5 93\nEND_DATA\n";

// A CGATS.17 export of another instrument's software: names and Lab only, in another order;
// A3 measured 4 L* lighter: its mean L* is 50, where S_L = 1, and chroma and hue are
// unchanged, so its CIEDE2000 is exactly 4; the others are exact.
std::string Measurement(const std::string& a3)
{
    return "CGATS.17\n"
           "INSTRUMENTATION \"Spectro 9000\"\n"
           "MEASUREMENT_SOURCE \"Illumination=D50 ObserverAngle=2 WhiteBacking=False\"\n"
           "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_NAME LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
           "NUMBER_OF_SETS 4\nBEGIN_DATA\n"
           "A4 89 -5 93\nA1 95 0 -2\n" + a3 + "\nA2 55 -37 -50\nEND_DATA\n";
}

std::string Element(const std::string& xml, const std::string& name)
{
    const auto open = xml.find("<" + name);
    if (open == std::string::npos)
        return "<missing>";
    const auto start = xml.find('>', open) + 1;
    if (xml[start - 2] == '/')
        return "";
    return xml.substr(start, xml.find("</" + name + ">", start) - start);
}

// One set "A1" of spectra alone, 400-700 nm: 0 below `edge` nm and 1 from there on.
std::string Edge(int edge)
{
    std::string fields = "SAMPLE_NAME";
    std::string values = "A1";
    int count = 0;
    for (int nm = 400; nm <= 700; nm += 10, ++count) {
        fields += " SPECTRAL_NM" + std::to_string(nm);
        values += nm < edge ? " 0" : " 1";
    }
    return "CGATS.17\nNUMBER_OF_FIELDS " + std::to_string(count + 1) + "\nBEGIN_DATA_FORMAT\n" + fields +
           "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n" + values + "\nEND_DATA\n";
}

class MeasurementRoadTest : public ::testing::Test
{
protected:
    void SetUp() override { ReportMessages().clear(); }
    bool Run(const std::string& measurement, const std::string& tolerances = "")
    {
        MeasurementRoad::Inputs in;
        in.reference = dir.Write("ref.txt", kReference);
        in.measurement = dir.Write("meas.txt", measurement);
        in.tolerances = tolerances;
        in.reportBase = dir.File("meas");
        return MeasurementRoad::Generate(in, &handler);
    }
    std::string Report() const { return ReadText(dir.File("meas.xml")); }

    TempDir dir;
    ErrorHandler handler{&CollectReportMessage};
};

TEST_F(MeasurementRoadTest, SaysWhereTheMeasurementCameFromAndGivesItsStatistics)
{
    ASSERT_TRUE(Run(Measurement("A3 48 74 -3"))) << ::testing::PrintToString(ReportMessages());
    const std::string exact = Report();
    EXPECT_EQ(Element(exact, "MaximumTotal"), "0.00");

    ASSERT_TRUE(Run(Measurement("A3 52 74 -3"))) << ::testing::PrintToString(ReportMessages());
    const std::string xml = Report();
    EXPECT_EQ(Element(xml, "MaximumTotal"), "4.00");
    EXPECT_EQ(Element(xml, "AverageTotal"), "1.00");
    EXPECT_EQ(Element(xml, "GlobalPassed"), "Not calculated");
    EXPECT_EQ(Element(xml, "MeasurementDevice"), "Spectro 9000");
    EXPECT_NE(xml.find("Instrument=\"Spectro 9000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Conditions=\"MEASUREMENT_SOURCE Illumination=D50 ObserverAngle=2 WhiteBacking=False\""),
              std::string::npos);
    EXPECT_NE(xml.find("Format=\"CGATS\""), std::string::npos);
    EXPECT_NE(xml.find("PairedBy=\"SAMPLE_NAME\""), std::string::npos);
    // A3's line names its own reference and measured colours.
    const auto a3 = xml.find("<Measurement Name=\"A3\">");
    ASSERT_NE(a3, std::string::npos);
    EXPECT_EQ(Element(xml.substr(a3), "Ref_L"), "48.00");
    EXPECT_EQ(Element(xml.substr(a3), "L"), "52.00");
    EXPECT_EQ(Element(xml.substr(a3), "DeltaE"), "4.00");
    // No spectra in the file: no spectrum in the report.
    EXPECT_EQ(Element(xml.substr(a3), "Spectral"), "");
}

// A measurement of spectra alone: a flat reflectance of 0.5 from 400 to 700 nm (repeated
// beyond, as colorimetry does) is a neutral of L* = 116 * 0.5^(1/3) - 16 under any
// illuminant.
TEST_F(MeasurementRoadTest, TakesTheColourOfSpectraAlone)
{
    std::string fields = "SAMPLE_NAME";
    std::string flat;
    int count = 0;
    for (int nm = 400; nm <= 700; nm += 10, ++count) {
        fields += " SPECTRAL_NM" + std::to_string(nm);
        flat += " 0.5";
    }
    const std::string measurement = "CGATS.17\nNUMBER_OF_FIELDS " + std::to_string(count + 1) +
                                    "\nBEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\nG" +
                                    flat + "\nEND_DATA\n";
    MeasurementRoad::Inputs in;
    in.reference = dir.Write("gray.txt", "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_NAME LAB_L LAB_A LAB_B\n"
                                         "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\nG 76.0693 0 0\nEND_DATA\n");
    in.measurement = dir.Write("meas.txt", measurement);
    in.reportBase = dir.File("meas");
    ASSERT_TRUE(MeasurementRoad::Generate(in, &handler)) << ::testing::PrintToString(ReportMessages());
    const std::string xml = Report();
    // The 10 nm weights' white is the tabulated D50's to about 0.05 in a* and b*.
    EXPECT_EQ(Element(xml, "L"), "76.07");
    EXPECT_NEAR(std::stod(Element(xml, "a")), 0.0, 0.06);
    EXPECT_NEAR(std::stod(Element(xml, "b")), 0.0, 0.06);
    EXPECT_LE(std::stod(Element(xml, "MaximumTotal")), 0.08);
}

// A CxF3 reference and its CGATS twin as the measurement: paired by the objects' names,
// which name the report's patches, and no difference.
TEST_F(MeasurementRoadTest, TakesACxf3Reference)
{
    const std::string samples = std::string(VANTREL_TEST_DATA_DIR) + "/../../samples/references/";
    MeasurementRoad::Inputs in;
    in.reference = samples + "CMYK_ControlStrip54.cxf";
    in.measurement = samples + "CMYK_ControlStrip54.ref";
    in.reportBase = dir.File("twin");
    ASSERT_TRUE(MeasurementRoad::Generate(in, &handler)) << ::testing::PrintToString(ReportMessages());
    const std::string xml = ReadText(dir.File("twin.xml"));
    EXPECT_NE(xml.find("PairedBy=\"SAMPLE_NAME\""), std::string::npos);
    EXPECT_NE(xml.find("Patches=\"54\""), std::string::npos);
    EXPECT_NE(xml.find("<Measurement Name=\"A1\">"), std::string::npos);
    EXPECT_EQ(Element(xml, "MaximumTotal"), "0.00");
}

TEST_F(MeasurementRoadTest, RefusesWhatDoesNotPairOrHasNoColourAndWritesNothing)
{
    const struct
    {
        const char* what;
        std::string measurement;
        const char* message;
    } cases[] = {
        {"a patch missing", Measurement("A9 52 74 -3"), "The measurement does not pair with the reference"},
        {"spectra alone",
         "CGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_NAME SPECTRAL_NM380 SPECTRAL_NM390\n"
         "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\nA1 0.9 0.9\nEND_DATA\n",
         "its spectra run from 380 to 390 nm; a colour needs 400 to 700 nm at least"},
        {"no colour at all",
         "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_NAME CMYK_C\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
         "BEGIN_DATA\nA1 0\nEND_DATA\n",
         "it has neither LAB_, XYZ_ nor SPECTRAL_ values"},
        {"an empty file", "", "Measurement file could not be loaded"},
        {"a yellow beyond the integration's b* limit", Edge(520), "lies at a* or b* -128 or 127"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportMessages().clear();
        std::remove(dir.File("meas.xml").c_str());
        EXPECT_FALSE(Run(c.measurement));
        ASSERT_EQ(ReportMessages().size(), 1u) << ::testing::PrintToString(ReportMessages());
        EXPECT_NE(ReportMessages()[0].find(c.message), std::string::npos) << ReportMessages()[0];
        EXPECT_FALSE(FileExists(dir.File("meas.xml")));
    }
}
}  // namespace
