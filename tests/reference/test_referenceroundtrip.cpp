// Round trip of every sample reference and every shop fixture through the application's
// reader and the reference writer: read -> write -> read gives the same sets, inks and
// channel colours; write -> read -> write gives the same bytes. Also the writer's own rules
// that make this hold: every PROCESSCOLOR_ID line, and inks whose colour is unknown.
#include "ReferenceFileData.h"
#include "ReferenceTestSupport.h"
#include "ReferenceWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace referencetest;

namespace
{
// Registers ColorEnvironment with Google Test, which takes ownership and sets it up before any
// test runs; the pointer is kept only so that the call happens during static initialisation.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ColorEnvironment);

const std::string kData = VANTREL_TEST_DATA_DIR;
// The sample references sit two directories above the test data directory that
// VANTREL_TEST_DATA_DIR names at build time.
const std::string kSamples = kData + "/../../samples";

// Returns the full paths of the entries of dir that end in ".ref" or ".txt", and also ".cxf" when
// withCxf is set, in the order ListDir gives them. The suffix test is case-sensitive, and the size
// check skips a name of only four characters such as ".ref".
std::vector<std::string> Files(const std::string& dir, bool withCxf)
{
    std::vector<std::string> paths;
    for (const std::string& name : ListDir(dir)) {
        const bool cxf = name.size() > 4 && name.compare(name.size() - 4, 4, ".cxf") == 0;
        const bool text = name.size() > 4 && (name.compare(name.size() - 4, 4, ".ref") == 0 ||
                                             name.compare(name.size() - 4, 4, ".txt") == 0);
        if (text || (cxf && withCxf))
            paths.push_back(dir + "/" + name);
    }
    return paths;
}

// Every reference the round trip covers: the samples and the shop fixtures that load with
// device values.
std::vector<std::string> RoundTripFiles()
{
    std::vector<std::string> all;
    // All three sample directories are taken whole, CxF files included; only the shop fixtures are
    // filtered below.
    for (const char* dir : {"/references", "/DOC/References", "/DOC/DOCReferences"}) {
        const std::vector<std::string> f = Files(kSamples + dir, true);
        all.insert(all.end(), f.begin(), f.end());
    }
    for (const std::string& path : Files(kData + "/reference/shop", true)) {
        // A shop fixture joins only if it loads in the application flavour and has device values
        // (RGB, CMYK or extra channels). A fixture that fails to load, or that holds only
        // measurements, is left out here instead of failing the test.
        ReferenceFileData probe(ReferenceFlavour::Application);
        if (probe.loadReferenceFileData(nullptr, path.c_str(), false) &&
            (probe.isRGB || probe.isCMYK || probe.extraChannelCount > 0))
            all.push_back(path);
    }
    return all;
}

// Two NaNs count as equal, and a NaN never equals a number. Otherwise the difference may reach the
// tolerance inclusively, e.g. Same(2.0, 2.5, 0.5) is true.
bool Same(double a, double b, double tolerance)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= tolerance;
}

