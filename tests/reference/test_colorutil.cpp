// Tests of ColorUtil: the one-pixel conversions, their value conventions, and the
// module's behaviour before Init, after a failed Init and after Shutdown.
#include "ColorUtil.h"
#include "EmbeddedProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Quiet NaN used as a non-finite input. Every comparison with it is false, and the tests expect
// each conversion to refuse it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Value put into output arrays before a call. None of the expected results here come near it, so
// finding it after a failed call shows that the call wrote nothing.
constexpr double kSentinel = -12345.0;

// Initialises ColorUtil from the embedded CMYK output profile. withXYZtoRGB is passed through as
// Init's third argument, and LibraryInitWithoutXYZtoRGB shows that false makes XYZtoRGB fail. The
// storage argument is left out, so Init's default applies. CopiedProfileDoesNotNeedTheCallersBytes
// relies on that default not keeping the caller's buffer.
bool InitWithEmbedded(bool withXYZtoRGB = true)
{
    return ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize(), withXYZtoRGB);
}

// Euclidean distance between two Lab triples. For example, (50, 0, 0) against (53, 4, 0) gives
// sqrt(9 + 16) = 5.
double DeltaE(const double x[3], const double y[3])
{
    return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                     (x[2] - y[2]) * (x[2] - y[2]));
}

// Each test gets a fresh Init and ends with Shutdown, so module state cannot carry from one test
// into the next. The ASSERT in SetUp aborts the test and prints LastError when the embedded
// profile is refused.
class ColorUtilTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(InitWithEmbedded()) << ColorUtil::LastError(); }
    void TearDown() override { ColorUtil::Shutdown(); }
};

// One expected conversion. in is an RGB triple (0-255) or an XYZ triple (0-100 scale), lab is the
// expected result, and tolerance is the largest accepted DeltaE.
struct LabCase
{
    double in[3];
    double lab[3];
    double tolerance;
};

// Tolerances are set per case: white, black and grey get about half a unit, while the saturated
// red and blue primaries get more.
TEST_F(ColorUtilTest, RGBtoLabGivesD50LabOfSRGB)
{
    // D50 (Bradford-adapted) Lab of sRGB colours.
    const LabCase cases[] = {
        {{255, 255, 255}, {100.0, 0.0, 0.0}, 0.5},
        {{0, 0, 0}, {0.0, 0.0, 0.0}, 0.5},
        {{255, 0, 0}, {54.29, 80.80, 69.89}, 1.0},
        {{0, 0, 255}, {29.57, 68.30, -112.03}, 1.5},
        {{119, 119, 119}, {50.0, 0.0, 0.0}, 0.6},
    };
    for (const LabCase& c : cases) {
        double lab[3];
        // ASSERT rather than EXPECT: a refused conversion leaves lab uninitialised, so the DeltaE
        // check after it would read garbage.
        ASSERT_TRUE(ColorUtil::RGBtoLab(c.in, lab));
        EXPECT_LT(DeltaE(lab, c.lab), c.tolerance)
            << "RGB " << c.in[0] << " " << c.in[1] << " " << c.in[2] << " -> " << lab[0] << " "
            << lab[1] << " " << lab[2];
    }
}

// Each input must convert exactly as its sameAs does. This shows that a channel is truncated
// toward zero and then only its low 8 bits are used, instead of being clamped to 0-255.
TEST_F(ColorUtilTest, RGBtoLabUsesLowByteOfTruncatedChannel)
{
    struct Case
    {
        double in[3];
        double sameAs[3];
    };
    // Worked cases: 256 mod 256 = 0. 255.99 truncates to 255 and 17.5 to 17. -1 in two's
    // complement has the low byte 255. 300 - 256 = 44, and 512 is 2 × 256, giving 0. -0.5
    // truncates to 0, and 65536 + 7 keeps 7.
    const Case cases[] = {
        {{256, 0, 0}, {0, 0, 0}},
        {{255.99, 0.99, 17.5}, {255, 0, 17}},  // truncated, not rounded
        {{-1, 0, 0}, {255, 0, 0}},             // two's complement low byte
        {{300, 128.7, 512}, {44, 128, 0}},
        {{-0.5, 65536 + 7, 1e15}, {0, 7, 0}},  // 1e15 is a multiple of 256
    };
    for (const Case& c : cases) {
        double lab[3];
        double expected[3];
        ASSERT_TRUE(ColorUtil::RGBtoLab(c.in, lab));
        ASSERT_TRUE(ColorUtil::RGBtoLab(c.sameAs, expected));
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(lab[i], expected[i]) << "channel " << i << " of input " << c.in[0] << " "
                                                  << c.in[1] << " " << c.in[2];
    }
}

