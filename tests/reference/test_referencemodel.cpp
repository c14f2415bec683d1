// Tests of the reference model: unset values, device scaling, identity, predicates,
// ordering, verification frame, set names, field count, colorant table, black channel,
// Lab initialisation and spectra, in both flavours.
#include "ColorUtil.h"
#include "EmbeddedProfiles.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Checks the reference-file model through its public calls. A ReferenceFileData holds a list of
// ReferenceFileSet objects, and each set stores device values (CMYK, RGB, N-colour, gray) plus
// Lab, XYZ and spectra. The file holds the flags, colorant table and header lines that decide how
// sets are classified, named, ordered and converted. Most tests build a file, create sets with
// new, hand them to AppendSet or AddFileSet and read results back, so each set then belongs to the
// file. Only the ReferenceModelColor tests need ColorUtil initialised with the embedded CMYK
// output profile. kU is the unset marker used in the case tables.
const double kU = UnsetValue();

// Creates a non-verification set at file position idx with old ID idx + 1 and the given CMYK, then
// appends it. The file deletes it later, so the returned pointer is only for inspection. For
// example, idx 0, 1, 2 give old IDs 1, 2, 3, which SetListOperations relies on.
ReferenceFileSet* AddCMYK(ReferenceFileData& d, double c, double m, double y, double k, int idx)
{
    auto* s = new ReferenceFileSet(&d, idx, false);
    const double v[4] = {c, m, y, k};
    s->SetCMYK(v);
    s->SetOldID(idx + 1);
    d.AppendSet(s);
    return s;
}

// Initialises ColorUtil once per suite with the embedded CMYK output profile and shuts it down
// after the suite's last test. A failed initialisation reports ColorUtil::LastError. Every test
// that converts colours uses it through ReferenceModelColor.
class ColorUtilEnv : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize()))
            << ColorUtil::LastError();
    }
    static void TearDownTestSuite() { ColorUtil::Shutdown(); }
};
} // namespace

// ---------------------------------------------------------------------------------------
// Unset values and a fresh set

TEST(ReferenceModel, UnsetValueIsAllOnesQuietNaN)
{
    // An unset value is a double with all 64 bits set, which is a NaN. Code must therefore find it
    // with IsUnset and never with ==.
    const double u = UnsetValue();
    uint64_t bits = 0;
    std::memcpy(&bits, &u, sizeof bits);
    EXPECT_EQ(bits, ~uint64_t{0});
    EXPECT_TRUE(std::isnan(u));
    EXPECT_TRUE(IsUnset(u));
    EXPECT_FALSE(IsUnset(0.0));
    EXPECT_FALSE(IsUnset(255.0));
    EXPECT_FALSE(u == u);   // every equality test against an unset value is false
}

TEST(ReferenceModel, NewSetHasEveryValueUnset)
{
    // A fresh set marks missing values in several ways: CMYK, RGB, XYZ and N-colour hold the unset
    // NaN, Lab holds 255, gray holds -1, and every index, page and location holds -1. Only
    // idxInFile, the verification flag and the owning file come from the constructor.
    ReferenceFileData d;
    ReferenceFileSet s(&d, 7, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(IsUnset(s.GetValuesCMYK()[i]));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(IsUnset(s.GetValuesRGB()[i]));
        EXPECT_TRUE(IsUnset(s.GetValuesXYZ()[i]));
        EXPECT_EQ(s.GetValuesLAB()[i], 255.0);
    }
    for (int i = 0; i < ReferenceFileSet::kMaxChannels; ++i)
        EXPECT_TRUE(IsUnset(s.GetValuesNColor()[i]));
    EXPECT_EQ(s.GetValueGRAY(), -1.0);
    EXPECT_EQ(s.GetOldIndex(), -1);
    EXPECT_EQ(s.GetNewIndex(), -1);
    EXPECT_EQ(s.GetPage(), -1);
    EXPECT_EQ(s.GetLoc_x(), -1);
    EXPECT_EQ(s.GetLoc_y(), -1);
    EXPECT_EQ(s.GetIdxInFile(), 7);
    EXPECT_TRUE(s.IsVerification());
    EXPECT_EQ(s.GetData(), &d);
    EXPECT_STREQ(s.GetName(), "");
}

TEST(ReferenceModel, FileDefaults)
{
    // A file built without a flavour uses Application, computes Lab on load and sets only the
    // first save flag. No black channel is found yet (-1), and with no sets the largest set ID is
    // -1.
    ReferenceFileData d;
    EXPECT_EQ(d.GetFlavour(), ReferenceFlavour::Application);
    EXPECT_TRUE(d.computeLabOnLoad);
    EXPECT_TRUE(d.saveFlags[0]);
    EXPECT_FALSE(d.saveFlags[1]);
    EXPECT_FALSE(d.saveFlags[2]);
    EXPECT_EQ(d.blackChannel, -1);
    EXPECT_EQ(d.blackInkPercent, 80);
    EXPECT_EQ(d.nColorFieldPattern, "%1CLR_");
    EXPECT_EQ(d.GetMaxSetsID(), -1);
    EXPECT_TRUE(d.colorantLab.empty());
}

// ---------------------------------------------------------------------------------------
// Identity and fixed texts

TEST(ReferenceModel, IndexAndNameFallBackToOldIdentity)
{
    // GetIndex and GetName return the new identity when one is set and fall back to the old one
    // otherwise. A new index of -1 and an empty new name count as not set, while 0 is a real new
    // index.
    ReferenceFileData d;
    ReferenceFileSet s(&d, 0, false);
    s.SetOldID(12);
    s.SetOldName("A1");
    EXPECT_EQ(s.GetIndex(), 12);
    EXPECT_STREQ(s.GetName(), "A1");
    s.SetID(0);   // 0 is a valid new index
    s.SetName("1B3");
    EXPECT_EQ(s.GetIndex(), 0);
    EXPECT_STREQ(s.GetName(), "1B3");
    EXPECT_EQ(s.GetOldIndex(), 12);
    EXPECT_STREQ(s.GetOldName(), "A1");
    // Clearing the new identity brings the old one back, which shows that setting the new fields
    // never overwrote the old ones.
    s.SetID(-1);
    s.SetName("");
    EXPECT_EQ(s.GetIndex(), 12);
    EXPECT_STREQ(s.GetName(), "A1");
}

TEST(ReferenceModel, TextsLongerThanCapacityAreCut)
{
    ReferenceFileData d;
    ReferenceFileSet s(&d, 0, false);
    // Names keep at most 51 characters plus the terminator, and copying a 200-character name must
    // leave the members beside both name arrays as they were.
    const std::string longName(200, 'n');
    s.SetOldName(longName.c_str());
    s.SetName(longName.c_str());
    EXPECT_EQ(std::strlen(s.GetOldName()), 51u);
    EXPECT_EQ(std::strlen(s.GetNewName()), 51u);
    EXPECT_EQ(s.newID, -1);   // the field after oldName is untouched
    EXPECT_TRUE(IsUnset(s.valuesCMYK[0]));   // the field after newName too
    ReferenceFileData d2;
    // File-level texts have their own capacities: fileName keeps 1023 characters and created keeps
    // 99. descriptor is never written and must stay empty.
    const std::string longPath(3000, 'p');
    CopyFixedText(d2.fileName, longPath.c_str());
    CopyFixedText(d2.created, longPath.c_str());
    EXPECT_EQ(std::strlen(d2.fileName), 1023u);
    EXPECT_EQ(std::strlen(d2.created), 99u);
    EXPECT_EQ(d2.descriptor[0], '\0');
}

// ---------------------------------------------------------------------------------------
// Device scaling

struct CmykScaleCase
{
    // A percentage from 0 to 100 given to SetCMYK, with the 8-bit and 16-bit device values
    // expected on every channel.
    double value;
    uint8_t byte;
    uint16_t word;
};