// The written precision: CMYK and inks to 4 decimals, Lab to 2, channel colours to 6 digits.
void ExpectSameReference(const ReferenceFileData& a, const ReferenceFileData& b, const std::string& where)
{
    EXPECT_EQ(a.isRGB, b.isRGB) << where;
    EXPECT_EQ(a.isCMYK, b.isCMYK) << where;
    ASSERT_EQ(a.extraChannelCount, b.extraChannelCount) << where;
    EXPECT_EQ(a.GetColorantNames(), b.GetColorantNames()) << where;
    ASSERT_EQ(a.colorantLab.size(), b.colorantLab.size()) << where;
    for (std::size_t i = 0; i < a.colorantLab.size(); ++i) {
        // The L tolerance grows with L: at L = 50 it is 1e-5 * 50 + 1e-4 = 6e-4, and for L below 1
        // it stays at 1.1e-4. The a and b values get a flat 1e-3.
        const double t = 1e-5 * std::max(1.0, std::fabs(a.colorantLab[i].L)) + 1e-4;
        EXPECT_TRUE(Same(a.colorantLab[i].L, b.colorantLab[i].L, t) && Same(a.colorantLab[i].a, b.colorantLab[i].a, 1e-3) &&
                    Same(a.colorantLab[i].b, b.colorantLab[i].b, 1e-3))
            << where << " colorant " << i;
    }
    ASSERT_EQ(a.GetSetCount(), b.GetSetCount()) << where;
    for (int r = 0; r < a.GetSetCount(); ++r) {
        const ReferenceFileSet& s = *a.GetSet(r);
        const ReferenceFileSet& t = *b.GetSet(r);
        const std::string at = where + " set " + std::to_string(r);
        if (a.hasSampleID) {
            EXPECT_EQ(s.GetIndex(), t.GetIndex()) << at;
        }
        if (a.hasSampleName) {
            EXPECT_STREQ(s.GetName(), t.GetName()) << at;
        }
        for (int i = 0; i < 3 && a.isRGB; ++i)
            EXPECT_TRUE(Same(s.GetValuesRGB()[i], t.GetValuesRGB()[i], 1e-6)) << at << " RGB " << i;
        // 5e-5 is half a unit of the fourth decimal that the writer keeps for CMYK and ink values.
        for (int i = 0; i < 4 && a.isCMYK; ++i)
            EXPECT_TRUE(Same(s.GetValuesCMYK()[i], t.GetValuesCMYK()[i], 5e-5)) << at << " CMYK " << i;
        for (int k = 0; k < a.extraChannelCount; ++k)
            EXPECT_TRUE(Same(s.GetValuesNColor()[k], t.GetValuesNColor()[k], 5e-5)) << at << " ink " << k;
        // 0.005 is half a unit of the second written Lab decimal. The extra 1e-9 keeps a value
        // that sits exactly on a rounding boundary, such as 50.125 written as 50.12 or 50.13, from
        // failing on floating-point error in the subtraction.
        for (int i = 0; i < 3 && a.hasLab; ++i)
            EXPECT_TRUE(Same(s.GetValuesLAB()[i], t.GetValuesLAB()[i], 0.005 + 1e-9)) << at << " Lab " << i;
    }
}

std::string WriteOut(ReferenceFileData& d, const std::string& path)
{
    // Every write here uses the same save options, so the two writes of a round trip differ only
    // in the model they start from. The write result is only an EXPECT, so the bytes at path are
    // still read after a failed write.
    d.setSaveOptions(true, false, false, 10, 10);
    EXPECT_TRUE(WriteReferenceFile(d, nullptr, path.c_str(), false)) << path;
    return ReadBytes(path);
}
}   // namespace

TEST(ReferenceRoundTrip, EverySampleAndFixture)
{
    const std::vector<std::string> files = RoundTripFiles();
    // Requiring at least 20 files guards against a mislocated data directory, which would
    // otherwise make the loop run zero times and pass.
    ASSERT_GE(files.size(), 20u);   // the samples and the shop fixtures were found
    for (const std::string& path : files) {
        // A fresh temporary directory for each file keeps the once.ref and twice.ref of different
        // sources apart.
        TempDir dir;
        ReferenceFileData first(ReferenceFlavour::Application);
        ASSERT_TRUE(first.loadReferenceFileData(nullptr, path.c_str(), false)) << path << ": " << first.loadError;
        const std::string once = WriteOut(first, dir.path() + "/once.ref");

        ReferenceFileData second(ReferenceFlavour::Application);
        ASSERT_TRUE(second.loadReferenceFileData(nullptr, (dir.path() + "/once.ref").c_str(), false)) << path;
        ExpectSameReference(first, second, path);
        const std::string twice = WriteOut(second, dir.path() + "/twice.ref");
        // Identical bytes from the second write show that reading a written file back keeps
        // everything the writer needs to produce that file again.
        EXPECT_EQ(once, twice) << path;

        // The report library reads the written file to the same device values.
        ReferenceFileData library(ReferenceFlavour::ReportLibrary);
        // The report library flavour is checked only for set count, CMYK flag and extra-channel
        // count, not for values.
        ASSERT_TRUE(library.loadReferenceFileData(nullptr, (dir.path() + "/once.ref").c_str(), false)) << path;
        ASSERT_EQ(library.GetSetCount(), first.GetSetCount()) << path;
        EXPECT_EQ(library.isCMYK, first.isCMYK) << path;
        EXPECT_EQ(library.extraChannelCount, first.extraChannelCount) << path;
    }
}