// A 5 × 3 × 3 grid of 45 RGB colours goes through Lab and back. Each channel must return within 1,
// which leaves room for the whole-byte output of LabToRGB.
TEST_F(ColorUtilTest, LabToRGBRoundTripsDisplayColours)
{
    for (double r : {0.0, 37.0, 128.0, 200.0, 255.0})
        for (double g : {0.0, 90.0, 255.0})
            for (double b : {0.0, 160.0, 255.0}) {
                const double rgb[3] = {r, g, b};
                double lab[3];
                double back[3];
                ASSERT_TRUE(ColorUtil::RGBtoLab(rgb, lab));
                ASSERT_TRUE(ColorUtil::LabToRGB(lab, back));
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(back[i], rgb[i], 1.0) << r << " " << g << " " << b << " channel " << i;
            }
}

// Five Lab values outside the RGB gamut: too saturated, or L* above 100 or below 0.
TEST_F(ColorUtilTest, LabToRGBClipsOutOfGamutColours)
{
    const double cases[][3] = {{50, 200, 0}, {50, -200, 0}, {50, 0, -300}, {120, 0, 0}, {-20, 0, 0}};
    for (const auto& lab : cases) {
        double rgb[3];
        ASSERT_TRUE(ColorUtil::LabToRGB(lab, rgb));
        bool clipped = false;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(rgb[i], 0.0);
            EXPECT_LE(rgb[i], 255.0);
            // Equality with trunc shows that LabToRGB hands back whole byte values stored in
            // doubles.
            EXPECT_EQ(rgb[i], std::trunc(rgb[i]));
            // At least one channel sitting on 0 or 255 shows the value was clipped to the range
            // rather than wrapped.
            clipped = clipped || rgb[i] == 0.0 || rgb[i] == 255.0;
        }
        EXPECT_TRUE(clipped) << lab[0] << " " << lab[1] << " " << lab[2];
    }
    // A strongly red Lab value (a* 200) must saturate R at 255 and keep it more than 100 above G
    // and B, so clipping keeps the hue.
    const double red[3] = {50, 200, 0};
    double rgb[3];
    ASSERT_TRUE(ColorUtil::LabToRGB(red, rgb));
    EXPECT_EQ(rgb[0], 255.0);
    EXPECT_GT(rgb[0], rgb[1] + 100.0);
    EXPECT_GT(rgb[0], rgb[2] + 100.0);
}

// XYZ input uses the 0-100 scale. The D50 white (96.42, 100, 82.49) must map to L* 100.
TEST_F(ColorUtilTest, XYZtoLabScalesFromHundred)
{
    // L* = 116·f(Y/100) − 16. For L* 50, f = 66/116 = 0.56897, and cubing gives 0.184187, so Y =
    // 18.4187.
    const double y = 18.4187;  // Y that gives L* 50
    // The third case scales X and Z by the same ratio as Y, which keeps the white's chromaticity,
    // so a* and b* stay 0.
    const LabCase cases[] = {
        {{96.42, 100.0, 82.49}, {100.0, 0.0, 0.0}, 0.1},
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0.1},
        {{96.42 * y / 100.0, y, 82.49 * y / 100.0}, {50.0, 0.0, 0.0}, 0.1},
        // sRGB red, D50-adapted XYZ.
        {{43.61, 22.25, 1.39}, {54.29, 80.80, 69.89}, 0.3},
    };
    for (const LabCase& c : cases) {
        double lab[3];
        ASSERT_TRUE(ColorUtil::XYZtoLab(c.in, lab));
        EXPECT_LT(DeltaE(lab, c.lab), c.tolerance)
            << "XYZ " << c.in[0] << " " << c.in[1] << " " << c.in[2] << " -> " << lab[0] << " "
            << lab[1] << " " << lab[2];
    }
}

