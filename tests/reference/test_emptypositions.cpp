// Tests of telling the filler rows of a saved reference from its printed patches: files
// with the EMPTY_SAMPLE_IDS header line (as the writer makes them now), files saved before
// it (fillers recognised by ID = position + 1, their cell name and paper values), and every
// file whose rows cannot be told apart, which must be refused with its reason.
#include "ReferenceTestSupport.h"

#include "EmptyPositions.h"
#include "ReferenceFileData.h"
#include "ReferenceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using referencetest::ReadBytes;
using referencetest::TempDir;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new referencetest::ColorEnvironment);

// A CMYK reference with the given header lines and rows "ID NAME C M Y K".
std::string Cmyk(const std::string& header, const std::vector<std::string>& rows)
{
    std::string s = "CGATS.17\n" + header + "NUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                    "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS " +
                    std::to_string(rows.size()) + "\nBEGIN_DATA\n";
    for (const std::string& r : rows)
        s += r + "\n";
    return s + "END_DATA\n";
}

std::unique_ptr<ReferenceFileData> Load(TempDir& dir, const std::string& text)
{
    auto d = std::make_unique<ReferenceFileData>(ReferenceFlavour::ReportLibrary);
    const std::string path = dir.Write("ref.txt", text);
    EXPECT_TRUE(d->loadReferenceFileData(nullptr, path.c_str(), false)) << text;
    return d;
}

std::string Flags(const std::vector<bool>& empty)
{
    std::string s;
    for (bool e : empty)
        s += e ? 'E' : 'P';
    return s;
}

// Ten patches column by column on a 4 x 3 page, the last column holding one: positions 7
// ("1B4") and 11 are empty, and 11 lies beyond the last printed position, so the file has
// eleven rows with one filler. Printed IDs are 1-10 in placing order; a legacy filler took
// the ID 8 = position + 1, which patch 8 also has.
const std::vector<std::string> kLegacyRows = {
    "1 \"1A1\" 10 0 0 0", "4 \"1A2\" 40 0 0 0", "7 \"1A3\" 70 0 0 0", "10 \"1A4\" 90 0 0 0",
    "2 \"1B1\" 20 0 0 0", "5 \"1B2\" 50 0 0 0", "8 \"1B3\" 80 0 0 0", "8 \"1B4\" 0 0 0 0",
    "3 \"1C1\" 30 0 0 0", "6 \"1C2\" 60 0 0 0", "9 \"1C3\" 85 0 0 0"};

struct Case
{
    const char* what;
    std::string text;
    int printed;
    bool ok;
    const char* flags;        // expected filler flags when ok
    const char* reasonPart;   // expected in the reason when not ok
};

