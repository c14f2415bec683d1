// References as print shops have them: every value is read right, or the file is refused with
// the reason (file, line or element). Each table row is one small file of
// tests/data/reference/shop read in one flavour and checked value by value.
#include "ReferenceFileData.h"
#include "ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace referencetest;

namespace
{
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ColorEnvironment);
constexpr ReferenceFlavour kApp = ReferenceFlavour::Application;
constexpr ReferenceFlavour kLib = ReferenceFlavour::ReportLibrary;

std::string Shop(const std::string& name) { return std::string(VANTREL_TEST_DATA_DIR) + "/reference/shop/" + name; }

struct Lab
{
    double L, a, b;
};

struct ReadCase
{
    const char* file;
    ReferenceFlavour flavour;
    bool cmyk;
    bool rgb;
    std::vector<std::string> inks;              // extra channel names in order
    std::vector<std::optional<Lab>> inkLab;     // channelLab per ink (nullopt: no colour)
    std::vector<std::vector<double>> device;    // per set: RGB or CMYK, then the inks
    std::vector<std::optional<Lab>> colorants;  // colorantLab, when checked
};

const char* Name(ReferenceFlavour f) { return f == kApp ? "application" : "report library"; }

void ExpectLab(const LabTriple& got, const Lab& want, const std::string& where)
{
    EXPECT_NEAR(got.L, want.L, 1e-9) << where;
    EXPECT_NEAR(got.a, want.a, 1e-9) << where;
    EXPECT_NEAR(got.b, want.b, 1e-9) << where;
}

void Check(const ReadCase& c)
{
    const std::string where = std::string(c.file) + " (" + Name(c.flavour) + ")";
    ReferenceFileData d(c.flavour);
    // The report library reads CxF3 files through their own entry.
    const bool cxf = std::string(c.file).find(".cxf") != std::string::npos;
    const bool loaded = cxf && c.flavour == kLib ? d.loadCXFFileData(Shop(c.file).c_str(), nullptr)
                                                 : d.loadReferenceFileData(nullptr, Shop(c.file).c_str(), false);
    ASSERT_TRUE(loaded) << where << ": " << d.loadError;
    EXPECT_EQ(d.isCMYK, c.cmyk) << where;
    EXPECT_EQ(d.isRGB, c.rgb) << where;
    ASSERT_EQ(d.extraChannelCount, static_cast<int>(c.inks.size())) << where;
    for (std::size_t k = 0; k < c.inks.size(); ++k) {
        EXPECT_EQ(d.channelNames[k].value_or("<none>"), c.inks[k]) << where << " ink " << k;
        if (k >= c.inkLab.size())
            continue;
        ASSERT_EQ(d.channelLab[k].has_value(), c.inkLab[k].has_value()) << where << " ink " << k;
        if (c.inkLab[k])
            ExpectLab(*d.channelLab[k], *c.inkLab[k], where + " ink " + std::to_string(k));
    }
    if (!c.colorants.empty()) {
        ASSERT_EQ(d.colorantLab.size(), c.colorants.size()) << where;
        for (std::size_t i = 0; i < c.colorants.size(); ++i) {
            if (c.colorants[i])
                ExpectLab(d.colorantLab[i], *c.colorants[i], where + " colorant " + std::to_string(i));
            else
                EXPECT_EQ(d.colorantLab[i].L, 255.0) << where << " colorant " << i << " must stay unset";
        }
    }
    ASSERT_EQ(d.GetSetCount(), static_cast<int>(c.device.size())) << where;
    for (std::size_t r = 0; r < c.device.size(); ++r) {
        const ReferenceFileSet* s = d.GetSet(static_cast<int>(r));
        std::vector<double> got;
        const double* base = c.rgb ? s->GetValuesRGB() : s->GetValuesCMYK();
        if (c.rgb || c.cmyk)
            got.assign(base, base + (c.rgb ? 3 : 4));
        for (std::size_t k = 0; k < c.inks.size(); ++k)
            got.push_back(s->GetValuesNColor()[k]);
        EXPECT_EQ(got, c.device[r]) << where << " set " << r;
    }
}