// XYZ at the 0-100 scale goes straight to display bytes. The 500 case lies far above white and
// must clip to 255 on every channel. EXPECT_NEAR with 1 allows one step of rounding.
TEST_F(ColorUtilTest, XYZtoRGBGivesDisplayBytes)
{
    struct Case
    {
        double xyz[3];
        unsigned char rgb[3];
    };
    const Case cases[] = {
        {{96.42, 100.0, 82.49}, {255, 255, 255}},
        {{0.0, 0.0, 0.0}, {0, 0, 0}},
        {{43.61, 22.25, 1.39}, {255, 0, 0}},
        {{500.0, 500.0, 500.0}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        unsigned char rgb[3];
        ASSERT_TRUE(ColorUtil::XYZtoRGB(c.xyz, rgb));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1) << "channel " << i;
    }
}

// CMYK is given in percent. The bounds are loose because the exact values come from the embedded
// profile: paper must be light and nearly neutral, each solid ink must lie in its hue direction,
// and black must be dark and neutral.
TEST_F(ColorUtilTest, CMYKtoLabGivesPaperAndPlausibleSolids)
{
    const double paperCmyk[4] = {0, 0, 0, 0};
    double paper[3];
    ASSERT_TRUE(ColorUtil::CMYKtoLab(paperCmyk, paper));
    EXPECT_GT(paper[0], 90.0);
    EXPECT_LT(std::hypot(paper[1], paper[2]), 5.0);

    double lab[3];
    const double cyan[4] = {100, 0, 0, 0};
    ASSERT_TRUE(ColorUtil::CMYKtoLab(cyan, lab));
    EXPECT_LT(lab[1], -20.0);
    EXPECT_LT(lab[2], -30.0);
    EXPECT_LT(lab[0], 65.0);

    const double magenta[4] = {0, 100, 0, 0};
    ASSERT_TRUE(ColorUtil::CMYKtoLab(magenta, lab));
    EXPECT_GT(lab[1], 40.0);
    EXPECT_LT(lab[0], 60.0);

    const double yellow[4] = {0, 0, 100, 0};
    ASSERT_TRUE(ColorUtil::CMYKtoLab(yellow, lab));
    EXPECT_GT(lab[2], 60.0);
    EXPECT_GT(lab[0], 80.0);

    const double black[4] = {0, 0, 0, 100};
    ASSERT_TRUE(ColorUtil::CMYKtoLab(black, lab));
    EXPECT_LT(lab[0], 25.0);
    EXPECT_LT(std::hypot(lab[1], lab[2]), 3.0);

    // Rich black: lab still holds the result for 100 % K alone. Adding 60/50/50 of C, M and Y
    // under it must lower L* by more than 3.
    const double rich[4] = {60, 50, 50, 100};
    double richLab[3];
    ASSERT_TRUE(ColorUtil::CMYKtoLab(rich, richLab));
    EXPECT_LT(richLab[0], lab[0] - 3.0) << "chromatic inks under black darken it";
}

// Each ink alone goes through 21 steps of 0, 5, …, 100 %. L* must fall strictly at every step, so
// a flat step fails too. previous starts at 1000 so that the 0 % step always passes.
TEST_F(ColorUtilTest, LightnessFallsAlongEveryInkRamp)
{
    for (int ink = 0; ink < 4; ++ink) {
        double previous = 1000.0;
        for (int step = 0; step <= 20; ++step) {
            double cmyk[4] = {0, 0, 0, 0};
            cmyk[ink] = step * 5.0;
            double lab[3];
            ASSERT_TRUE(ColorUtil::CMYKtoLab(cmyk, lab));
            EXPECT_LT(lab[0], previous) << "ink " << ink << " at " << cmyk[ink] << " %";
            previous = lab[0];
        }
    }
}

