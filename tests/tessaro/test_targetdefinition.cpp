// The XML target definition: element order, number formats, escaping and the
// all-or-nothing write.
#include "TargetDefinitionReader.h"
#include "TargetDefinitionWriter.h"
#include "TargetSettings.h"

#include <QDir>
#include <QStringList>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every element of the definition for the default record and 321 patches.
const Entries kDefaults = {
    {"patchesX", "45"}, {"patchesY", "33"}, {"desiredPatchesX", "0"}, {"desiredPatchesY", "0"},
    {"numberOfPatches", "321"}, {"targetSize.x", "220000"}, {"targetSize.y", "170000"},
    {"pageSize.x", "297000"}, {"pageSize.y", "210000"}, {"autopositioning", "1"},
    {"deviceVestra", "1"}, {"deviceVestrazq", "0"}, {"devicePendra", "0"}, {"deviceDesk", "0"},
    {"devicePrinton", "0"}, {"useRGB", "1"}, {"useCMYK", "0"}, {"useNColor", "0"},
    {"aperture2mm", "0"}, {"aperture6mm", "0"}, {"aperture8mm", "1"},
    {"scaleFactor", "0.001000"}, {"numberOfPages", "1"}, {"patchMarginX", "500.000000"},
    {"patchMarginY", "500.000000"}, {"patchSizeX", "5500.000000"}, {"patchSizeY", "5500.000000"},
    {"minPatchSizeX", "5500.000000"}, {"minPatchSizeY", "5500.000000"}, {"printerMedia", ""},
    {"targetVersion", ""}, {"manualPosVestra", "1"}, {"manualPosPendra", "0"},
    {"startingLinesTintoraDesk", "0"}, {"blackWhiteSeparators", "0"},
    {"autopositioningBorders", "0"}, {"showLeftHeader", "1"}, {"showReferenceArea", "1"},
    {"showRightHeader", "0"}, {"invertHorizontal", "0"}, {"invertVertical", "0"},
    {"borderLeft", "0.000000"}, {"borderRight", "0.000000"}, {"borderTop", "0.000000"},
    {"borderBottom", "0.000000"}, {"rowByRow", "1"}, {"fillPage", "1"},
    {"referenceFile", "References/"}, {"previewFile", "Previews/"}, {"advancedMode", "0"},
    {"useReferenceID", "1"}, {"useReferenceName", "0"}, {"random", "0"},
    {"verificationPatches", "0"}, {"comment", ""},
};

// Parses a written definition into its (element, text) pairs; fails on any other structure.
Entries parse(const QByteArray &xml)
{
    // Every check here is an EXPECT, not an ASSERT, so a malformed document still returns the
    // pairs read so far and the caller's comparison shows what differs; the error text and line
    // number from setContent name where parsing stopped.
    QDomDocument doc;
    QString error;
    int line = 0;
    EXPECT_TRUE(doc.setContent(xml, &error, &line)) << error.toStdString() << " line " << line;
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName().toStdString(), "settings");
    // The document may hold only its root: an XML declaration, a comment or a processing
    // instruction at top level would raise the count above one.
    EXPECT_EQ(doc.childNodes().size(), 1) << "single root, no declaration";
    Entries entries;
    // Walks the direct children in document order, so the vector keeps the written element order
    // that the comparisons with kDefaults and between records depend on.
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        EXPECT_TRUE(n.isElement());
        const QDomElement e = n.toElement();
        // An element may hold nothing or one text node, never nested elements; an empty element
        // such as <comment></comment> has no child and gives an empty string through text().
        EXPECT_LE(e.childNodes().size(), 1) << e.tagName().toStdString();
        if (e.hasChildNodes()) {
            EXPECT_TRUE(e.firstChild().isText()) << e.tagName().toStdString();
        }
        entries.emplace_back(e.tagName().toStdString(), e.text().toStdString());
    }
    return entries;
}

