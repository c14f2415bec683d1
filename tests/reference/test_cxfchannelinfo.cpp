// Tests of storing channel information into a CxF3 reference: the ".temp" copy, its one
// "bb:ChannelInfo" element, one-blank indentation, the round trip through the application's
// reader, and the cases in which nothing may be written.
#include "ChannelInfoStore.h"
#include "ColorUtil.h"
#include "EmbeddedProfiles.h"
#include "ReferenceFileData.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Namespace URI expected on the xmlns:bb attribute of the written bb:ChannelInfo element.
constexpr const char* kNamespace = "http://www.vantrel.example/tessaro/channelinfo";

// Fixture files live under the test-data directory that the build defines, in reference/cxf.
std::string Fixture(const char* name) { return std::string(VANTREL_TEST_DATA_DIR) + "/reference/cxf/" + name; }

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, so
// comparisons fail instead of throwing.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entry text the channel colour dialog makes.
std::string Entry(const std::string& name, const char* lab) { return "\"" + name + ",Lab," + lab + "\""; }

using Attributes = std::map<std::string, std::string>;

// channelInfoCount counts every bb:ChannelInfo element found. xmlns and channels hold only the
// last one found.
struct StoredInfo {
    int channelInfoCount = 0;
    std::string xmlns;
    std::vector<Attributes> channels;
};

// Walks cc:CxF, then cc:CustomResources, then each bb:ChannelInfo. Every element overwrites xmlns
// and clears channels, so when there are duplicates only the last one survives, while the count
// still shows there were several.
StoredInfo ReadStored(const std::string& path)
{
    StoredInfo info;
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("cc:CxF");
    const tinyxml2::XMLElement* custom = root ? root->FirstChildElement("cc:CustomResources") : nullptr;
    // A missing element records a test failure but returns an empty result, so the calling test
    // goes on to report its own checks.
    if (!custom) {
        ADD_FAILURE() << "no cc:CustomResources in " << path;
        return info;
    }
    for (const auto* e = custom->FirstChildElement("bb:ChannelInfo"); e; e = e->NextSiblingElement("bb:ChannelInfo")) {
        ++info.channelInfoCount;
        info.xmlns = e->Attribute("xmlns:bb") ? e->Attribute("xmlns:bb") : "";
        info.channels.clear();
        for (const auto* c = e->FirstChildElement("bb:Channel"); c; c = c->NextSiblingElement("bb:Channel")) {
            Attributes attributes;
            // Attributes go into a map, so the comparison with the expected channels ignores the
            // order in which they were written.
            for (const auto* a = c->FirstAttribute(); a; a = a->Next())
                attributes[a->Name()] = a->Value();
            info.channels.push_back(attributes);
        }
    }
    return info;
}

class CxfChannelInfo : public testing::Test
{
protected:
    // ColorUtil is initialised once for the suite because the reader used in the round-trip tests
    // converts colours. Nothing here shuts it down.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize()))
            << ColorUtil::LastError();
    }

    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place and creates the directory, so each test gets its
        // own empty directory.
        std::string pattern = (fs::temp_directory_path() / "vantrel-cxfinfo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps TearDown from throwing when removal fails.
        fs::remove_all(dir, ec);
    }

    // copy_file fails if the target already exists, so each fixture can be copied at most once per
    // test.
    std::string Copy(const char* fixture)
    {
        const fs::path target = dir / fixture;
        fs::copy_file(Fixture(fixture), target);
        return target.string();
    }
    std::string Write(const char* name, const std::string& content)
    {
        const fs::path target = dir / name;
        // The temporary stream is flushed and closed at the end of the statement, before the path
        // is returned. An existing file is overwritten.
        std::ofstream(target, std::ios::binary) << content;
        return target.string();
    }

    fs::path dir;
};

