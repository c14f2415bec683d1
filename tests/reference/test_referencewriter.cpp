// Tests of the CGATS.17 reference writer and of storing channel information into a CGATS
// reference: round trips through the reader for RGB, CMYK, CMYK plus spot inks and
// N-colour references, print order with filler rows, number formats, and the ".temp" copy.
#include "ReferenceTestSupport.h"

#include "ChannelInfoStore.h"
#include "ReferenceFileData.h"
#include "ReferenceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using referencetest::ListDir;
using referencetest::ReadBytes;
using referencetest::TempDir;
using referencetest::WriteBytes;

// Registers the colour environment with Google Test, which owns it and sets it up before the tests
// run.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new referencetest::ColorEnvironment);

using referencetest::Cgats;

// Uses EXPECT rather than ASSERT because a fatal Google Test assertion cannot be used in a
// function that returns a value. The object is returned even after a failed load, so callers
// follow up with set-count or flag assertions.
std::unique_ptr<ReferenceFileData> Load(const std::string& path)
{
    auto d = std::make_unique<ReferenceFileData>(ReferenceFlavour::Application);
    EXPECT_TRUE(d->loadReferenceFileData(nullptr, path.c_str(), false)) << path;
    return d;
}

// Field names of a written file: the line after "BEGIN_DATA_FORMAT".
std::vector<std::string> WrittenFields(const std::string& path)
{
    const std::string text = ReadBytes(path);
    // Returns no names when the marker is missing. 18 is the length of "BEGIN_DATA_FORMAT\n", so
    // the substring is the whole next line (up to the end of the text if no newline follows),
    // split at whitespace.
    const std::size_t at = text.find("BEGIN_DATA_FORMAT\n");
    if (at == std::string::npos)
        return {};
    std::stringstream line(text.substr(at + 18, text.find('\n', at + 18) - (at + 18)));
    std::vector<std::string> names;
    for (std::string name; line >> name;)
        names.push_back(name);
    return names;
}

// Compares more strictly than the round-trip check. hasLab, the descriptor, sample IDs and names
// are always compared, and RGB and ink values must match exactly. Colorant Lab may differ only by
// 1e-4 relative, e.g. 6e-3 at L = 60.
void ExpectSameReference(const ReferenceFileData& a, const ReferenceFileData& b, const std::string& what)
{
    EXPECT_EQ(a.isRGB, b.isRGB) << what;
    EXPECT_EQ(a.isCMYK, b.isCMYK) << what;
    EXPECT_EQ(a.hasLab, b.hasLab) << what;
    ASSERT_EQ(a.extraChannelCount, b.extraChannelCount) << what;
    EXPECT_EQ(a.GetColorantNames(), b.GetColorantNames()) << what;
    ASSERT_EQ(a.colorantLab.size(), b.colorantLab.size()) << what;
    for (std::size_t i = 0; i < a.colorantLab.size(); ++i) {
        EXPECT_NEAR(a.colorantLab[i].L, b.colorantLab[i].L, 1e-4 * std::max(1.0, std::fabs(a.colorantLab[i].L))) << what;
        EXPECT_NEAR(a.colorantLab[i].a, b.colorantLab[i].a, 1e-4 * std::max(1.0, std::fabs(a.colorantLab[i].a))) << what;
        EXPECT_NEAR(a.colorantLab[i].b, b.colorantLab[i].b, 1e-4 * std::max(1.0, std::fabs(a.colorantLab[i].b))) << what;
    }
    EXPECT_STREQ(a.descriptor, b.descriptor) << what;
    ASSERT_EQ(a.GetSetCount(), b.GetSetCount()) << what;
    for (int i = 0; i < a.GetSetCount(); ++i) {
        const ReferenceFileSet* x = a.GetSet(i);
        const ReferenceFileSet* y = b.GetSet(i);
        const std::string at = what + " set " + std::to_string(i);
        EXPECT_EQ(x->GetIndex(), y->GetIndex()) << at;
        EXPECT_STREQ(x->GetName(), y->GetName()) << at;
        for (int k = 0; k < 3 && a.isRGB; ++k)
            EXPECT_DOUBLE_EQ(x->GetValuesRGB()[k], y->GetValuesRGB()[k]) << at;
        for (int k = 0; k < 4 && a.isCMYK; ++k)
            EXPECT_NEAR(x->GetValuesCMYK()[k], y->GetValuesCMYK()[k], 0.00005) << at;
        for (int k = 0; k < a.extraChannelCount; ++k)
            EXPECT_DOUBLE_EQ(x->GetValuesNColor()[k], y->GetValuesNColor()[k]) << at;
        // Lab is compared for every set, even when hasLab is false, to within half a unit of the
        // second written decimal.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(x->GetValuesLAB()[k], y->GetValuesLAB()[k], 0.005) << at;
    }
}