// Linear search that returns the first match, so a duplicated element reports its first value; a
// missing element records a non-fatal failure and returns an empty string, so the remaining checks
// still run.
std::string valueOf(const Entries &entries, const std::string &key)
{
    for (const auto &entry : entries)
        if (entry.first == key)
            return entry.second;
    ADD_FAILURE() << "no element " << key;
    return {};
}

// Each test gets a fresh temporary folder, removed with the fixture; SetUp stops the test if the
// folder could not be made.
class TargetDefinitionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // An unreadable file gives an empty array, so the following comparison fails instead of the
    // test crashing.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(TargetDefinitionTest, DefaultsGiveTheFiftyFiveElementsInOrder)
{
    const TargetSettings s;
    const QString file = path(QStringLiteral("T.xml"));
    // The element count comes from the argument (321), not from the record.
    ASSERT_TRUE(s.writeTargetDefinition(file, 321));
    const Entries entries = parse(readFile(file));
    // Guards the table itself: if an element were dropped from both the table and the writer, the
    // equality below would still pass, but the count of 55 would not.
    ASSERT_EQ(kDefaults.size(), 55u);
    EXPECT_EQ(entries, kDefaults);
}

TEST_F(TargetDefinitionTest, SerialisedWithoutDeclarationAndOneSpaceIndent)
{
    // toXml gives the bytes without touching the file system, so the exact layout can be checked:
    // no declaration, one space before each element, a newline after each element and after the
    // closing root.
    const QByteArray xml = TargetDefinitionWriter::toXml(TargetSettings(), 7);
    EXPECT_TRUE(xml.startsWith("<settings>\n <patchesX>45</patchesX>\n <patchesY>33</patchesY>\n"))
        << xml.left(80).toStdString();
    EXPECT_TRUE(xml.endsWith(" <comment></comment>\n</settings>\n")) << xml.right(60).toStdString();
    EXPECT_TRUE(xml.contains("\n <numberOfPatches>7</numberOfPatches>\n"));
}