TEST_F(CxfChannelInfo, WritesOneChannelInfoIntoTheTempCopy)
{
    const std::string path = Copy("store.cxf");
    const std::string original = ReadText(path);
    // Entries carry a trailing blank after their Lab values, as the dialog produces them. The
    // stored attributes must come out without it.
    const std::vector<std::string> entries = {Entry("Cyan", "55 -37 -50 "), Entry("Orange", "70.5 40 80 ")};
    // The result goes to path + ".temp", and the reference file itself is left as it was.
    ASSERT_TRUE(StoreChannelInfoCxf(path.c_str(), entries));

    EXPECT_EQ(ReadText(path), original) << "the reference itself stays unchanged";
    const std::string temp = path + ".temp";
    ASSERT_TRUE(fs::exists(temp));
    const StoredInfo info = ReadStored(temp);
    EXPECT_EQ(info.channelInfoCount, 1);   // the old element with "Old" is gone
    EXPECT_EQ(info.xmlns, kNamespace);
    const std::vector<Attributes> expected = {
        {{"index", "0"}, {"name", "Cyan"}, {"L", "55"}, {"a", "-37"}, {"b", "-50"}},
        {{"index", "1"}, {"name", "Orange"}, {"L", "70.5"}, {"a", "40"}, {"b", "80"}},
    };
    EXPECT_EQ(info.channels, expected);

    // One blank per level.
    const std::string text = ReadText(temp);
    // Each nesting level adds exactly one blank, including the elements that were already in the
    // file.
    EXPECT_NE(text.find("\n <cc:Resources>\n  <cc:ObjectCollection>\n   <cc:Object "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  <bb:ChannelInfo "), std::string::npos) << text;
    EXPECT_NE(text.find("\n   <bb:Channel "), std::string::npos) << text;
}

TEST_F(CxfChannelInfo, RoundTripsThroughTheApplicationReader)
{
    const std::string path = Copy("store.cxf");
    const char* const inks[6] = {"Cyan", "Magenta", "Yellow", "Black", "Coral", "Jade"};
    // 10.25 is exact in binary, so exact equality can be used after writing and reading back.
    const double expected[6][3] = {{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}, {65, 45, 35}, {60, -50, 10.25}};
    // Entries as the channel colour dialog makes them; the file's first line picks CxF3.
    std::vector<std::string> entries;
    // ChannelInfoEntry builds each entry from a name and a Lab triple. StoreChannelInfo, unlike
    // StoreChannelInfoCxf, picks the format from the file's first line.
    for (int i = 0; i < 6; ++i)
        entries.push_back(ChannelInfoEntry(inks[i], expected[i]));
    ASSERT_TRUE(StoreChannelInfo(path.c_str(), entries));
    const std::string temp = path + ".temp";
    EXPECT_EQ(ReadStored(temp).channels.size(), 6u);

    ReferenceFileData file(ReferenceFlavour::Application);
    ASSERT_TRUE(file.loadCXFFileData(temp.c_str(), nullptr));
    // colorantLab holds one Lab per stored entry in entry order, and the last two name the file's
    // two extra channels.
    ASSERT_EQ(file.extraChannelCount, 2);
    ASSERT_EQ(file.colorantLab.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(file.colorantLab[i].L, expected[i][0]) << i;
        EXPECT_EQ(file.colorantLab[i].a, expected[i][1]) << i;
        EXPECT_EQ(file.colorantLab[i].b, expected[i][2]) << i;
    }
    EXPECT_EQ(file.channelNames[0].value_or(""), "Coral");
    EXPECT_EQ(file.channelNames[1].value_or(""), "Jade");
    const auto names = file.GetColorantNames();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[4], "Coral");

    // Everything else survives the rewrite: the spectrum keeps its trailing blank, so the
    // report library still reads three values.
    ReferenceFileData report(ReferenceFlavour::ReportLibrary);
    // The report flavour reads the same temp file to show that sets, originator, spectrum and CMYK
    // survive the rewrite.
    ASSERT_TRUE(report.loadCXFFileData(temp.c_str(), nullptr));
    ASSERT_EQ(report.GetSetCount(), 1);
    EXPECT_STREQ(report.originator, "Vantrel test suite");
    const double* spectrum = report.GetSet(0)->GetValuesSpectral();
    EXPECT_EQ(spectrum[0], 0.5);
    EXPECT_EQ(spectrum[1], 0.25);
    EXPECT_EQ(spectrum[2], 0.125);
    EXPECT_EQ(report.GetSet(0)->GetValuesCMYK()[3], 40.0);
}

TEST_F(CxfChannelInfo, StoringTwiceLeavesOneChannelInfo)
{
    const std::string path = Copy("store.cxf");
    ASSERT_TRUE(StoreChannelInfoCxf(path.c_str(), {Entry("First", "1 2 3 "), Entry("Second", "4 5 6 ")}));
    // Renaming the first result over the reference makes the second store read the first store's
    // output.
    fs::rename(path + ".temp", path);
    ASSERT_TRUE(StoreChannelInfoCxf(path.c_str(), {Entry("Third", "7 8 9 ")}));

    const StoredInfo info = ReadStored(path + ".temp");
    EXPECT_EQ(info.channelInfoCount, 1);
    ASSERT_EQ(info.channels.size(), 1u);
    EXPECT_EQ(info.channels[0].at("name"), "Third");
    // A new store numbers its channels from 0 again and drops all earlier channels.
    EXPECT_EQ(info.channels[0].at("index"), "0");
    // The second store reparses the first one's output: indentation does not grow.
    EXPECT_EQ(ReadText(path + ".temp").find("\n  <cc:Resources>"), std::string::npos);
}

TEST_F(CxfChannelInfo, KeepsNamesWithBlanksAndChannelPositions)
{
    const std::string path = Copy("store.cxf");
    // Three entries: a name with a blank, a bare name with no ",Lab," part, and a name with
    // doubled commas whose values are separated by a tab and a newline.
    ASSERT_TRUE(StoreChannelInfoCxf(path.c_str(), {Entry("Light Cyan", "80 -20 -30 "), "Solo", "\"Mint,,Lab,,1\t2\n3\""}));
    const StoredInfo info = ReadStored(path + ".temp");
    ASSERT_EQ(info.channels.size(), 3u);
    // A name with a blank is one name; the values follow ",Lab,".
    const Attributes lightCyan = {{"index", "0"}, {"name", "Light Cyan"}, {"L", "80"}, {"a", "-20"}, {"b", "-30"}};
    EXPECT_EQ(info.channels[0], lightCyan);
    // Missing parts leave their attributes out.
    const Attributes solo = {{"index", "1"}, {"name", "Solo"}};
    EXPECT_EQ(info.channels[1], solo);
    // The name is the text before ",Lab,", so "Mint,,Lab,," keeps one comma in the name. The extra
    // comma after ",Lab," is skipped, and tab and newline separate values as a blank does.
    const Attributes mint = {{"index", "2"}, {"name", "Mint,"}, {"L", "1"}, {"a", "2"}, {"b", "3"}};
    EXPECT_EQ(info.channels[2], mint);

    // The channel without colour keeps its place: "Mint," stays the third channel.
    ReferenceFileData file(ReferenceFlavour::Application);
    ASSERT_TRUE(file.loadCXFFileData((path + ".temp").c_str(), nullptr));
    ASSERT_TRUE(file.isCMYK);
    EXPECT_EQ(file.channelNames[0].value_or(""), "Light Cyan");
    ASSERT_TRUE(file.channelLab[0].has_value());
    EXPECT_EQ(file.channelLab[0]->L, 80.0);
    EXPECT_EQ(file.channelLab[0]->b, -30.0);
    // "Solo" has no colour: channel 1 keeps the one its Prism attribute gave.
    EXPECT_EQ(file.channelNames[1].value_or(""), "Green");
    EXPECT_EQ(file.channelNames[2].value_or(""), "Mint,");
    ASSERT_TRUE(file.channelLab[2].has_value());
    EXPECT_EQ(file.channelLab[2]->L, 1.0);
}

TEST_F(CxfChannelInfo, WritesNothingWhenTheFileCannotTakeChannelInfo)
{
    std::string truncated = ReadText(Fixture("store.cxf"));
    // Half the file leaves the root unclosed.
    truncated.resize(truncated.size() / 2);
    std::string otherRoot = ReadText(Fixture("store.cxf"));
    // 8 is the length of "<cc:CxF " and 9 the length of "</cc:CxF>".
    otherRoot.replace(otherRoot.find("<cc:CxF "), 8, "<cc:Top ");
    otherRoot.replace(otherRoot.find("</cc:CxF>"), 9, "</cc:Top>");
    std::string binary = ReadText(Fixture("store.cxf"));
    // The character just before "<cc:Resources>" becomes 0x01, a control character that XML 1.0
    // does not allow.
    binary[binary.find("<cc:Resources>") - 1] = '\x01';

    const std::pair<const char*, std::string> cases[] = {
        {"no custom resources", ReadText(Fixture("nocustom.cxf"))},
        {"truncated", truncated},
        {"other root", otherRoot},
        {"control character", binary},
        {"empty", ""},
    };
    // Each case reuses one file name in the test directory, written fresh.
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const std::string path = Write("ref.cxf", content);
        // A copy left from an earlier store must not pass for this result.
        std::ofstream(path + ".temp") << "stale";
        // A refused store must also delete the stale .temp planted just before, and must leave the
        // reference byte for byte as it was.
        EXPECT_FALSE(StoreChannelInfoCxf(path.c_str(), {Entry("Cyan", "55 -37 -50 ")}));
        EXPECT_FALSE(fs::exists(path + ".temp"));
        EXPECT_EQ(ReadText(path), content);
    }
    // A missing reference with an empty list must not create a .temp either.
    EXPECT_FALSE(StoreChannelInfoCxf((dir / "missing.cxf").string().c_str(), {}));
    EXPECT_FALSE(fs::exists(dir / "missing.cxf.temp"));
    // A null path is refused outright.
    EXPECT_FALSE(StoreChannelInfoCxf(nullptr, {}));
}

TEST_F(CxfChannelInfo, EmptyListLeavesAnEmptyChannelInfo)
{
    const std::string path = Copy("store.cxf");
    // An empty list still succeeds and writes one bb:ChannelInfo with no bb:Channel children,
    // replacing the fixture's old element.
    ASSERT_TRUE(StoreChannelInfoCxf(path.c_str(), {}));
    const StoredInfo info = ReadStored(path + ".temp");
    EXPECT_EQ(info.channelInfoCount, 1);
    EXPECT_TRUE(info.channels.empty());
}
}   // namespace