// ---------------------------------------------------------------------------------------
// Round trips

TEST(ReferenceWriter, RoundTripsEveryKindOfReference)
{
    // Six named inks with Lab colours; the last one has fractional values that must survive the
    // write and the read.
    const std::string sixHeader = "ChannelInfo0\t\"Orange,Lab,65 50 70 \"\nChannelInfo1\t\"Green,Lab,50 -60 20 \"\n"
                                  "ChannelInfo2\t\"Violet,Lab,30 40 -60 \"\nChannelInfo3\t\"Red,Lab,45 68 48 \"\n"
                                  "ChannelInfo4\t\"Blue,Lab,25 20 -70 \"\nChannelInfo5\t\"Gold,Lab,70.125 10.5 60.25 \"\n";
    // Each case gives a source text, or an empty one to copy the channelinfo_cmyk2.txt fixture,
    // together with the exact field list the writer must produce for it.
    const struct
    {
        const char* what;
        std::string source;
        std::vector<std::string> fields;   // expected fields of the written file
    } cases[] = {
        {"RGB",
         Cgats("DESCRIPTOR \"RGB chart\"\n", {"SAMPLE_ID", "SAMPLE_NAME", "RGB_R", "RGB_G", "RGB_B", "LAB_L", "LAB_A", "LAB_B"},
               {"1 White 255 255 255 95.5 0.25 -1.5", "2 \"Mid grey\" 127.5 127.5 127.5 53.39 0 0", "3 1A3 0 0 12 1.01 2.02 -9.87"}),
         {"SAMPLE_ID", "SAMPLE_NAME", "RGB_R", "RGB_G", "RGB_B", "LAB_L", "LAB_A", "LAB_B"}},
        {"CMYK",
         Cgats("", {"SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "LAB_L", "LAB_A", "LAB_B"},
               {"1 P1 0 0 0 0 95 0 2", "2 P2 12.3456 0.5 99.9999 100 50.12 -3.45 6.78", "5 P5 33 33 33 33 40 1 1"}),
         {"SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "LAB_L", "LAB_A", "LAB_B"}},
        {"CMYK + 2 spot inks", std::string(), {"SAMPLE_ID", "6CLR_1", "6CLR_2", "6CLR_3", "6CLR_4", "6CLR_5", "6CLR_6", "LAB_L", "LAB_A", "LAB_B"}},
        {"6-channel N-colour",
         Cgats(sixHeader, {"SAMPLE_ID", "SAMPLE_NAME", "6CLR_1", "6CLR_2", "6CLR_3", "6CLR_4", "6CLR_5", "6CLR_6", "LAB_L", "LAB_A", "LAB_B"},
               {"1 N1 100 0 0 0 0 0 60 50 60", "2 N2 0 0 0 0 12.5 100 55 20 30"}),
         {"SAMPLE_ID", "SAMPLE_NAME", "6CLR_1", "6CLR_2", "6CLR_3", "6CLR_4", "6CLR_5", "6CLR_6", "LAB_L", "LAB_A", "LAB_B"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // An empty source selects the fixture; this is how the CMYK plus two spot inks case gets
        // its data.
        const std::string source = c.source.empty() ? dir.CopyFixture("channelinfo_cmyk2.txt") : dir.Write("source.txt", c.source);
        auto original = Load(source);
        ASSERT_GT(original->GetSetCount(), 0) << c.what;
        const std::string out = dir.File("written.ref");
        ASSERT_TRUE(WriteReferenceFile(*original, nullptr, out.c_str(), false)) << c.what;
        EXPECT_EQ(WrittenFields(out), c.fields) << c.what;
        auto back = Load(out);
        ExpectSameReference(*original, *back, c.what);
        // Writing what was read back gives the same file again.
        const std::string again = dir.File("again.ref");
        ASSERT_TRUE(WriteReferenceFile(*back, nullptr, again.c_str(), false));
        // Writing the model that was read back must give identical bytes, so nothing the writer
        // emits is lost on reading.
        EXPECT_EQ(ReadBytes(again), ReadBytes(out)) << c.what;
        // The directory should hold just the source, written.ref and again.ref, which shows that
        // the writer leaves no temporary file behind.
        EXPECT_EQ(ListDir(dir.path()).size(), 3u) << c.what;   // no temporary files left
    }
}

TEST(ReferenceWriter, CmykFileGetsPrimaryChannelInfoAndProcessColourLines)
{
    TempDir dir;
    auto d = Load(dir.Write("cmyk.txt", Cgats("PROCESSCOLOR_ID\t\"4 Black, key\"\n", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"},
                                               {"1 100 0 0 0"})));
    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    const std::string text = ReadBytes(out);
    // A CMYK reference gets ChannelInfo0 to 3, named after the four primaries with Lab colours,
    // and no ChannelInfo4, since it has no extra ink.
    const char* const primaries[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(text.find("ChannelInfo" + std::to_string(i) + "\t\"" + primaries[i] + ",Lab,"), std::string::npos) << text;
    EXPECT_EQ(text.find("ChannelInfo4"), std::string::npos);
    // The PROCESSCOLOR_ID line is copied verbatim, tab-separated and quoted.
    EXPECT_NE(text.find("PROCESSCOLOR_ID\t\"4 Black, key\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NUMBER_OF_SETS\t1\n"), std::string::npos);
    // The eight fields are SAMPLE_ID, four CMYK and three Lab; the Lab values were filled in when
    // the source was loaded.
    EXPECT_NE(text.find("NUMBER_OF_FIELDS\t8\n"), std::string::npos);   // Lab computed on load
    EXPECT_NE(text.find("LGOROWLENGTH\t0\n"), std::string::npos);
    // rfind from position 0 checks that the file starts with "CGATS.17\n".
    EXPECT_EQ(text.rfind("CGATS.17\n", 0), 0u);
}

TEST(ReferenceWriter, FormatsCmykWithFourAndLabWithTwoDecimals)
{
    TempDir dir;
    auto d = Load(dir.Write("src.txt", Cgats("", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "LAB_L", "LAB_A", "LAB_B"},
                                             {"1 12.3456 0 7.25 100 50.126 -0.004 12.5"})));
    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    const std::string text = ReadBytes(out);
    // CMYK values are padded or rounded to four decimals and Lab to two: 7.25 becomes 7.2500,
    // 50.126 becomes 50.13, and -0.004 becomes -0.00 with its sign kept.
    EXPECT_NE(text.find("12.3456\t0.0000\t7.2500\t100.0000\t50.13\t-0.00\t12.50\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("50.126"), std::string::npos);
}

TEST(ReferenceWriter, PatternPcAndSaveFlagsChooseFields)
{
    TempDir dir;
    // PC6 fields with a PLUS_1_COLOR header load as CMYK plus two extra channels, and the writer
    // uses the same PC6 names for them.
    auto d = Load(dir.Write("pc.txt", Cgats("PLUS_1_COLOR \"Orange|60|50|70\"\n",
                                            {"SAMPLE_ID", "PC6_1", "PC6_2", "PC6_3", "PC6_4", "PC6_5", "PC6_6", "LAB_L", "LAB_A", "LAB_B"},
                                            {"1 1 2 3 4 5 6 50 0 0"})));
    ASSERT_TRUE(d->isCMYK);
    ASSERT_EQ(d->extraChannelCount, 2);
    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    EXPECT_EQ(WrittenFields(out), (std::vector<std::string>{"SAMPLE_ID", "PC6_1", "PC6_2", "PC6_3", "PC6_4", "PC6_5", "PC6_6",
                                                            "LAB_L", "LAB_A", "LAB_B"}));
    // With ink and Lab saving switched off, only the four CMYK values remain, now under CMYK_
    // names.
    d->saveNColor = false;
    d->saveLab = false;
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    EXPECT_EQ(WrittenFields(out), (std::vector<std::string>{"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}));
    // Header and data format agree even when the save flags and GetNumberOfFields differ.
    d->saveCMYK = false;
    d->saveNColor = true;
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    // With CMYK off and inks on, only SAMPLE_ID is expected, so the PC6 fields are not written
    // without CMYK. NUMBER_OF_FIELDS must say 1 to match.
    EXPECT_EQ(WrittenFields(out), (std::vector<std::string>{"SAMPLE_ID"}));
    EXPECT_NE(ReadBytes(out).find("NUMBER_OF_FIELDS\t1\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Print order

// Sets without an ID of their own (verification patches) take their position's number
// unless a written set has it already; then the next number above every ID. No ID is
// written twice.
TEST(ReferenceWriter, SetsWithoutIdNeverRepeatAnId)
{
    TempDir dir;
    // IDs 3 1 2 -1 -1 -1: positions 4 and 5 are free numbers only after the third set.
    std::vector<std::string> rows;
    const int ids[] = {3, 1, 2, -1, -1, -1};
    // Each row holds an ID, the name S<i>, cyan 10 * i, and M, Y and K of 1, 2 and 3, so the name
    // and cyan show which set landed where.
    for (int i = 0; i < 6; ++i)
        rows.push_back(std::to_string(ids[i]) + " S" + std::to_string(i) + " " + std::to_string(10 * i) + " 1 2 3");
    auto d = Load(dir.Write("src.txt", Cgats("", {"SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, rows)));
    ASSERT_EQ(d->GetSetCount(), 6);
    // Written in the order 4th, 1st, 2nd, 5th, 3rd, 6th: the 4th set stands at position 1,
    // whose number the first set (ID 1) has.
    d->printOrder = {3, 0, 1, 4, 2, 5};
    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    auto back = Load(out);
    ASSERT_EQ(back->GetSetCount(), 6);
    // Position 0 holds set 3, which has no ID. Its position number 1 belongs to set 0, which is
    // also written, so it takes one above every ID: 3 + 1 = 4. Positions 1 and 2 keep IDs 3 and 1.
    // Position 3 holds set 4, whose number 4 is now taken, so it gets 5. Position 4 keeps 2, and
    // position 5 holds set 5, whose number 6 is free.
    const int expected[] = {4, 3, 1, 5, 2, 6};
    for (int q = 0; q < 6; ++q)
        EXPECT_EQ(back->GetSet(q)->GetIndex(), expected[q]) << "position " << q;
}

TEST(ReferenceWriter, FillerRowAndIdsFromPositions)
{
    TempDir dir;
    std::vector<std::string> rows;
    for (int i = 0; i < 8; ++i) {
        // Only set 6 has no ID. Every set sits at location 9 9 on page 1 with cyan 10 * i, so the
        // filler's own location and values can be told apart from theirs.
        const int id = i == 6 ? -1 : i + 1;
        rows.push_back(std::to_string(id) + " S" + std::to_string(i) + " 9 9 1 " + std::to_string(10 * i) + " 1 2 3");
    }
    auto d = Load(dir.Write("src.txt", Cgats("", {"SAMPLE_ID", "SAMPLE_NAME", "LOC_X", "LOC_Y", "PAGE", "CMYK_C", "CMYK_M",
                                                   "CMYK_Y", "CMYK_K"},
                                             rows)));
    ASSERT_EQ(d->GetSetCount(), 8);
    ASSERT_EQ(d->GetSet(6)->GetIndex(), -1);
    d->setSaveOptions(true, false, false, 4, 5);
    // Position 3 is left empty, so each set after it moves down one place and the filler becomes
    // the fourth set of the written file.
    d->printOrder = {0, 1, 2, -1, 3, 4, 5, 6};

    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    EXPECT_EQ(d->GetSetCount(), 8);   // the filler is not added to the model
    // Writing records the ID each set was written with on the model set: set 6 had none, and
    // standing at position 7 it got its position number 8.
    EXPECT_EQ(d->GetSet(6)->GetNewIndex(), 8);

    auto back = Load(out);
    ASSERT_EQ(back->GetSetCount(), 8);
    const ReferenceFileSet* filler = back->GetSet(3);
    // The filler is named by its place with rows of four positions: page 1, row A (loc_x 0),
    // column 4 (loc_y 3, counted from zero).
    EXPECT_STREQ(filler->GetName(), "1A4");
    // Above every written set's ID (the largest is 8), so no ID is used twice; the header
    // names the range.
    EXPECT_EQ(filler->GetIndex(), 9);
    EXPECT_NE(ReadBytes(out).find("EMPTY_SAMPLE_IDS\t\"9-9\""), std::string::npos) << ReadBytes(out);
    // The filler is on page 1, and all its CMYK values are zero.
    EXPECT_EQ(filler->GetPage(), 1);
    EXPECT_EQ(filler->GetLoc_x(), 0);
    EXPECT_EQ(filler->GetLoc_y(), 3);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(filler->GetValuesCMYK()[k], 0.0);
    // Set 3 now stands at position 4, behind the filler, as its cyan of 30 confirms.
    EXPECT_STREQ(back->GetSet(4)->GetName(), "S3");
    EXPECT_DOUBLE_EQ(back->GetSet(4)->GetValuesCMYK()[0], 30.0);
    EXPECT_EQ(back->GetSet(7)->GetIndex(), 8);   // newID -1 at position 7
    EXPECT_STREQ(back->GetSet(7)->GetName(), "S6");

    // Fillers on the second row of a 4 x 3 page.
    d->setSaveOptions(true, false, false, 4, 3);
    // With every position empty, eight sets still read back. Positions 5 and 7 come out as fillers
    // named by place: with rows of four, position 5 is row B column 2 and position 7 is row B
    // column 4.
    d->printOrder.assign(8, -1);
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    back = Load(out);
    ASSERT_EQ(back->GetSetCount(), 8);
    EXPECT_STREQ(back->GetSet(5)->GetName(), "1B2");
    EXPECT_STREQ(back->GetSet(7)->GetName(), "1B4");
    EXPECT_EQ(back->GetSet(7)->GetLoc_x(), 1);
    EXPECT_EQ(back->GetSet(7)->GetLoc_y(), 3);
}

// Ten patches placed column by column on a 4 x 3 page leave positions 7 and 11 empty: every
// printed position up to the last one (10) is written, the gap as a filler, so no printed
// patch is missing from the reference.
TEST(ReferenceWriter, PrintedPositionsBeyondTheSetCountAreWritten)
{
    TempDir dir;
    std::vector<std::string> rows;
    // Set i gets cyan 5 * i + 1, so set 3 at position 1 reads back with 16 and a filler reads back
    // with 0.
    for (int i = 0; i < 10; ++i)
        rows.push_back(std::to_string(i + 1) + " S" + std::to_string(i) + " " + std::to_string(5 * i + 1) + " 0 0 0");
    auto d = Load(dir.Write("src.txt", Cgats("", {"SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, rows)));
    ASSERT_EQ(d->GetSetCount(), 10);
    d->setSaveOptions(false, false, false, 4, 3);
    // The trailing empty position 11 is not written, which leaves 11 sets. The inner gap at
    // position 7 is written as the filler 1B4.
    d->printOrder = {0, 3, 6, 9, 1, 4, 7, -1, 2, 5, 8, -1};
    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    auto back = Load(out);
    ASSERT_EQ(back->GetSetCount(), 11);
    const int expected[11] = {0, 3, 6, 9, 1, 4, 7, -1, 2, 5, 8};
    for (int q = 0; q < 11; ++q) {
        const double c = expected[q] < 0 ? 0.0 : 5.0 * expected[q] + 1;
        EXPECT_DOUBLE_EQ(back->GetSet(q)->GetValuesCMYK()[0], c) << q;
    }
    EXPECT_STREQ(back->GetSet(7)->GetName(), "1B4");
    EXPECT_STREQ(back->GetSet(10)->GetName(), "S8");
    EXPECT_EQ(d->GetSetCount(), 10);   // fillers are not added to the model
}

// The file a target's reference was made from goes into the header and reads back, so a
// target made again names it on its pages.
TEST(ReferenceWriter, SourceReferenceReadsBack)
{
    TempDir dir;
    auto d = Load(dir.Write("src.txt", Cgats("", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, {"1 1 2 3 4"})));
    // A reference loaded from a file without SOURCE_REFERENCE reports an empty property.
    EXPECT_EQ(d->SourceReferenceProperty(), "");
    // The quotes inside the name are written as apostrophes within the quoted header value, and
    // the apostrophes are what reads back.
    d->sourceReference = "Press \"4\" chart.txt";
    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    EXPECT_NE(ReadBytes(out).find("SOURCE_REFERENCE\t\"Press '4' chart.txt\""), std::string::npos) << ReadBytes(out);
    auto back = Load(out);
    EXPECT_EQ(back->SourceReferenceProperty(), "Press '4' chart.txt");
    EXPECT_EQ(back->GetSetCount(), 1);
}

TEST(ReferenceWriter, FindByIndexAndRgbFiller)
{
    TempDir dir;
    // The sample IDs arrive in the order 2, 1, 7.
    auto d = Load(dir.Write("rgb.txt", Cgats("", {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, {"2 10 20 30", "1 40 50 60", "7 1 1 1"})));
    d->setSaveOptions(true, false, false, 3, 1);
    const std::string out = dir.File("out.ref");
    // With the last argument true, position q holds the set whose ID is q + 1, so ID 1 comes
    // first. No set has ID 3, so the third position is a white RGB filler. The set with ID 7 is
    // not among the three sets read back.
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), true));
    auto back = Load(out);
    ASSERT_EQ(back->GetSetCount(), 3);
    EXPECT_DOUBLE_EQ(back->GetSet(0)->GetValuesRGB()[0], 40.0);   // the set with index 1
    EXPECT_DOUBLE_EQ(back->GetSet(1)->GetValuesRGB()[2], 30.0);   // index 2
    EXPECT_DOUBLE_EQ(back->GetSet(2)->GetValuesRGB()[1], 255.0);  // no index 3: white filler
    EXPECT_EQ(back->GetSet(2)->GetIndex(), 3);
}

// ---------------------------------------------------------------------------------------
// Failures and edge cases

TEST(ReferenceWriter, FailuresKeepExistingFiles)
{
    TempDir dir;
    auto d = Load(dir.Write("src.txt", Cgats("", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, {"1 1 2 3 4"})));
    // Every refusal says why.
    std::string reason;
    // A missing directory fails with the system's error text, and the writer does not create the
    // directory.
    EXPECT_FALSE(WriteReferenceFile(*d, nullptr, dir.File("missing/out.ref").c_str(), false, &reason));
    EXPECT_EQ(reason, "No such file or directory");
    // Both an empty path and a null path are refused; the reason argument may be left out.
    EXPECT_FALSE(WriteReferenceFile(*d, nullptr, "", false, &reason));
    EXPECT_EQ(reason, "no file name");
    EXPECT_FALSE(WriteReferenceFile(*d, nullptr, nullptr, false));

    // A reference with sets but nothing to write about them is refused.
    ReferenceFileData empty;
    // A set in a reference with no RGB, CMYK, ink or Lab data gives the writer nothing to write.
    // The refusal leaves the existing out.ref as it was.
    empty.AppendSet(new ReferenceFileSet(&empty, 0, false));
    const std::string out = dir.Write("out.ref", "previous content\n");
    EXPECT_FALSE(WriteReferenceFile(empty, nullptr, out.c_str(), false, &reason));
    EXPECT_EQ(reason, "the reference has no values to write for its sets");
    EXPECT_EQ(ReadBytes(out), "previous content\n");

    // Empty positions in a file without sample IDs could not be told from the patches.
    auto unnumbered = Load(dir.Write("unnumbered.txt", Cgats("", {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, {"1 2 3 4"})));
    ASSERT_FALSE(unnumbered->hasSampleID);
    // An empty position before set 0 cannot be marked without a SAMPLE_ID field, so this file is
    // refused, again without touching out.ref.
    unnumbered->printOrder = {-1, 0};
    EXPECT_FALSE(WriteReferenceFile(*unnumbered, nullptr, out.c_str(), false, &reason));
    EXPECT_EQ(reason, "the empty positions need a SAMPLE_ID field to be told from the patches");
    EXPECT_EQ(ReadBytes(out), "previous content\n");
    // Only the three files written by the test remain: no temporary copies and no directory for
    // the missing path.
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"out.ref", "src.txt", "unnumbered.txt"}));
}

TEST(ReferenceWriter, ZeroSetsAndOddNamesReadBack)
{
    TempDir dir;
    ReferenceFileData none;
    // A reference with no sets but an ID field writes a file that reads back with zero sets.
    none.hasSampleID = true;
    const std::string zero = dir.File("zero.ref");
    ASSERT_TRUE(WriteReferenceFile(none, nullptr, zero.c_str(), false));
    auto back = Load(zero);
    EXPECT_EQ(back->GetSetCount(), 0);

    // These names must come back as given: an empty quoted name, one starting with "#", one shaped
    // like a position label (10B12), and one with a space. The last set's K also checks that the
    // columns after the two-word name stay aligned.
    auto d = Load(dir.Write("names.txt", Cgats("", {"SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"},
                                               {"1 \"\" 1 1 1 1", "2 \"#hash\" 2 2 2 2", "3 10B12 3 3 3 3", "4 \"two words\" 4 4 4 4"})));
    ASSERT_EQ(d->GetSetCount(), 4);
    const std::string out = dir.File("names.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    auto names = Load(out);
    ASSERT_EQ(names->GetSetCount(), 4);
    EXPECT_STREQ(names->GetSet(0)->GetName(), "");
    EXPECT_STREQ(names->GetSet(1)->GetName(), "#hash");
    EXPECT_STREQ(names->GetSet(2)->GetName(), "10B12");
    EXPECT_STREQ(names->GetSet(3)->GetName(), "two words");
    EXPECT_DOUBLE_EQ(names->GetSet(3)->GetValuesCMYK()[3], 4.0);
}

// ---------------------------------------------------------------------------------------
// Channel information into a CGATS file

TEST(ChannelInfoStore, EntryText)
{
    // An entry is the quoted name, the word Lab and three values, each followed by a space, in six
    // significant digits as with %g. 65.1234567 gives 65.1235 and 50.0 gives 50, while very small
    // or large values switch to exponent form.
    const double lab[3] = {65.1234567, 50.0, -7.5};
    EXPECT_EQ(ChannelInfoEntry("Orange", lab), "\"Orange,Lab,65.1235 50 -7.5 \"");
    const double tiny[3] = {0.000012345, 123456789.0, 0.0};
    EXPECT_EQ(ChannelInfoEntry("X", tiny), "\"X,Lab,1.2345e-05 1.23457e+08 0 \"");
}

TEST(ChannelInfoStore, StoringTwiceLeavesOneSetOfLines)
{
    TempDir dir;
    // The source is the CMYK plus two inks fixture with a PLUS_1_COLOR line added before
    // NUMBER_OF_FIELDS; storing must remove that line.
    std::string source = ReadBytes(std::string(VANTREL_TEST_DATA_DIR) + "/reference/cgats/channelinfo_cmyk2.txt");
    source.insert(source.find("NUMBER_OF_FIELDS"), "PLUS_1_COLOR \"Orange|1|2|3\"\n");
    const std::string path = dir.Write("ref.txt", source);
    const std::string temp = path + ".temp";

    // Six entries: the four primaries and the two extra inks, Orange and Leaf. These six names are
    // what loads back.
    const double labs[6][3] = {{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}, {66.5, 51, 71}, {40, -45, 30}};
    const char* const names[6] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Leaf"};
    std::vector<std::string> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(ChannelInfoEntry(names[i], labs[i]));

    for (int round = 0; round < 2; ++round) {
        // The result is written beside the reference as path + ".temp", and the test reads that
        // copy.
        ASSERT_TRUE(StoreChannelInfo(path.c_str(), entries)) << round;
        const std::string stored = ReadBytes(temp);
        std::vector<std::string> lines;
        std::stringstream ss(stored);
        // getline splits only at '\n', so each ChannelInfo line keeps its '\r', while the stored
        // file still ends with '\n'.
        for (std::string line; std::getline(ss, line);)
            lines.push_back(line);
        int channelLines = 0;
        for (const std::string& line : lines) {
            channelLines += line.rfind("ChannelInfo", 0) == 0;
            EXPECT_NE(line.rfind("PLUS_", 0), 0u) << line;
        }
        // Round 1 runs on a file that already has round 0's lines. Still finding exactly six
        // ChannelInfo lines shows that old lines are replaced rather than added to.
        EXPECT_EQ(channelLines, 6) << round;
        ASSERT_GE(lines.size(), 10u);
        // The entries appear in order from the fifth line, after the fixture's first four lines.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(lines[4 + i], "ChannelInfo" + std::to_string(i) + "\t" + entries[i] + "\r") << round;
        EXPECT_EQ(stored.back(), '\n');

        auto d = Load(temp);
        ASSERT_EQ(d->extraChannelCount, 2);
        EXPECT_EQ(d->GetColorantNames(), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange", "Leaf"}));
        ASSERT_EQ(d->colorantLab.size(), 6u);
        EXPECT_DOUBLE_EQ(d->colorantLab[4].L, 66.5);
        EXPECT_DOUBLE_EQ(d->colorantLab[5].a, -45.0);
        ASSERT_EQ(d->GetSetCount(), 2);

        // Round 0 shows the reference itself left as it was. Renaming the copy over it makes round
        // 1 store into an already-updated file.
        if (round == 0) {
            // The reference itself is untouched; the update then puts the copy in place.
            EXPECT_EQ(ReadBytes(path), source);
            ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
        }
    }
}

TEST(ChannelInfoStore, ShortHeaderKeepsDataFormatIntact)
{
    TempDir dir;
    const std::string path = dir.Write("short.txt", "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID INKA\nEND_DATA_FORMAT\n"
                                                    "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 50\nEND_DATA\n");
    const double lab[3] = {60, 10, 20};
    ASSERT_TRUE(StoreChannelInfoCgats(path.c_str(), {ChannelInfoEntry("Ink", lab)}));
    const std::string stored = ReadBytes(path + ".temp");
    // With only two lines before BEGIN_DATA_FORMAT, the entry goes directly above that line with a
    // CRLF ending, and the data format lines follow unchanged.
    EXPECT_EQ(stored.rfind("CGATS.17\nNUMBER_OF_FIELDS 2\nChannelInfo0\t\"Ink,Lab,60 10 20 \"\r\nBEGIN_DATA_FORMAT\n", 0), 0u) << stored;
    auto d = Load(path + ".temp");
    ASSERT_EQ(d->extraChannelCount, 1);
    EXPECT_EQ(d->GetColorantNames(), std::vector<std::string>{"Ink"});
    EXPECT_TRUE(d->hasChannelInfo);
}

TEST(ChannelInfoStore, DispatchAndFailures)
{
    TempDir dir;
    const double lab[3] = {60, 10, 20};
    const std::vector<std::string> entries = {ChannelInfoEntry("Ink", lab)};

    // First line "<...": the CxF3 variant, which refuses a document without its
    // custom resources and leaves no copy, not even an older one.
    const std::string xml = dir.Write("ref.cxf", "  <?xml version=\"1.0\"?>\n<cc:CxF><cc:Other/></cc:CxF>\n");
    WriteBytes(xml + ".temp", "stale");
    EXPECT_FALSE(StoreChannelInfo(xml.c_str(), entries));
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"ref.cxf"});

    // For a reference that does not exist, both entry points fail and its stale .temp is removed
    // as well, leaving only ref.cxf.
    const std::string missing = dir.File("missing.txt");
    WriteBytes(missing + ".temp", "stale");
    EXPECT_FALSE(StoreChannelInfo(missing.c_str(), entries));
    EXPECT_FALSE(StoreChannelInfoCgats(missing.c_str(), entries));
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"ref.cxf"});
    // A null path is refused.
    EXPECT_FALSE(StoreChannelInfo(nullptr, entries));
}
}   // namespace