// Two formats are expected: target and page sizes use six significant digits with no trailing
// zeros (1234567 gives "1.23457e+06", 1e-7 gives "1e-07", 305000 stays whole), while borders,
// scale and margins always carry six decimals (0.1234567 gives "0.123457", 0.0123456789 gives
// "0.012346"). Integers, including -1, are written plainly.
TEST_F(TargetDefinitionTest, NumberFormats)
{
    TargetSettings s;
    s.targetSize = QSizeF(1234567, 0.5);
    s.pageSize = QSizeF(305000, 1e-7);
    s.borderLeft = 1234567;
    s.borderRight = 0.1234567;
    s.borderTop = -2.5;
    s.scaleFactor = 0.0123456789;
    s.patchMarginX = 1000;
    s.patchesX = -1;
    s.numberOfPages = 12;
    const Entries e = parse(TargetDefinitionWriter::toXml(s, 1485));
    const Entries expected = {
        {"targetSize.x", "1.23457e+06"}, {"targetSize.y", "0.5"}, {"pageSize.x", "305000"},
        {"pageSize.y", "1e-07"}, {"borderLeft", "1234567.000000"}, {"borderRight", "0.123457"},
        {"borderTop", "-2.500000"}, {"scaleFactor", "0.012346"}, {"patchMarginX", "1000.000000"},
        {"patchesX", "-1"}, {"numberOfPages", "12"}, {"numberOfPatches", "1485"},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(valueOf(e, key), value) << key;
}

TEST_F(TargetDefinitionTest, NumberOfPatchesComesFromTheCaller)
{
    // patchCount on the record is 999, yet the written element is the caller's 42.
    TargetSettings s;
    s.patchCount = 999;
    EXPECT_EQ(valueOf(parse(TargetDefinitionWriter::toXml(s, 42)), "numberOfPatches"), "42");
}

TEST_F(TargetDefinitionTest, FlagsAreWrittenAsZeroOrOne)
{
    // Each flag is set to the opposite of its default, so a writer that ignored the record would
    // fail every check.
    TargetSettings s;
    s.deviceVestra = false;
    s.devicePendra = true;
    s.autopositioningBorders = true;
    s.verificationPatches = true;
    s.random = true;
    const Entries e = parse(TargetDefinitionWriter::toXml(s, 1));
    EXPECT_EQ(valueOf(e, "deviceVestra"), "0");
    EXPECT_EQ(valueOf(e, "devicePendra"), "1");
    EXPECT_EQ(valueOf(e, "autopositioningBorders"), "1");
    EXPECT_EQ(valueOf(e, "verificationPatches"), "1");
    EXPECT_EQ(valueOf(e, "random"), "1");
}

// The record's texts carry &, <, >, quotes, a newline, non-ASCII letters and a literal closing
// root tag; all must survive writing and parsing unchanged.
TEST_F(TargetDefinitionTest, TextsAreEscapedByTheDom)
{
    TargetSettings s;
    s.targetName = QStringLiteral("A&B<C");
    s.printerMedia = QStringLiteral("Press & <Media>");
    s.targetVersion = QStringLiteral("v1 \"quoted\" 'x'");
    s.comment = QString::fromUtf8("if a < b && c > d\nGr\u00fc\u00dfe </settings>");
    // The target name, with & and <, becomes part of the file name, so writing has to work with it
    // on disk.
    const QString file = path(s.targetName + QStringLiteral(".xml"));
    ASSERT_TRUE(s.writeTargetDefinition(file, 5));
    const QByteArray raw = readFile(file);
    // Escaping '>' in text is optional in XML, so both forms are accepted; '&' and '<' must always
    // be escaped.
    EXPECT_TRUE(raw.contains("<printerMedia>Press &amp; &lt;Media></printerMedia>")
                || raw.contains("<printerMedia>Press &amp; &lt;Media&gt;</printerMedia>"))
        << raw.toStdString();
    EXPECT_FALSE(raw.contains("< b")) << "a raw '<' would break the document";
    // The raw bytes must hold the UTF-8 encoding of the non-ASCII letters given in the comment.
    EXPECT_TRUE(raw.contains("Gr\xc3\xbc\xc3\x9f" "e")) << "UTF-8 text";
    const Entries e = parse(raw);
    EXPECT_EQ(valueOf(e, "printerMedia"), s.printerMedia.toStdString());
    EXPECT_EQ(valueOf(e, "targetVersion"), s.targetVersion.toStdString());
    EXPECT_EQ(valueOf(e, "comment"), s.comment.toStdString());
    // Still 55 elements: the "</settings>" inside the comment did not end the root early.
    EXPECT_EQ(e.size(), 55u);
}

// The written names come only from the file name part: referenceFile is "References/" plus
// referenceFileName, and the path in referenceFile is ignored; previewFile is "Previews/" plus the
// last path component of previewFile.
TEST_F(TargetDefinitionTest, FilesAreRelativeToTheModuleFolder)
{
    TargetSettings s;
    s.referenceFile = QStringLiteral("/home/u/refs/source.txt");
    s.referenceFileName = QStringLiteral("Chart_01.ref");
    s.previewFile = QStringLiteral("/home/u/Documents/Quorvane/Vantrel/Chart/Previews/Chart_01.bmp");
    const Entries e = parse(TargetDefinitionWriter::toXml(s, 1));
    EXPECT_EQ(valueOf(e, "referenceFile"), "References/Chart_01.ref");
    EXPECT_EQ(valueOf(e, "previewFile"), "Previews/Chart_01.bmp");
}

TEST_F(TargetDefinitionTest, UnwrittenFieldsDoNotAppear)
{
    TargetSettings s;
    s.targetName = QStringLiteral("NAME-MARK");
    s.reservedText = QStringLiteral("RESERVED-MARK");
    s.resolution = 777;
    s.papers.append(PaperSize(QStringLiteral("PAPER-MARK"), 1, 1));
    const QByteArray xml = TargetDefinitionWriter::toXml(s, 1);
    // Besides the marked values, no element named after an unwritten field may appear; "777" is
    // not a substring of any default value, so any hit would come from resolution.
    for (const char *mark : {"NAME-MARK", "RESERVED-MARK", "777", "PAPER-MARK", "targetName",
                             "unscaledText", "deviceVestrazqTextile", "optimizeTilePosition"})
        EXPECT_FALSE(xml.contains(mark)) << mark;
}

// A 100000-byte file is far longer than any definition, so a write that did not truncate would
// leave trailing 'x' bytes and the comparison would fail.
TEST_F(TargetDefinitionTest, RewriteReplacesLongerOldFile)
{
    const QString file = path(QStringLiteral("T.xml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'x'));
    }
    const TargetSettings s;
    ASSERT_TRUE(TargetDefinitionWriter::write(s, file, 3));
    EXPECT_EQ(readFile(file), TargetDefinitionWriter::toXml(s, 3));
}

TEST_F(TargetDefinitionTest, UnwritablePathFailsWithoutLeftovers)
{
    const TargetSettings s;
    // First failure: the parent folder "missing" does not exist.
    EXPECT_FALSE(s.writeTargetDefinition(path(QStringLiteral("missing/T.xml")), 1));
    const QString squatted = path(QStringLiteral("T.xml"));
    // Second failure: a folder occupies the target name, so the file cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(squatted));
    EXPECT_FALSE(s.writeTargetDefinition(squatted, 1));
    EXPECT_TRUE(QFileInfo(squatted).isDir());
    // Files and hidden files only: the folder "T.xml" is not listed, but any temporary or partial
    // file left by a failed write would be.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// write -> read -> write gives the same bytes, and the read record holds what was written.
TEST_F(TargetDefinitionTest, ReadBackGivesTheSameFile)
{
    TargetSettings s;
    s.patchesX = 12;
    s.patchesY = 7;
    s.desiredPatchesX = 12;
    s.targetSize = QSizeF(1234567, 98765.4);
    s.pageSize = QSizeF(750000, 220000);
    s.deviceVestra = false;
    s.devicePendra = true;
    s.useRGB = false;
    s.useCMYK = true;
    s.numberOfPages = 3;
    s.patchMarginX = 250.5;
    s.borderLeft = 60000;
    s.printerMedia = QStringLiteral("Press 4 & <proof> \u00e9");
    s.targetVersion = QStringLiteral("2.1");
    s.rowByRow = false;
    s.invertVertical = true;
    s.referenceFileName = QStringLiteral("My target.ref");
    s.previewFile = QStringLiteral("/x/Previews/My target.bmp");
    s.comment = QStringLiteral("line one\nline two");
    // The reference of these bytes: the same record written back after reading must reproduce them
    // exactly.
    const QByteArray first = TargetDefinitionWriter::toXml(s, 216);

    TargetSettings r;
    TargetDefinitionReader::Definition d;
    QString error;
    // The reader fills the record r and, in d, the values that have no field of their own: the
    // patch count and the two file elements as written.
    ASSERT_TRUE(TargetDefinitionReader::parse(first, r, d, &error)) << error.toStdString();
    EXPECT_EQ(d.numberOfPatches, 216);
    EXPECT_EQ(d.referenceFile, QStringLiteral("References/My target.ref"));
    EXPECT_EQ(d.previewFile, QStringLiteral("Previews/My target.bmp"));
    // The reference file name is taken from the element by removing the "References/" prefix.
    EXPECT_EQ(r.referenceFileName, QStringLiteral("My target.ref"));
    EXPECT_EQ(r.patchesX, 12);
    EXPECT_TRUE(r.devicePendra);
    EXPECT_FALSE(r.deviceVestra);
    EXPECT_EQ(r.borderLeft, 60000.0);
    EXPECT_EQ(r.printerMedia, s.printerMedia);
    EXPECT_EQ(r.comment, s.comment);
    EXPECT_FALSE(r.rowByRow);
    // The writer writes "Previews/" plus the file name of previewFile, so giving r this path makes
    // the element match whatever else the reader left in the field.
    r.previewFile = QStringLiteral("Previews/My target.bmp");
    // Bytes are compared rather than fields because the size format loses digits: 1234567 is
    // written as "1.23457e+06", read back as 1234570 and written again as "1.23457e+06", so the
    // file is stable even where the record is not.
    EXPECT_EQ(TargetDefinitionWriter::toXml(r, d.numberOfPatches), first);
}

// A file that is not a complete definition is refused whole, naming the element.
TEST_F(TargetDefinitionTest, ReaderRefusesWhatItCannotTake)
{
    TargetSettings saved;
    saved.referenceFileName = QStringLiteral("T.ref");
    // Each case below edits these valid bytes in one place.
    const QByteArray good = TargetDefinitionWriter::toXml(saved, 10);
    const struct
    {
        QByteArray from, to, reason;
    } cases[] = {
        {"settings>", "target>", "not \"settings\""},
        {"<useRGB>1</useRGB>", "<useRGB>yes</useRGB>", "\"useRGB\": \"yes\""},
        {"<patchesX>45</patchesX>", "<patchesX>4x5</patchesX>", "\"patchesX\""},
        {"<borderLeft>0.000000</borderLeft>", "<borderLeft>wide</borderLeft>", "\"borderLeft\""},
        {"<comment></comment>", "<comment></comment><colour>red</colour>", "unknown element \"colour\""},
        {"<random>0</random>", "", "\"random\" is missing"},
        {"<random>0</random>", "<random>0</random><random>1</random>", "\"random\" given twice"},
        {"<referenceFile>References/T.ref</referenceFile>", "<referenceFile>../x.ref</referenceFile>", "\"referenceFile\""},
        {"<referenceFile>References/T.ref</referenceFile>", "<referenceFile>References/</referenceFile>", "\"referenceFile\""},
        {"</settings>", "", "line"},
    };
    // patchesX is the first element, so a reader that stored values as it went would already have
    // set it to 45 before reaching a later bad element; 99 surviving shows that a refused file
    // leaves the record untouched.
    for (const auto &c : cases) {
        QByteArray xml = good;
        // Stops with the missing pattern named if the writer's output no longer contains it, since
        // a case that replaces nothing would test a valid file.
        ASSERT_TRUE(xml.contains(c.from)) << c.from.constData();
        xml.replace(c.from, c.to);
        TargetSettings s;
        s.patchesX = 99;
        TargetDefinitionReader::Definition d;
        QString error;
        EXPECT_FALSE(TargetDefinitionReader::parse(xml, s, d, &error)) << c.to.constData();
        // The reason text must appear in the message; for the removed closing tag only the word
        // "line" is expected, from the XML parse error.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(s.patchesX, 99); // untouched
    }
}

// Reopening takes every element of the file one way: copied as saved, taken by the session
// its own way, or made again by the layout; none twice and none forgotten. Copied are the
// elements of a record that differs in every field, written and read back, and nothing else:
// the other elements keep the record they are copied into.
TEST(TargetDefinitionRestore, EveryElementIsTakenOneWayAndCopiedOnesAreCopied)
{
    using TargetDefinitionReader::Restore;
    // The three lists together must name each written element exactly once: equal sizes plus equal
    // sorted lists catch a name given twice as well as one left out.
    QStringList restored;
    for (Restore how : {Restore::Copied, Restore::BySession, Restore::MadeAgain})
        restored += TargetDefinitionReader::fieldsRestored(how);
    QStringList written;
    for (const auto &[key, value] : kDefaults)
        written.append(QString::fromStdString(key));
    EXPECT_EQ(restored.size(), written.size());
    QStringList sortedRestored = restored, sortedWritten = written;
    sortedRestored.sort();
    sortedWritten.sort();
    EXPECT_EQ(sortedRestored, sortedWritten);

    // Every field away from its default.
    TargetSettings changed;
    // Every field is moved away from its default; the check in the loop below proves this for each
    // element.
    changed.patchesX = 7;
    changed.patchesY = 9;
    changed.desiredPatchesX = 8;
    changed.desiredPatchesY = 10;
    changed.targetSize = QSizeF(1234, 5678);
    changed.pageSize = QSizeF(330000, 255000);
    changed.autopositioning = false;
    changed.deviceVestra = false;
    changed.deviceVestrazq = true;
    changed.devicePendra = true;
    changed.deviceDesk = true;
    changed.devicePrinton = true;
    changed.useRGB = false;
    changed.useCMYK = true;
    changed.useNColor = true;
    changed.aperture2mm = true;
    changed.aperture6mm = true;
    changed.aperture8mm = false;
    changed.scaleFactor = 0.5;
    changed.numberOfPages = 4;
    changed.patchMarginX = 250;
    changed.patchMarginY = 750;
    changed.patchSizeX = 9000;
    changed.patchSizeY = 8500;
    changed.minPatchSizeX = 8000;
    changed.minPatchSizeY = 7000;
    changed.printerMedia = QStringLiteral("Press 4");
    changed.targetVersion = QStringLiteral("2.1");
    changed.manualPosVestra = false;
    changed.manualPosPendra = true;
    changed.startingLinesTintoraDesk = true;
    changed.blackWhiteSeparators = true;
    changed.autopositioningBorders = true;
    changed.showLeftHeader = false;
    changed.showReferenceArea = false;
    changed.showRightHeader = true;
    changed.invertHorizontal = true;
    changed.invertVertical = true;
    changed.borderLeft = 11000;
    changed.borderRight = 12000;
    changed.borderTop = 13000;
    changed.borderBottom = 14000;
    changed.rowByRow = false;
    changed.fillPage = false;
    changed.referenceFileName = QStringLiteral("other.ref");
    changed.previewFile = QStringLiteral("/x/Previews/other.bmp");
    changed.advancedMode = true;
    changed.useReferenceID = false;
    changed.useReferenceName = true;
    changed.random = true;
    changed.verificationPatches = true;
    changed.comment = QStringLiteral("a comment");
    TargetSettings saved;
    TargetDefinitionReader::Definition d;
    QString error;
    // saved is the record as read from the file, so copyRestored receives only what the reader
    // produced.
    ASSERT_TRUE(TargetDefinitionReader::parse(TargetDefinitionWriter::toXml(changed, 5), saved, d, &error))
        << error.toStdString();

    TargetSettings taken;
    // taken starts as a default record; only the fields listed as Copied may change.
    TargetDefinitionReader::copyRestored(saved, taken);
    // Counts 6 and 6 against 5: numberOfPatches differs between wanted and before, so it passes
    // the "changed" check, and since it is not copied, after keeps 6 like before.
    const Entries before = parse(TargetDefinitionWriter::toXml(TargetSettings(), 6));
    const Entries after = parse(TargetDefinitionWriter::toXml(taken, 6));
    const Entries wanted = parse(TargetDefinitionWriter::toXml(changed, 5));
    const QStringList copied = TargetDefinitionReader::fieldsRestored(Restore::Copied);
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(wanted.size(), before.size());
    // Index-by-index comparison relies on all three documents having the same element order, which
    // the size assertions above back.
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string &key = after[i].first;
        EXPECT_NE(wanted[i].second, before[i].second) << key << " is not changed by the test";
        if (copied.contains(QString::fromStdString(key)))
            EXPECT_EQ(after[i].second, wanted[i].second) << key << " is not copied";
        else
            EXPECT_EQ(after[i].second, before[i].second) << key << " is copied, but restored otherwise";
    }
}

} // namespace