TEST(ReferenceModel, CmykScaling)
{
    // The table expects the 8-bit value to round value x 2.55 to the nearest integer: 0.2 gives
    // 0.51, so 1, and 0.19 gives 0.4845, so 0. It expects the 16-bit value to drop the fraction of
    // value x 655.35: 0.19 gives 124.52, so 124.
    const CmykScaleCase cases[] = {
        {0, 0, 0}, {40, 102, 26214}, {100, 255, 65535}, {0.2, 1, 131}, {0.19, 0, 124},
        {50, 127, 32767},   // 50 x 2.55 is just below 127.5 in binary floating point
    };
    ReferenceFileData d;
    d.isCMYK = true;
    for (const auto& c : cases) {
        ReferenceFileSet s(&d, 0, false);
        const double v[4] = {c.value, c.value, c.value, c.value};
        s.SetCMYK(v);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.GetColors8Bit()[i], c.byte) << c.value;
            EXPECT_EQ(s.GetColors16Bit()[i], c.word) << c.value;
            EXPECT_EQ(s.GetValuesCMYK()[i], c.value);
        }
    }
}

TEST(ReferenceModel, RgbScaling)
{
    // Here both depths drop the fraction. 128.7 gives 128, and 128.7 x 257 = 33075.9 gives 33075.
    // 1.9 gives 1, and 488.3 gives 488.
    struct Case
    {
        double value;
        uint8_t byte;
        uint16_t word;
    } const cases[] = {{0, 0, 0}, {255, 255, 65535}, {128.7, 128, 33075}, {1.9, 1, 488}};
    ReferenceFileData d;
    d.isRGB = true;
    for (const auto& c : cases) {
        ReferenceFileSet s(&d, 0, false);
        const double v[3] = {c.value, c.value, c.value};
        s.SetRGB(v);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.GetColors8Bit()[i], c.byte) << c.value;
            EXPECT_EQ(s.GetColors16Bit()[i], c.word) << c.value;
        }
    }
}

TEST(ReferenceModel, OutOfRangeDeviceValuesClampInsteadOfWrapping)
{
    // Values outside 0..100 saturate: 150 gives 255 and 65535, and -20 gives 0. An unset channel
    // writes 0 into the device arrays while its stored percentage stays unset.
    ReferenceFileData d;
    ReferenceFileSet s(&d, 0, false);
    const double cmyk[4] = {150, -20, kU, 100};
    s.SetCMYK(cmyk);
    EXPECT_EQ(s.GetColors8Bit()[0], 255);
    EXPECT_EQ(s.GetColors16Bit()[0], 65535);
    EXPECT_EQ(s.GetColors8Bit()[1], 0);
    EXPECT_EQ(s.GetColors16Bit()[1], 0);
    EXPECT_EQ(s.GetColors8Bit()[2], 0);
    EXPECT_TRUE(IsUnset(s.GetValuesCMYK()[2]));
}

TEST(ReferenceModel, NColorOffsetDependsOnCmyk)
{
    // N-colour device values start after the four CMYK slots in a CMYK file and at slot 0
    // otherwise. 40 % and 100 % map to 102/26214 and 255/65535, the same as for CMYK.
    for (bool cmyk : {true, false}) {
        ReferenceFileData d;
        d.isCMYK = cmyk;
        d.extraChannelCount = 2;
        ReferenceFileSet s(&d, 0, false);
        const double v[2] = {40, 100};
        s.SetNColor(v);
        const int o = cmyk ? 4 : 0;
        EXPECT_EQ(s.GetColors8Bit()[o], 102) << cmyk;
        EXPECT_EQ(s.GetColors16Bit()[o], 26214) << cmyk;
        EXPECT_EQ(s.GetColors8Bit()[o + 1], 255) << cmyk;
        EXPECT_EQ(s.GetColors16Bit()[o + 1], 65535) << cmyk;
        EXPECT_EQ(s.GetValuesNColor()[0], 40);
        EXPECT_EQ(s.GetValuesNColor()[1], 100);
        EXPECT_TRUE(IsUnset(s.GetValuesNColor()[2]));
        // The slots of the other layout stay untouched.
        EXPECT_EQ(s.GetColors8Bit()[cmyk ? 0 : 4], 0) << cmyk;
    }
}

TEST(ReferenceModel, TooManyExtraChannelsOnCmykStayInsideTheArrays)
{
    ReferenceFileData d;
    d.isCMYK = true;
    d.extraChannelCount = 10;   // only 8 fit behind C, M, Y, K
    ReferenceFileSet s(&d, 0, false);
    const double cmyk[4] = {40, 40, 40, 40};
    s.SetCMYK(cmyk);
    s.SetPage(5);
    const int loc[2] = {3, 4};
    s.SetLocation(loc);
    // Ten values are supplied. The device arrays take only the 8 that fit after CMYK (slots 4 to
    // 11), yet valuesNColor keeps all ten.
    double v[10];
    for (int k = 0; k < 10; ++k)
        v[k] = 100;
    s.SetNColor(v);
    // Neighbours of the device arrays: colors16Bit follows colors8Bit, page and location
    // follow colors16Bit. An overrun would change them.
    for (int i = 0; i < 4; ++i) {
        // The CMYK slots keep their earlier 40 % values, so SetNColor wrote only from slot 4
        // onward.
        EXPECT_EQ(s.GetColors8Bit()[i], 102);
        EXPECT_EQ(s.GetColors16Bit()[i], 26214);
    }
    for (int i = 4; i < 12; ++i) {
        EXPECT_EQ(s.GetColors8Bit()[i], 255);
        EXPECT_EQ(s.GetColors16Bit()[i], 65535);
    }
    EXPECT_EQ(s.GetPage(), 5);
    EXPECT_EQ(s.GetLoc_x(), 3);
    EXPECT_EQ(s.GetLoc_y(), 4);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(s.GetValuesNColor()[k], 100);
}

TEST(ReferenceModel, MoreThanTwelveExtraChannelsReadOnlyTwelveValues)
{
    ReferenceFileData d;
    // With no CMYK and 20 declared channels, SetNColor reads only as many inputs as the device
    // arrays hold (12), so a 12-element vector is enough.
    d.extraChannelCount = 20;
    ReferenceFileSet s(&d, 0, false);
    std::vector<double> v(12, 40.0);   // ASan would flag a read of the 13th value
    s.SetNColor(v.data());
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(s.GetColors8Bit()[k], 102);
    // page is still -1, so the twelve writes did not run past the device arrays.
    EXPECT_EQ(s.GetPage(), -1);
}

// ---------------------------------------------------------------------------------------
// Classification predicates

namespace
{
// Indexes kPredNames and the switch in Eval. kPredCount sizes the name table and bounds the
// predicate loops, so a new predicate needs an entry in all three places.
enum Pred
{
    PaperWhite,
    Primary,
    GrayScale,
    GamutDark,
    Boundary,
    G7CMYSolid,
    G7RGBSolid,
    G7CMYGray,
    G7KGray,
    G7KSolid,
    IdeaSpecial,
    IdeaGray,
    kPredCount
};

// Used only in failure messages, and its order must match Pred.
const char* const kPredNames[kPredCount] = {"IsPaperWhite",  "IsCMYKPrimaryColor", "IsGrayScale",
                                            "IsGamutDarkColor", "isCMYKBoundaryColor", "IsG7CMYSolid",
                                            "IsG7RGBSolid",  "IsG7CMYGrayScale",   "IsG7KGrayScale",
                                            "IsG7KSolid",    "IsGrayBalanceIDEASpecial", "IsGrayScaleIDEA"};

// Maps a Pred value to the matching ReferenceFileSet predicate so table tests can loop over all of
// them. An out-of-range p returns false.
bool Eval(const ReferenceFileSet& s, int p)
{
    switch (p) {
    case PaperWhite: return s.IsPaperWhite();
    case Primary: return s.IsCMYKPrimaryColor();
    case GrayScale: return s.IsGrayScale();
    case GamutDark: return s.IsGamutDarkColor();
    case Boundary: return s.isCMYKBoundaryColor();
    case G7CMYSolid: return s.IsG7CMYSolid();
    case G7RGBSolid: return s.IsG7RGBSolid();
    case G7CMYGray: return s.IsG7CMYGrayScale();
    case G7KGray: return s.IsG7KGrayScale();
    case G7KSolid: return s.IsG7KSolid();
    case IdeaSpecial: return s.IsGrayBalanceIDEASpecial();
    case IdeaGray: return s.IsGrayScaleIDEA();
    }
    return false;
}

struct PredicateCase
{
    // CMYK percentages, any of which may be unset (kU).
    double cmyk[4];
    std::set<int> expected;   // predicates that hold; all others must not
};
} // namespace

