// Tests of the reference library's lcms2 support: the contexts' memory handler keeps lcms2's
// guarantees (zero-filled blocks, the limit on one block) and the IT8 parser works on them;
// a profile opened in place reads as lcms2's own copy of the same bytes.
#include "EmbeddedProfiles.h"
#include "LcmsSupport.h"

#include <lcms2_plugin.h>

#include <gtest/gtest.h>

#include <cstring>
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