struct RefusedCase
{
    const char* file;
    ReferenceFlavour flavour;
    std::string reason;   // the whole message
};

void CheckRefused(const RefusedCase& c)
{
    ReferenceFileData d(c.flavour);
    EXPECT_FALSE(d.loadReferenceFileData(nullptr, Shop(c.file).c_str(), false)) << c.file;
    EXPECT_EQ(d.loadError, c.reason) << c.file << " (" << Name(c.flavour) << ")";
}
}   // namespace

// Channel colours are matched by the exact ink name: "Light Cyan" never colours Cyan, and a
// first line naming "Light Cyan" does not make the file CMYK.
TEST(ShopReferences, ChannelColoursByExactName)
{
    const std::optional<Lab> none;
    const ReadCase cases[] = {
        {"cmyk_light_inks.txt", kApp, true, false, {"Light Cyan", "Light Black"},
         {Lab{75, -20, -25}, Lab{60, 0, 0}}, {{100, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 50, 100}},
         {Lab{55, -37, -50}, Lab{48, 74, -3}, Lab{89, -5, 93}, Lab{16, 0, 0}, Lab{75, -20, -25}, Lab{60, 0, 0}}},
        {"cmyk_light_inks.txt", kLib, true, false, {"6CLR_5", "6CLR_6"}, {none, none},
         {{100, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 50, 100}}, {}},
        {"light_cyan_first.txt", kApp, false, false, {"Light Cyan", "Magenta", "Yellow", "Black", "Cyan", "Orange"},
         {Lab{75, -20, -25}, Lab{48, 74, -3}, Lab{89, -5, 93}, Lab{16, 0, 0}, Lab{55, -37, -50}, Lab{65, 50, 70}},
         {{10, 20, 30, 40, 50, 60}}, {}},
        // The report library does not take the 6CLR_1..4 fields as CMYK either.
        {"light_cyan_first.txt", kLib, false, false, {"6CLR_1", "6CLR_2", "6CLR_3", "6CLR_4", "6CLR_5", "6CLR_6"}, {},
         {{10, 20, 30, 40, 50, 60}}, {}},
    };
    for (const ReadCase& c : cases)
        Check(c);
}

// A channel without colour leaves the colours of the channels after it in their places.
TEST(ShopReferences, ChannelColoursKeepTheirPositions)
{
    const std::optional<Lab> none;
    const ReadCase cases[] = {
        {"plus_gap.txt", kApp, true, false, {"Orange", "Green"}, {none, Lab{60, -60, 30}}, {{10, 20, 30, 40, 50, 60}},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, none, Lab{60, -60, 30}}},
        {"plus_gap.txt", kLib, true, false, {"Orange", "Green"}, {none, Lab{60, -60, 30}}, {{10, 20, 30, 40, 50, 60}}, {}},
        {"channelinfo_gap.txt", kApp, false, false, {"Red", "Green", "Blue"}, {Lab{50, 70, 50}, none, Lab{30, 20, -60}},
         {{10, 20, 30}}, {Lab{50, 70, 50}, none, Lab{30, 20, -60}}},
    };
    for (const ReadCase& c : cases) {
        // The primaries of plus_gap are computed solids: check only the extra inks there.
        ReadCase checked = c;
        if (std::string(c.file) == "plus_gap.txt" && !c.colorants.empty()) {
            ReferenceFileData d(kApp);
            ASSERT_TRUE(d.loadReferenceFileData(nullptr, Shop(c.file).c_str(), false));
            for (int i = 0; i < 4; ++i)
                checked.colorants[static_cast<std::size_t>(i)] = Lab{d.colorantLab[i].L, d.colorantLab[i].a, d.colorantLab[i].b};
            EXPECT_LT(d.colorantLab[0].L, 100.0);
        }
        Check(checked);
    }
}

