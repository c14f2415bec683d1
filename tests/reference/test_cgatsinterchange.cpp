// Tests of the CGATS reader on files of other colour tools: ArgyllCMS charts and measurements
// (device values in per cent, more than one table), every number form strtod reads in data
// cells and header counts (also under a locale with a decimal comma), and refusals in the
// suite's words with file, line and field. Files made by the ArgyllCMS tools are read back
// and compared with their text, parsed here on its own.
#include "ReferenceTestSupport.h"

#include "ReferenceFileData.h"
#include "ReferenceWriter.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using referencetest::ReadBytes;
using referencetest::TempDir;

// Checks how the CGATS reader, through ReferenceFileData in both of its flavours, reads files from
// the ArgyllCMS tools and other CGATS text. It also checks which numbers it accepts or refuses,
// and how it words each refusal. Each test writes a text into a TempDir, loads it with Load, and
// compares the sets' values or the exact loadError against expectations spelled out in the test.
// ReadTextTable parses a file's first table independently of the reader, so that files made or
// saved by tools can be compared with their own text. CommaLocale switches the process to a locale
// with a decimal comma for one test and restores the previous locale when it goes out of scope.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new referencetest::ColorEnvironment);

constexpr ReferenceFlavour kApp = ReferenceFlavour::Application;
constexpr ReferenceFlavour kLib = ReferenceFlavour::ReportLibrary;
// Every case loops over both flavours, so each expectation must hold for the application and for
// the report library alike.
const ReferenceFlavour kBothFlavours[] = {kApp, kLib};

// Used only to label failure messages with the flavour under test.
const char* Name(ReferenceFlavour f) { return f == kApp ? "application" : "report library"; }

// Loads without computing Lab, so every value is the one read.
std::unique_ptr<ReferenceFileData> Load(const std::string& path, ReferenceFlavour flavour, bool& ok)
{
    // The object is returned even when loading fails, so callers can still check loadError and
    // that GetSetCount is 0 on a refusal.
    auto d = std::make_unique<ReferenceFileData>(flavour);
    // Set before loading, so the Lab and XYZ a set holds are the file's numbers and not values
    // computed from device data.
    d->computeLabOnLoad = false;
    ok = d->loadReferenceFileData(nullptr, path.c_str(), false);
    return d;
}

using referencetest::Cgats;

// The first table of a CGATS text, read here without the reader: field names and the cells
// of each row, quotes removed.
struct TextTable
{
    // Collects every word between BEGIN_DATA_FORMAT and END_DATA_FORMAT, so a format spread over
    // several lines yields one list in file order.
    std::vector<std::string> fields;
    // Cells are split at whitespace only, so each row has as many cells as the file's line has
    // words.
    std::vector<std::vector<std::string>> rows;

    // Returns the index of the first field with that exact name, or -1 when there is none; callers
    // test for >= 0 before indexing a row.
    int Column(const std::string& field) const
    {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == field)
                return static_cast<int>(i);
        return -1;
    }
};

// A small state machine. Header moves to Format at BEGIN_DATA_FORMAT and back at END_DATA_FORMAT.
// BEGIN_DATA enters Data only once fields are known. END_DATA moves to Done, which ends the loop,
// so later tables (kArgyllRgbChart's INDEX table, kArgyllRgbMeasured's CAL table) are never read.
TextTable ReadTextTable(const std::string& text)
{
    TextTable t;
    std::istringstream lines(text);
    std::string line;
    enum { Header, Format, Data, Done } place = Header;
    // Stops at the end of the text even if END_DATA is missing; rows read so far are kept.
    while (place != Done && std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> cells;
        for (std::string w; words >> w;) {
            // Strips quotes only when the word both starts and ends with one, so "\"A1\"" becomes
            // A1 while a lone quote stays as written.
            if (w.size() >= 2 && w.front() == '"' && w.back() == '"')
                w = w.substr(1, w.size() - 2);
            cells.push_back(w);
        }
        // Blank lines do not change state, matching the empty lines between blocks in the
        // ArgyllCMS texts.
        if (cells.empty())
            continue;
        if (place == Header && cells[0] == "BEGIN_DATA_FORMAT") {
            place = Format;
        } else if (place == Format) {
            if (cells[0] == "END_DATA_FORMAT")
                place = Header;
            else
                t.fields.insert(t.fields.end(), cells.begin(), cells.end());
        } else if (place == Header && cells[0] == "BEGIN_DATA" && !t.fields.empty()) {
            place = Data;
        } else if (place == Data) {
            if (cells[0] == "END_DATA")
                place = Done;
            else
                t.rows.push_back(cells);
        }
    }
    return t;
}