// Each conversion gets one non-finite component (NaN, +inf or −inf) in a different position and
// must return false.
TEST_F(ColorUtilTest, NonFiniteInputIsRejectedAndOutputUntouched)
{
    const double rgb[3] = {kNaN, 0, 0};
    const double cmyk[4] = {0, 0, std::numeric_limits<double>::infinity(), 0};
    const double xyz[3] = {0, kNaN, 0};
    const double lab[3] = {50, 0, -std::numeric_limits<double>::infinity()};
    // One output array is shared by the four double conversions, so a partial write by any of them
    // would leave a non-sentinel value.
    double out[3] = {kSentinel, kSentinel, kSentinel};
    unsigned char bytes[3] = {1, 2, 3};
    EXPECT_FALSE(ColorUtil::RGBtoLab(rgb, out));
    EXPECT_FALSE(ColorUtil::CMYKtoLab(cmyk, out));
    EXPECT_FALSE(ColorUtil::XYZtoLab(xyz, out));
    EXPECT_FALSE(ColorUtil::LabToRGB(lab, out));
    EXPECT_FALSE(ColorUtil::XYZtoRGB(xyz, bytes));
    for (double v : out) EXPECT_EQ(v, kSentinel);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 3);
}

// Every conversion with valid input; true when all of them succeeded, false when all
// failed without touching their output. A mix fails the test.
bool RunAllConversions()
{
    // Every input here is finite and inside its usual range, so only the module's state decides
    // whether a call succeeds.
    const double rgb[3] = {10, 20, 30};
    const double cmyk[4] = {10, 20, 30, 40};
    const double xyz[3] = {40, 50, 60};
    const double lab[3] = {50, 10, 10};
    int succeeded = 0;
    int untouched = 0;
    // A success counts in succeeded. A failure counts in untouched only when all n outputs still
    // hold kSentinel, so a failed call that wrote something counts in neither.
    auto check = [&](bool ok, const double* out, int n) {
        succeeded += ok;
        bool same = true;
        for (int i = 0; i < n; ++i) same = same && out[i] == kSentinel;
        untouched += !ok && same;
    };
    // The output is refilled before each call so that one call's result cannot be mistaken for the
    // next call's untouched output.
    double out[3] = {kSentinel, kSentinel, kSentinel};
    check(ColorUtil::RGBtoLab(rgb, out), out, 3);
    std::fill(out, out + 3, kSentinel);
    check(ColorUtil::CMYKtoLab(cmyk, out), out, 3);
    std::fill(out, out + 3, kSentinel);
    check(ColorUtil::XYZtoLab(xyz, out), out, 3);
    std::fill(out, out + 3, kSentinel);
    check(ColorUtil::LabToRGB(lab, out), out, 3);
    // The byte conversion is checked on its own because its output type differs; 7 serves as its
    // sentinel.
    unsigned char bytes[3] = {7, 7, 7};
    const bool bytesOk = ColorUtil::XYZtoRGB(xyz, bytes);
    succeeded += bytesOk;
    untouched += !bytesOk && bytes[0] == 7 && bytes[1] == 7 && bytes[2] == 7;
    // Either all five succeed or all five fail cleanly. A mix, or a failure that wrote output,
    // fails this EXPECT, while the return value only reports whether all succeeded.
    EXPECT_TRUE(succeeded == 5 || untouched == 5) << succeeded << " succeeded, " << untouched << " untouched";
    return succeeded == 5;
}

