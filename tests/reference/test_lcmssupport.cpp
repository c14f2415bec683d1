// Tests of the reference library's lcms2 support: the contexts' memory handler keeps lcms2's
// guarantees (zero-filled blocks, the limit on one block) and the IT8 parser works on them;
// a profile opened in place reads as lcms2's own copy of the same bytes.
#include "EmbeddedProfiles.h"
#include "LcmsSupport.h"

#include <lcms2_plugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

struct ContextDeleter
{
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;

Context NewContext(void* userData = nullptr) { return Context(CreateLcmsContext(userData)); }

bool AllZero(const void* block, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST(LcmsContext, KeepsTheUserData)
{
    int owner = 0;
    const Context context = NewContext(&owner);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(cmsGetContextUserData(context.get()), &owner);
}

// A block handed back is reused by the next request of its size, so a zero-filled request
// right after shows whether the handler clears what it hands out.
TEST(LcmsContext, ZeroFilledBlocksAreZeroAfterDirtyOnes)
{
    const Context context = NewContext();
    ASSERT_NE(context, nullptr);
    for (const cmsUInt32Number size : {64u, 4096u, 300000u}) {
        SCOPED_TRACE(size);
        void* dirty = _cmsMalloc(context.get(), size);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, size);
        _cmsFree(context.get(), dirty);

        void* zeroed = _cmsMallocZero(context.get(), size);
        ASSERT_NE(zeroed, nullptr);
        EXPECT_TRUE(AllZero(zeroed, size));
        _cmsFree(context.get(), zeroed);

        void* counted = _cmsCalloc(context.get(), size / 8, 8);
        ASSERT_NE(counted, nullptr);
        EXPECT_TRUE(AllZero(counted, size / 8 * 8));
        _cmsFree(context.get(), counted);
    }
}

// A corrupt count in a file must not become a huge allocation: lcms2's default allocator
// refuses blocks above 512 MiB, and so does this one.
TEST(LcmsContext, RefusesBlocksAboveTheLimit)
{
    const Context context = NewContext();
    ASSERT_NE(context, nullptr);
    const cmsUInt32Number limit = cmsUInt32Number(512) << 20;
    EXPECT_EQ(_cmsMalloc(context.get(), limit + 1), nullptr);
    EXPECT_EQ(_cmsMallocZero(context.get(), limit + 1), nullptr);
    EXPECT_EQ(_cmsCalloc(context.get(), 0x10000, 0x10000), nullptr);  // 2^32 bytes: overflows

    void* block = _cmsMalloc(context.get(), 16);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcde", 16);
    EXPECT_EQ(_cmsRealloc(context.get(), block, limit + 1), nullptr);
    EXPECT_STREQ(static_cast<const char*>(block), "0123456789abcde");  // left as it was
    void* grown = _cmsRealloc(context.get(), block, 4096);
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(static_cast<const char*>(grown), "0123456789abcde");
    _cmsFree(context.get(), grown);
}

TEST(LcmsContext, ParsesCgatsText)
{
    const Context context = NewContext();
    ASSERT_NE(context, nullptr);
    const std::string text = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                             "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 95.5 -0.5 2.25\n2 16 0 0\nEND_DATA\n";
    cmsHANDLE it8 = cmsIT8LoadFromMem(context.get(), text.data(), cmsUInt32Number(text.size()));
    ASSERT_NE(it8, nullptr);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"), 2.0);
    EXPECT_EQ(cmsIT8GetDataRowColDbl(it8, 0, 3), 2.25);
    EXPECT_EQ(cmsIT8GetDataRowColDbl(it8, 1, 1), 16.0);
    cmsIT8Free(it8);
}

// The cells of column `col` of a CGATS text as the loaded lcms2 parses it, the text given
// as-is (no quoting); empty when it cannot be parsed.
std::vector<std::string> ParsedColumn(const std::string& rows, int fields, const std::string& format, int col)
{
    const int count = static_cast<int>(std::count(rows.begin(), rows.end(), '\n'));
    const std::string text = "CGATS.17\nNUMBER_OF_FIELDS\t" + std::to_string(fields) + "\nBEGIN_DATA_FORMAT\n" + format +
                             "\nEND_DATA_FORMAT\nNUMBER_OF_SETS\t" + std::to_string(count) + "\nBEGIN_DATA\n" + rows +
                             "END_DATA\n";
    const Context context = NewContext();
    std::vector<std::string> cells;
    cmsHANDLE it8 = cmsIT8LoadFromMem(context.get(), text.data(), cmsUInt32Number(text.size()));
    if (!it8)
        return cells;
    for (int r = 0; r < count; ++r) {
        const char* v = cmsIT8GetDataRowCol(it8, r, col);
        cells.emplace_back(v ? v : "(none)");
    }
    cmsIT8Free(it8);
    return cells;
}

// The probe's verdict on the loaded library is what its parser does with other texts than
// the probe's own: a table of sample names that start with digits, values written with an
// exponent and no point after a name, empty quoted cells after quoted names. The reader
// quotes such cells exactly while this says they are misread.
TEST(LcmsIt8Tokeniser, ProbeAgreesWithTheParserOnOtherTexts)
{
    const It8TokeniserFaults& probe = LoadedIt8TokeniserFaults();
    const std::vector<std::string> names =
        ParsedColumn("1\tA1\n2\t2B4\n3\t3C_7\n4\tD4\n", 2, "SAMPLE_ID\tSAMPLE_NAME", 1);
    const bool namesMisread = names != std::vector<std::string>{"A1", "2B4", "3C_7", "D4"};
    const std::vector<std::string> values =
        ParsedColumn("1\tRED\t5e2\n2\tBLUE\t25E-1\n", 3, "SAMPLE_ID\tSAMPLE_NAME\tLAB_L", 2);
    bool valuesMisread = values.size() != 2;
    const double expected[] = {500.0, 2.5};
    for (std::size_t i = 0; i < values.size() && i < 2; ++i) {
        char* end = nullptr;
        const double v = std::strtod(values[i].c_str(), &end);
        valuesMisread = valuesMisread || *end != '\0' || v != expected[i];
    }
    EXPECT_EQ(probe.digitLedIdentifiers, namesMisread || valuesMisread)
        << "names " << names.size() << ", values " << values.size() << " (lcms2 " << cmsGetEncodedCMMversion() << ")";
    const std::vector<std::string> empties =
        ParsedColumn("1\t\"first name\"\t\"\"\n2\t\"second\"\t\"\"\n", 3, "SAMPLE_ID\tSAMPLE_NAME\tSAMPLE_TYPE", 2);
    const bool emptiesMisread = empties != std::vector<std::string>{"", ""};
    EXPECT_EQ(probe.emptyQuotedCells, emptiesMisread) << "lcms2 " << cmsGetEncodedCMMversion();
    std::cout << "lcms2 " << cmsGetEncodedCMMversion() << ": digit-led identifiers "
              << (probe.digitLedIdentifiers ? "misread" : "read") << ", empty quoted cells "
              << (probe.emptyQuotedCells ? "misread" : "read") << "\n";
}

struct ProfileCloser
{
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

std::vector<unsigned char> RawTag(cmsHPROFILE profile, cmsTagSignature sig)
{
    const cmsUInt32Number size = cmsReadRawTag(profile, sig, nullptr, 0);
    std::vector<unsigned char> bytes(size);
    if (size > 0 && cmsReadRawTag(profile, sig, bytes.data(), size) != size)
        bytes.clear();
    return bytes;
}

// Every tag, read in the profile's own order and then backwards (seeks both ways), has the
// bytes lcms2 reads from its copy.
TEST(LcmsProfileInPlace, EveryTagReadsAsFromTheCopy)
{
    for (const auto& [data, size] : {std::pair(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize()),
                                     std::pair(EmbeddedProfiles::OutputGray(), EmbeddedProfiles::OutputGraySize())}) {
        const Context context = NewContext();
        const Profile copied(cmsOpenProfileFromMemTHR(context.get(), data, cmsUInt32Number(size)));
        const Profile inPlace(OpenProfileInPlace(context.get(), data, cmsUInt32Number(size)));
        ASSERT_NE(copied, nullptr);
        ASSERT_NE(inPlace, nullptr);
        EXPECT_EQ(cmsGetColorSpace(inPlace.get()), cmsGetColorSpace(copied.get()));
        const cmsInt32Number count = cmsGetTagCount(copied.get());
        ASSERT_GT(count, 2);
        ASSERT_EQ(cmsGetTagCount(inPlace.get()), count);
        for (const bool backwards : {false, true}) {
            for (cmsInt32Number i = 0; i < count; ++i) {
                const cmsUInt32Number n = cmsUInt32Number(backwards ? count - 1 - i : i);
                const cmsTagSignature sig = cmsGetTagSignature(copied.get(), n);
                ASSERT_EQ(cmsGetTagSignature(inPlace.get(), n), sig);
                const std::vector<unsigned char> expected = RawTag(copied.get(), sig);
                EXPECT_FALSE(expected.empty()) << "tag " << n;
                EXPECT_EQ(RawTag(inPlace.get(), sig), expected) << "tag " << n;
            }
        }
    }
}

// Refused bytes leave nothing behind: lcms2 closes the handler (the sanitizer build checks).
TEST(LcmsProfileInPlace, BytesThatAreNoProfileAreRefused)
{
    const Context context = NewContext();
    const std::vector<unsigned char> garbage(4096, 0x5A);
    std::vector<unsigned char> shortHeader(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYK() + 100);
    EXPECT_EQ(OpenProfileInPlace(context.get(), nullptr, 100), nullptr);
    EXPECT_EQ(OpenProfileInPlace(context.get(), garbage.data(), 0), nullptr);
    EXPECT_EQ(OpenProfileInPlace(context.get(), garbage.data(), cmsUInt32Number(garbage.size())), nullptr);
    EXPECT_EQ(OpenProfileInPlace(context.get(), shortHeader.data(), cmsUInt32Number(shortHeader.size())), nullptr);
}

}  // namespace