TEST(ReferenceModel, CmykPredicateTable)
{
    // Each row lists exactly the predicates that must hold for that CMYK, and every other
    // predicate must be false, so a new predicate means revisiting every row. The gray rows mark
    // the IsGrayScale limits: 15/6/6 passes with a C-M difference of 9, 30/10/10 fails at 20,
    // 25/10/10 passes at 15, but 20/10/10 fails at 10.
    const PredicateCase cases[] = {
        {{0, 0, 0, 0}, {PaperWhite, Boundary, G7KGray, G7CMYGray}},
        {{100, 0, 0, 0}, {Primary, Boundary, G7CMYSolid}},
        {{0, 100, 0, 0}, {Primary, Boundary, G7CMYSolid}},
        {{0, 0, 100, 0}, {Primary, Boundary, G7CMYSolid}},
        {{100, 100, 0, 0}, {Primary, Boundary, G7RGBSolid}},
        {{0, 100, 100, 0}, {Primary, Boundary, G7RGBSolid}},
        {{100, 0, 100, 0}, {Primary, Boundary, G7RGBSolid}},
        {{100, 0, 0, 0.5}, {}},   // exact comparisons: no rounding for primaries
        {{100, 100, 100, 0}, {GamutDark, G7CMYGray, IdeaGray}},
        {{0, 0, 0, 100}, {GamutDark, G7KGray, G7KSolid}},   // K alone is no boundary colour
        {{100, 0, 0, 100}, {GamutDark, Boundary}},
        {{0, 0, 100, 100}, {GamutDark, Boundary}},
        {{0, 0, 0, 35}, {G7KGray}},
        {{15, 6, 6, 0}, {GrayScale}},
        {{9, 5, 5, 0}, {}},            // C below 10
        {{30, 10, 10, 0}, {}},         // difference 20 is not below 20
        {{25, 10, 10, 0}, {GrayScale}},
        {{20, 11, 11, 0}, {GrayScale}},
        {{20, 10, 10, 0}, {}},   // C = 20 needs a difference below 10
        {{15, 6, 7, 0}, {}},             // M must equal Y
        {{15, 6, 6, 1}, {}},             // K must be 0
        {{50, 40, 40, 0}, {GrayScale, G7CMYGray, IdeaGray}},
        {{50, 41, 39, 0}, {G7CMYGray}},
        {{50, 41.5, 40, 0}, {}},
        {{50, 40, 38.9, 0}, {}},
        {{50, 40, 40, 0.5}, {IdeaGray}},   // IDEA floors every channel, G7 needs K = 0
        {{3, 2, 2, 0}, {IdeaGray, G7CMYGray}},
        {{25.9, 18.2, 18.99, 0.7}, {IdeaGray}},
        {{75.9, 66.2, 66.7, 0.3}, {IdeaSpecial}},
        {{75, 66, 66, 0}, {IdeaSpecial, GrayScale, G7CMYGray}},   // G7 balance of C 75 is M = Y = 66.1
        {{19.6, 0, 0, 0}, {Boundary}},   // rounds to 20
        {{24.6, 0, 0, 0}, {}},           // rounds to 25
        {{10.4, 9.5, 0, 0}, {Boundary}},
        {{100, 40, 0, 0}, {Boundary}},
        {{0, 40, 100, 0}, {Boundary}},
        {{70, 0, 70, 0}, {Boundary}},
        {{0, 0.4, 0, 0}, {Boundary, G7CMYGray}},   // paper only after rounding
        {{kU, kU, kU, kU}, {}},
        {{0, 0, 0, kU}, {}},
        {{kU, 0, 0, 0}, {}},
        {{100, 100, 100, kU}, {}},
    };
    ReferenceFileData d;
    d.isCMYK = true;
    for (const auto& c : cases) {
        ReferenceFileSet s(&d, 0, false);
        s.SetCMYK(c.cmyk);
        for (int p = 0; p < kPredCount; ++p) {
            EXPECT_EQ(Eval(s, p), c.expected.count(p) == 1)
                << kPredNames[p] << " for (" << c.cmyk[0] << ", " << c.cmyk[1] << ", " << c.cmyk[2] << ", "
                << c.cmyk[3] << ")";
        }
        // No CMYK input ever makes a set an RGB boundary colour.
        EXPECT_FALSE(s.IsRGBBoundaryColor());
    }
}

TEST(ReferenceModel, BoundaryListHasFortyEntries)
{
    // Count the grid points (0..100 in 10 % steps, K 0 or 100) that are boundary colours.
    ReferenceFileData d;
    // The loop visits 11 x 11 x 11 x 2 = 2662 grid points, and exactly 40 of them must be boundary
    // colours.
    int count = 0;
    for (int c = 0; c <= 100; c += 10)
        for (int m = 0; m <= 100; m += 10)
            for (int y = 0; y <= 100; y += 10)
                for (int k : {0, 100}) {
                    ReferenceFileSet s(&d, 0, false);
                    const double v[4] = {double(c), double(m), double(y), double(k)};
                    s.SetCMYK(v);
                    count += s.isCMYKBoundaryColor() ? 1 : 0;
                }
    EXPECT_EQ(count, 40);
}

TEST(ReferenceModel, RgbPredicateTable)
{
    // The order must stay in step with the got array below, since each predicate is checked by its
    // position here.
    enum
    {
        RPrimary,
        RSecondary,
        RWhite,
        RGray,
        RDark,
        kRCount
    };
    struct Case
    {
        double rgb[3];
        bool isRGB;
        std::set<int> expected;
    } const cases[] = {
        {{255, 0, 0}, true, {RPrimary}},
        {{0, 255, 0}, true, {RPrimary}},
        {{0, 0, 255}, true, {RPrimary}},
        {{254.6, 0.4, 0}, true, {RPrimary}},
        {{254.4, 0, 0}, true, {}},
        {{255, 0, 0}, false, {}},
        {{255, 255, 0}, true, {RSecondary}},
        {{255, 0, 255}, false, {RSecondary}},   // no test of isRGB
        {{0, 255, 255}, false, {RSecondary}},
        {{255, 255, 255}, true, {RWhite}},
        {{255, 255, 255}, false, {}},
        {{128, 128, 128}, true, {RGray}},
        {{127.6, 128.4, 128}, true, {RGray}},
        {{128, 128, 128}, false, {}},
        {{0.4, 0, 0}, true, {RDark}},
        {{0, 0, 0}, false, {}},
        {{kU, kU, kU}, true, {}},
        {{kU, 255, 255}, false, {}},
    };
    for (const auto& c : cases) {
        // A fresh file per row, because isRGB changes from row to row.
        ReferenceFileData d;
        d.isRGB = c.isRGB;
        ReferenceFileSet s(&d, 0, false);
        s.SetRGB(c.rgb);
        const bool got[kRCount] = {s.IsRGBPrimaryColor(), s.IsRGBSecondaryColor(), s.IsRGBPaperWhite(),
                                   s.IsRGBGrayScale(), s.IsRGBGamutDarkColor()};
        for (int p = 0; p < kRCount; ++p)
            EXPECT_EQ(got[p], c.expected.count(p) == 1)
                << "predicate " << p << " for (" << c.rgb[0] << ", " << c.rgb[1] << ", " << c.rgb[2]
                << ") isRGB " << c.isRGB;
        EXPECT_FALSE(s.IsRGBBoundaryColor());
    }
}

TEST(ReferenceModel, LabOnlyFileHasNoRgbOrCmykClasses)
{
    // A set with only Lab: InitLab succeeds and keeps the given L of 100. No RGB or CMYK predicate
    // fires, because the device values stay unset.
    ReferenceFileData d;
    d.hasLab = true;
    auto* s = new ReferenceFileSet(&d, 0, false);
    const double lab[3] = {100, 0, 0};
    s->SetLAB(lab);
    d.AppendSet(s);
    EXPECT_TRUE(d.InitLab());
    EXPECT_EQ(s->GetValuesLAB()[0], 100);
    EXPECT_FALSE(s->IsRGBPaperWhite() || s->IsRGBPrimaryColor() || s->IsRGBSecondaryColor() ||
                 s->IsRGBGrayScale() || s->IsRGBGamutDarkColor() || s->IsRGBBoundaryColor());
    EXPECT_FALSE(s->IsPaperWhite() || s->IsG7KGrayScale() || s->isCMYKBoundaryColor());
}