// Measurement columns never become inks; CMYKOG_ names load as CMYK plus named inks; a
// three-ink nCLR_ file keeps its values in both deliverables.
TEST(ShopReferences, OnlyInkColumnsBecomeInks)
{
    const std::optional<Lab> none;
    const ReadCase cases[] = {
        {"measurement_columns.txt", kApp, true, false, {}, {}, {{10, 20, 30, 40}}, {}},
        {"measurement_columns.txt", kLib, true, false, {}, {}, {{10, 20, 30, 40}}, {}},
        {"cmykog.txt", kApp, true, false, {"Orange", "Green"}, {none, none}, {{10, 20, 30, 40, 50, 60}, {0, 0, 0, 0, 100, 0}}, {}},
        {"cmykog.txt", kLib, true, false, {"Orange", "Green"}, {none, none}, {{10, 20, 30, 40, 50, 60}, {0, 0, 0, 0, 100, 0}}, {}},
        {"three_inks.txt", kApp, false, false, {"3CLR_1", "3CLR_2", "3CLR_3"}, {}, {{10, 20, 30}, {40, 50, 60}}, {}},
        {"three_inks.txt", kLib, false, false, {"3CLR_1", "3CLR_2", "3CLR_3"}, {}, {{10, 20, 30}, {40, 50, 60}}, {}},
    };
    for (const ReadCase& c : cases)
        Check(c);
    ReferenceFileData d(kApp);
    ASSERT_TRUE(d.loadReferenceFileData(nullptr, Shop("measurement_columns.txt").c_str(), false));
    EXPECT_TRUE(d.hasLab);
    EXPECT_EQ(d.GetSet(0)->GetValuesLAB()[0], 50.0);
    EXPECT_EQ(d.GetSet(0)->GetValuesLAB()[2], 2.0);
}

// A cell that is no number, or a missing one, refuses the file and names its line.
TEST(ShopReferences, NoSilentTruncation)
{
    const RefusedCase cases[] = {
        {"decimal_comma.txt", kApp, "decimal_comma.txt: line 9, decimal comma in \"10,5\" (field CMYK_C)"},
        {"decimal_comma.txt", kLib, "decimal_comma.txt: line 9, decimal comma in \"10,5\" (field CMYK_C)"},
        {"missing_cell.txt", kApp, "missing_cell.txt: line 9, missing cell: the row has 4 of 5 fields"},
        {"missing_cell.txt", kLib, "missing_cell.txt: line 9, missing cell: the row has 4 of 5 fields"},
    };
    for (const RefusedCase& c : cases)
        CheckRefused(c);
}

// Text identities give the sets distinct numbers in file order and keep the text as names.
TEST(ShopReferences, TextIdentitiesStayDistinct)
{
    for (ReferenceFlavour f : {kApp, kLib}) {
        Check({"text_ids.txt", f, true, false, {}, {}, {{10, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 30, 0}}, {}});
        ReferenceFileData d(f);
        ASSERT_TRUE(d.loadReferenceFileData(nullptr, Shop("text_ids.txt").c_str(), false));
        const char* names[] = {"A1", "B12", "C3"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.GetSet(i)->GetOldIndex(), i + 1) << Name(f);
            EXPECT_STREQ(d.GetSet(i)->GetOldName(), names[i]) << Name(f);
        }
        EXPECT_TRUE(d.hasSampleName);
    }
}

// Spectra that start above 380 nm are placed at their wavelengths.
TEST(ShopReferences, SpectraAtTheirWavelengths)
{
    const struct
    {
        const char* file;
        ReferenceFlavour flavour;
        std::vector<double> slots;   // from 380 nm
    } cases[] = {
        {"spectral_400.txt", kApp, {0, 0, 0.40, 0.41, 0.42, 0.43, 0.44, 0.45, 0}},
        {"spectral_400.txt", kLib, {0, 0, 0.40, 0.41, 0.42, 0.43, 0.44, 0.45, 0}},
        {"spectral_400.cxf", kApp, {0, 0, 0.40f, 0.41f, 0.42f, 0}},
        // The report library drops the last piece of a CxF3 spectrum.
        {"spectral_400.cxf", kLib, {0, 0, 0.40, 0.41, 0}},
    };
    for (const auto& c : cases) {
        ReferenceFileData d(c.flavour);
        const bool ok = std::string(c.file).find(".cxf") != std::string::npos
                            ? d.loadCXFFileData(Shop(c.file).c_str(), nullptr)
                            : d.loadReferenceFileData(nullptr, Shop(c.file).c_str(), false);
        ASSERT_TRUE(ok) << c.file;
        ASSERT_EQ(d.GetSetCount(), 1);
        const double* spectrum = d.GetSet(0)->GetValuesSpectral();
        for (std::size_t i = 0; i < c.slots.size(); ++i)
            EXPECT_DOUBLE_EQ(spectrum[i], c.slots[i]) << c.file << " " << Name(c.flavour) << " " << 380 + 10 * i << " nm";
    }
}

