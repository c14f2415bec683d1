// Pairing a measurement made outside a job with its reference: every key, and every way a
// measurement can fail to be of the reference's chart.
#include "MeasurementPairing.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using referencetest::Cgats;
using referencetest::TempDir;

namespace
{
// The colour environment is registered with the test framework during static initialisation,
// before any test runs. The pointer is kept only so the call is made.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new referencetest::ColorEnvironment);

// The column sets decide which key a file offers: SAMPLE_ID, SAMPLE_NAME, device values, or none
// of them (pairing by order).
const std::vector<std::string> kIdCmykLab = {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K",
                                             "LAB_L",     "LAB_A",  "LAB_B"};
const std::vector<std::string> kIdCmykXyz = {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K",
                                             "XYZ_X",     "XYZ_Y",  "XYZ_Z"};
const std::vector<std::string> kIdRgbXyz = {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B", "XYZ_X", "XYZ_Y", "XYZ_Z"};
const std::vector<std::string> kNameLab = {"SAMPLE_NAME", "LAB_L", "LAB_A", "LAB_B"};
const std::vector<std::string> kIdLab = {"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"};
const std::vector<std::string> kCmykXyz = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "XYZ_X", "XYZ_Y", "XYZ_Z"};
const std::vector<std::string> kLab = {"LAB_L", "LAB_A", "LAB_B"};

// The reference: paper, cyan, magenta, yellow.
const std::string kReference = Cgats("", kIdCmykLab,
                                     {"1 0 0 0 0 95 0 -2", "2 100 0 0 0 55 -37 -50", "3 0 100 0 0 48 74 -3",
                                      "4 0 0 100 0 89 -5 93"});

// A case describes one pairing attempt. key, printed and measured are checked only when ok is
// true; reasonPart is checked only when it is false.
struct Case
{
    const char* what;
    std::string reference;
    std::string measurement;
    bool ok;
    MeasurementPairing::Key key;
    // printed and measured are parallel: printed[k] is paired with measured[k].
    std::vector<int> printed;   // reference sets paired, in file order
    std::vector<int> measured;  // their measured sets
    const char* reasonPart;     // in the reason when refused
};

// The text is written to a file in the temporary folder and loaded from there. A failed load is
// reported with its loadError and the text, but the data is still returned.
std::unique_ptr<ReferenceFileData> Load(const TempDir& dir, const char* name, const std::string& text)
{
    auto data = std::make_unique<ReferenceFileData>(ReferenceFlavour::ReportLibrary);
    const std::string path = dir.Write(name, text);
    EXPECT_TRUE(data->loadReferenceFileData(nullptr, path.c_str(), false)) << data->loadError << "\n" << text;
    return data;
}

using K = MeasurementPairing::Key;

TEST(MeasurementPairing, PairsByTheFirstKeyBothFilesHaveOrSaysWhyNot)
{
    // In the first case, reference sets 0 to 3 carry IDs 1 to 4, while the measured rows carry IDs
    // 3, 1, 4, 2. So ID 1 is measured set 1, ID 2 set 3, ID 3 set 0 and ID 4 set 2, giving {1, 3,
    // 0, 2}.
    const Case cases[] = {
        {"by SAMPLE_ID, rows in another order, XYZ measured",
         kReference,
         Cgats("", kIdCmykXyz, {"3 0 100 0 0 30 16 14", "1 0 0 0 0 86 90 74", "4 0 0 100 0 70 76 9", "2 100 0 0 0 15 23 49"}),
         true, K::SampleId, {0, 1, 2, 3}, {1, 3, 0, 2}, ""},
        {"by SAMPLE_NAME, a measurement without device values",
         Cgats("", {"SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "LAB_L", "LAB_A", "LAB_B"},
               {"A1 0 0 0 0 95 0 -2", "A2 100 0 0 0 55 -37 -50", "A3 0 100 0 0 48 74 -3"}),
         Cgats("", kNameLab, {"A2 54 -36 -49", "A3 47 73 -2", "A1 94 0 -1"}), true, K::SampleName, {0, 1, 2}, {2, 0, 1},
         ""},
        {"text IDs are names: paired by them",
         Cgats("", {"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"}, {"P1 95 0 -2", "P2 55 -37 -50"}),
         Cgats("", kIdLab, {"P2 54 -36 -49", "P1 94 0 -1"}), true, K::SampleName, {0, 1}, {1, 0}, ""},
        {"by device values, a repeated paper white paired in file order, within half a step",
         Cgats("", kIdCmykLab, {"1 0 0 0 0 95 0 -2", "2 100 0 0 0 55 -37 -50", "3 0 0 0 0 95 0 -2",
                                "4 50 40 40 0 60 0 0"}),
         Cgats("", kCmykXyz, {"100 0 0 0 15 23 49", "0 0 0 0 86 90 74", "50.1 39.9 40 0 27 28 23",
                              "0.1 0 0 0 86 90 74"}),
         true, K::DeviceValues, {0, 1, 2, 3}, {1, 0, 3, 2}, ""},
        {"by order: a measurement of Lab alone, counts agree", kReference,
         Cgats("", kLab, {"94 0 -1", "54 -36 -49", "47 73 -2", "88 -4 92"}), true, K::Order, {0, 1, 2, 3},
         {0, 1, 2, 3}, ""},
        {"the empty cells of a saved target are left out",
         Cgats("EMPTY_SAMPLE_IDS \"5-6\"\n", kIdCmykLab,
               {"1 0 0 0 0 95 0 -2", "2 100 0 0 0 55 -37 -50", "5 0 0 0 0 95 0 -2", "3 0 100 0 0 48 74 -3",
                "6 0 0 0 0 95 0 -2", "4 0 0 100 0 89 -5 93"}),
         Cgats("", kIdCmykXyz, {"1 0 0 0 0 86 90 74", "2 100 0 0 0 15 23 49", "3 0 100 0 0 30 16 14",
                                "4 0 0 100 0 70 76 9"}),
         true, K::SampleId, {0, 1, 3, 5}, {0, 1, 2, 3}, ""},
        {"a missing patch", kReference,
         Cgats("", kIdCmykXyz, {"1 0 0 0 0 86 90 74", "2 100 0 0 0 15 23 49", "4 0 0 100 0 70 76 9"}), false,
         K::SampleId, {}, {}, "no set with SAMPLE_ID 3 of the 4 the reference prints"},
        {"an extra patch", kReference,
         Cgats("", kIdCmykXyz, {"1 0 0 0 0 86 90 74", "2 100 0 0 0 15 23 49", "3 0 100 0 0 30 16 14",
                                "4 0 0 100 0 70 76 9", "5 0 0 0 100 3 3 3"}),
         false, K::SampleId, {}, {}, "SAMPLE_ID 5 is not in the reference"},
        {"duplicate IDs", kReference,
         Cgats("", kIdCmykXyz, {"1 0 0 0 0 86 90 74", "2 100 0 0 0 15 23 49", "2 100 0 0 0 15 23 49",
                                "4 0 0 100 0 70 76 9"}),
         false, K::SampleId, {}, {}, "SAMPLE_ID 2 appears twice in the measurement (sets 2 and 3)"},
        {"another colour space", kReference,
         Cgats("", kIdRgbXyz, {"1 255 255 255 86 90 74", "2 0 255 255 15 23 49", "3 255 0 255 30 16 14",
                               "4 255 255 0 70 76 9"}),
         false, K::Order, {}, {}, "the reference is CMYK, the measurement RGB"},
        {"another chart with the same IDs", kReference,
         Cgats("", kIdCmykXyz, {"1 0 0 0 0 86 90 74", "2 0 100 0 0 30 16 14", "3 100 0 0 0 15 23 49",
                                "4 0 0 100 0 70 76 9"}),
         false, K::SampleId, {}, {}, "SAMPLE_ID 2: the reference has CMYK 100.00 0.00 0.00 0.00, the measurement 0.00 100.00"},
        {"device values without their patch", kReference,
         Cgats("", kCmykXyz, {"0 0 0 0 86 90 74", "100 0 0 0 15 23 49", "0 100 0 0 30 16 14", "0 0 90 0 70 76 9"}),
         false, K::DeviceValues, {}, {}, "reference set 4 (CMYK 0.00 0.00 100.00 0.00) has no measured set"},
        {"order with other counts", kReference, Cgats("", kLab, {"94 0 -1", "54 -36 -49", "47 73 -2"}), false,
         K::Order, {}, {}, "the reference prints 4 sets, the measurement has 3"},
    };
    // In the device-values case the two paper whites (reference sets 0 and 2) take the measured 0
    // 0 0 0 (set 1) and 0.1 0 0 0 (set 3) in file order. 50 40 40 0 takes 50.1 39.9 40 0, giving
    // {1, 0, 3, 2}.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Both files go into the same temporary folder under different names, a fresh folder for
        // each case.
        const auto reference = Load(dir, "ref.txt", c.reference);
        const auto measurement = Load(dir, "meas.txt", c.measurement);
        MeasurementPairing pairing;
        // The reference is passed first and the measurement second. Sets are counted from 0 in
        // printedSets and measuredSets, and from 1 in the reasons.
        const bool ok = pairing.pair(*reference, *measurement);
        EXPECT_EQ(ok, c.ok) << pairing.reason();
        if (c.ok) {
            EXPECT_EQ(pairing.key(), c.key) << MeasurementPairing::keyText(pairing.key());
            EXPECT_EQ(pairing.printedSets(), c.printed);
            EXPECT_EQ(pairing.measuredSets(), c.measured);
        } else {
            // Only a part of the reason is matched, so its surrounding wording may change without
            // breaking the cases.
            EXPECT_NE(pairing.reason().find(c.reasonPart), std::string::npos) << pairing.reason();
            // A refused pairing leaves no measured sets behind.
            EXPECT_TRUE(pairing.measuredSets().empty());
        }
    }
}

// A measurement's colour is its XYZ, not the profile colour of its device values.
TEST(MeasurementPairing, LabOfAMeasurementComesFromItsXyz)
{
    TempDir dir;
    const auto measurement =
        Load(dir, "meas.txt", Cgats("", kIdCmykXyz, {"1 0 0 0 0 96.42 100 82.49", "2 100 0 0 0 15 23 49"}));
    // The measurement holds XYZ and no Lab, so its Lab exists only after InitLabFromXYZ.
    ASSERT_FALSE(measurement->hasLab);
    ASSERT_TRUE(measurement->InitLabFromXYZ());
    // XYZ 96.42 100 82.49 is the D50 white, so it gives Lab 100 0 0. For Y = 23, L* = 116 *
    // 0.23^(1/3) - 16, about 55.07.
    const double* white = measurement->GetSet(0)->GetValuesLAB();
    EXPECT_NEAR(white[0], 100.0, 1e-4);
    EXPECT_NEAR(white[1], 0.0, 1e-4);
    EXPECT_NEAR(white[2], 0.0, 1e-4);
    // XYZ 15 23 49 under D50: L* = 116 * 0.23^(1/3) - 16.
    EXPECT_NEAR(measurement->GetSet(1)->GetValuesLAB()[0], 116.0 * std::cbrt(0.23) - 16.0, 1e-4);
}
}  // namespace
