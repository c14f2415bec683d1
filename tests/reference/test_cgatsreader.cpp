// Tests of the CGATS reference reader: line reading, the normalisation of old unquoted
// values (and that it never loses the user's file), the header pass with its layout names,
// both field-assignment rules, channel colours, spectra, quoted spreadsheet exports, and
// malformed input. Every file a test touches lives in a fresh temporary folder.
#include "ReferenceTestSupport.h"

#include "FileOperations.h"
#include "ReferenceFileData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using referencetest::ListDir;
using referencetest::ReadBytes;
using referencetest::TempDir;
using referencetest::WriteBytes;

// The returned pointer is kept only so that the environment is registered during static
// initialisation, before any test in this file runs; Google Test owns the environment object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new referencetest::ColorEnvironment);

// Builds a model of the given flavour and loads the path into it. The returned model is also
// handed back when the load fails, so tests can check what a failed load leaves behind. Success is
// reported through ok only when the caller passes one.
std::unique_ptr<ReferenceFileData> Load(const std::string& path, ReferenceFlavour flavour, bool* ok = nullptr)
{
    auto d = std::make_unique<ReferenceFileData>(flavour);
    const bool loaded = d->loadReferenceFileData(nullptr, path.c_str(), false);
    if (ok)
        *ok = loaded;
    return d;
}

using referencetest::Cgats;

// Tests that loop over this array run every check once per flavour. A difference between the
// flavours then shows up as a failure naming that flavour.
const ReferenceFlavour kBothFlavours[] = {ReferenceFlavour::Application, ReferenceFlavour::ReportLibrary};

// Used only to label failure messages; every value other than Application prints as ReportLibrary.
const char* FlavourName(ReferenceFlavour f) { return f == ReferenceFlavour::Application ? "Application" : "ReportLibrary"; }

// ---------------------------------------------------------------------------------------
// Line reading

TEST(FileOperationsReadLine, EndsLinesAtLfCrAndCrLf)
{
    TempDir dir;
    // Each kind of line end appears here. "three\r\n" counts as one end, not two. "five\r\r\n"
    // yields "five" and then an empty line, because the lone CR ends one line and the CRLF ends
    // the next. The last line has no terminator and is still returned.
    const std::string path = dir.Write("lines.txt", "one\ntwo\rthree\r\n\nfive\r\r\nlast");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines;
    std::string line;
    // readLine returns false only once nothing more can be read, so the final unterminated "last"
    // is still collected.
    while (FileOperations::readLine(f, line))
        lines.push_back(line);
    std::fclose(f);
    const std::vector<std::string> expected = {"one", "two", "three", "", "five", "", "last"};
    EXPECT_EQ(lines, expected);
    // Splitting the whole file in memory must give exactly the same lines as reading it line by
    // line from the stream.
    EXPECT_EQ(FileOperations::SplitLines(ReadBytes(path)), expected);
}

TEST(FileOperationsReadLine, FixedBufferIsCutNotOverrun)
{
    TempDir dir;
    const std::string path = dir.Write("long.txt", std::string(5000, 'x') + "\nnext\n");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is larger than the capacity passed to readLine and is filled with '#'. Any byte
    // written past the capacity would therefore overwrite a sentinel.
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // With capacity 8, seven characters plus the terminator fit. The rest of the 5000-character
    // line is dropped, not returned as further lines, since the next call yields "next".
    ASSERT_TRUE(FileOperations::readLine(f, buffer, 8));
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(buffer[8], '#');   // nothing written past the given capacity
    ASSERT_TRUE(FileOperations::readLine(f, buffer, 8));
    EXPECT_STREQ(buffer, "next");
    // Once the stream is exhausted, a further call reports false.
    EXPECT_FALSE(FileOperations::readLine(f, buffer, 8));
    std::fclose(f);
}

// ---------------------------------------------------------------------------------------
// Normalisation of old unquoted values