// ---------------------------------------------------------------------------------------
// Set list

TEST(ReferenceModel, SetListOperations)
{
    ReferenceFileData d;
    for (int i = 0; i < 3; ++i)
        AddCMYK(d, 0, 0, 0, 0, i);   // old IDs 1, 2, 3
    // AddFileSet at position 0 inserts in front, and a position past the end appends.
    auto* front = new ReferenceFileSet(&d, 3, false);
    front->SetOldID(9);
    d.AddFileSet(front, 0);
    auto* back = new ReferenceFileSet(&d, 4, false);
    back->SetOldID(4);
    d.AddFileSet(back, 99);   // beyond the end: appended
    ASSERT_EQ(d.GetSetCount(), 5);
    EXPECT_EQ(d.GetSet(0), front);
    EXPECT_EQ(d.GetSet(4), back);
    // GetSet returns nullptr for any position outside 0..count-1.
    EXPECT_EQ(d.GetSet(5), nullptr);
    EXPECT_EQ(d.GetSet(-1), nullptr);
    // The largest index over all sets, here old ID 9 of the front set.
    EXPECT_EQ(d.GetMaxSetsID(), 9);
    // FindSetByIndex matches on GetIndex. After the front insert, the set with old ID 2 sits at
    // position 2.
    EXPECT_EQ(d.FindSetByIndex(2), d.GetSet(2));
    EXPECT_EQ(d.FindSetByIndex(42), nullptr);
    d.GetSet(1)->SetID(20);   // the new index hides the old one
    // That set now reports index 20, so a search for 1 finds nothing and the maximum becomes 20.
    EXPECT_EQ(d.FindSetByIndex(1), nullptr);
    EXPECT_EQ(d.GetMaxSetsID(), 20);
    // RemoveFileSet searches by index and reports whether it removed a set, so the second call
    // finds nothing. With the front set gone, the set indexed 20 moves to position 0.
    EXPECT_TRUE(d.RemoveFileSet(9));
    EXPECT_FALSE(d.RemoveFileSet(9));
    EXPECT_EQ(d.GetSetCount(), 4);
    EXPECT_EQ(d.GetSet(0)->GetIndex(), 20);
}

TEST(ReferenceModel, ResetPrintOrder)
{
    ReferenceFileData d;
    for (int i = 0; i < 3; ++i)
        AddCMYK(d, 0, 0, 0, 0, i);
    // ResetPrintOrder(n) fills printOrder with n entries of -1. For n of 0 or below it uses the
    // set count instead, here 3, and it discards any earlier entries.
    d.ResetPrintOrder(0);
    EXPECT_EQ(d.printOrder, std::vector<int32_t>(3, -1));
    d.printOrder[1] = 2;
    d.ResetPrintOrder(5);
    EXPECT_EQ(d.printOrder, std::vector<int32_t>(5, -1));
    d.ResetPrintOrder(-2);
    EXPECT_EQ(d.printOrder, std::vector<int32_t>(3, -1));
}

TEST(ReferenceModel, SetSaveOptions)
{
    ReferenceFileData d;
    // The arguments go to saveFlags[0..2] in order, then to setColumns and setRows.
    d.setSaveOptions(false, true, true, 12, 8);
    EXPECT_FALSE(d.saveFlags[0]);
    EXPECT_TRUE(d.saveFlags[1]);
    EXPECT_TRUE(d.saveFlags[2]);
    EXPECT_EQ(d.setColumns, 12);
    EXPECT_EQ(d.setRows, 8);
}

// ---------------------------------------------------------------------------------------
// Ordering

namespace
{
// 10 file sets with two verification sets at positions 2 and 7.
void BuildOrderingFile(ReferenceFileData& d)
{
    // Ten CMYK sets whose C equals their position, then two verification sets inserted at
    // positions 2 and 7. This gives 12 sets, with idxInFile -1 at those positions, as kFileOrder
    // lists.
    for (int i = 0; i < 10; ++i)
        AddCMYK(d, i, 0, 0, 0, i);
    d.AddFileSet(d.CreateVerificationSet(true), 2);
    d.AddFileSet(d.CreateVerificationSet(false), 7);
}

std::vector<int> Order(const ReferenceFileData& d)
{
    // Lists the idxInFile of each set in list order, and verification sets show as -1.
    std::vector<int> v;
    for (int i = 0; i < d.GetSetCount(); ++i)
        v.push_back(d.GetSet(i)->GetIdxInFile());
    return v;
}

const std::vector<int> kFileOrder = {0, 1, -1, 2, 3, 4, 5, -1, 6, 7, 8, 9};
} // namespace

TEST(ReferenceModel, RandomOrderIsRepeatableAndKeepsVerificationSets)
{
    // RandomizeData(true) shuffles only the file sets. Both verification sets stay at positions 2
    // and 7, and the result holds the same sets in a new order.
    ReferenceFileData a;
    BuildOrderingFile(a);
    ReferenceFileSet* v2 = a.GetSet(2);
    ReferenceFileSet* v7 = a.GetSet(7);
    a.RandomizeData(true);
    const std::vector<int> first = Order(a);
    EXPECT_NE(first, kFileOrder);
    EXPECT_EQ(a.GetSet(2), v2);
    EXPECT_EQ(a.GetSet(7), v7);
    std::multiset<int> got(first.begin(), first.end());
    EXPECT_EQ(got, std::multiset<int>(kFileOrder.begin(), kFileOrder.end()));

    // The generator is re-seeded on every call: disturbing it in between changes nothing.
    std::srand(1);
    for (int i = 0; i < 17; ++i)
        (void)std::rand();
    // RandomizeData(false) returns the sets to file order.
    a.RandomizeData(false);
    EXPECT_EQ(Order(a), kFileOrder);
    a.RandomizeData(true);
    EXPECT_EQ(Order(a), first);

    // A second file built the same way gets the same shuffle, so the order depends only on the
    // list contents.
    ReferenceFileData b;
    BuildOrderingFile(b);
    b.RandomizeData(true);
    EXPECT_EQ(Order(b), first);
}

TEST(ReferenceModel, RandomizeOnlyVerificationSetsTerminates)
{
    // With only verification sets there is nothing to shuffle, yet the call must return and leave
    // them in place. An empty file must not fail either.
    ReferenceFileData d;
    d.isCMYK = true;
    for (int i = 0; i < 3; ++i)
        d.AppendSet(d.CreateVerificationSet(i % 2 == 0));
    ReferenceFileSet* first = d.GetSet(0);
    d.RandomizeData(true);
    EXPECT_EQ(d.GetSet(0), first);
    ReferenceFileData empty;
    empty.RandomizeData(true);
    EXPECT_EQ(empty.GetSetCount(), 0);
}

TEST(ReferenceModel, BubbleSortRestoresFileOrderAroundVerificationSets)
{
    ReferenceFileData d;
    BuildOrderingFile(d);
    // Scramble the file sets by hand, keeping the verification sets in place.
    std::swap(d.sets[0], d.sets[11]);
    std::swap(d.sets[3], d.sets[9]);
    std::swap(d.sets[1], d.sets[5]);
    ReferenceFileSet* v2 = d.GetSet(2);
    // BubbleSort orders the file sets by idxInFile, while the verification sets keep their slots.
    d.BubbleSort();
    EXPECT_EQ(Order(d), kFileOrder);
    EXPECT_EQ(d.GetSet(2), v2);
}

// ---------------------------------------------------------------------------------------
// Verification patches

namespace
{
// W = white verification set, D = dark one, digits = file sets by idxInFile + 1.
std::string Pattern(const ReferenceFileData& d, int columns)
{
    // Builds one character per set, with '|' between rows of the given column count. '?' marks a
    // verification set that matches neither patch, so it can never appear in an expected string.
    std::string out;
    for (int i = 0; i < d.GetSetCount(); ++i) {
        const ReferenceFileSet* s = d.GetSet(i);
        if (i > 0 && i % columns == 0)
            out += '|';
        if (!s->IsVerification())
            out += static_cast<char>('1' + s->GetIdxInFile());
        else if (d.isRGB)
            out += s->GetValuesRGB()[0] == 255 ? 'W' : (s->GetValuesRGB()[0] == 0 ? 'D' : '?');
        else if (s->IsPaperWhite())
            out += 'W';
        else {
            const double* v = s->GetValuesCMYK();
            out += (v[0] == 60 && v[1] == 50 && v[2] == 50 && v[3] == 45) ? 'D' : '?';
        }
    }
    return out;
}
} // namespace