TEST(ColorUtilLifecycle, ConversionsFailBeforeInitAndAfterShutdown)
{
    // Shutdown comes before anything else, so the test relies on Shutdown being callable when the
    // module may not be initialised.
    ColorUtil::Shutdown();
    EXPECT_FALSE(ColorUtil::IsReady());
    EXPECT_FALSE(RunAllConversions());

    ASSERT_TRUE(InitWithEmbedded()) << ColorUtil::LastError();
    EXPECT_TRUE(ColorUtil::IsReady());
    // A successful Init leaves LastError empty.
    EXPECT_TRUE(ColorUtil::LastError().empty());
    EXPECT_TRUE(RunAllConversions());

    ColorUtil::Shutdown();
    EXPECT_FALSE(ColorUtil::IsReady());
    EXPECT_FALSE(RunAllConversions());
}

// Six unusable profile inputs, each tried with both storage modes. Each must make Init return
// false, leave the module not ready, set a message, and make every conversion fail.
TEST(ColorUtilLifecycle, UnusableProfileDataIsRefused)
{
    // 4096 copies of one byte value, so there is no usable profile header.
    const std::vector<unsigned char> garbage(4096, 0x5A);
    const unsigned char* cmyk = EmbeddedProfiles::OutputCMYK();
    const std::size_t size = EmbeddedProfiles::OutputCMYKSize();
    // A valid header whose tag table points past the end of the data.
    const std::vector<unsigned char> truncated(cmyk, cmyk + 512);
    // Header size field larger than the data handed over.
    const std::vector<unsigned char> header(cmyk, cmyk + 128);
    struct Case
    {
        const char* name;
        const unsigned char* data;
        std::size_t size;
    };
    const Case cases[] = {
        {"null", nullptr, 100},
        {"empty", cmyk, 0},
        {"garbage", garbage.data(), garbage.size()},
        {"truncated", truncated.data(), truncated.size()},
        {"header only", header.data(), header.size()},
        {"gray profile", EmbeddedProfiles::OutputGray(), EmbeddedProfiles::OutputGraySize()},
    };
    // The truncated case copies the first 512 bytes of the profile. The profile must be longer
    // than that for the copy to stay in range and really be truncated.
    ASSERT_GT(size, 512u);
    for (const auto storage : {ColorUtil::ProfileStorage::Copied, ColorUtil::ProfileStorage::InPlace}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(storage == ColorUtil::ProfileStorage::InPlace ? "in place" : "copied");
            // Shutdown before each case means the not-ready state comes from this refused Init. A
            // refused Init otherwise keeps the earlier transforms, as
            // FailedInitKeepsEarlierTransforms shows.
            ColorUtil::Shutdown();
            EXPECT_FALSE(ColorUtil::Init(c.data, c.size, true, storage)) << c.name;
            EXPECT_FALSE(ColorUtil::IsReady()) << c.name;
            EXPECT_FALSE(ColorUtil::LastError().empty()) << c.name;
            EXPECT_FALSE(RunAllConversions()) << c.name;
        }
    }
}

// Lab of every CMYK in 25 % steps, from the module as it is.
std::vector<double> CmykGridLab()
{
    // Five levels per ink give 5⁴ = 625 CMYK values, so 1875 doubles in C, M, Y, K nesting order.
    std::vector<double> out;
    for (int c = 0; c <= 100; c += 25)
        for (int m = 0; m <= 100; m += 25)
            for (int y = 0; y <= 100; y += 25)
                for (int k = 0; k <= 100; k += 25) {
                    const double cmyk[4] = {double(c), double(m), double(y), double(k)};
                    // EXPECT rather than ASSERT because the helper returns a value. A refused
                    // conversion leaves kSentinel in its triple, and the comparison of the grids
                    // then fails as well.
                    double lab[3] = {kSentinel, kSentinel, kSentinel};
                    EXPECT_TRUE(ColorUtil::CMYKtoLab(cmyk, lab));
                    out.insert(out.end(), lab, lab + 3);
                }
    return out;
}

