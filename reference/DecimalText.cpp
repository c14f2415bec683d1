// DecimalText: fixed notation, exact and short for the report's own numbers.
#include "DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int kMaxFastDecimals = 6;
// Below this magnitude value * 10^6 fits 64 bits and the shift below is at least 23.
constexpr double kFastLimit = 1e9;

char* General(char* first, char* last, double value, int decimals)
{
    const auto result = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? result.ptr : nullptr;
}
}  // namespace

char* DecimalText::WriteFixed(char* first, char* last, double value, int decimals)
{
    if (decimals < 0 || decimals > kMaxFastDecimals || !std::isfinite(value) || std::fabs(value) >= kFastLimit)
        return General(first, last, value, decimals);

    // |value| = mantissa * 2^-shift exactly (IEEE 754 binary64 fields); scaled = mantissa *
    // 10^decimals, exact in 128 bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074;   // subnormal: mantissa * 2^-1074
    if (biasedExponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        shift = 1075 - biasedExponent;
    }
    const std::uint64_t scale = kPowersOfTen[decimals];
    const Wide scaled = static_cast<Wide>(mantissa) * scale;
    std::uint64_t units = 0;   // |value| * 10^decimals, rounded half to even
    if (shift < 128) {
        units = static_cast<std::uint64_t>(scaled >> shift);
        const Wide remainder = scaled & ((static_cast<Wide>(1) << shift) - 1);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        if (remainder > half || (remainder == half && (units & 1) != 0))
            ++units;
    }   // else below 2^-53 of a unit: rounds to zero

    char digits[32];
    char* end = digits + sizeof digits;
    char* p = end;
    std::uint64_t whole = units / scale;
    std::uint64_t part = units % scale;
    for (int d = 0; d < decimals; ++d) {
        *--p = static_cast<char>('0' + part % 10);
        part /= 10;
    }
    if (decimals > 0)
        *--p = '.';
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (std::signbit(value))
        *--p = '-';
    const auto length = end - p;
    if (last - first < length)
        return nullptr;
    for (char* q = p; q != end; ++q)
        *first++ = *q;
    return first;
}

std::string DecimalText::Fixed(double value, int decimals)
{
    char buffer[128];
    char* end = WriteFixed(buffer, buffer + sizeof buffer, value, decimals);
    return end != nullptr ? std::string(buffer, end) : std::string();
}