TEST(EmptyPositions, TellsFillersFromPatchesOrSaysWhyNot)
{
    std::vector<std::string> keyed = kLegacyRows;
    keyed[7] = "11 \"1B4\" 0 0 0 0";
    std::vector<std::string> paperPatch = kLegacyRows;
    paperPatch[5] = "6 \"1B2\" 0 0 0 0";   // a printed patch of paper white, legacy ID = position + 1
    std::vector<std::string> ownNames = kLegacyRows;
    ownNames[7] = "8 \"Cyan 80\" 0 0 0 0";   // not the name the writer gives a filler
    const Case cases[] = {
        {"keyword, printed count known", Cmyk("EMPTY_SAMPLE_IDS \"11-11\"\n", keyed), 10, true, "PPPPPPPEPPP", ""},
        {"keyword, printed count unknown", Cmyk("EMPTY_SAMPLE_IDS \"11-11\"\n", keyed), -1, true, "PPPPPPPEPPP", ""},
        {"keyword, other printed count", Cmyk("EMPTY_SAMPLE_IDS \"11-11\"\n", keyed), 9, false, "",
         "leaves 10 printed patches, not 9"},
        {"keyword that is no range", Cmyk("EMPTY_SAMPLE_IDS \"eleven\"\n", keyed), 10, false, "", "not a range"},
        {"keyword range with a missing ID", Cmyk("EMPTY_SAMPLE_IDS \"11-12\"\n", keyed), 10, false, "",
         "1 row has such a sample ID"},
        {"keyword ID on two rows", Cmyk("EMPTY_SAMPLE_IDS \"8-8\"\n", kLegacyRows), 10, false, "", "listed twice"},
        {"legacy file, printed count known", Cmyk("", kLegacyRows), 10, true, "PPPPPPPEPPP", ""},
        {"legacy file, as many rows as patches", Cmyk("", kLegacyRows), 11, true, "PPPPPPPPPPP", ""},
        {"legacy file, printed count unknown", Cmyk("", kLegacyRows), -1, true, "PPPPPPPPPPP", ""},
        {"legacy file, fewer rows than patches", Cmyk("", kLegacyRows), 12, false, "", "11 sets for 12 printed"},
        {"legacy file, a paper patch looks like a filler", Cmyk("", paperPatch), 10, false, "",
         "2 rows look like an empty position"},
        {"legacy file, filler renamed", Cmyk("", ownNames), 10, false, "", "0 rows look like an empty position"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto d = Load(dir, c.text);
        std::vector<bool> empty;
        std::string reason;
        const bool ok = EmptyPositions::Find(*d, 4, 3, c.printed, empty, reason);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << reason;
        if (c.ok && ok) {
            EXPECT_EQ(Flags(empty), c.flags) << c.what;
        }
        if (!c.ok) {
            EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.what << ": " << reason;
        }
    }
}

// RGB fillers are white; a file with Lab gives its fillers no Lab.
TEST(EmptyPositions, LegacyRgbFillersAreWhiteWithoutLab)
{
    TempDir dir;
    const std::string text = "CGATS.17\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
                             "SAMPLE_ID SAMPLE_NAME RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                             "NUMBER_OF_SETS 3\nBEGIN_DATA\n"
                             "1 \"1A1\" 255 255 255 95 0 -2\n"   // a printed white patch keeps its Lab
                             "2 \"1A2\" 255 255 255 255 255 255\n"
                             "2 \"1A3\" 10 20 30 40 5 5\nEND_DATA\n";
    auto d = Load(dir, text);
    std::vector<bool> empty;
    std::string reason;
    ASSERT_TRUE(EmptyPositions::Find(*d, 3, 1, 2, empty, reason)) << reason;
    EXPECT_EQ(Flags(empty), "PEP");
}

// The writer numbers fillers above every printed ID and names them in the header, so the
// file it writes tells its fillers apart even where a legacy file could not (a printed
// paper-white patch with the ID of its position).
TEST(EmptyPositions, WhatTheWriterWritesReadsBack)
{
    TempDir dir;
    std::vector<std::string> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(std::to_string(i + 1) + " \"" + (i == 5 ? std::string("1B2") : "S" + std::to_string(i)) + "\" " +
                       std::to_string(i == 5 ? 0 : 5 * i + 1) + " 0 0 0");
    auto d = Load(dir, Cmyk("", rows));
    d->hasSampleID = true;
    d->hasSampleName = true;
    d->setSaveOptions(false, false, false, 4, 3);
    d->printOrder = {0, 3, 6, 9, 1, 5, 7, -1, 2, 4, 8, -1};   // set 5 (paper) at position 5 keeps ID 6
    const std::string out = dir.File("out.ref");
    ASSERT_TRUE(WriteReferenceFile(*d, nullptr, out.c_str(), false));
    auto back = std::make_unique<ReferenceFileData>(ReferenceFlavour::Application);
    ASSERT_TRUE(back->loadReferenceFileData(nullptr, out.c_str(), false));
    ASSERT_EQ(back->GetSetCount(), 11);
    std::vector<bool> empty;
    std::string reason;
    ASSERT_TRUE(EmptyPositions::Find(*back, 4, 3, 10, empty, reason)) << reason << "\n" << ReadBytes(out);
    EXPECT_EQ(Flags(empty), "PPPPPPPEPPP");
    EXPECT_EQ(back->GetSet(7)->GetIndex(), 11);
    std::vector<int> ids;
    for (int i = 0; i < back->GetSetCount(); ++i)
        ids.push_back(back->GetSet(i)->GetIndex());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a sample ID is used twice";
}
}   // namespace