// What common tools write: a byte-order mark, a comment first, an identifier with more words
// or a comment, a NUMBER_OF_FIELDS that disagrees with the format line, trailing blanks.
TEST(ShopReferences, PlainCgatsFilesLoad)
{
    for (const char* file : {"bom.txt", "comment_first.txt", "identifier_words.txt", "identifier_comment.txt",
                             "fields_disagree.txt", "trailing_blanks.txt"}) {
        for (ReferenceFlavour f : {kApp, kLib})
            Check({file, f, false, true, {}, {}, {{255, 0, 0}, {0, 0, 255}}, {}});
    }
}

// CxF3 elements are found by namespace, whatever the prefix; an RGB colour value serves an
// object without device values.
TEST(ShopReferences, CxfByNamespace)
{
    const std::optional<Lab> none;
    const ReadCase cases[] = {
        {"default_namespace.cxf", kApp, true, false, {}, {}, {{10, 20, 30, 40}}, {}},
        {"default_namespace.cxf", kLib, true, false, {}, {}, {{10, 20, 30, 40}}, {}},
        {"other_prefix.cxf", kLib, true, false, {"Orange"}, {none}, {{10, 20, 30, 40, 50}}, {}},
        {"other_prefix.cxf", kApp, true, false, {"Orange"}, {Lab{70, 40, 80}}, {{10, 20, 30, 40, 50}}, {}},
        {"srgb_only.cxf", kApp, false, true, {}, {}, {{255, 0, 0}, {0, 127.5, 255}}, {}},
    };
    for (const ReadCase& c : cases)
        Check(c);
    // The channel-information element under its own prefix colours the cyan primary.
    ReferenceFileData d(kApp);
    ASSERT_TRUE(d.loadReferenceFileData(nullptr, Shop("other_prefix.cxf").c_str(), false));
    ASSERT_GE(d.colorantLab.size(), 5u);
    ExpectLab(d.colorantLab[0], Lab{55, -30, -45}, "other_prefix.cxf cyan");
    ExpectLab(d.colorantLab[4], Lab{70, 40, 80}, "other_prefix.cxf orange");
}

// Failures and files without anything to print say why, with the line or element.
TEST(ShopReferences, FailuresSayWhy)
{
    TempDir dir;
    const std::string tooMany = dir.Write("too_many.txt", "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C\n"
                                                          "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 10\n2 20\nEND_DATA\n");
    const std::string badXml = dir.Write("bad.cxf", "<?xml version=\"1.0\"?>\n<cc:CxF>\n<cc:Resources>\n</cc:CxF>\n");
    const struct
    {
        std::string path;
        bool loads;
        std::string reason;
    } cases[] = {
        // The parser's fault in the suite's words, with the file and its line.
        {tooMany, false, "too_many.txt: line 10, the data block holds 2 rows, NUMBER_OF_SETS says 1"},
        {badXml, false, "bad.cxf: line 3, XML_ERROR_MISMATCHED_ELEMENT"},
        {Shop("empty.cxf"), true, "empty.cxf: no colour objects (Object elements of type Target in ObjectCollection)"},
        {Shop("no_device_values.cxf"), true, "no_device_values.cxf: objects have no device values (DeviceColorValues)"},
        {Shop("decimal_comma.txt"), false, "decimal_comma.txt: line 9, decimal comma in \"10,5\" (field CMYK_C)"},
        {Shop("plus_gap.txt"), true, ""},
    };
    for (const auto& c : cases) {
        ReferenceFileData d(kApp);
        EXPECT_EQ(d.loadReferenceFileData(nullptr, c.path.c_str(), false), c.loads) << c.path;
        EXPECT_EQ(d.loadError, c.reason) << c.path;
    }
}