TEST(ReferenceModel, VerificationFrameLayouts)
{
    struct Case
    {
        // In each expected string, the border cells of every columns x rows page hold white and
        // dark patches. File sets fill the inner cells in order, and spare inner cells get white
        // fillers. Sets beyond the pages' capacity follow after them unframed, so the 2 x 2 page,
        // which has no inner cell, pushes its only set after the frame.
        int sets, columns, rows, pages;
        bool rgb;
        const char* expected;
    } const cases[] = {
        {2, 4, 3, 1, false, "WDWD|D12D|DWDW"},
        {2, 4, 4, 1, false, "WDWD|D12W|WWWD|DWDW"},          // two white fillers
        {2, 4, 3, 1, true, "WDWD|D12D|DWDW"},
        {5, 4, 3, 1, false, "WDWD|D12D|DWDW|345"},           // beyond capacity: after the page
        {3, 5, 3, 1, false, "WDWWD|D123D|DWDDW"},            // odd columns repeat after the middle
        {5, 5, 5, 1, false, "WDWWD|D123W|W45WW|WWWWD|DWDDW"},  // odd rows keep the colour in the middle
        {4, 4, 3, 2, false, "WDWD|D12D|DWDW|WDWD|D34D|DWDW"},
        {1, 2, 2, 1, false, "WD|DW|1"},
    };
    for (const auto& c : cases) {
        ReferenceFileData d;
        d.isCMYK = !c.rgb;
        d.isRGB = c.rgb;
        for (int i = 0; i < c.sets; ++i) {
            auto* s = new ReferenceFileSet(&d, i, false);
            d.AppendSet(s);
        }
        d.AddVerificationFrame(true, c.columns, c.rows, c.pages);
        EXPECT_EQ(Pattern(d, c.columns), c.expected) << c.columns << "x" << c.rows << "x" << c.pages;
        EXPECT_TRUE(d.verificationFrame);
        EXPECT_EQ(d.frameColumns, c.columns);
        EXPECT_EQ(d.frameRows, c.rows);
        // A second call replaces the frame instead of adding another one.
        d.AddVerificationFrame(true, c.columns, c.rows, c.pages);
        EXPECT_EQ(Pattern(d, c.columns), c.expected) << "second call";
    }
}