// No check of where strtod stopped: a cell that is not a number gives 0. strtod reads in the
// locale in effect, which CommaLocale restores when it is destroyed.
double Number(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

bool OnPath(const char* tool)
{
    // The shell's command -v exits 0 only when the tool is found; all output is discarded. The
    // tool name goes into the command unquoted, and callers pass only fixed names.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// ---------------------------------------------------------------------------------------
// ArgyllCMS files: device values in per cent

// Written in the ArgyllCMS layout: identifier line CTI1/CTI2/CTI3 with trailing blanks,
// KEYWORD lines, a second table that is not the patches.
const char kArgyllRgbChart[] =
    "CTI1   \n\nDESCRIPTOR \"Argyll Calibration Target chart information 1\"\nORIGINATOR \"Argyll targen\"\n"
    "CREATED \"Mon Mar  3 10:00:00 2025\"\nKEYWORD \"APPROX_WHITE_POINT\"\n"
    "APPROX_WHITE_POINT \"95.045000 100.000000 108.905000\"\nCOLOR_REP \"RGB\"\n"
    "KEYWORD \"WHITE_COLOR_PATCHES\"\nWHITE_COLOR_PATCHES \"1\"\n\n"
    "NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z \nEND_DATA_FORMAT\n\n"
    "NUMBER_OF_SETS 4\nBEGIN_DATA\n"
    "1 100.00 100.00 100.00 95.045 100.00 108.91 \n"
    "2 50.000 0.00000 25.000 20.000 10.000 5.0000 \n"
    "3 0.00000 0.00000 0.00000 1 1 1 \n"
    "4 61.160 12.500 1.0000 17.000 8.4000 9.88736e-05 \n"
    "END_DATA\n\n"
    "CTI1   \n\nDESCRIPTOR \"Argyll Calibration Target chart information 1\"\nORIGINATOR \"Argyll targen\"\n"
    "DENSITY_EXTREME_VALUES \"2\"\n\n"
    "NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nINDEX RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z \nEND_DATA_FORMAT\n\n"
    "NUMBER_OF_SETS 2\nBEGIN_DATA\n0 100 0.00000 0.00000 41.2 21.3 1.9 \n1 0.00000 0.00000 100 18.0 7.2 95.0 \nEND_DATA\n";

// The measurement table comes first and is the one read; the second CAL table runs from 0 to 1 and
// must not add sets, so three sets are expected.
const char kArgyllRgbMeasured[] =
    "CTI3   \n\nDESCRIPTOR \"Argyll Calibration Target chart information 3\"\nORIGINATOR \"Argyll chartread\"\n"
    "KEYWORD \"DEVICE_CLASS\"\nDEVICE_CLASS \"DISPLAY\"\nCOLOR_REP \"RGB_LAB\"\n\n"
    "NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B \nEND_DATA_FORMAT\n\n"
    "NUMBER_OF_SETS 3\nBEGIN_DATA\n"
    "1 100.00 100.00 100.00 100.00 0.0000 0.0000 \n"
    "2 100.00 0.00000 0.00000 53.241 80.092 67.203 \n"
    "3 20.000 40.000 80.000 41.000 9.5000 -49.000 \n"
    "END_DATA\n\n"
    "CAL    \n\nDESCRIPTOR \"Argyll Device Calibration State\"\nORIGINATOR \"Argyll dispcal\"\nCOLOR_REP \"RGB\"\n\n"
    "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nRGB_I RGB_R RGB_G RGB_B \nEND_DATA_FORMAT\n\n"
    "NUMBER_OF_SETS 2\nBEGIN_DATA\n0.00000 0.00000 0.00000 0.00000 \n1.00000 1.00000 1.00000 1.00000 \nEND_DATA\n";

// SAMPLE_LOC holds quoted cells, which must become the sets' old names without their quotes
// (checked as "A2" below).
const char kArgyllCmykLocated[] =
    "CTI2   \n\nDESCRIPTOR \"Argyll Calibration Target chart information 2\"\nORIGINATOR \"Argyll printtarg\"\n"
    "KEYWORD \"SAMPLE_LOC\"\nCOLOR_REP \"CMYK\"\n\n"
    "NUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z \n"
    "END_DATA_FORMAT\n\nNUMBER_OF_SETS 2\nBEGIN_DATA\n"
    "1 \"A1\" 0.00000 0.00000 0.00000 0.00000 96.42 100 82.49 \n"
    "2 \"A2\" 100 50.000 0.00000 12.500 3.1 2.7 1.5 \n"
    "END_DATA\n";

// The O and G columns after CMYK are expected as two extra channels named Orange and Green, kept
// in per cent like CMYK.
const char kArgyllSixInks[] =
    "CTI1   \n\nDESCRIPTOR \"Argyll Calibration Target chart information 1\"\nORIGINATOR \"Argyll targen\"\n"
    "COLOR_REP \"CMYKOG\"\n\n"
    "NUMBER_OF_FIELDS 10\nBEGIN_DATA_FORMAT\n"
    "SAMPLE_ID CMYKOG_C CMYKOG_M CMYKOG_Y CMYKOG_K CMYKOG_O CMYKOG_G XYZ_X XYZ_Y XYZ_Z \nEND_DATA_FORMAT\n\n"
    "NUMBER_OF_SETS 2\nBEGIN_DATA\n"
    "1 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 96.42 100 82.49 \n"
    "2 0.180086 46.5285 0.00000 43.5966 100 68.135 3.94833 3.46008 0.0811053 \n"
    "END_DATA\n";

const char kArgyllDisplayGrey[] =
    "CTI1   \n\nDESCRIPTOR \"Argyll Calibration Target chart information 1\"\nCOLOR_REP \"W\"\n\n"
    "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID GRAY_W XYZ_X XYZ_Y XYZ_Z \nEND_DATA_FORMAT\n\n"
    "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 0.00000 1 1 1 \n2 100 95.1 100 108.8 \nEND_DATA\n";

// One ArgyllCMS or plain file, with either the values the model should hold after loading or the
// exact refusal.
struct PercentCase
{
    const char* what;
    std::string text;
    // Expected isRGB; when true the device values are compared with GetValuesRGB, otherwise with
    // GetValuesCMYK.
    bool rgb;
    bool cmyk;
    // Expected names of the channels beyond CMYK, in column order; empty when there are none.
    std::vector<std::string> inks;
    std::vector<std::vector<double>> device;   // per set: RGB (0-255) or CMYK, then the inks
    std::string refusal;                       // the whole message when the file is refused
};

// RGB of an ArgyllCMS file is per cent and reads on the suite's 0-255 scale; CMYK and inks
// are per cent already. Only the first table is read. Other files are not guessed at.
TEST(CgatsPercentFiles, ArgyllDeviceValuesOnTheSuiteScale)
{
    // ArgyllCMS RGB is scaled by 255/100: 50 gives 127.5, 25 gives 63.75, 61.160 gives 155.958,
    // 12.5 gives 31.875 and 1 gives 2.55. Plain CGATS is not scaled, so 100 stays 100, even when a
    // DESCRIPTOR mentions CTI1 on a later line.
    const PercentCase cases[] = {
        {"RGB chart with a second table", kArgyllRgbChart, true, false, {},
         {{255, 255, 255}, {127.5, 0, 63.75}, {0, 0, 0}, {155.958, 31.875, 2.55}}, ""},
        {"RGB measurement with a calibration table", kArgyllRgbMeasured, true, false, {},
         {{255, 255, 255}, {255, 0, 0}, {51, 102, 204}}, ""},
        {"CMYK chart with locations", kArgyllCmykLocated, false, true, {}, {{0, 0, 0, 0}, {100, 50, 0, 12.5}}, ""},
        {"CMYK plus orange and green", kArgyllSixInks, false, true, {"Orange", "Green"},
         {{0, 0, 0, 0, 0, 0}, {0.180086, 46.5285, 0, 43.5966, 100, 68.135}}, ""},
        {"plain CGATS RGB", Cgats("ORIGINATOR \"Argyll targen\"\n", {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, {"1 100 100 100", "2 50 0 25"}),
         true, false, {}, {{100, 100, 100}, {50, 0, 25}}, ""},
        {"plain CGATS naming CTI1 after the first line",
         Cgats("DESCRIPTOR \"CTI1 chart\"\n", {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, {"1 100 100 100"}), true, false, {},
         {{100, 100, 100}}, ""},
        {"display grey", kArgyllDisplayGrey, false, false, {}, {},
         "chart.ti1: line 8, field GRAY_W is display grey (100 is white), not an ink"},
    };
    for (const PercentCase& c : cases) {
        // A fresh directory per case, so each file is named chart.ti1 and refusals are expected to
        // begin with that name.
        TempDir dir;
        const std::string path = dir.Write("chart.ti1", c.text);
        for (ReferenceFlavour f : kBothFlavours) {
            const std::string where = std::string(c.what) + " (" + Name(f) + ")";
            bool ok = false;
            auto d = Load(path, f, ok);
            // A refusal must also leave no sets behind, not just report failure.
            if (!c.refusal.empty()) {
                EXPECT_FALSE(ok) << where;
                EXPECT_EQ(d->loadError, c.refusal) << where;
                EXPECT_EQ(d->GetSetCount(), 0) << where;
                continue;
            }
            // ASSERT, because the set and channel lookups below would index past what was loaded
            // if loading had failed.
            ASSERT_TRUE(ok) << where << ": " << d->loadError;
            EXPECT_EQ(d->isRGB, c.rgb) << where;
            EXPECT_EQ(d->isCMYK, c.cmyk) << where;
            // Checked before reading channelNames, so k stays within the channels that exist.
            ASSERT_EQ(d->extraChannelCount, static_cast<int>(c.inks.size())) << where;
            for (std::size_t k = 0; k < c.inks.size(); ++k)
                EXPECT_EQ(d->channelNames[k].value_or(""), c.inks[k]) << where;
            ASSERT_EQ(d->GetSetCount(), static_cast<int>(c.device.size())) << where;
            for (std::size_t r = 0; r < c.device.size(); ++r) {
                const ReferenceFileSet* s = d->GetSet(static_cast<int>(r));
                // Values at positions below n (3 for RGB, 4 for CMYK) come from the device array
                // and the rest from NColor at k - n; for the six-ink case, k = 4 reads NColor[0],
                // expected to be 100.
                const double* base = c.rgb ? s->GetValuesRGB() : s->GetValuesCMYK();
                const std::size_t n = c.rgb ? 3 : 4;
                for (std::size_t k = 0; k < c.device[r].size(); ++k) {
                    const double got = k < n ? base[k] : s->GetValuesNColor()[k - n];
                    EXPECT_DOUBLE_EQ(got, c.device[r][k]) << where << " set " << r << " value " << k;
                }
            }
        }
    }

    // What the model stores beside the values: device bytes and words, Lab and XYZ as read.
    TempDir dir;
    bool ok = false;
    auto chart = Load(dir.Write("chart.ti1", kArgyllRgbChart), kApp, ok);
    ASSERT_TRUE(ok) << chart->loadError;
    const ReferenceFileSet* white = chart->GetSet(0);
    const ReferenceFileSet* half = chart->GetSet(1);
    // The 8-bit form of 127.5 is cut to 127, not rounded to 128.
    EXPECT_EQ(white->GetColors8Bit()[0], 255);
    // 255 * 257 = 65535, the top of the 16-bit range.
    EXPECT_EQ(white->GetColors16Bit()[2], 65535);
    EXPECT_EQ(half->GetColors8Bit()[0], 127);
    EXPECT_EQ(half->GetColors16Bit()[0], 32767);   // 127.5 * 257, cut
    EXPECT_DOUBLE_EQ(white->GetValuesXYZ()[2], 108.91);
    // An exponent-form XYZ value that small is kept exactly as read.
    EXPECT_DOUBLE_EQ(chart->GetSet(3)->GetValuesXYZ()[2], 9.88736e-05);
    auto measured = Load(dir.Write("measured.ti3", kArgyllRgbMeasured), kLib, ok);
    ASSERT_TRUE(ok) << measured->loadError;
    // Lab from an ArgyllCMS measurement is read as written, sign included.
    EXPECT_DOUBLE_EQ(measured->GetSet(2)->GetValuesLAB()[2], -49.0);
    auto located = Load(dir.Write("located.ti2", kArgyllCmykLocated), kApp, ok);
    ASSERT_TRUE(ok) << located->loadError;
    // The quoted SAMPLE_LOC cell "A2" becomes the set's old name without quotes.
    EXPECT_STREQ(located->GetSet(1)->GetOldName(), "A2");
}

// The reference saved from an ArgyllCMS chart is in the suite's convention: white is 255 in
// the written text, and the saved file reads back as it was saved.
TEST(CgatsPercentFiles, SavedReferenceHoldsTheSuiteScale)
{
    TempDir dir;
    bool ok = false;
    auto chart = Load(dir.Write("chart.ti1", kArgyllRgbChart), kApp, ok);
    ASSERT_TRUE(ok) << chart->loadError;
    // Only a path; WriteReferenceFile creates the file.
    const std::string saved = dir.File("chart.ref");
    ASSERT_TRUE(WriteReferenceFile(*chart, nullptr, saved.c_str(), false));

    const std::string text = ReadBytes(saved);
    // rfind with position 0 tests whether the text starts with CGATS.17.
    EXPECT_EQ(text.rfind("CGATS.17", 0), 0u) << text;
    // Parsed here without the reader, so the check covers the written text itself.
    const TextTable table = ReadTextTable(text);
    const int r = table.Column("RGB_R");
    const int b = table.Column("RGB_B");
    ASSERT_GE(r, 0) << text;
    ASSERT_GE(b, 0) << text;
    ASSERT_EQ(table.rows.size(), 4u) << text;
    // Compared as text: white must be written as the whole number 255, not in per cent and not
    // with decimals.
    EXPECT_EQ(table.rows[0][static_cast<std::size_t>(r)], "255");
    EXPECT_EQ(table.rows[0][static_cast<std::size_t>(b)], "255");
    // Half of 255 and a quarter of 255 keep their fractions in the written text.
    EXPECT_EQ(Number(table.rows[1][static_cast<std::size_t>(r)]), 127.5);
    EXPECT_EQ(Number(table.rows[1][static_cast<std::size_t>(b)]), 63.75);

    // The saved file starts with CGATS.17 and not CTI, so it must not be scaled again; if it were,
    // 255 would read back as 650.25.
    auto back = Load(saved, kApp, ok);
    ASSERT_TRUE(ok) << back->loadError;
    ASSERT_EQ(back->GetSetCount(), 4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(back->GetSet(i)->GetValuesRGB()[k], chart->GetSet(i)->GetValuesRGB()[k]) << i << " " << k;
}

// Charts and measurements made by the ArgyllCMS tools themselves: every device value, XYZ
// and location is what the file says, RGB on the 0-255 scale.
TEST(CgatsPercentFiles, ArgyllToolFilesReadAsTheToolWroteThem)
{
    for (const char* tool : {"targen", "printtarg", "fakeread"}) {
        // GTEST_SKIP returns from the test, so the first missing tool skips everything that
        // follows.
        if (!OnPath(tool))
            GTEST_SKIP() << "ArgyllCMS tool " << tool << " is not installed (Debian package argyll)";
    }
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // Each command runs in the temporary directory, so the tools' output files land there; the
    // path is put in single quotes for the shell.
    const std::string in = "cd '" + dir.path() + "' && ";
    // An sRGB and the suite's CMYK profile for fakeread to measure the charts with (version 2:
    // the version fakeread reads).
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    ASSERT_NE(srgb, nullptr);
    // Saved as version 2.1 before writing, because the setting only affects the file written
    // afterwards.
    cmsSetProfileVersion(srgb, 2.1);
    ASSERT_TRUE(cmsSaveProfileToFile(srgb, dir.File("srgb.icc").c_str()));
    // The profile handle is closed once written; fakeread reads the file, not the handle.
    cmsCloseProfile(srgb);
    // The suite's embedded CMYK profile bytes are written unchanged as cmyk.icc.
    dir.Write("cmyk.icc", std::string(reinterpret_cast<const char*>(EmbeddedProfiles::OutputCMYK()),
                                      EmbeddedProfiles::OutputCMYKSize()));
    // Order matters: each targen must make its base file before fakeread or printtarg on the same
    // name uses it.
    const char* const commands[] = {
        "targen -d3 -f24 rgb",          // video RGB chart: rgb.ti1
        "targen -d3 -f24 rgbm",         // the same to measure: rgbm.ti3
        "fakeread srgb.icc rgbm",
        "targen -d4 -f24 cmyk",         // CMYK chart laid out for an instrument: cmyk.ti2
        "printtarg -ii1 -pA4 cmyk",
        "targen -d4 -f24 cmykm",        // CMYK measured through the suite's profile: cmykm.ti3
        "fakeread cmyk.icc cmykm",
        "targen -d9 -f16 inks",         // CMYK plus orange and green: inks.ti1
    };
    for (const char* command : commands)
        ASSERT_EQ(std::system((in + command + " >/dev/null 2>&1").c_str()), 0) << command;

    const struct
    {
        const char* file;
        // Also gives the number of extra channels: fields beyond RGB's 3 or CMYK's 4.
        std::vector<std::string> device;   // fields in model order: RGB or CMYK, then inks
        bool rgb;
    } files[] = {
        {"rgb.ti1", {"RGB_R", "RGB_G", "RGB_B"}, true},
        {"rgbm.ti3", {"RGB_R", "RGB_G", "RGB_B"}, true},
        {"cmyk.ti2", {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, false},
        {"cmykm.ti3", {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, false},
        {"inks.ti1", {"CMYKOG_C", "CMYKOG_M", "CMYKOG_Y", "CMYKOG_K", "CMYKOG_O", "CMYKOG_G"}, false},
    };
    for (const auto& f : files) {
        const std::string path = dir.File(f.file);
        const std::string text = ReadBytes(path);
        // Each file must start with CTI, the first-line form that makes the reader treat values as
        // ArgyllCMS per cent.
        ASSERT_EQ(text.compare(0, 3, "CTI"), 0) << f.file;
        const TextTable table = ReadTextTable(text);
        ASSERT_FALSE(table.rows.empty()) << f.file;
        for (ReferenceFlavour flavour : kBothFlavours) {
            const std::string where = std::string(f.file) + " (" + Name(flavour) + ")";
            bool ok = false;
            auto d = Load(path, flavour, ok);
            ASSERT_TRUE(ok) << where << ": " << d->loadError;
            EXPECT_EQ(d->isRGB, f.rgb) << where;
            EXPECT_EQ(d->isCMYK, !f.rgb) << where;
            // For inks.ti1 this is 6 - 4 = 2 extra channels; for the RGB and CMYK files, 0.
            EXPECT_EQ(d->extraChannelCount, static_cast<int>(f.device.size()) - (f.rgb ? 3 : 4)) << where;
            // Only the first table counts, the same table ReadTextTable reads.
            ASSERT_EQ(d->GetSetCount(), static_cast<int>(table.rows.size())) << where;
            const int id = table.Column("SAMPLE_ID");
            const int loc = table.Column("SAMPLE_LOC");
            const int xyz = table.Column("XYZ_X");
            for (std::size_t r = 0; r < table.rows.size(); ++r) {
                const std::vector<std::string>& row = table.rows[r];
                const ReferenceFileSet* s = d->GetSet(static_cast<int>(r));
                const std::string at = where + " row " + std::to_string(r + 1);
                for (std::size_t k = 0; k < f.device.size(); ++k) {
                    const int col = table.Column(f.device[k]);
                    ASSERT_GE(col, 0) << at << " " << f.device[k];
                    const double inFile = Number(row[static_cast<std::size_t>(col)]);
                    const std::size_t n = f.rgb ? 3 : 4;
                    const double got = k < n ? (f.rgb ? s->GetValuesRGB()[k] : s->GetValuesCMYK()[k])
                                             : s->GetValuesNColor()[k - n];
                    // RGB is expected at inFile * 255 / 100 and every other device value as
                    // written; for example, 50 in the file is 127.5 in the model.
                    EXPECT_DOUBLE_EQ(got, f.rgb ? inFile * 255.0 / 100.0 : inFile) << at << " " << f.device[k];
                }
                if (id >= 0) {
                    // The old index is the SAMPLE_ID cell read as a whole number with atoi.
                    EXPECT_EQ(s->GetOldIndex(), std::atoi(row[static_cast<std::size_t>(id)].c_str())) << at;
                }
                if (loc >= 0) {
                    EXPECT_EQ(s->GetOldName(), row[static_cast<std::size_t>(loc)]) << at;
                }
                // The three XYZ columns are taken to follow XYZ_X in order; when there is no XYZ_X
                // the loop does not run.
                for (int k = 0; xyz >= 0 && k < 3; ++k)
                    EXPECT_DOUBLE_EQ(s->GetValuesXYZ()[k], Number(row[static_cast<std::size_t>(xyz + k)])) << at;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Numbers

// Two files that hold `cell` in every number field: one with RGB, Lab, XYZ, gray and a
// spectrum, one with CMYK and an ink. The second row (line 9) holds it.
std::vector<std::string> NumberFiles(const TempDir& dir, const std::string& cell)
{
    // Every field of the second row, SAMPLE_ID included, holds this same text, so one bad cell is
    // enough for a refusal.
    const std::string c = cell;
    // rgb.txt is returned first and cmyk.txt second; the expected messages in the refusal test
    // follow this order.
    return {dir.Write("rgb.txt", Cgats("", {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B", "LAB_L", "LAB_A", "LAB_B", "XYZ_X", "XYZ_Y",
                                              "XYZ_Z", "GRAY", "SPECTRAL_NM380", "SPECTRAL_NM390"},
                                       {"1 1 1 1 1 1 1 1 1 1 1 1 1",
                                        c + " " + c + " " + c + " " + c + " " + c + " " + c + " " + c + " " + c + " " + c +
                                            " " + c + " " + c + " " + c + " " + c})),
            dir.Write("cmyk.txt", Cgats("", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "INKA"},
                                        {"1 1 1 1 1 1", c + " " + c + " " + c + " " + c + " " + c + " " + c}))};
}

// Every value of the second set of a NumberFiles file.
std::vector<double> SecondSetValues(const ReferenceFileData& d)
{
    // Values are collected in the files' field order after SAMPLE_ID: 3 RGB, 3 Lab, 3 XYZ, gray
    // and 2 spectral (12 in all) for rgb.txt; 4 CMYK and the one ink (5) for cmyk.txt.
    const ReferenceFileSet* s = d.GetSet(1);
    std::vector<double> v;
    if (d.isRGB) {
        v.insert(v.end(), s->GetValuesRGB(), s->GetValuesRGB() + 3);
        v.insert(v.end(), s->GetValuesLAB(), s->GetValuesLAB() + 3);
        v.insert(v.end(), s->GetValuesXYZ(), s->GetValuesXYZ() + 3);
        v.push_back(s->GetValueGRAY());
        v.insert(v.end(), s->GetValuesSpectral(), s->GetValuesSpectral() + 2);
    } else {
        v.insert(v.end(), s->GetValuesCMYK(), s->GetValuesCMYK() + 4);
        v.push_back(s->GetValuesNColor()[0]);
    }
    return v;
}

// Every number form strtod reads whole reads right, in every number field and in both
// deliverables.
TEST(CgatsNumbers, EveryStrtodFormReadsRight)
{
    // 1e-400 is below the smallest double, so strtod gives 0 and the reader must accept it as 0.
    // 012 is twelve, not octal, and a quoted cell reads like the bare number.
    const struct
    {
        const char* cell;
        double value;
    } cases[] = {
        {"7e1", 70},       {"1e-2", 0.01},  {"5E+1", 50},     {"2e0", 2},          {"25e-1", 2.5},
        {"-7E1", -70},     {"1.0e+01", 10}, {"0.5e2", 50},    {".5", 0.5},         {".5e1", 5},
        {"30.", 30},       {"30.e-1", 3},   {"-0", 0},        {"+12.5", 12.5},     {"-.25", -0.25},
        {"0.1234567890123", 0.1234567890123}, {"123.4567890123", 123.4567890123}, {"1e-400", 0},
        {"\"7e1\"", 70},   {"012", 12},
    };
    for (const auto& c : cases) {
        // The value is what strtod gives in the C locale.
        std::string bare = c.cell;
        // Quotes are stripped so strtod sees the bare number; the assertion keeps each expected
        // value tied to what the C library gives.
        if (bare.front() == '"')
            bare = bare.substr(1, bare.size() - 2);
        ASSERT_EQ(std::strtod(bare.c_str(), nullptr), c.value) << c.cell;
        TempDir dir;
        for (const std::string& path : NumberFiles(dir, c.cell)) {
            for (ReferenceFlavour f : kBothFlavours) {
                const std::string where = std::string(c.cell) + " in " + path.substr(path.rfind('/') + 1) + " (" + Name(f) + ")";
                bool ok = false;
                auto d = Load(path, f, ok);
                ASSERT_TRUE(ok) << where << ": " << d->loadError;
                ASSERT_EQ(d->GetSetCount(), 2) << where;
                for (const double v : SecondSetValues(*d))
                    EXPECT_DOUBLE_EQ(v, c.value) << where;
                // SAMPLE_ID holds the same cell; the old index is expected to be the value cut
                // toward zero, so 25e-1 gives 2 and -.25 gives 0.
                EXPECT_EQ(d->GetSet(1)->GetOldIndex(), static_cast<int>(c.value)) << where;
            }
        }
    }
}

// Anything else in a number field refuses the file, naming the line and the field.
TEST(CgatsNumbers, AnythingElseInANumberFieldIsRefused)
{
    const struct
    {
        const char* cell;
        // The cell also fills SAMPLE_ID, yet every expected reason names RGB_R, the first field
        // after it.
        const char* rgbReason;   // the reason for rgb.txt: the first number field is RGB_R
    } cases[] = {
        {"12,5", "decimal comma in \"12,5\" (field RGB_R)"},
        {"1e", "\"1e\" in field RGB_R is not a number"},
        {"1e+", "\"1e+\" in field RGB_R is not a number"},
        {"abc", "\"abc\" in field RGB_R is not a number"},
        {"0x10", "\"0x10\" in field RGB_R is not a number"},
        {"inf", "\"inf\" in field RGB_R is not a number"},
        {"nan", "\"nan\" in field RGB_R is not a number"},
        {"-", "\"-\" in field RGB_R is not a number"},
        {".", "\".\" in field RGB_R is not a number"},
        {"1.2.3", "\"1.2.3\" in field RGB_R is not a number"},
        {"+-1", "\"+-1\" in field RGB_R is not a number"},
        {"1e400", "\"1e400\" in field RGB_R is beyond the range of a number"},
        {"-2e308", "\"-2e308\" in field RGB_R is beyond the range of a number"},
        {"\"\"", "empty cell in field RGB_R"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::vector<std::string> files = NumberFiles(dir, c.cell);
        const std::string expected[] = {std::string("rgb.txt: line 9, ") + c.rgbReason,
                                        std::string("cmyk.txt: line 9, ") +
                                            [&c] {
                                                std::string r = c.rgbReason;
                                                return r.replace(r.find("RGB_R"), 5, "CMYK_C");
                                            }()};
        for (std::size_t i = 0; i < files.size(); ++i) {
            for (ReferenceFlavour f : kBothFlavours) {
                // Starts true, so the check below passes only if loading itself sets it to false.
                bool ok = true;
                auto d = Load(files[i], f, ok);
                EXPECT_FALSE(ok) << c.cell << " (" << Name(f) << ")";
                EXPECT_EQ(d->GetSetCount(), 0) << c.cell;
                EXPECT_EQ(d->loadError, expected[i]) << c.cell << " (" << Name(f) << ")";
            }
        }
    }
    // The field is the one that holds the cell, also an ink or a spectral value.
    TempDir dir;
    const struct
    {
        std::string text;
        const char* reason;
    } fields[] = {
        {Cgats("", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "INKA"}, {"1 1 1 1 1 7e"}),
         "bad.txt: line 8, \"7e\" in field INKA is not a number"},
        {Cgats("", {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B", "SPECTRAL_NM380"}, {"1 1 1 1 0.5", "2 1 1 1 5e-1x"}),
         "bad.txt: line 9, \"5e-1x\" in field SPECTRAL_NM380 is not a number"},
    };
    for (const auto& c : fields) {
        const std::string path = dir.Write("bad.txt", c.text);
        bool ok = true;
        // Only the report library flavour is loaded for these two files.
        auto d = Load(path, kLib, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(d->loadError, c.reason);
    }
}

// The counts and the row length of the header are numbers too: any whole number form reads
// right; anything else refuses the file with its line.
// A device value far outside its range is refused with line and field (it used to print as
// paper white); a small overshoot stays as written, for the drawing to clamp.
TEST(CgatsNumbers, DeviceValuesFarOutsideTheirRangeAreRefused)
{
    // The number in a message is reformatted and not copied from the cell: 1e30 is reported as
    // 1e+30 and 5e4 as 50000.
    const struct
    {
        const char* what;
        std::vector<std::string> fields;
        std::string row;
        const char* reason;   // "" when the file loads
    } cases[] = {
        {"CMYK 1e30", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, "1 1e30 0 0 0",
         "line 8, field CMYK_C: 1e+30 lies far outside the device range"},
        {"CMYK -1e308", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, "1 0 0 0 -1e308",
         "line 8, field CMYK_K: -1e+308 lies far outside the device range"},
        {"RGB 5e4", {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, "1 0 5e4 0",
         "line 8, field RGB_G: 50000 lies far outside the device range"},
        {"CMYK 150 and -5", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, "1 150 -5 0 0", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("ref.txt", Cgats("", c.fields, {c.row}));
        for (ReferenceFlavour f : kBothFlavours) {
            const std::string where = std::string(c.what) + " (" + Name(f) + ")";
            bool ok = false;
            auto d = Load(path, f, ok);
            if (*c.reason == '\0') {
                ASSERT_TRUE(ok) << where << ": " << d->loadError;
                // Only the loading case reaches this point, and it is CMYK, so reading CMYK here
                // is valid; 150 and -5 must stay exactly as written.
                EXPECT_EQ(d->GetSet(0)->GetValuesCMYK()[0], 150.0) << where;
                EXPECT_EQ(d->GetSet(0)->GetValuesCMYK()[1], -5.0) << where;
                continue;
            }
            EXPECT_FALSE(ok) << where;
            EXPECT_EQ(d->GetSetCount(), 0) << where;
            EXPECT_EQ(d->loadError, std::string("ref.txt: ") + c.reason) << where;
        }
    }
}

TEST(CgatsNumbers, HeaderNumbersInAnyForm)
{
    // Header counts accept any form that is a whole number, such as 2e0, 2.0, 0.2e1, +2 or a
    // quoted "4". A fraction, a negative count or a decimal comma is refused. LGOROWLENGTH may be
    // negative (-3 loads).
    const struct
    {
        const char* fields;   // the NUMBER_OF_FIELDS line
        const char* sets;     // the NUMBER_OF_SETS line
        const char* rowLength;
        // The value lgoRowLength must hold after loading; unused when the file is refused.
        int lgoRowLength;
        const char* reason;   // nullptr: loads with 2 sets
    } cases[] = {
        {"NUMBER_OF_FIELDS 4", "NUMBER_OF_SETS 2e0", "LGOROWLENGTH 12", 12, nullptr},
        {"NUMBER_OF_FIELDS 4", "NUMBER_OF_SETS 2.0", "LGOROWLENGTH 1.2e1", 12, nullptr},
        {"NUMBER_OF_FIELDS 4e0", "NUMBER_OF_SETS 0.2e1", "LGOROWLENGTH 12e0", 12, nullptr},
        {"NUMBER_OF_FIELDS \"4\"", "NUMBER_OF_SETS +2", "LGOROWLENGTH -3", -3, nullptr},
        {"NUMBER_OF_FIELDS 4", "NUMBER_OF_SETS abc", "LGOROWLENGTH 12", 0,
         "counts.txt: line 7, NUMBER_OF_SETS \"abc\" is not a whole number of 0 or more"},
        {"NUMBER_OF_FIELDS 4", "NUMBER_OF_SETS 2.5", "LGOROWLENGTH 12", 0,
         "counts.txt: line 7, NUMBER_OF_SETS \"2.5\" is not a whole number of 0 or more"},
        {"NUMBER_OF_FIELDS 4", "NUMBER_OF_SETS -2", "LGOROWLENGTH 12", 0,
         "counts.txt: line 7, NUMBER_OF_SETS \"-2\" is not a whole number of 0 or more"},
        {"NUMBER_OF_FIELDS 4,0", "NUMBER_OF_SETS 2", "LGOROWLENGTH 12", 0,
         "counts.txt: line 3, NUMBER_OF_FIELDS \"4,0\" is not a whole number of 0 or more"},
        {"NUMBER_OF_FIELDS 4", "NUMBER_OF_SETS 2", "LGOROWLENGTH 1e", 0,
         "counts.txt: line 2, LGOROWLENGTH \"1e\" is not a whole number"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path =
            dir.Write("counts.txt", std::string("CGATS.17\n") + c.rowLength + "\n" + c.fields +
                                        "\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n" + c.sets +
                                        "\nBEGIN_DATA\n1 10 20 30\n2 40 50 60\nEND_DATA\n");
        for (ReferenceFlavour f : kBothFlavours) {
            const std::string where = std::string(c.fields) + " / " + c.sets + " / " + c.rowLength + " (" + Name(f) + ")";
            bool ok = false;
            auto d = Load(path, f, ok);
            if (c.reason) {
                EXPECT_FALSE(ok) << where;
                EXPECT_EQ(d->loadError, c.reason) << where;
                continue;
            }
            ASSERT_TRUE(ok) << where << ": " << d->loadError;
            ASSERT_EQ(d->GetSetCount(), 2) << where;
            EXPECT_EQ(d->lgoRowLength, c.lgoRowLength) << where;
            // The last value of the second row shows that both rows were read in full.
            EXPECT_DOUBLE_EQ(d->GetSet(1)->GetValuesRGB()[2], 60.0) << where;
        }
    }
}

// A process whose numeric locale writes a decimal comma (a German desktop) reads "12.5" as
// 12.5. The locale is an installed German one, or one compiled for the test by localedef.
class CommaLocale
{
public:
    CommaLocale()
    {
        // Queried without changing anything, and copied at once, since a later setlocale call may
        // overwrite the string the returned pointer refers to.
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous_ = current ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (Use(name))
                return;
        }
        // Without localedef or the de_DE source, active_ stays false and the test skips.
        if (!OnPath("localedef") || !std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
            return;
        // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed.
        std::string folder = (std::filesystem::temp_directory_path() / "vantrel-locale.XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            return;
        // Recorded only after mkdtemp succeeds, so the destructor removes only a folder this
        // object created.
        folder_ = folder;
        // The exit status is ignored; Use below finds out whether the compiled locale actually
        // works.
        std::system(("localedef -i de_DE -f UTF-8 '" + folder_ + "/de_DE.UTF-8' >/dev/null 2>&1").c_str());
        ::setenv("LOCPATH", folder_.c_str(), 1);
        Use("de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, previous_.c_str());
        if (!folder_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ignored;
            // Errors during removal are collected and dropped, so the destructor never throws.
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    // Not copyable: a copy would restore the locale and remove the folder a second time.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return active_; }

private:
    bool Use(const char* name)
    {
        // Active only when the locale is set and its decimal point really is a comma; a locale
        // that exists but uses a point does not count.
        active_ = std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        // A failed attempt restores the saved locale, so the next name is tried from the original
        // state.
        if (!active_)
            std::setlocale(LC_ALL, previous_.c_str());
        return active_;
    }

    std::string previous_;
    std::string folder_;
    bool active_ = false;
};

TEST(CgatsNumbers, CommaLocaleReadsPointNumbers)
{
    TempDir dir;
    // Written before the locale changes. The row holds point decimals, exponents and a leading
    // point, and SAMPLE_NAME cells look like numbers.
    const std::string path =
        dir.Write("point.txt", Cgats("LGOROWLENGTH 12.0\n", {"SAMPLE_ID", "SAMPLE_NAME", "RGB_R", "RGB_G", "RGB_B", "XYZ_X", "XYZ_Y", "XYZ_Z"},
                                     {"1 1.10 12.5 0.25 1.0e+01 41.246 21.267 1.9e-2", "2 2.5 7e1 99.75 .5 0.1234567890123 1 1"}));
    // Lives to the end of the test, so the locale is restored even when an ASSERT returns early.
    const CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma: none installed and localedef or the de_DE source is missing";
    for (ReferenceFlavour f : kBothFlavours) {
        bool ok = false;
        auto d = Load(path, f, ok);
        ASSERT_TRUE(ok) << Name(f) << ": " << d->loadError;
        ASSERT_EQ(d->GetSetCount(), 2);
        const ReferenceFileSet* a = d->GetSet(0);
        const ReferenceFileSet* b = d->GetSet(1);
        // Plain CGATS, so RGB is not scaled; 1.0e+01 is 10 and 7e1 is 70.
        const double rgbA[3] = {12.5, 0.25, 10};
        const double rgbB[3] = {70, 99.75, 0.5};
        const double xyzA[3] = {41.246, 21.267, 0.019};
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(a->GetValuesRGB()[k], rgbA[k]) << Name(f) << " " << k;
            EXPECT_DOUBLE_EQ(b->GetValuesRGB()[k], rgbB[k]) << Name(f) << " " << k;
            EXPECT_DOUBLE_EQ(a->GetValuesXYZ()[k], xyzA[k]) << Name(f) << " " << k;
        }
        EXPECT_DOUBLE_EQ(b->GetValuesXYZ()[0], 0.1234567890123) << Name(f);
        EXPECT_STREQ(a->GetOldName(), "1.10") << Name(f);   // a name is text, as written
        EXPECT_STREQ(b->GetOldName(), "2.5") << Name(f);
        // LGOROWLENGTH 12.0 must read as 12 under the comma locale as well.
        EXPECT_EQ(d->lgoRowLength, 12) << Name(f);
    }
}

// ---------------------------------------------------------------------------------------
// Refusals in the suite's words

// Faults the parser finds, and faults of the table's structure, are told with the file, the
// line and what is wrong; never with a function name of the library or doubled separators.
TEST(CgatsRefusals, ParserFaultsInTheSuitesWords)
{
    const std::string format = "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n";
    const std::string data = "BEGIN_DATA\n1 10 20 30\nEND_DATA\n";
    const struct
    {
        const char* what;
        std::string text;
        std::string reason;   // after "ref.txt: "
    } cases[] = {
        {"no NUMBER_OF_FIELDS and no data", "CGATS.17\n" + format,
         "line 3, no NUMBER_OF_FIELDS of 1 or more before the data format"},
        {"no NUMBER_OF_FIELDS, old-style header read from memory", "CGATS.17\nDESCRIPTOR old style\n" + format,
         "line 4, no NUMBER_OF_FIELDS of 1 or more before the data format"},
        {"NUMBER_OF_FIELDS 0", "CGATS.17\nNUMBER_OF_FIELDS 0\n" + format,
         "line 4, no NUMBER_OF_FIELDS of 1 or more before the data format"},
        {"data without a data format", "CGATS.17\nNUMBER_OF_FIELDS 4\nNUMBER_OF_SETS 1\n" + data,
         "line 4, BEGIN_DATA without a data format (BEGIN_DATA_FORMAT ... END_DATA_FORMAT) before it"},
        {"data without a data format or counts", "CGATS.17\n" + data,
         "line 2, BEGIN_DATA without a data format (BEGIN_DATA_FORMAT ... END_DATA_FORMAT) before it"},
        {"second table without a data format",
         "CGATS.17\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\n" + data + "NUMBER_OF_SETS 1\n" + data,
         "line 11, BEGIN_DATA without a data format (BEGIN_DATA_FORMAT ... END_DATA_FORMAT) before it"},
        {"data format without its end", "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nNUMBER_OF_SETS 1\n" + data,
         "line 3, BEGIN_DATA_FORMAT without END_DATA_FORMAT"},
        {"an include of another file", "CGATS.17\n.INCLUDE \"/dev/zero\"\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\n" + data,
         "line 2, .INCLUDE of another file: a reference is read alone"},
        {"empty data format", "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n" + data,
         "line 3, the data format names no fields"},
        {"more rows than declared", "CGATS.17\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 1 1 1\n2 2 2 2\nEND_DATA\n",
         "line 10, the data block holds 2 rows, NUMBER_OF_SETS says 1"},
        {"rows without NUMBER_OF_SETS", "CGATS.17\nNUMBER_OF_FIELDS 4\n" + format + data,
         "line 8, the data block holds 1 row but there is no NUMBER_OF_SETS, or it is 0"},
        {"quoted field name", "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID \"RGB_R\" RGB_G RGB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n" + data,
         "line 4, the data format holds something other than field names, or END_DATA_FORMAT is missing"},
        {"text before the keyword", "CGATS.17\n12 13\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\n" + data,
         "line 2, a keyword is expected at the start of the line"},
        {"more on the BEGIN_DATA line", "CGATS.17\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\nBEGIN_DATA 3\n1 1 1 1\nEND_DATA\n",
         "line 7, the line goes on where it should end"},
        {"control character", "CGATS.17\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 1 1 \x7f\nEND_DATA\n",
         "line 8, unexpected character (byte 0x7F)"},
        {"byte 0xFF, which ends a text in memory", "CGATS.17\nDESCRIPTOR old style\nNUMBER_OF_FIELDS 4\n" + format +
                                                       "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 1 1 1\xff\nEND_DATA\n",
         "line 9, unexpected character (byte 0xFF)"},
        {"included file that is missing", "CGATS.17\n.include \"missing.txt\"\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\n" + data,
         "line 2, .INCLUDE of another file: a reference is read alone"},
        {"table too large", "CGATS.17\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 40000\n" + data,
         "line 8, NUMBER_OF_SETS and NUMBER_OF_FIELDS declare a larger table than can be read"},
        {"hexadecimal number too large", "CGATS.17\nNUMBER_OF_FIELDS 4\n" + format + "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 1 1 0x7FFFFFFFFF\nEND_DATA\n",
         "line 8, a hexadecimal or binary number too large to be read"},
        {"empty file", "", "not a CGATS file that can be read"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // A fresh directory per case, each file named ref.txt, which is why every expected message
        // starts with that name.
        const std::string path = dir.Write("ref.txt", c.text);
        for (ReferenceFlavour f : kBothFlavours) {
            const std::string where = std::string(c.what) + " (" + Name(f) + ")";
            bool ok = true;
            auto d = Load(path, f, ok);
            EXPECT_FALSE(ok) << where;
            EXPECT_EQ(d->GetSetCount(), 0) << where;
            EXPECT_EQ(d->loadError, "ref.txt: " + c.reason) << where;
            // None of these may appear: doubled separators, double spaces, or wording and prefixes
            // like those of the library's own messages and function names.
            for (const char* foreign : {": :", "::", "Line ", "Allocate", "Patch ", "cms", "  "})
                EXPECT_EQ(d->loadError.find(foreign), std::string::npos) << where << ": " << d->loadError;
        }
    }
}
}   // namespace