TEST(CgatsNormalisation, DescriptorQuotedOnceThenFileStaysByteIdentical)
{
    TempDir dir;
    // The loader rewrites the file it loads, so the fixture is copied into the temporary folder
    // first and only that copy changes.
    const std::string path = dir.CopyFixture("old_descriptor.txt");
    bool ok = false;
    auto first = Load(path, ReferenceFlavour::Application, &ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(first->descriptor, "My chart");
    EXPECT_STREQ(first->originator, "Me");
    EXPECT_STREQ(first->created, "2021-03-04");
    ASSERT_EQ(first->GetSetCount(), 2);
    EXPECT_STREQ(first->GetSet(1)->GetOldName(), "Blue");

    // The rewritten file keeps each keyword's own separator, a space or a tab, and quotes only the
    // value. Data rows such as "1 255 0 0 Red" stay exactly as they were.
    const std::string rewritten = ReadBytes(path);
    EXPECT_NE(rewritten.find("DESCRIPTOR \"My chart\"\n"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("ORIGINATOR\t\"Me\"\n"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("1 255 0 0 Red\n"), std::string::npos);

    // A second load of the already converted file must find nothing to quote. It leaves the file
    // byte-identical, so conversion is idempotent.
    auto second = Load(path, ReferenceFlavour::Application, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadBytes(path), rewritten);
    EXPECT_STREQ(second->descriptor, "My chart");
    // The conversion leaves no temporary file behind.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"old_descriptor.txt"});
}

TEST(CgatsNormalisation, LineRules)
{
    // Each case pairs one header line with the exact line expected on disk after conversion. The
    // cases show that only the first whitespace character after the keyword stays outside the
    // quotes: "DESCRIPTOR   padded" becomes DESCRIPTOR "  padded". They also show that trailing
    // whitespace moves after the closing quote.
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"ORIGINATOR\tMe and you", "ORIGINATOR\t\"Me and you\""},
        {"DESCRIPTOR   padded", "DESCRIPTOR \"  padded\""},
        {"CREATED 2020 May   ", "CREATED \"2020 May\"  "},
        {"MEASUREMENT_SOURCE Illumination=D50", "MEASUREMENT_SOURCE \"Illumination=D50\""},
        {"DESCRIPTOR \"already quoted\"", "DESCRIPTOR \"already quoted\""},
        {"DESCRIPTOR", "DESCRIPTOR \"\""},
        {"ORIGINATOR\t", "ORIGINATOR\t\"\""},
        // A keyword after other text, or a longer word, is not a keyword line.
        {"# DESCRIPTOR in a comment", "# DESCRIPTOR in a comment"},
        {"CREATED_BY someone", "CREATED_BY someone"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The line under test sits between two fixed lines, so any change outside that one line
        // also fails the byte comparison.
        const std::string path = dir.Write("ref.txt", std::string("CGATS.17\n") + c.in + "\nNUMBER_OF_FIELDS 1\n");
        ReferenceFileData d;
        // Conversion reports success even when nothing needed changing, as in the already-quoted
        // and non-keyword cases.
        EXPECT_TRUE(d.convertOldCgatsFormat(path.c_str()));
        EXPECT_EQ(ReadBytes(path), std::string("CGATS.17\n") + c.out + "\nNUMBER_OF_FIELDS 1\n") << c.in;
    }
}

TEST(CgatsNormalisation, KeywordWithoutValueReadsEmpty)
{
    TempDir dir;
    // The header mixes a quoted ORIGINATOR, a bare DESCRIPTOR, a filled PLUS_1_COLOR and an empty
    // PLUS_2_COLOR. Both data rows have an empty quoted sample name.
    const std::string path = dir.Write("ref.txt", Cgats("ORIGINATOR \"Someone\"\nDESCRIPTOR\nPLUS_1_COLOR \"Orange|1|2|3\"\nPLUS_2_COLOR \"\"\n",
                                                        {"SAMPLE_ID", "SAMPLE_NAME", "6CLR_1", "6CLR_2", "6CLR_3", "6CLR_4", "6CLR_5", "6CLR_6"},
                                                        {"1 \"\" 1 2 3 4 5 6", "2 \"\" 1 2 3 4 7 8"}));
    for (ReferenceFlavour f : kBothFlavours) {
        bool ok = false;
        auto d = Load(path, f, &ok);
        ASSERT_TRUE(ok);
        EXPECT_STREQ(d->descriptor, "");
        EXPECT_STREQ(d->originator, "Someone");
        ASSERT_EQ(d->GetSetCount(), 2);
        EXPECT_STREQ(d->GetSet(0)->GetOldName(), "");
        EXPECT_STREQ(d->GetSet(1)->GetOldName(), "");
        // Even without a SAMPLE_NAME value, the fields still line up. The second row's last value,
        // 8, lands in the second extra channel, because with a PLUS_ colour the six-colour fields
        // read as CMYK plus two extras.
        EXPECT_DOUBLE_EQ(d->GetSet(1)->GetValuesNColor()[1], 8.0);
        EXPECT_EQ(d->channelNames[0].value_or(""), "Orange");
        EXPECT_EQ(d->channelNames[1].value_or(""), "6CLR_6");   // an empty PLUS_ colour is none
    }
    // The bare keyword is written back to disk with an empty quoted value.
    EXPECT_NE(ReadBytes(path).find("\nDESCRIPTOR \"\"\n"), std::string::npos);
}

TEST(CgatsNormalisation, DataRowsAreNeverRewritten)
{
    TempDir dir;
    // The data rows begin with header keywords, as sample names. Only the header's DESCRIPTOR line
    // may be quoted.
    const std::string text = Cgats("DESCRIPTOR old style\n", {"SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"},
                                   {"CREATED 1 2 3 4", "DESCRIPTOR 5 6 7 8"});
    const std::string path = dir.Write("ref.txt", text);
    bool ok = false;
    auto d = Load(path, ReferenceFlavour::ReportLibrary, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(d->GetSetCount(), 2);
    // Had the row been taken for a keyword line and quoted, the sample name would not read back as
    // plain CREATED.
    EXPECT_STREQ(d->GetSet(0)->GetOldName(), "CREATED");
    EXPECT_DOUBLE_EQ(d->GetSet(1)->GetValuesCMYK()[3], 8.0);
    EXPECT_NE(ReadBytes(path).find("\nCREATED 1 2 3 4\n"), std::string::npos);
}

TEST(CgatsNormalisation, LongLinesAreKeptWhole)
{
    TempDir dir;
    // The value is far longer than both the model's text field and the header-line limit, so every
    // place that stores it must either keep it whole or cut it.
    const std::string value(6000, 'v');
    const std::string path = dir.Write("ref.txt", Cgats("DESCRIPTOR " + value + "\n", {"SAMPLE_ID"}, {"1"}));
    bool ok = false;
    auto d = Load(path, ReferenceFlavour::Application, &ok);
    ASSERT_TRUE(ok);
    // On disk the whole 6000-character value is quoted, not truncated.
    EXPECT_NE(ReadBytes(path).find("DESCRIPTOR \"" + value + "\"\n"), std::string::npos);
    // The model's field is cut to its capacity.
    EXPECT_EQ(std::string(d->descriptor), value.substr(0, ReferenceFileData::kTextCapacity - 1));
    // Header lines are kept up to 1007 characters.
    bool sawCut = false;
    for (const std::string& line : d->headerLines)
        sawCut |= line.rfind("DESCRIPTOR", 0) == 0 && line.size() == 1007;
    EXPECT_TRUE(sawCut);
}

// A folder the loader cannot write to: the user's file must come through byte-identical
// and the load still succeeds from the converted text in memory. Root ignores folder
// permissions, so the load runs in a child that gives them up.
TEST(CgatsNormalisation, ReadOnlyFolderKeepsOriginalByteIdentical)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.CopyFixture("old_descriptor.txt");
    const std::string before = ReadBytes(path);
    // The file itself stays writable, so only the folder's missing write permission can block the
    // converted copy from replacing it.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

    // Stdio buffers are flushed before forking so the child does not start with copies of output
    // the parent has not yet written.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports each failing step through a distinct exit code from 10 to 13 rather than
    // through Google Test assertions. The parent can only see the child's exit status.
    if (child == 0) {
        // When running as root, the group is changed before the user, because after setuid the
        // process could no longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        ReferenceFileData d;
        // The load must still succeed, using the converted text held in memory, even though the
        // file could not be replaced.
        if (!d.loadReferenceFileData(nullptr, path.c_str(), false))
            ::_exit(11);
        if (std::string(d.descriptor) != "My chart" || d.GetSetCount() != 2 || !d.isRGB)
            ::_exit(12);
        // Calling the conversion directly must report failure here, because its rewritten copy
        // cannot be put in place of the file.
        if (d.convertOldCgatsFormat(path.c_str()))   // the copy cannot take the file's place
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // After the child exits, the parent checks that the file is byte-identical and that no
    // temporary copy is left in the folder.
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"old_descriptor.txt"});
}

// ---------------------------------------------------------------------------------------
// Header pass

TEST(CgatsHeaderPass, BeginDataInAnyCaseEndsTheHeader)
{
    TempDir dir;
    // The empty second line is dropped, and the lower-case "BEGIN_data" still ends the header.
    // Nothing from that line onwards is stored in headerLines.
    const std::string path = dir.Write("ref.txt", "CGATS.17\n\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n"
                                                  "NUMBER_OF_SETS 1\nBEGIN_data\n7\nEND_DATA\n");
    ReferenceFileData d;
    EXPECT_TRUE(d.loadCgatsHeaderData(path.c_str()));
    const std::vector<std::string> expected = {"CGATS.17", "NUMBER_OF_FIELDS 1", "BEGIN_DATA_FORMAT", "SAMPLE_ID",
                                               "END_DATA_FORMAT", "NUMBER_OF_SETS 1"};
    EXPECT_EQ(d.headerLines, expected);

    const std::string noData = dir.Write("nodata.txt", "CGATS.17\nDESCRIPTOR \"x\"\n");
    // Without any BEGIN_DATA line the header pass fails. It still keeps the two lines it read,
    // replacing the six stored by the previous call rather than appending to them.
    EXPECT_FALSE(d.loadCgatsHeaderData(noData.c_str()));
    EXPECT_EQ(d.headerLines.size(), 2u);
    // A path that does not exist makes the header pass fail.
    EXPECT_FALSE(d.loadCgatsHeaderData(dir.File("missing.txt").c_str()));
}

TEST(CgatsHeaderPass, LayoutNameDependsOnFileSuffix)
{
    // Each case gives a file name, one header line, and the layout name expected, or nullptr for
    // none. The name is the text between "File_Format=" and the last comma: "Strip
    // A,Rows=3,Cols=4" yields "Strip A,Rows=3". A value with no comma yields nothing. The
    // lower-case keyword is accepted. The QUORVANE_INFO_4 line counts only in ".lab.txt" files,
    // and the quoted QUORVANE_INFO_DOC line only in ".desk.ref" files.
    struct Case
    {
        const char* fileName;
        const char* line;
        const char* layout;   // nullptr: none
    } cases[] = {
        {"MyTarget.lab.txt", "QUORVANE_INFO_4 File_Format=MonacoPROFILER,Patches_X=12", "MonacoPROFILER"},
        {"MyTarget.txt", "QUORVANE_INFO_4 File_Format=MonacoPROFILER,Patches_X=12", nullptr},
        {"MyTarget.lab.txt", "quorvane_info_4 File_Format=Strip A,Rows=3,Cols=4", "Strip A,Rows=3"},
        {"MyTarget.lab.txt", "QUORVANE_INFO_4 File_Format=NoComma", nullptr},
        {"Job.desk.ref", "QUORVANE_INFO_DOC \"File_Format=QUORVANE - Vertical\"", "QUORVANE - Vertical"},
        {"Job.lab.txt", "QUORVANE_INFO_DOC \"File_Format=QUORVANE - Vertical\"", nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path =
            dir.Write(c.fileName, Cgats(std::string(c.line) + "\n", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"},
                                        {"1 0 0 0 0"}));
        for (ReferenceFlavour f : kBothFlavours) {
            bool ok = false;
            auto d = Load(path, f, &ok);
            ASSERT_TRUE(ok) << c.fileName << " " << c.line;
            // The flag and the text must agree, and fileFormat reads as empty whenever no layout
            // name was found.
            EXPECT_EQ(d->hasFileFormat, c.layout != nullptr) << c.fileName << " " << c.line;
            EXPECT_STREQ(d->fileFormat, c.layout ? c.layout : "") << c.fileName << " " << c.line;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Field assignment

TEST(CgatsFields, SixColourFieldsByRuleAndHeader)
{
    const std::vector<std::string> fields = {"SAMPLE_ID", "6CLR_1", "6CLR_2", "6CLR_3", "6CLR_4", "6CLR_5", "6CLR_6"};
    const std::vector<std::string> rows = {"1 10 20 30 40 50 60"};
    // The four cases show how the two flavours split the six-colour fields. With no header, the
    // report library reads 6CLR_1..4 as CMYK with two extras, while the application reads all six
    // as extras. A PLUS_1_COLOR line makes both read CMYK plus two extras, and it renames the
    // first extra.
    struct Case
    {
        const char* header;
        ReferenceFlavour flavour;
        bool cmyk;
        int extras;
        std::vector<std::string> names;
    } cases[] = {
        {"", ReferenceFlavour::ReportLibrary, true, 2, {"6CLR_5", "6CLR_6"}},
        {"", ReferenceFlavour::Application, false, 6, {"6CLR_1", "6CLR_2", "6CLR_3", "6CLR_4", "6CLR_5", "6CLR_6"}},
        // The PLUS_ colour also renames the first extra channel.
        {"PLUS_1_COLOR \"Orange|60|50|70\"\n", ReferenceFlavour::Application, true, 2, {"Orange", "6CLR_6"}},
        {"PLUS_1_COLOR \"Orange|60|50|70\"\n", ReferenceFlavour::ReportLibrary, true, 2, {"Orange", "6CLR_6"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("six.txt", Cgats(c.header, fields, rows));
        bool ok = false;
        auto d = Load(path, c.flavour, &ok);
        const std::string what = std::string(FlavourName(c.flavour)) + " header=" + c.header;
        ASSERT_TRUE(ok) << what;
        EXPECT_EQ(d->isCMYK, c.cmyk) << what;
        ASSERT_EQ(d->extraChannelCount, c.extras) << what;
        for (int k = 0; k < c.extras; ++k)
            EXPECT_EQ(d->channelNames[k].value_or(""), c.names[k]) << what;
        ASSERT_EQ(d->GetSetCount(), 1);
        const ReferenceFileSet* s = d->GetSet(0);
        // In the CMYK reading, the row's values 10..40 fill the CMYK slots and 50 and 60 fill the
        // two extra channels. In the six-extras reading, 10 through 60 fill extra channels 0 to 5.
        if (c.cmyk) {
            EXPECT_DOUBLE_EQ(s->GetValuesCMYK()[0], 10.0) << what;
            EXPECT_DOUBLE_EQ(s->GetValuesCMYK()[3], 40.0) << what;
            EXPECT_DOUBLE_EQ(s->GetValuesNColor()[0], 50.0) << what;
            EXPECT_DOUBLE_EQ(s->GetValuesNColor()[1], 60.0) << what;
        } else {
            EXPECT_DOUBLE_EQ(s->GetValuesNColor()[0], 10.0) << what;
            EXPECT_DOUBLE_EQ(s->GetValuesNColor()[5], 60.0) << what;
        }
        // "Orange|60|50|70" holds a name and then L, a and b, so the first channel's Lab reads L
        // 60 and b 70.
        if (c.header[0]) {
            ASSERT_TRUE(d->channelLab[0].has_value()) << what;
            EXPECT_DOUBLE_EQ(d->channelLab[0]->L, 60.0);
            EXPECT_DOUBLE_EQ(d->channelLab[0]->b, 70.0);
        }
    }
}

TEST(CgatsFields, ChannelInfoPrimariesMakeApplicationSeeCmyk)
{
    TempDir dir;
    // The fixture's ChannelInfo lines name CMYK primaries. Both flavours then read CMYK with two
    // extras.
    const std::string path = dir.CopyFixture("channelinfo_cmyk2.txt");
    for (ReferenceFlavour f : kBothFlavours) {
        bool ok = false;
        auto d = Load(path, f, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(d->isCMYK) << FlavourName(f);
        ASSERT_EQ(d->extraChannelCount, 2) << FlavourName(f);
        ASSERT_EQ(d->GetSetCount(), 2);
        EXPECT_DOUBLE_EQ(d->GetSet(1)->GetValuesNColor()[1], 100.0);
        if (f == ReferenceFlavour::Application) {
            EXPECT_TRUE(d->hasChannelInfo);
            // Only the application reads the ChannelInfo lines. It takes the six colorant names
            // from them and a Lab value for each.
            EXPECT_EQ(d->GetColorantNames(), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"}));
            ASSERT_EQ(d->colorantLab.size(), 6u);
            EXPECT_DOUBLE_EQ(d->colorantLab[0].L, 55.0);   // primary from its ChannelInfo line
            EXPECT_DOUBLE_EQ(d->colorantLab[4].a, 50.0);
            // The RGB line is converted: sRGB (0, 128, 0) is a mid green.
            EXPECT_NEAR(d->colorantLab[5].L, 46.0, 2.0);
            // The report library ignores ChannelInfo, so its first extra channel keeps the field
            // name.
            EXPECT_LT(d->colorantLab[5].a, -30.0);
        } else {
            EXPECT_FALSE(d->hasChannelInfo);
            EXPECT_EQ(d->channelNames[0].value_or(""), "6CLR_5");
        }
    }
}

TEST(CgatsFields, PatternFollowsFieldNames)
{
    TempDir dir;
    // The field names are stored as a pattern in which the digit after "PC" is replaced by the
    // placeholder %1.
    const std::string path = dir.Write("pc.txt", Cgats("", {"SAMPLE_ID", "PC6_1", "PC6_2"}, {"1 5 6"}));
    auto d = Load(path, ReferenceFlavour::Application);
    EXPECT_EQ(d->nColorFieldPattern, "PC%1_");
    EXPECT_EQ(d->extraChannelCount, 2);
}

TEST(CgatsFields, FourteenUnrecognisedFieldsKeepEleven)
{
    std::vector<std::string> fields = {"SAMPLE_ID"};
    std::string row = "1";
    // Builds fourteen unrecognised fields, INKA to INKN. Field i carries the value i*5.
    for (int i = 0; i < 14; ++i) {
        fields.push_back("INK" + std::string(1, static_cast<char>('A' + i)));
        row += " " + std::to_string(i * 5);
    }
    TempDir dir;
    const std::string path = dir.Write("many.txt", Cgats("", fields, {row}));
    for (ReferenceFlavour f : kBothFlavours) {
        bool ok = false;
        auto d = Load(path, f, &ok);
        ASSERT_TRUE(ok);
        // Only eleven extra channels are kept. The eleventh is INKK, the field with i = 10, so its
        // value is 10 * 5 = 50. Slot 11 stays empty.
        ASSERT_EQ(d->extraChannelCount, 11) << FlavourName(f);
        EXPECT_EQ(d->channelNames[10].value_or(""), "INKK");
        EXPECT_FALSE(d->channelNames[11].has_value());
        EXPECT_DOUBLE_EQ(d->GetSet(0)->GetValuesNColor()[10], 50.0);
    }
}

TEST(CgatsFields, LocationNeedsBothFieldsAndFlagsFollowFields)
{
    TempDir dir;
    const std::string path = dir.Write(
        "loc.txt", Cgats("", {"SampleID", "Sample_Name", "LOC_X", "PAGE", "XYZ_X", "XYZ_Y", "XYZ_Z", "GRAY", "LAB_L", "LAB_A"},
                         {"3 P1 7 2 41.2 21.3 1.9 0.5 50 10"}));
    for (ReferenceFlavour f : kBothFlavours) {
        bool ok = false;
        auto d = Load(path, f, &ok);
        ASSERT_TRUE(ok);
        // A location needs both coordinates, so none is recorded and each set's x reads -1.
        EXPECT_FALSE(d->hasLocation);
        EXPECT_TRUE(d->hasSampleID && d->hasSampleName && d->hasPage && d->hasXYZ && d->hasGray);
        // XYZ and gray fields make the data neither RGB nor CMYK, and add no extra channels.
        EXPECT_FALSE(d->isRGB || d->isCMYK);
        EXPECT_EQ(d->extraChannelCount, 0);
        const ReferenceFileSet* s = d->GetSet(0);
        EXPECT_EQ(s->GetLoc_x(), -1);
        EXPECT_EQ(s->GetOldIndex(), 3);
        EXPECT_EQ(s->GetPage(), 2);
        EXPECT_DOUBLE_EQ(s->GetValuesXYZ()[1], 21.3);
        EXPECT_DOUBLE_EQ(s->GetValueGRAY(), 0.5);
        // LAB_L and LAB_A without LAB_B: no Lab from the file. The application computes
        // it from XYZ, the report library leaves it unset.
        if (f == ReferenceFlavour::Application) {
            EXPECT_TRUE(d->hasLab);
            // L is computed from Y = 21.3. Y/100 = 0.213, and 116 * cbrt(0.213) - 16 is about
            // 53.3, matching the expected value within 0.5.
            EXPECT_NEAR(s->GetValuesLAB()[0], 116.0 * std::cbrt(0.213) - 16.0, 0.5);
        } else {
            EXPECT_FALSE(d->hasLab);
            // In the report library, an unset Lab reads 255 in its first slot.
            EXPECT_DOUBLE_EQ(s->GetValuesLAB()[0], 255.0);
        }
    }
}

TEST(CgatsFields, LabComputedOnLoadOnlyInApplication)
{
    TempDir dir;
    const std::string path = dir.Write("cmyk.txt", Cgats("", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"},
                                                         {"1 0 0 0 0", "2 0 0 0 100"}));
    auto app = Load(path, ReferenceFlavour::Application);
    ASSERT_EQ(app->GetSetCount(), 2);
    EXPECT_TRUE(app->hasLab);
    // The application computes Lab from CMYK. Unprinted paper (0 0 0 0) must come out at least 50
    // L lighter than full black.
    EXPECT_GT(app->GetSet(0)->GetValuesLAB()[0], app->GetSet(1)->GetValuesLAB()[0] + 50.0);
    EXPECT_EQ(app->colorantLab.size(), 4u);   // the solids of the primaries

    auto lib = Load(path, ReferenceFlavour::ReportLibrary);
    EXPECT_FALSE(lib->hasLab);
    EXPECT_DOUBLE_EQ(lib->GetSet(0)->GetValuesLAB()[0], 255.0);
    // The report library computes no Lab and no colorant solids, so L keeps the 255 marker and
    // colorantLab stays empty.
    EXPECT_TRUE(lib->colorantLab.empty());   // no extra channels: no solids in the library

    auto noCompute = std::make_unique<ReferenceFileData>(ReferenceFlavour::Application);
    // Switching computeLabOnLoad off before loading stops the application from computing Lab.
    noCompute->computeLabOnLoad = false;
    ASSERT_TRUE(noCompute->loadReferenceFileData(nullptr, path.c_str(), false));
    EXPECT_FALSE(noCompute->hasLab);
}

TEST(CgatsFields, SpectrumLengthByFlavour)
{
    TempDir dir;
    const std::string path = dir.CopyFixture("spectral41.txt");
    for (ReferenceFlavour f : kBothFlavours) {
        bool ok = false;
        auto d = Load(path, f, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(d->GetSetCount(), 2);
        // Both flavours read the first 36 spectral values, but only the application keeps the
        // fortieth index. Either way the Lab fields that follow are read correctly, with L = 50.
        const double* sp = d->GetSet(1)->GetValuesSpectral();
        EXPECT_DOUBLE_EQ(sp[0], 1.01);
        EXPECT_DOUBLE_EQ(sp[35], 1.36);
        if (f == ReferenceFlavour::Application) {
            EXPECT_DOUBLE_EQ(sp[40], 1.41);
        }
        EXPECT_DOUBLE_EQ(d->GetSet(1)->GetValuesLAB()[0], 50.0);
    }

    // A 36-value spectrum read by the application: the missing slots stay 0 rather than
    // taking the Lab fields that follow.
    std::vector<std::string> fields = {"SAMPLE_ID"};
    std::string row = "1";
    for (int i = 0; i < 36; ++i) {
        // Produces 36 names from 380 to 730 nm in 10 nm steps, followed by the three Lab fields.
        fields.push_back("SPECTRAL_NM" + std::to_string(380 + 10 * i));
        row += " 0.5";
    }
    fields.insert(fields.end(), {"LAB_L", "LAB_A", "LAB_B"});
    row += " 60 1 2";
    const std::string short36 = dir.Write("s36.txt", Cgats("", fields, {row}));
    auto d = Load(short36, ReferenceFlavour::Application);
    ASSERT_EQ(d->GetSetCount(), 1);
    EXPECT_DOUBLE_EQ(d->GetSet(0)->GetValuesSpectral()[35], 0.5);
    // The application's spectrum has more slots than the file provides. Slot 36 must stay 0
    // instead of taking LAB_L's 60.
    EXPECT_DOUBLE_EQ(d->GetSet(0)->GetValuesSpectral()[36], 0.0);
}

TEST(CgatsFields, ChannelInfoKeysAreBoundedByTheFileChannels)
{
    std::string header;
    // Key i names "Ink<i>", and its Lab L equals i. The Lab value shows which line a channel took
    // its data from.
    for (int i = 0; i < 20; ++i)
        header += "ChannelInfo" + std::to_string(i) + "\t\"Ink" + std::to_string(i) + ",Lab," + std::to_string(i) + " 1 2 \"\n";
    TempDir dir;
    const std::string path = dir.Write("keys.txt", Cgats(header, {"SAMPLE_ID", "INKA", "INKB"}, {"1 10 20"}));
    bool ok = false;
    auto d = Load(path, ReferenceFlavour::Application, &ok);
    ASSERT_TRUE(ok);
    // The file has two channels, so only keys 0 and 1 are used, out of the twenty ChannelInfo
    // lines.
    ASSERT_EQ(d->extraChannelCount, 2);
    EXPECT_TRUE(d->hasChannelInfo);
    EXPECT_EQ(d->GetColorantNames(), (std::vector<std::string>{"Ink0", "Ink1"}));
    ASSERT_EQ(d->colorantLab.size(), 2u);
    // An L of 1 proves channel 1 used key 1 exactly. Keys 10 to 19 also start with "ChannelInfo1",
    // but their lines are not matched.
    EXPECT_DOUBLE_EQ(d->colorantLab[1].L, 1.0);   // "ChannelInfo1", not the line of key 10..19
    EXPECT_FALSE(d->channelNames[2].has_value());
}

// ---------------------------------------------------------------------------------------
// Real-world files, line ends, quoting

TEST(CgatsFiles, RealWorldFileWithCrLfAndLfLoadsIdentically)
{
    TempDir dir;
    const std::string crlf = dir.CopyFixture("realworld_crlf.txt");
    const std::string lf = dir.CopyFixture("realworld_lf.txt");
    const std::string crlfBefore = ReadBytes(crlf);
    for (ReferenceFlavour f : kBothFlavours) {
        bool okA = false;
        bool okB = false;
        auto a = Load(crlf, f, &okA);
        auto b = Load(lf, f, &okB);
        ASSERT_TRUE(okA && okB) << FlavourName(f);
        EXPECT_STREQ(a->originator, "ColorTool 5.1");
        EXPECT_STREQ(a->descriptor, "Press check 4 patches");
        EXPECT_STREQ(a->created, "2023-04-05T10:11:12");
        EXPECT_TRUE(a->isCMYK && a->hasLab && a->hasSampleID && a->hasSampleName);
        EXPECT_EQ(a->extraChannelCount, 0);
        ASSERT_EQ(a->GetSetCount(), 4);
        EXPECT_STREQ(a->GetSet(3)->GetOldName(), "A4");
        EXPECT_EQ(a->GetSet(3)->GetOldIndex(), 4);
        EXPECT_DOUBLE_EQ(a->GetSet(3)->GetValuesCMYK()[1], 40.25);
        EXPECT_DOUBLE_EQ(a->GetSet(3)->GetValuesLAB()[2], 5.125);
        // Equal header lines show that the CR of each CRLF end is stripped before a line is
        // stored.
        EXPECT_EQ(a->headerLines, b->headerLines);
        ASSERT_EQ(b->GetSetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k)
                EXPECT_DOUBLE_EQ(a->GetSet(i)->GetValuesCMYK()[k], b->GetSet(i)->GetValuesCMYK()[k]);
            for (int k = 0; k < 3; ++k)
                EXPECT_DOUBLE_EQ(a->GetSet(i)->GetValuesLAB()[k], b->GetSet(i)->GetValuesLAB()[k]);
            EXPECT_STREQ(a->GetSet(i)->GetOldName(), b->GetSet(i)->GetOldName());
        }
    }
    // Nothing needed quoting: the CRLF file is untouched.
    EXPECT_EQ(ReadBytes(crlf), crlfBefore);
}

TEST(CgatsFiles, QuotedSpreadsheetExportLoadsThroughSecondParse)
{
    TempDir dir;
    const std::string path = dir.CopyFixture("quoted_export.txt");
    for (ReferenceFlavour f : kBothFlavours) {
        bool ok = false;
        auto d = Load(path, f, &ok);
        ASSERT_TRUE(ok) << FlavourName(f);
        EXPECT_STREQ(d->descriptor, "Spreadsheet copy");
        EXPECT_TRUE(d->isCMYK);
        ASSERT_EQ(d->GetSetCount(), 2);
        EXPECT_DOUBLE_EQ(d->GetSet(1)->GetValuesCMYK()[0], 50.0);
        EXPECT_DOUBLE_EQ(d->GetSet(1)->GetValuesCMYK()[3], 80.0);
        // Header lines are the unwrapped lines, ending before the data.
        ASSERT_FALSE(d->headerLines.empty());
        EXPECT_EQ(d->headerLines.front(), "CGATS.17");
        EXPECT_EQ(d->headerLines.back(), "NUMBER_OF_SETS 2");
    }
}

TEST(CgatsFiles, ZeroRowsLoadWithNoSets)
{
    TempDir dir;
    const std::string empty = dir.Write("zero.txt", Cgats("", {"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, {}));
    // The second file ends after END_DATA_FORMAT, with no set count and no data. Both files must
    // load successfully with zero sets.
    const std::string noSets = dir.Write("nosets.txt", "CGATS.17\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n");
    for (const std::string& path : {empty, noSets}) {
        for (ReferenceFlavour f : kBothFlavours) {
            bool ok = false;
            auto d = Load(path, f, &ok);
            EXPECT_TRUE(ok) << path;
            EXPECT_EQ(d->GetSetCount(), 0);
        }
    }
}

TEST(CgatsFiles, MalformedInputFailsCleanly)
{
    std::string garbage;
    // A fixed seed and a linear congruential step produce the same 4096 bytes on every run. Each
    // byte is the top byte of the state.
    unsigned v = 12345;
    for (int i = 0; i < 4096; ++i) {
        v = v * 1103515245u + 12345u;
        garbage += static_cast<char>(v >> 24);
    }
    const std::string good = Cgats("", {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, {"1 1 2 3 4", "2 5 6 7 8", "3 9 9 9 9"});
    std::string huge = good;
    // "NUMBER_OF_SETS 3" is exactly 16 characters long, so the replacement swaps the whole count
    // line for a count of one billion.
    huge.replace(huge.find("NUMBER_OF_SETS 3"), 16, "NUMBER_OF_SETS 1000000000");
    std::string larger = good;
    larger.replace(larger.find("NUMBER_OF_SETS 3"), 16, "NUMBER_OF_SETS 5");
    std::string hugeNoData = "CGATS.17\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1e9\n";
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary garbage", garbage},
        {"garbage after a CGATS line", "CGATS.17\n" + garbage},
        {"truncated in a row", good.substr(0, good.find("2 5 6") + 3)},
        {"truncated in the header", good.substr(0, good.find("END_DATA_FORMAT") + 3)},
        {"NUMBER_OF_SETS 1e9", huge},
        {"NUMBER_OF_SETS 1e9 without data", hugeNoData},
        {"NUMBER_OF_SETS larger than the table", larger},
        {"empty file", ""},
        {"quotes only", "\"\"\"\n\"\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("bad.txt", c.bytes);
        for (ReferenceFlavour f : kBothFlavours) {
            // ok starts true, so the check relies on the value the load wrote into it.
            bool ok = true;
            auto d = Load(path, f, &ok);
            EXPECT_FALSE(ok) << c.what << " (" << FlavourName(f) << ")";
            EXPECT_EQ(d->GetSetCount(), 0) << c.what;
        }
    }
    // A binary file with a keyword line is rejected and never rewritten.
    {
        TempDir dir;
        // The file has an old-style unquoted DESCRIPTOR followed by NUL bytes. It must be
        // rejected, and its bytes on disk must not be quoted or changed.
        const std::string bytes = std::string("CGATS.17\nDESCRIPTOR my chart\n") + std::string(3, '\0') + "\n";
        const std::string path = dir.Write("bin.txt", bytes);
        ReferenceFileData b;
        EXPECT_FALSE(b.loadReferenceFileData(nullptr, path.c_str(), false));
        EXPECT_EQ(ReadBytes(path), bytes);
    }
    ReferenceFileData d;
    EXPECT_FALSE(d.loadReferenceFileData(nullptr, "/nonexistent/folder/ref.txt", false));
    // Even a failed load records the path it was given.
    EXPECT_STREQ(d.fileName, "/nonexistent/folder/ref.txt");
    // A null path makes the load fail.
    EXPECT_FALSE(d.loadReferenceFileData(nullptr, nullptr, false));
}

TEST(CgatsFiles, XmlGoesToCxfReaderOnlyInApplication)
{
    TempDir dir;
    // An XML file that is no CxF3 document: the CxF3 reader rejects it, the report
    // library's CGATS reader rejects it too. What matters is that neither crashes and that
    // the application does not take it as CGATS (no header lines).
    const std::string path = dir.Write("ref.cxf", "  <?xml version=\"1.0\"?>\n<other/>\n");
    ReferenceFileData app(ReferenceFlavour::Application);
    EXPECT_FALSE(app.loadReferenceFileData(nullptr, path.c_str(), true));
    EXPECT_TRUE(app.headerLines.empty());
    // The test expects arrangeByLayout to be set on the application model after this failed load.
    EXPECT_TRUE(app.arrangeByLayout);
    ReferenceFileData lib(ReferenceFlavour::ReportLibrary);
    EXPECT_FALSE(lib.loadReferenceFileData(nullptr, path.c_str(), false));
    // The report library reads the XML as CGATS text, so it fails with header lines already
    // stored.
    EXPECT_FALSE(lib.headerLines.empty());
}

TEST(CgatsFiles, LongPathIsCutInTheModel)
{
    TempDir dir;
    std::string name(200, 'n');
    std::string sub = dir.path();
    // Five nested 200-character folders make a path of more than a thousand characters, longer
    // than the model's file-name field.
    for (int i = 0; i < 5; ++i) {
        sub += "/" + name;
        ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    }
    const std::string path = sub + "/ref.txt";
    WriteBytes(path, Cgats("", {"SAMPLE_ID"}, {"1"}));
    ReferenceFileData d;
    EXPECT_TRUE(d.loadReferenceFileData(nullptr, path.c_str(), false));
    // The load succeeds, and fileName holds the path cut to the field's capacity minus its
    // terminator.
    EXPECT_EQ(std::string(d.fileName), path.substr(0, ReferenceFileData::kFileNameCapacity - 1));
    std::remove(path.c_str());
    // The folders are removed innermost first. Each pass drops the last path component, because
    // rmdir only removes empty folders.
    for (int i = 0; i < 5; ++i) {
        ::rmdir(sub.c_str());
        sub = sub.substr(0, sub.rfind('/'));
    }
}
}   // namespace