// Switching the frame off removes its sets: left in the list they would take the places of
// the first patches, which then were never printed.
TEST(ReferenceModel, DisabledFrameRemovesItsSets)
{
    ReferenceFileData d;
    d.isCMYK = true;
    d.AppendSet(new ReferenceFileSet(&d, 0, false));
    d.AppendSet(new ReferenceFileSet(&d, 1, false));
    d.AddVerificationFrame(true, 4, 3, 1);
    // The 4 x 3 frame has 10 border patches, and the 2 file sets fill its inner cells.
    ASSERT_EQ(d.GetSetCount(), 12);
    // A random order leaves every frame patch in its cell.
    d.RandomizeData(true);
    // Positions 6 and 7 hold the shuffled file sets, so only the characters around them are
    // compared.
    EXPECT_EQ(Pattern(d, 4).substr(0, 6), "WDWD|D");
    EXPECT_EQ(Pattern(d, 4).substr(8), "D|DWDW");
    // Switching the frame off ignores the new grid and leaves only the two file sets.
    d.AddVerificationFrame(false, 6, 6, 3);
    EXPECT_FALSE(d.verificationFrame);
    ASSERT_EQ(d.GetSetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(d.GetSet(i)->IsVerification()) << i;
}

TEST(ReferenceModel, DegenerateFrameGridAddsNoFrame)
{
    ReferenceFileData d;
    d.isCMYK = true;
    d.AppendSet(new ReferenceFileSet(&d, 0, false));
    d.AppendSet(d.CreateVerificationSet(true));
    // One column, or zero rows, leaves no room for a frame. The call still removes the earlier
    // verification set but adds none.
    d.AddVerificationFrame(true, 1, 5, 1);
    EXPECT_EQ(d.GetSetCount(), 1);   // old verification set removed, nothing added
    d.AddVerificationFrame(true, 4, 0, 1);
    EXPECT_EQ(d.GetSetCount(), 1);
}

TEST(ReferenceModel, CreateVerificationSetValuesByFileKind)
{
    struct Case
    {
        bool cmyk, rgb;
        int extra;
    } const cases[] = {{true, false, 2}, {false, false, 3}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    // CMYK files, and files with extra channels, get the patch in CMYK: zeros for white and
    // 60/50/50/45 for dark, with extra channels at 0. RGB-only files get 255 or 0 in RGB. A file
    // with neither gets a set with all values unset.
    for (const auto& c : cases) {
        ReferenceFileData d;
        d.isCMYK = c.cmyk;
        d.isRGB = c.rgb;
        d.extraChannelCount = c.extra;
        for (bool white : {true, false}) {
            // The test owns the returned set, and the set reports idxInFile -1.
            std::unique_ptr<ReferenceFileSet> s(d.CreateVerificationSet(white));
            EXPECT_EQ(s->GetIdxInFile(), -1);
            EXPECT_TRUE(s->IsVerification());
            EXPECT_EQ(s->GetData(), &d);
            const double* v = s->GetValuesCMYK();
            if (c.cmyk || c.extra > 0) {
                EXPECT_EQ(v[0], white ? 0 : 60);
                EXPECT_EQ(v[1], white ? 0 : 50);
                EXPECT_EQ(v[2], white ? 0 : 50);
                EXPECT_EQ(v[3], white ? 0 : 45);
                for (int k = 0; k < c.extra; ++k)
                    EXPECT_EQ(s->GetValuesNColor()[k], 0);
                EXPECT_TRUE(IsUnset(s->GetValuesRGB()[0]));
            } else if (c.rgb) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(s->GetValuesRGB()[i], white ? 255 : 0);
                EXPECT_TRUE(IsUnset(v[0]));
            } else {
                EXPECT_TRUE(IsUnset(v[0]));
                EXPECT_TRUE(IsUnset(s->GetValuesRGB()[0]));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Set names and field count

TEST(ReferenceModel, CreateSetNameTable)
{
    struct Case
    {
        int columns, rows, index, page;
        const char* name;
    } const cases[] = {
        {12, 10, 0, 0, "1A1"},    {12, 10, 27, 0, "1C4"},    {12, 10, 11, 0, "1A12"},
        {12, 10, 120, 1, "2A1"},  {12, 10, 239, 1, "2J12"},  {1, 1000, 25, 0, "1Z1"},
        {1, 1000, 26, 0, "1AA1"}, {1, 1000, 51, 0, "1AZ1"},  {1, 1000, 52, 0, "1BA1"},
        {1, 1000, 701, 0, "1ZZ1"}, {1, 1000, 702, 0, "1AAA1"}, {4, 3, 13, 1, "2A2"},
    };
    // A name is page + 1, then the row letters, then column + 1, taken from the index within a
    // page of columns x rows sets. With a 12 x 10 page, index 27 gives row 2 = C and column 4, so
    // 1C4. Index 239 on page 1 is 119 within the page: row 9 = J, column 12. Rows continue past Z:
    // 26 is AA, 701 is ZZ and 702 is AAA.
    for (const auto& c : cases) {
        ReferenceFileData d;
        d.setSaveOptions(true, false, false, c.columns, c.rows);
        // CreateSetName returns a new[] buffer that the caller frees with delete[], and SetName
        // returns the same text as a string.
        char* name = d.CreateSetName(c.index, c.page);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name) << c.index;
        delete[] name;
        EXPECT_EQ(d.SetName(c.index, c.page), c.name);
    }
}

TEST(ReferenceModel, CreateSetNameWithoutGridDoesNotDivideByZero)
{
    ReferenceFileData d;   // setColumns = setRows = 0
    // Without a grid, index 5 still yields row A and column 6.
    EXPECT_EQ(d.SetName(5, 0), "1A6");
}

TEST(ReferenceModel, NumberOfFields)
{
    ReferenceFileData d;
    // Each saved column counts: 1 name + 1 ID + 4 CMYK + 3 Lab + 2 extra = 11. Location adds 2,
    // and page and gray add 1 each, for 15. Clearing saveGray, saveCMYK and saveNColor removes 1 +
    // 4 + 2, leaving 8. RGB and XYZ add 3 each, giving 14. Clearing their save flags and saveLab
    // removes 9, leaving 5.
    EXPECT_EQ(d.GetNumberOfFields(), 0);
    d.hasSampleName = d.hasSampleID = true;
    d.isCMYK = true;
    d.hasLab = true;
    d.extraChannelCount = 2;
    EXPECT_EQ(d.GetNumberOfFields(), 1 + 1 + 4 + 3 + 2);
    d.hasLocation = d.hasPage = true;
    d.hasGray = true;
    EXPECT_EQ(d.GetNumberOfFields(), 11 + 2 + 1 + 1);
    d.saveGray = d.saveCMYK = d.saveNColor = false;
    EXPECT_EQ(d.GetNumberOfFields(), 15 - 1 - 4 - 2);
    d.isRGB = d.hasXYZ = true;
    EXPECT_EQ(d.GetNumberOfFields(), 8 + 3 + 3);
    d.saveRGB = d.saveXYZ = d.saveLab = false;
    EXPECT_EQ(d.GetNumberOfFields(), 14 - 9);
}

// ---------------------------------------------------------------------------------------
// Colorant table

TEST(ReferenceModel, AddColorValueNeedsFourTokens)
{
    ReferenceFileData d;
    d.extraChannelCount = 1;
    // A colour needs four tokens, a name and L a b. A refused call stores neither name, Lab nor
    // table entry, and channels -1 and 12 are refused as well.
    EXPECT_FALSE(d.AddColorValue({"Orange", "60", "40"}, 0));
    EXPECT_FALSE(d.channelNames[0].has_value());
    EXPECT_FALSE(d.channelLab[0].has_value());
    EXPECT_TRUE(d.colorantLab.empty());
    EXPECT_FALSE(d.AddColorValue({"Orange", "1", "2", "3"}, -1));
    EXPECT_FALSE(d.AddColorValue({"Orange", "1", "2", "3"}, 12));
    EXPECT_TRUE(d.colorantLab.empty());
}

TEST(ReferenceModel, AddColorValueKeepsDevicePositions)
{
    ReferenceFileData d(ReferenceFlavour::ReportLibrary);
    d.isCMYK = true;
    d.extraChannelCount = 2;
    d.colorantLab.assign(4, LabTriple{50, 0, 0});   // stand-ins for the primaries
    // A value that is no number is refused and named; nothing is stored.
    EXPECT_FALSE(d.AddColorValue({"Green", "60,5", "0", "70"}, 1));
    EXPECT_FALSE(d.AddColorValue({"Green", "60.5", "", "70"}, 1));
    EXPECT_EQ(d.colourFault, "the colour of the ink \"Green\": \"60,5\" is not a number");
    EXPECT_EQ(d.colorantLab.size(), 4u);
    EXPECT_FALSE(d.channelNames[1].has_value());
    EXPECT_TRUE(d.AddColorValue({"Green", "60.5", "0", "70"}, 1));
    // Green stands at 1 + 4; the first extra channel has no colour yet and holds unset Lab.
    ASSERT_EQ(d.colorantLab.size(), 6u);
    // 255 is the unset Lab marker, as in a fresh set.
    EXPECT_EQ(d.colorantLab[4].L, 255);
    EXPECT_EQ(d.colorantLab[5].L, 60.5);
    EXPECT_EQ(d.colorantLab[5].a, 0);
    EXPECT_EQ(d.colorantLab[5].b, 70);
    // Channel 0 fills slot 4 in place, without growing the table or touching the CMYK entries.
    EXPECT_TRUE(d.AddColorValue({"Orange", "80", "-60", "10"}, 0));
    ASSERT_EQ(d.colorantLab.size(), 6u);
    EXPECT_EQ(d.colorantLab[4].L, 80);
    EXPECT_EQ(d.colorantLab[5].L, 60.5);
    EXPECT_EQ(d.colorantLab[0].L, 50);
    // A second colour for a channel replaces its triple in place.
    EXPECT_TRUE(d.AddColorValue({"Orange2", "81", "-61", "11"}, 0));
    EXPECT_EQ(d.channelLab[0]->L, 81);
    EXPECT_EQ(*d.channelNames[0], "Orange2");
    ASSERT_EQ(d.colorantLab.size(), 6u);
    EXPECT_EQ(d.colorantLab[4].L, 81);
    EXPECT_EQ(d.colorantLab[5].L, 60.5);
    // Names list C, M, Y, K first, then the extra channels in channel order.
    EXPECT_EQ(d.GetColorantNames(), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange2", "Green"}));
}

TEST(ReferenceModel, AddColorValueWithoutCmykUsesChannelPosition)
{
    ReferenceFileData d;
    d.extraChannelCount = 3;
    // Without CMYK, channel k goes to table slot k. Adding channel 2 before channel 1 still leaves
    // each colour in its own slot, in a table of 3.
    EXPECT_TRUE(d.AddColorValue({"A", "1", "2", "3"}, 0));
    EXPECT_TRUE(d.AddColorValue({"C", "7", "8", "9"}, 2));   // channel 1 has no colour yet
    EXPECT_TRUE(d.AddColorValue({"B", "4", "5", "6"}, 1));
    ASSERT_EQ(d.colorantLab.size(), 3u);
    EXPECT_EQ(d.colorantLab[0].L, 1);
    EXPECT_EQ(d.colorantLab[1].L, 4);
    EXPECT_EQ(d.colorantLab[2].L, 7);
    EXPECT_EQ(d.GetChannelName(1), "B");
    // An unnamed channel, or a channel outside the range, gives an empty name.
    EXPECT_EQ(d.GetChannelName(3), "");
    EXPECT_EQ(d.GetChannelName(-1), "");
    EXPECT_EQ(d.GetChannelName(40), "");
}

TEST(ReferenceModel, ColorantNames)
{
    ReferenceFileData d;
    d.isCMYK = true;
    d.extraChannelCount = 2;
    d.channelNames[1] = "Orange";
    // With CMYK, names 0 to 3 are the process inks and extra channel k is name 4 + k, with "" for
    // unnamed ones. Without CMYK only the extra channels are listed, and a negative channel count
    // gives an empty list.
    EXPECT_EQ(d.GetChannelName(2), "Yellow");
    EXPECT_EQ(d.GetChannelName(5), "Orange");
    EXPECT_EQ(d.GetColorantNames(), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "", "Orange"}));
    d.isCMYK = false;
    EXPECT_EQ(d.GetColorantNames(), (std::vector<std::string>{"", "Orange"}));
    d.extraChannelCount = -1;
    EXPECT_TRUE(d.GetColorantNames().empty());
}

// ---------------------------------------------------------------------------------------
// Black channel

TEST(ReferenceModel, BlackChannelCases)
{
    struct Case
    {
        bool cmyk;
        std::vector<std::string> header;
        int expected;
    } const cases[] = {
        {true, {"PROCESSCOLOR_ID \"1 1 Black, 0 0 0\""}, 3},   // CMYK: no scan
        {false, {"PROCESSCOLOR_ID \"1 3 Black, 0 0 0\""}, 2},
        {false, {"PROCESSCOLOR_ID \"1 2 Cyan\"", "PROCESSCOLOR_ID \"1 5 \"K\" x\""}, 4},
        {false, {"PROCESSCOLOR_ID \"1 4 BLACK\""}, 3},
        {false, {"PROCESSCOLOR_ID \"1 4 Orange, Black\""}, -1},   // cut at the comma first
        {false, {" PROCESSCOLOR_ID \"1 4 Black\""}, -1},          // must begin the line
        {false, {"PROCESSCOLOR_ID 1 4 Black"}, -1},               // no quote
        {false, {"PROCESSCOLOR_ID \"1 4\""}, -1},
        {false, {}, -1},
    };
    // Each row uses a fresh file. The quoted text holds a one-based channel number, then the ink
    // name cut at its first comma. Black in any case, or K, selects number - 1, so "1 3 Black"
    // gives 2 and "1 5 \"K\"" gives 4. A CMYK file always gives 3, and the result is also stored
    // in blackChannel.
    for (const auto& c : cases) {
        ReferenceFileData d;
        d.isCMYK = c.cmyk;
        d.headerLines = c.header;
        EXPECT_EQ(d.GetBlackChannel(), c.expected) << (c.header.empty() ? "" : c.header.back());
        EXPECT_EQ(d.blackChannel, c.expected);
    }
}

TEST(ReferenceModel, BlackChannelIsKeptOnceFoundAndRescannedUntilThen)
{
    ReferenceFileData d;
    // -1 is not kept, so the next call scans the header again. Once a channel is found it stays,
    // even after the header lines are cleared.
    EXPECT_EQ(d.GetBlackChannel(), -1);
    d.headerLines.push_back("PROCESSCOLOR_ID \"1 6 k\"");
    EXPECT_EQ(d.GetBlackChannel(), 5);
    d.headerLines.clear();
    EXPECT_EQ(d.GetBlackChannel(), 5);
}

// An N-colour file without PROCESSCOLOR_ID: the ink named exactly "Black" is the black.
TEST(ReferenceModel, BlackChannelFromChannelNames)
{
    struct Case
    {
        std::vector<std::string> names;
        std::vector<std::string> header;
        int expected;
    } const cases[] = {
        {{"Light Cyan", "Light Magenta", "Cyan", "Magenta", "Yellow", "Black"}, {}, 5},
        {{"Black", "Cyan"}, {}, 0},
        {{"Cyan", "black"}, {}, -1},                                 // the readers keep the case
        {{"Cyan", "Blackberry"}, {}, -1},
        {{"Cyan", "Black"}, {"PROCESSCOLOR_ID \"1 1 K\""}, 0},   // the header comes first
    };
    // With no PROCESSCOLOR_ID line, an extra channel named exactly "Black", case included, is
    // taken. A header line still wins over the names.
    for (const auto& c : cases) {
        ReferenceFileData d;
        d.extraChannelCount = static_cast<int32_t>(c.names.size());
        for (std::size_t k = 0; k < c.names.size(); ++k)
            d.channelNames[k] = c.names[k];
        d.headerLines = c.header;
        EXPECT_EQ(d.GetBlackChannel(), c.expected) << c.names.back();
    }
    // A name past the channel count is no channel of the file.
    ReferenceFileData d;
    d.extraChannelCount = 1;
    d.channelNames[1] = "Black";
    EXPECT_EQ(d.GetBlackChannel(), -1);
}

TEST(ReferenceModel, BlackChannelOfTheSixInkSample)
{
    ReferenceFileData d(ReferenceFlavour::Application);
    // Loads the six-ink sample from the source tree, located through VANTREL_TEST_DATA_DIR.
    // loadError explains a failed load.
    ASSERT_TRUE(d.loadReferenceFileData(nullptr, VANTREL_TEST_DATA_DIR "/../../samples/references/NColor6_Photo.ref", false))
        << d.loadError;
    EXPECT_FALSE(d.isCMYK);
    EXPECT_EQ(d.extraChannelCount, 6);
    EXPECT_EQ(d.GetBlackChannel(), 5);
}

// ---------------------------------------------------------------------------------------
// Channel-information lines

TEST(ReferenceModel, ParseChannelInfoLabLines)
{
    struct Case
    {
        const char* line;
        bool ok;
        std::vector<std::string> tokens;
    } const cases[] = {
        {"ChannelInfo4 \"Orange,Lab,60.5 40 70 \"", true, {"Orange", "60.5", "40", "70"}},
        {"ChannelInfo0\t\"Cyan,Lab,55 -37 -50\"", true, {"Cyan", "55", "-37", "-50"}},
        {"ChannelInfo4 \",Lab,1 2 3\"", true, {"Dummy", "1", "2", "3"}},
        {"ChannelInfo4 \"Orange,Lab,60 40\"", false, {}},
        {"ChannelInfo4 \"Orange,Cmyk,60 40 1\"", false, {}},
        {"XChannelInfo4 \"Orange,Lab,60 40 1\"", false, {}},
    };
    // A valid line is ChannelInfo, a channel number, then a quoted "name,Lab,L a b". The tokens
    // come back as the name and three numbers, with trailing blanks dropped and an empty name
    // replaced by Dummy. Two numbers, a Cmyk space or anything before ChannelInfo fails and leaves
    // no tokens.
    for (const auto& c : cases) {
        std::vector<std::string> tokens;
        EXPECT_EQ(ParseChannelInfoLine(c.line, tokens), c.ok) << c.line;
        EXPECT_EQ(tokens, c.tokens) << c.line;
    }
    // RGB is accepted as a channel-information space but lower-case lab is not.
    EXPECT_TRUE(IsChannelInfoLine("ChannelInfo7 RGB"));
    EXPECT_FALSE(IsChannelInfoLine("ChannelInfo7 lab"));
}

TEST(ReferenceModel, SetCmykLabDefsReportLibraryNeedsExtraChannels)
{
    ReferenceFileData d(ReferenceFlavour::ReportLibrary);
    d.isCMYK = true;
    // The ReportLibrary flavour fills no primaries when there are no extra channels. An RGB file
    // in the default flavour gets none either.
    d.SetCMYKLabDefs();
    EXPECT_TRUE(d.colorantLab.empty());
    ReferenceFileData rgb;
    rgb.isRGB = true;
    rgb.SetCMYKLabDefs();
    EXPECT_TRUE(rgb.colorantLab.empty());
}

// ---------------------------------------------------------------------------------------
// Lab and spectra

TEST(ReferenceModel, InitLabWithoutSourceFails)
{
    ReferenceFileData d;
    auto* s = new ReferenceFileSet(&d, 0, false);
    d.AppendSet(s);
    // With no RGB, CMYK, XYZ or Lab source, InitLab fails, leaves hasLab false and keeps Lab at
    // 255.
    EXPECT_FALSE(d.InitLab());
    EXPECT_FALSE(d.hasLab);
    EXPECT_EQ(s->GetValuesLAB()[0], 255);
}

TEST(ReferenceModel, SpectralCountByFlavourAndVariant)
{
    struct Case
    {
        ReferenceFlavour flavour;
        bool quorvane;
        int count;
    } const cases[] = {
        {ReferenceFlavour::ReportLibrary, false, 36},
        {ReferenceFlavour::Application, false, 41},
        {ReferenceFlavour::ReportLibrary, true, 41},
        {ReferenceFlavour::Application, true, 41},
    };
    // v[i] = 0.01 x (i + 1), so slot 0 holds 0.01 and slot 40 holds 0.41. Any slot past the count
    // must read 0.
    double v[41];
    for (int i = 0; i < 41; ++i)
        v[i] = 0.01 * (i + 1);
    for (const auto& c : cases) {
        ReferenceFileData d(c.flavour);
        std::unique_ptr<ReferenceFileSet> s(c.quorvane ? new QuorvaneReferenceFileSet(&d, 0, false)
                                                       : new ReferenceFileSet(&d, 0, false));
        s->SetSpectral(v);
        // SetSpectral keeps 36 values in the ReportLibrary flavour and 41 in Application. The
        // Quorvane set always keeps 41, in storage of its own.
        EXPECT_EQ(s->SpectralCount(), c.count);
        const double* got = s->GetValuesSpectral();
        for (int i = 0; i < 41; ++i)
            EXPECT_EQ(got[i], i < c.count ? v[i] : 0.0) << "slot " << i << " count " << c.count;
        if (c.quorvane) {
            EXPECT_NE(got, s->valuesSpectral);
            EXPECT_EQ(s->valuesSpectral[0], 0.0);   // the inherited array is not used
        }
    }
}

namespace
{
// Counts its destructions; the file destroys sets through the plain type.
struct CountedSet : QuorvaneReferenceFileSet
{
    CountedSet(ReferenceFileData* d, int idx, int* counter) : QuorvaneReferenceFileSet(d, idx, false), count(counter) {}
    ~CountedSet() override { ++*count; }
    // Points at a counter owned by the test, so the count outlives the set.
    int* count;
};
} // namespace

TEST(ReferenceModel, DestructorAndRemovalFreeSets)
{
    int destroyed = 0;
    auto* d = new ReferenceFileData;
    for (int i = 0; i < 5; ++i) {
        auto* s = new CountedSet(d, i, &destroyed);
        s->SetOldID(i);
        d->AppendSet(s);
    }
    // A plain verification set, so it adds nothing to the count.
    d->AppendSet(d->CreateVerificationSet(true));
    d->channelNames[0] = "Orange";
    d->channelLab[0] = LabTriple{1, 2, 3};
    // Loading from a missing file fails but still leaves spectralUtil allocated, and deleting the
    // file must free it.
    EXPECT_FALSE(d->InitSpectralModel("/nonexistent/MulticolorReference.txt"));
    EXPECT_NE(d->spectralUtil, nullptr);
    // Removes the counted set with old ID 2 and destroys it at once.
    EXPECT_TRUE(d->RemoveFileSet(2));
    EXPECT_EQ(destroyed, 1);
    delete d;   // under ASan a leak of the model or of any set fails here too
    // The four remaining counted sets die with the file, so the count reaches 1 + 4 = 5.
    EXPECT_EQ(destroyed, 5);
}

// ---------------------------------------------------------------------------------------
// Conversions (embedded output profile)

class ReferenceModelColor : public ColorUtilEnv
{
};

TEST_F(ReferenceModelColor, InitLabPrefersRgbThenCmykThenXyz)
{
    const double rgb[3] = {200, 30, 40};
    const double cmyk[4] = {10, 80, 20, 5};
    const double xyz[3] = {20, 30, 40};
    double labRgb[3], labCmyk[3], labXyz[3];
    // The expected Lab for each source comes from ColorUtil directly. The set's Lab must equal the
    // conversion from the first enabled source in the order RGB, CMYK, XYZ, so the last row, which
    // lacks CMYK, still takes RGB.
    ASSERT_TRUE(ColorUtil::RGBtoLab(rgb, labRgb));
    ASSERT_TRUE(ColorUtil::CMYKtoLab(cmyk, labCmyk));
    ASSERT_TRUE(ColorUtil::XYZtoLab(xyz, labXyz));

    struct Case
    {
        bool rgb, cmyk, xyz;
        const double* lab;
    } const cases[] = {
        {true, true, true, labRgb}, {false, true, true, labCmyk}, {false, false, true, labXyz}, {true, false, true, labRgb},
    };
    for (const auto& c : cases) {
        ReferenceFileData d;
        d.isRGB = c.rgb;
        d.isCMYK = c.cmyk;
        d.hasXYZ = c.xyz;
        auto* s = new ReferenceFileSet(&d, 0, false);
        s->SetRGB(rgb);
        s->SetCMYK(cmyk);
        s->SetXYZ(xyz);
        d.AppendSet(s);
        auto* unsetSet = new ReferenceFileSet(&d, 1, false);   // no device values at all
        d.AppendSet(unsetSet);
        ASSERT_TRUE(d.InitLab());
        EXPECT_TRUE(d.hasLab);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(s->GetValuesLAB()[i], c.lab[i]) << c.rgb << c.cmyk << c.xyz;
            // The set with no device values keeps the unset 255.
            EXPECT_EQ(unsetSet->GetValuesLAB()[i], 255.0);
        }
        // A second call does not convert again.
        s->valuesLAB[0] = 1.5;
        EXPECT_TRUE(d.InitLab());
        EXPECT_EQ(s->GetValuesLAB()[0], 1.5);
    }
}

TEST_F(ReferenceModelColor, SetCmykLabDefsComputesSolids)
{
    // Both flavours compute the four solids by converting 100 % of each process ink. ReportLibrary
    // does this only when there are extra channels, which is why extraChannelCount is 1.
    for (ReferenceFlavour f : {ReferenceFlavour::Application, ReferenceFlavour::ReportLibrary}) {
        ReferenceFileData d(f);
        d.isCMYK = true;
        d.extraChannelCount = 1;
        d.SetCMYKLabDefs();
        ASSERT_EQ(d.colorantLab.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            double cmyk[4] = {0, 0, 0, 0};
            cmyk[i] = 100;
            double lab[3];
            ASSERT_TRUE(ColorUtil::CMYKtoLab(cmyk, lab));
            EXPECT_DOUBLE_EQ(d.colorantLab[i].L, lab[0]);
            EXPECT_DOUBLE_EQ(d.colorantLab[i].a, lab[1]);
            EXPECT_DOUBLE_EQ(d.colorantLab[i].b, lab[2]);
        }
        EXPECT_LT(d.colorantLab[3].L, d.colorantLab[2].L);   // black is darker than yellow
        // A channel colour goes behind the primaries; a second call keeps it there.
        ASSERT_TRUE(d.AddColorValue({"Orange", "60", "40", "70"}, 0));
        d.SetCMYKLabDefs();
        // The table holds four solids followed by Orange, which survives the recomputation.
        ASSERT_EQ(d.colorantLab.size(), 5u);
        EXPECT_EQ(d.colorantLab[4].L, 60);
    }
}

TEST_F(ReferenceModelColor, SetCmykLabDefsApplicationTakesHeaderPrimaries)
{
    ReferenceFileData d(ReferenceFlavour::Application);
    d.isCMYK = true;
    d.headerLines = {
        "ChannelInfo1 \"Magenta,Lab,40 60 -5 \"",
        "ChannelInfo1 \"Magenta,Lab,12.5 74 -3 \"",   // the last line naming the primary wins
        "ChannelInfo3 \"Black,RGB,0 0 0 \"",
        "Comment Cyan Lab 1 2 3",                   // not a channel-information line
    };
    // In the Application flavour, a ChannelInfo line for channels 0 to 3 supplies that primary. A
    // Lab line gives the triple directly, while an RGB line is converted to Lab and read back from
    // text. Primaries with no line, such as cyan here, are computed from CMYK.
    d.SetCMYKLabDefs();
    ASSERT_EQ(d.colorantLab.size(), 4u);
    EXPECT_TRUE(d.hasChannelInfo);
    EXPECT_EQ(d.colorantLab[1].L, 12.5);
    EXPECT_EQ(d.colorantLab[1].a, 74);
    EXPECT_EQ(d.colorantLab[1].b, -3);
    const double black[3] = {0, 0, 0};
    double labBlack[3];
    ASSERT_TRUE(ColorUtil::RGBtoLab(black, labBlack));
    EXPECT_NEAR(d.colorantLab[3].L, labBlack[0], 1e-4);   // through RGB, 6 significant digits
    const double cyan[4] = {100, 0, 0, 0};
    double labCyan[3];
    ASSERT_TRUE(ColorUtil::CMYKtoLab(cyan, labCyan));
    EXPECT_DOUBLE_EQ(d.colorantLab[0].L, labCyan[0]);

    // The report library ignores the header lines.
    ReferenceFileData r(ReferenceFlavour::ReportLibrary);
    r.isCMYK = true;
    r.extraChannelCount = 1;
    r.headerLines = d.headerLines;
    r.SetCMYKLabDefs();
    ASSERT_EQ(r.colorantLab.size(), 4u);
    EXPECT_NE(r.colorantLab[1].L, 12.5);
    EXPECT_FALSE(r.hasChannelInfo);
}

TEST_F(ReferenceModelColor, ParseChannelInfoRgbLine)
{
    std::vector<std::string> tokens;
    // An RGB channel line is converted to Lab, and each value is written with %.6g, so the tokens
    // match the same formatting of ColorUtil's result.
    ASSERT_TRUE(ParseChannelInfoLine("ChannelInfo5 \"Green,RGB,0 255 0 \"", tokens));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0], "Green");
    const double rgb[3] = {0, 255, 0};
    double lab[3];
    ASSERT_TRUE(ColorUtil::RGBtoLab(rgb, lab));
    char buf[32];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(buf, sizeof buf, "%.6g", lab[i]);
        EXPECT_EQ(tokens[i + 1], buf);
    }
    EXPECT_LT(std::stod(tokens[2]), -50.0);   // green has a strongly negative a*
}