TEST(ColorUtilLifecycle, ProfileReadInPlaceConvertsAsItsCopy)
{
    ASSERT_TRUE(ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize(), true,
                                ColorUtil::ProfileStorage::Copied));
    const std::vector<double> copied = CmykGridLab();
    // The second Init replaces the first without a Shutdown in between.
    ASSERT_TRUE(ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize(), true,
                                ColorUtil::ProfileStorage::InPlace))
        << ColorUtil::LastError();
    EXPECT_TRUE(RunAllConversions());
    const std::vector<double> inPlace = CmykGridLab();
    ColorUtil::Shutdown();
    ASSERT_EQ(inPlace.size(), copied.size());
    // Exact equality: both storage modes must give identical doubles for all 1875 values.
    for (std::size_t i = 0; i < copied.size(); ++i)
        ASSERT_EQ(inPlace[i], copied[i]) << "value " << i;   // bit for bit
}

// The CMYK table is read when the first CMYK conversion makes its transform, after the
// caller's buffer is gone: a copied profile must not depend on it.
TEST(ColorUtilLifecycle, CopiedProfileDoesNotNeedTheCallersBytes)
{
    ASSERT_TRUE(InitWithEmbedded());
    // Reference grid from the profile that InitWithEmbedded loaded.
    const std::vector<double> expected = CmykGridLab();
    {
        std::vector<unsigned char> bytes(EmbeddedProfiles::OutputCMYK(),
                                         EmbeddedProfiles::OutputCMYK() + EmbeddedProfiles::OutputCMYKSize());
        // Default storage, as in InitWithEmbedded. The vector is zeroed after the header and then
        // destroyed at the end of the block, while the module is still initialised from it.
        ASSERT_TRUE(ColorUtil::Init(bytes.data(), bytes.size()));
        std::fill(bytes.begin() + 128, bytes.end(), 0x00);   // header kept, tags and tables gone
    }
    // The first CMYK conversion after this Init runs here, after the buffer is gone, and must
    // still give the reference grid.
    EXPECT_EQ(CmykGridLab(), expected);
    ColorUtil::Shutdown();
}

TEST(ColorUtilLifecycle, FailedInitKeepsEarlierTransforms)
{
    ASSERT_TRUE(InitWithEmbedded());
    const double cyan[4] = {100, 0, 0, 0};
    double before[3];
    ASSERT_TRUE(ColorUtil::CMYKtoLab(cyan, before));

    // Three bytes followed by zeros: too little for a valid profile.
    const unsigned char garbage[200] = {1, 2, 3};
    EXPECT_FALSE(ColorUtil::Init(garbage, sizeof garbage));
    EXPECT_FALSE(ColorUtil::LastError().empty());
    // A refused Init sets LastError but keeps the module ready with its earlier transforms, so the
    // cyan result stays the same.
    EXPECT_TRUE(ColorUtil::IsReady());
    double after[3];
    ASSERT_TRUE(ColorUtil::CMYKtoLab(cyan, after));
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(after[i], before[i]);

    // A later successful Init clears the message and replaces the transforms.
    ASSERT_TRUE(InitWithEmbedded());
    EXPECT_TRUE(ColorUtil::LastError().empty());
    ASSERT_TRUE(ColorUtil::CMYKtoLab(cyan, after));
    // Re-initialising from the same profile must reproduce the earlier values.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(after[i], before[i]);
    ColorUtil::Shutdown();
}

TEST(ColorUtilLifecycle, LibraryInitWithoutXYZtoRGB)
{
    // false for the XYZ-to-RGB argument: XYZtoRGB must then fail and leave its bytes alone, while
    // XYZtoLab still converts the D50 white to L* 100.
    ASSERT_TRUE(InitWithEmbedded(false));
    const double xyz[3] = {96.42, 100.0, 82.49};
    unsigned char bytes[3] = {9, 9, 9};
    EXPECT_FALSE(ColorUtil::XYZtoRGB(xyz, bytes));
    EXPECT_EQ(bytes[0], 9);
    double lab[3];
    EXPECT_TRUE(ColorUtil::XYZtoLab(xyz, lab));
    EXPECT_NEAR(lab[0], 100.0, 0.1);
    ColorUtil::Shutdown();
}

}  // namespace
