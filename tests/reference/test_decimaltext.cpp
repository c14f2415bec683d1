// Tests of DecimalText: every text equals std::to_chars(fixed, decimals), which the report
// wrote before; the cases aim at the rounding of exact halves and at the limits of the
// short path.
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace
{
std::string Expected(double value, int decimals)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("<too long>");
}

TEST(DecimalText, Cases)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 2, "0.00"},
        {-0.0, 2, "-0.00"},
        {1.0, 6, "1.000000"},
        {0.125, 2, "0.12"},           // exact half: to even
        {0.375, 2, "0.38"},           // exact half: to even
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {0.0000005, 6, "0.000000"},   // the double lies below the half
        {0.0000015, 6, "0.000002"},   // the double lies above the half
        {-0.0000001, 6, "-0.000000"},
        {0.9999995, 6, "1.000000"},   // 0.99999950000000004...
        {0.9999994999, 6, "0.999999"},
        {1.005, 2, "1.00"},           // 1.00499999999999989...
        {-1.0, 2, "-1.00"},
        {14.996716, 2, "15.00"},
        {123456789.25, 1, "123456789.2"},
        {5e-324, 6, "0.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecimalText::Fixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
        EXPECT_EQ(DecimalText::Fixed(c.value, c.decimals), Expected(c.value, c.decimals)) << c.value;
    }
}

// Beyond the short path (large, not finite, many decimals) the general algorithm answers.
TEST(DecimalText, OutsideTheShortPath)
{
    const double inf = std::numeric_limits<double>::infinity();
    char buffer[512];
    for (double v : {1e9, -1e9, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0.1}) {
        for (int decimals : {0, 2, 7, 12}) {
            char* end = DecimalText::WriteFixed(buffer, buffer + sizeof buffer, v, decimals);
            ASSERT_NE(end, nullptr) << v;
            EXPECT_EQ(std::string(buffer, end), Expected(v, decimals)) << v << " " << decimals;
        }
    }
    // A text longer than 127 characters is refused, as the report's numbers never are.
    EXPECT_EQ(DecimalText::Fixed(1e300, 2), "");
}

TEST(DecimalText, AgreesWithToCharsOnManyValues)
{
    std::mt19937_64 random(20);
    std::uniform_real_distribution<double> unit(-1.5, 1.5);
    std::uniform_real_distribution<double> wide(-2e9, 2e9);
    std::uniform_int_distribution<int> exponent(-40, 30);
    for (int i = 0; i < 200000; ++i) {
        double v = i % 3 == 0 ? unit(random) : i % 3 == 1 ? std::ldexp(unit(random), exponent(random)) : wide(random);
        if (i % 5 == 0) {
            // A value on an exact or nearly exact half of the last decimal.
            const int decimals = i % 7;
            v = (std::floor(v * 1e3) + 0.5) / std::pow(10.0, decimals);
        }
        for (int decimals = 0; decimals <= 6; ++decimals) {
            ASSERT_EQ(DecimalText::Fixed(v, decimals), Expected(v, decimals)) << v << " " << decimals;
        }
    }
}

TEST(DecimalText, RefusesATooSmallBuffer)
{
    char buffer[4];
    EXPECT_EQ(DecimalText::WriteFixed(buffer, buffer + sizeof buffer, 12.5, 2), nullptr);
    char* end = DecimalText::WriteFixed(buffer, buffer + sizeof buffer, 2.5, 2);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(buffer, end), "2.50");
}
}  // namespace