TEST(ReferenceRoundTrip, EveryProcessColorLineSurvives)
{
    TempDir dir;
    ReferenceFileData d(ReferenceFlavour::Application);
    ASSERT_TRUE(d.loadReferenceFileData(nullptr, (kData + "/reference/shop/process_colors.txt").c_str(), false));
    const std::string text = WriteOut(d, dir.path() + "/out.ref");
    for (const char* line : {"PROCESSCOLOR_ID\t\"1 1 Red, first plate\"\n", "PROCESSCOLOR_ID\t\"2 2 Blue, second plate\"\n",
                             "PROCESSCOLOR_ID\t\"3 3 Black, key plate\"\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    ReferenceFileData back(ReferenceFlavour::Application);
    ASSERT_TRUE(back.loadReferenceFileData(nullptr, (dir.path() + "/out.ref").c_str(), false));
    // The third line puts Black on plate 3 (both of its numbers are 3), and GetBlackChannel counts
    // from zero.
    EXPECT_EQ(back.GetBlackChannel(), 2);   // from the third line
}

// A CMYK + spot reference whose spot colours are incomplete reads back as CMYK + spot with
// its ink names and the one colour it had.
TEST(ReferenceRoundTrip, InksOfUnknownColourKeepTheirNames)
{
    TempDir dir;
    ReferenceFileData d(ReferenceFlavour::Application);
    ASSERT_TRUE(d.loadReferenceFileData(nullptr, (kData + "/reference/shop/plus_gap.txt").c_str(), false));
    const std::string text = WriteOut(d, dir.path() + "/out.ref");
    // Orange has no known colour, so its entry ends right after "Lab,". Green keeps its Lab
    // triple, followed by a space before the closing quote. The spot inks are numbered 4 and 5,
    // after the four process primaries.
    EXPECT_NE(text.find("ChannelInfo4\t\"Orange,Lab,\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ChannelInfo5\t\"Green,Lab,60 -60 30 \"\n"), std::string::npos) << text;
    ReferenceFileData back(ReferenceFlavour::Application);
    ASSERT_TRUE(back.loadReferenceFileData(nullptr, (dir.path() + "/out.ref").c_str(), false));
    EXPECT_TRUE(back.isCMYK);
    ASSERT_EQ(back.extraChannelCount, 2);
    // channelNames and channelLab count only the extra channels, from zero, so ChannelInfo4
    // becomes index 0 and ChannelInfo5 index 1.
    EXPECT_EQ(back.channelNames[0].value_or(""), "Orange");
    EXPECT_FALSE(back.channelLab[0].has_value());
    EXPECT_EQ(back.channelNames[1].value_or(""), "Green");
    ASSERT_TRUE(back.channelLab[1].has_value());
    EXPECT_EQ(back.channelLab[1]->L, 60.0);
    // The device values of the first set survive as well: its K of 40 and its second ink of 60.
    EXPECT_EQ(back.GetSet(0)->GetValuesCMYK()[3], 40.0);
    EXPECT_EQ(back.GetSet(0)->GetValuesNColor()[1], 60.0);
}
