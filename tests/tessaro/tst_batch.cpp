// Tests of the command-line mode: the option checks (in process), and the real
// "Tessaro --batch" program run on the shipped sample references for TIFF, DCS and PDF pages,
// with its files opened by libtiff, the archive reader and, when installed, tiffinfo and
// unzip; and the failures that must end with a clear message and a non-zero exit.
#include "BatchMode.h"

#include <quazip/quazip.h>
#include <tiffio.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Folder of the shipped sample references, fixed when the test is built; the trailing slash lets a
// bare file name such as "RGB_216.ref" be appended directly.
const QString kSamples = QStringLiteral(VANTREL_SOURCE_DIR "/samples/references/");

// Outcome of one program run: its exit code and both output streams decoded as UTF-8, kept apart
// so tests can ask where a message went.
struct RunResult
{
    // Stays -1 when the run timed out, and becomes -2 when the program crashed, so neither can
    // equal an exit code a test expects (0, 1, 2, 3 or 86).
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs Tessaro's batch mode; `environment` adds "NAME=value" entries to the program's.
RunResult runTessaro(const QStringList &arguments, int timeoutMs = 240000, const QString &sourceDateEpoch = QString(),
                     const QStringList &environment = {})
{
    QProcess process;
    // The child starts from the test's own environment; only the entries removed or inserted below
    // differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program must choose the offscreen platform itself.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Removed before the optional insert so a SOURCE_DATE_EPOCH in the test's environment never
    // reaches runs that pass none; only the argument can set it.
    env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    if (!sourceDateEpoch.isEmpty())
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), sourceDateEpoch);
    // Each entry is split at its first '=': "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"
    // gives the name "ASAN_OPTIONS" and keeps "detect_leaks=0:..." whole as the value. These
    // inserts come last, so they override anything set above.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    // "--batch" always comes before the caller's arguments, so every run through this helper is a
    // batch run.
    process.start(QStringLiteral(TESSARO_EXE), QStringList{QStringLiteral("--batch")} + arguments);
    RunResult result;
    // On timeout the child is killed and waited for so no process outlives the test; the result
    // keeps exitCode -1 and "timed out" as its error text, which describe() then shows.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
    // Qt gives a meaningful exit code only for a normal exit, so a crash is reported as -2 rather
    // than whatever exitCode() would return.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Both streams are read only after the process has ended, so each holds the program's whole
    // output.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Failure text for QVERIFY2. Exit 1 with stdout "x\n" and stderr "y" gives "exit 1\n---
// stdout\nx\n--- stderr\ny"; no newline is added after stdout.
QString describe(const RunResult &r)
{
    return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3").arg(r.exitCode).arg(r.out, r.err);
}

// The exit status of a complete save: 0, or 3 when the printed validation found errors.
int savedExitCode(const RunResult &r)
{
    // Static so the pattern is compiled once. The leading "\n" ties the match to the start of the
    // summary line.
    static const QRegularExpression count(QStringLiteral("\nValidation: (\\d+) error\\(s\\)"));
    const QRegularExpressionMatch match = count.match(r.out);
    // "Validation: 2 error(s)" gives 3, while "Validation: 0 error(s)" gives 0. Output without the
    // line also gives 0, so such a run must exit 0. Tests compare the exit code with this value,
    // so warnings alone never fail a save.
    return match.hasMatch() && match.captured(1) != QLatin1String("0") ? 3 : 0;
}

// Every file below `folder`, hidden ones (a staging folder left behind) included: path below
// the folder -> MD5 of its bytes.
QMap<QString, QByteArray> digests(const QString &folder)
{
    QMap<QString, QByteArray> found;
    // Hidden makes leftover dot-folders count, and System adds FIFOs, sockets and device files on
    // Unix. Subdirectories makes the walk cover the whole tree.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened still gets an entry with this marker, so it makes two maps
        // differ.
        QByteArray digest = "<unreadable>";
        if (file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
        // Keys are relative, so "<folder>/Targets/Full.zip" becomes "Targets/Full.zip". Trees
        // under different roots then compare equal, and QMap's ordered == checks names and digests
        // together. A missing folder gives an empty map.
        found.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return found;
}

// Copies the folder `from` with everything below it to `to`.
bool copyFolder(const QString &from, const QString &to)
{
    // Hidden is included so staging folders in the source come along too. An empty or missing
    // source copies nothing and still returns true without creating `to`.
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The copy keeps each file's path relative to `from`: "<from>/Chart/Targets/x.zip" goes to
        // "<to>/Chart/Targets/x.zip".
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        // Parent folders are made for each file. QFile::copy does not replace an existing file, so
        // a target that already holds a file of the same name makes the whole copy return false.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

// The paths under "Files written:", each followed by its size.
QStringList writtenFiles(const QString &out)
{
    QStringList files;
    bool inList = false;
    // An entry is exactly two spaces, a path, and " (N bytes)". The greedy ".+" backtracks to the
    // last " (", so paths with spaces or parentheses are still captured whole.
    static const QRegularExpression entry(QStringLiteral("^  (.+) \\((\\d+) bytes\\)$"));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        // Lines before the "Files written:" header are skipped. Without the header the result is
        // empty.
        if (line == QLatin1String("Files written:")) {
            inList = true;
            continue;
        }
        if (!inList)
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        // The first line that is not an entry ends the list, so later lines of the same shape are
        // never taken. "Files written:\n  /t/a.tiff (120 bytes)\n\nDone" gives ["/t/a.tiff"].
        if (!match.hasMatch())
            break;
        files.append(match.captured(1));
    }
    return files;
}

// Header values of the first page of a TIFF. A value stays 0 when its tag is absent, except
// samples and bits, which fall back to libtiff's defaults.
struct TiffFacts
{
    // True only when the file opened and every strip decoded; callers check this one flag for
    // both.
    bool opened = false;
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, bits = 0, photometric = 0;
    // libtiff stores XResolution as a float; callers round it to compare it with the whole dpi
    // they asked for.
    float xResolution = 0;
};

TiffFacts readTiff(const QString &path)
{
    TiffFacts facts;
    // encodeName converts the path to the local 8-bit file name encoding that the C API expects.
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return facts;
    facts.opened = true;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &facts.height);
    // The Defaulted reads give the TIFF defaults for a missing tag instead of leaving 0.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &facts.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &facts.bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &facts.photometric);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &facts.xResolution);
    // Every strip must decode: a truncated or corrupt page fails here.
    const tmsize_t stripSize = TIFFStripSize(tiff);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(stripSize)]);
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tiff); ++s) {
        // A negative return means the strip failed to decode. opened is cleared so the caller's
        // single check also catches a damaged page.
        if (TIFFReadEncodedStrip(tiff, s, buffer.get(), stripSize) < 0) {
            facts.opened = false;
            break;
        }
    }
    // Reached on both the success path and the decode-failure path, so the handle is always closed
    // once it was opened.
    TIFFClose(tiff);
    return facts;
}

// Entry names of a zip archive, in the order the archive lists them; tests compare this order
// exactly.
QStringList zipEntries(const QString &path)
{
    QuaZip zip(path);
    // An archive that cannot be opened gives a one-element list holding a marker, so a QCOMPARE
    // failure shows the marker rather than an empty list.
    if (!zip.open(QuaZip::mdUnzip))
        return {QStringLiteral("<cannot open>")};
    QStringList names = zip.getFileNameList();
    zip.close();
    return names;
}

// Exit code of a tool that is installed; -1 when it is not.
int runTool(const QString &tool, const QStringList &arguments, QString *output = nullptr)
{
    // findExecutable searches PATH and returns an empty string when the tool is absent.
    const QString exe = QStandardPaths::findExecutable(tool);
    // -1 lets callers accept "not installed" and skip that outside check, while any real run must
    // still succeed.
    if (exe.isEmpty())
        return -1;
    QProcess process;
    process.start(exe, arguments);
    // -3 on timeout or failure to start is distinct from -1, so callers that accept -1 still fail
    // here.
    if (!process.waitForFinished(60000))
        return -3;
    // Only standard output is captured; standard error is not returned to the caller.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    // The exit code is returned as Qt reports it; a crashed tool is not told apart here.
    return process.exitCode();
}

} // namespace

// Test slots: the first three call BatchMode::parse and helpText in process, and the others start
// the real program through runTessaro in their own temporary folders. Each `_data` slot fills the
// table its test of the same name runs once per row.
class TestBatch : public QObject
{
    Q_OBJECT
private slots:
    void parsesEveryOption();
    void rejectsWrongValues_data();
    void rejectsWrongValues();
    void helpNamesEveryOption();

    void makesTarget_data();
    void makesTarget();
    void savesWithoutAWidget();
    void makesPdfTarget_data();
    void makesPdfTarget();
    void pdfStoresTheLogoOnceAndTagsSubsetsByContent();
    void findingsFollowTheLayout();
    void refusesWhatTheWindowRefuses_data();
    void refusesWhatTheWindowRefuses();
    void overwriteNeedsTheFlag();
    void overwriteRemovesStalePages();
    void definitionRemakesTheTarget_data();
    void definitionRemakesTheTarget();
    void everyOrderReopensAsSaved_data();
    void everyOrderReopensAsSaved();
    void framedTargetWithAnotherReferenceIsRefused_data();
    void framedTargetWithAnotherReferenceIsRefused();
    void definitionRefusedWithTheReason();
    void fullDiskLeavesTheEarlierTarget_data();
    void fullDiskLeavesTheEarlierTarget();
    void killedSaveLeavesAWholeTarget();
    void linkAtAnOutputNameIsNeverWrittenThrough_data();
    void linkAtAnOutputNameIsNeverWrittenThrough();
    void pageNoFileCanHoldIsRefusedAtOnce_data();
    void pageNoFileCanHoldIsRefusedAtOnce();
    void reproducibleWithSourceDateEpoch_data();
    void reproducibleWithSourceDateEpoch();
    void badInstrumentFails();
    void missingReferenceFails();
    void unreadableReferenceNamesTheReason_data();
    void unreadableReferenceNamesTheReason();
    void unwritableOutputFails();
};

// Every option is given a non-default value in one command line; parse must accept all of them and
// store each one, including normalised forms.
void TestBatch::parsesEveryOption()
{
    // The list starts with the program name, as argv does, and mixes "--option value" pairs with
    // bare flags.
    const QStringList args = {
        QStringLiteral("Tessaro"), QStringLiteral("--batch"), QStringLiteral("--reference"), QStringLiteral("a.ref"),
        QStringLiteral("--instrument"), QStringLiteral("tintora pendra"), QStringLiteral("--mode"), QStringLiteral("advanced"),
        QStringLiteral("--paper"), QStringLiteral("320 x 450 mm"), QStringLiteral("--borders"), QStringLiteral("5,10.5,0,.25"),
        QStringLiteral("--left-header"), QStringLiteral("off"), QStringLiteral("--right-header"), QStringLiteral("on"),
        QStringLiteral("--reference-area"), QStringLiteral("off"), QStringLiteral("--order"), QStringLiteral("column"),
        QStringLiteral("--flip-vertical"), QStringLiteral("--random"), QStringLiteral("--verification-patches"),
        QStringLiteral("--patch-count"), QStringLiteral("9x6"),
        QStringLiteral("--patch-size"), QStringLiteral("12.5x13"), QStringLiteral("--separators"), QStringLiteral("0x0.75"),
        QStringLiteral("--target-name"), QStringLiteral("Strip"), QStringLiteral("--target-version"), QStringLiteral("2.1"),
        QStringLiteral("--dpi"), QStringLiteral("5000"), QStringLiteral("--format"), QStringLiteral("tiff16"),
        QStringLiteral("--module"), QStringLiteral("doc"), QStringLiteral("--black-ink"), QStringLiteral("0"),
        QStringLiteral("--out"), QStringLiteral("/tmp/x"), QStringLiteral("--overwrite")};
    BatchOptions o;
    QString error;
    QCOMPARE(BatchMode::parse(args, &o, &error), BatchMode::Parse::Run);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(o.reference, QStringLiteral("a.ref"));
    QCOMPARE(*o.instrument, QStringLiteral("tintora pendra"));
    QVERIFY(o.advanced);
    // "320 x 450 mm" is normalised to "320x450 mm", and its two whole millimetre numbers fill
    // paperWidth and paperHeight.
    QCOMPARE(*o.paperName, QStringLiteral("320x450 mm"));
    QCOMPARE(o.paperWidth, 320);
    QCOMPARE(o.paperHeight, 450);
    QCOMPARE(o.borders->left, 5.0);
    QCOMPARE(o.borders->top, 10.5);
    QCOMPARE(o.borders->right, 0.0);
    // ".25" without a leading zero is accepted as 0.25; both "10.5" and "0" show that decimals and
    // zero borders are accepted.
    QCOMPARE(o.borders->bottom, 0.25);
    QCOMPARE(*o.leftHeader, false);
    QCOMPARE(*o.rightHeader, true);
    QCOMPARE(*o.referenceArea, false);
    // "--order column" is stored as rowByRow = false; leaving the option out leaves rowByRow empty
    // (checked below).
    QCOMPARE(*o.rowByRow, false);
    // Flags that were not given stay false: here --flip-horizontal and --read-vertically.
    QVERIFY(o.flipVertical && !o.flipHorizontal && o.random && !o.readVertically && o.verificationPatches);
    QCOMPARE(*o.patchesX, 9);
    QCOMPARE(*o.patchesY, 6);
    QCOMPARE(*o.patchWidth, 12.5);
    QCOMPARE(*o.patchHeight, 13.0);
    // "--separators 0x0.75" allows a zero width, unlike --patch-size, which the rejection table
    // requires to be above 0.
    QCOMPARE(*o.separatorX, 0.0);
    QCOMPARE(*o.separatorY, 0.75);
    QCOMPARE(*o.targetName, QStringLiteral("Strip"));
    QCOMPARE(*o.targetVersion, QStringLiteral("2.1"));
    // 5000 is the upper bound of --dpi and is accepted; 5001 is refused in rejectsWrongValues.
    QCOMPARE(*o.dpi, 5000);
    QVERIFY(*o.format == BatchOptions::Format::Tiff16);
    QVERIFY(o.module == BatchOptions::Module::Doc);
    QCOMPARE(*o.blackInk, 0);
    QCOMPARE(o.outputFolder, QStringLiteral("/tmp/x"));
    QVERIFY(o.overwrite);

    // A paper name stays a name; unset options stay unset.
    BatchOptions plain;
    QCOMPARE(BatchMode::parse({QStringLiteral("Tessaro"), QStringLiteral("--batch"), QStringLiteral("--reference"),
                               QStringLiteral("b.ref"), QStringLiteral("--paper"), QStringLiteral("A4")},
                              &plain, &error),
             BatchMode::Parse::Run);
    QCOMPARE(*plain.paperName, QStringLiteral("A4"));
    // Only a "WxH" value fills the numeric size; a named paper such as "A4" leaves paperWidth at
    // 0.
    QCOMPARE(plain.paperWidth, 0);
    // The options read with * above are empty when not given, so each tests false here.
    QVERIFY(!plain.instrument && !plain.format && !plain.dpi && !plain.borders && !plain.rowByRow);
    // Defaults without options: easy mode, the Chart module, no overwrite.
    QVERIFY(!plain.advanced && plain.module == BatchOptions::Module::Chart && !plain.overwrite);
    QVERIFY(!plain.verificationPatches);
}

void TestBatch::rejectsWrongValues_data()
{
    // Each row gives the arguments after "--batch" and a substring the error text must contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    // The "--name=value" form, which the rows use throughout, is accepted as well as the
    // two-argument form.
    const QString ref = QStringLiteral("--reference=a.ref");
    // The test function leaves "--batch" out only for this row's tag.
    QTest::newRow("no batch") << QStringList{ref} << QStringLiteral("--batch is needed");
    QTest::newRow("no reference") << QStringList{} << QStringLiteral("--reference is required");
    QTest::newRow("unknown option") << QStringList{ref, QStringLiteral("--colour")} << QStringLiteral("Unknown option 'colour'");
    QTest::newRow("stray argument") << QStringList{ref, QStringLiteral("extra")} << QStringLiteral("Unexpected argument \"extra\"");
    // Only the start of the accepted list is checked; the full list, with the textile model, is
    // checked by badInstrumentFails.
    QTest::newRow("instrument") << QStringList{ref, QStringLiteral("--instrument=Tintora Nova")}
                                << QStringLiteral("--instrument: unknown instrument \"Tintora Nova\". Accepted values: "
                                                  "\"TintoraDesk\", \"TintoraDesk Printon\", \"Tintora Vestra 2mm\"");
    // "Custom" is accepted only with --mode advanced.
    QTest::newRow("custom in easy mode") << QStringList{ref, QStringLiteral("--instrument=Custom")}
                                         << QStringLiteral("\"Custom\" is offered in Advanced mode only");
    QTest::newRow("mode") << QStringList{ref, QStringLiteral("--mode=expert")}
                          << QStringLiteral("--mode: wrong value \"expert\". Accepted values: \"easy\", \"advanced\".");
    QTest::newRow("format") << QStringList{ref, QStringLiteral("--format=png")}
                            << QStringLiteral("--format: wrong value \"png\". Accepted values: \"tiff\", \"tiff16\", \"dcs\", \"pdf\".");
    QTest::newRow("module") << QStringList{ref, QStringLiteral("--module=spot")}
                            << QStringLiteral("Accepted values: \"chart\", \"doc\".");
    // --dpi takes whole numbers 1..5000: 0 and 5001 fall outside the range, and "300dpi" is
    // refused because it is not a plain number.
    QTest::newRow("dpi zero") << QStringList{ref, QStringLiteral("--dpi=0")} << QStringLiteral("--dpi: wrong value \"0\". Accepted: a whole number 1..5000.");
    QTest::newRow("dpi 5001") << QStringList{ref, QStringLiteral("--dpi=5001")} << QStringLiteral("1..5000");
    QTest::newRow("dpi letters") << QStringList{ref, QStringLiteral("--dpi=300dpi")} << QStringLiteral("1..5000");
    // Paper sizes must be whole millimetres from 1 to 65535 each; 0 and 210.5 are both refused.
    QTest::newRow("paper zero") << QStringList{ref, QStringLiteral("--paper=0x297")} << QStringLiteral("whole mm, each 1..65535");
    QTest::newRow("paper decimals") << QStringList{ref, QStringLiteral("--paper=210.5x297")} << QStringLiteral("whole mm");
    // Advanced-only options are refused already while parsing when the mode is easy.
    QTest::newRow("borders in easy mode") << QStringList{ref, QStringLiteral("--borders=1,1,1,1")}
                                          << QStringLiteral("--borders is an Advanced mode setting; add --mode advanced.");
    QTest::newRow("order in easy mode") << QStringList{ref, QStringLiteral("--order=column")}
                                        << QStringLiteral("--order is an Advanced mode setting");
    QTest::newRow("frame in easy mode") << QStringList{ref, QStringLiteral("--verification-patches")}
                                        << QStringLiteral("--verification-patches is an Advanced mode setting");
    // Borders need four non-negative values with at most two decimals: "1.125" is refused, while
    // ".25" passed in parsesEveryOption.
    QTest::newRow("borders three") << QStringList{ref, QStringLiteral("--mode=advanced"), QStringLiteral("--borders=1,1,1")}
                                   << QStringLiteral("four millimetre values left,top,right,bottom");
    QTest::newRow("borders negative") << QStringList{ref, QStringLiteral("--mode=advanced"), QStringLiteral("--borders=1,-1,1,1")}
                                      << QStringLiteral("--borders: wrong value");
    QTest::newRow("borders three decimals") << QStringList{ref, QStringLiteral("--mode=advanced"), QStringLiteral("--borders=1,1,1,1.125")}
                                            << QStringLiteral("two decimals at most");
    QTest::newRow("header yes") << QStringList{ref, QStringLiteral("--mode=advanced"), QStringLiteral("--left-header=yes")}
                                << QStringLiteral("--left-header: wrong value \"yes\". Accepted values: \"on\", \"off\".");
    QTest::newRow("order diagonal") << QStringList{ref, QStringLiteral("--mode=advanced"), QStringLiteral("--order=diagonal")}
                                    << QStringLiteral("Accepted values: \"row\", \"column\".");
    // A patch count needs both COLUMNS and ROWS above zero, so "0x5" and "12" are both refused.
    QTest::newRow("patch count zero") << QStringList{ref, QStringLiteral("--patch-count=0x5")} << QStringLiteral("COLUMNSxROWS");
    QTest::newRow("patch count one value") << QStringList{ref, QStringLiteral("--patch-count=12")} << QStringLiteral("COLUMNSxROWS");
    QTest::newRow("patch size zero") << QStringList{ref, QStringLiteral("--patch-size=0x12")} << QStringLiteral("above 0");
    QTest::newRow("separators three decimals") << QStringList{ref, QStringLiteral("--separators=0.125x1")}
                                               << QStringLiteral("--separators: wrong value");
    // The name has 21 letters (A to U), one more than the 20 allowed.
    QTest::newRow("name too long") << QStringList{ref, QStringLiteral("--target-name=ABCDEFGHIJKLMNOPQRSTU")}
                                   << QStringLiteral("at most 20 characters");
    // A name containing "/", such as "../x", is refused.
    QTest::newRow("name with slash") << QStringList{ref, QStringLiteral("--target-name=../x")}
                                     << QStringLiteral("must not contain \"/\"");
    QTest::newRow("empty name") << QStringList{ref, QStringLiteral("--target-name=")} << QStringLiteral("must not be empty");
    // A line feed inside the name counts as a control character.
    QTest::newRow("name with a line end") << QStringList{ref, QStringLiteral("--target-name=Two\nLines")}
                                          << QStringLiteral("must not contain control characters");
    // Sixteen digits, one more than the 15 a version may have.
    QTest::newRow("version too long") << QStringList{ref, QStringLiteral("--target-version=1234567890123456")}
                                      << QStringLiteral("at most 15 characters");
    // --black-ink takes 0..100; 0 is accepted in parsesEveryOption and 101 is refused here.
    QTest::newRow("black ink 101") << QStringList{ref, QStringLiteral("--black-ink=101")}
                                   << QStringLiteral("--black-ink: wrong value \"101\". Accepted: a whole number 0..100.");
}

void TestBatch::rejectsWrongValues()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QStringList arguments{QStringLiteral("Tessaro")};
    // The data tag decides whether "--batch" is added, so only the "no batch" row parses without
    // it.
    if (QTest::currentDataTag() != QLatin1String("no batch"))
        arguments.append(QStringLiteral("--batch"));
    arguments += args;
    BatchOptions o;
    QString error;
    // Every row must end as Parse::Error, never Help or Run, and the check is only a substring
    // match on the message.
    QCOMPARE(BatchMode::parse(arguments, &o, &error), BatchMode::Parse::Error);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestBatch::helpNamesEveryOption()
{
    BatchOptions o;
    QString error;
    // --help parses to Help even without --batch.
    QCOMPARE(BatchMode::parse({QStringLiteral("Tessaro"), QStringLiteral("--help")}, &o, &error), BatchMode::Parse::Help);
    const QString help = BatchMode::helpText();
    // The list includes options not used in parsesEveryOption (--flip-horizontal,
    // --read-vertically, --comment, --printer-media), so every option is named at least once.
    for (const char *option : {"--batch", "--reference", "--instrument", "--mode", "--paper", "--borders",
                               "--left-header", "--right-header", "--reference-area", "--order", "--flip-horizontal",
                               "--flip-vertical", "--random", "--read-vertically", "--verification-patches", "--comment", "--patch-count",
                               "--patch-size", "--separators", "--target-name", "--target-version",
                               "--printer-media", "--dpi", "--format", "--module", "--black-ink", "--out",
                               "--overwrite"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // The accepted values are in the help, the instruments by their combo texts.
    for (const char *value : {"tiff16", "\"Tintora Vestra zq (textile)\"", "\"TintoraDesk Printon\"", "chart|doc",
                              "Exit status", "3 saved, but\nthe target has validation errors"})
        QVERIFY2(help.contains(QLatin1String(value)), value);

    // The program prints the same help and exits 0, also without --batch.
    const RunResult r = runTessaro({QStringLiteral("--help")});
    // Exit status 0, with the help printed on standard output.
    QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
    QVERIFY(r.out.contains(QLatin1String("--patch-count")));
}

void TestBatch::makesTarget_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("extension");
    // For TIFF this is the samples per pixel; for DCS it is the number of plate entries in the
    // EPS.
    QTest::addColumn<int>("channels"); // samples per pixel, or DCS plates
    QTest::addColumn<int>("bits");
    // The folder below --out where the target lands: "Chart" by default, "DOC" for --module=doc.
    QTest::addColumn<QString>("module");

    // RGB gives 3 channels, CMYK 4, and CMYK with two spots 6.
    QTest::newRow("RGB tiff") << QStringLiteral("RGB_216.ref") << QStringList{QStringLiteral("--format=tiff")}
                              << QStringLiteral(".tiff") << 3 << 8 << QStringLiteral("Chart");
    QTest::newRow("RGB dcs") << QStringLiteral("RGB_216.ref") << QStringList{QStringLiteral("--format=dcs")}
                             << QStringLiteral(".eps") << 3 << 8 << QStringLiteral("Chart");
    QTest::newRow("CMYK tiff16 doc") << QStringLiteral("CMYK_ControlStrip54.ref")
                                     << QStringList{QStringLiteral("--format=tiff16"), QStringLiteral("--module=doc")}
                                     << QStringLiteral(".tiff") << 4 << 16 << QStringLiteral("DOC");
    QTest::newRow("CMYK dcs") << QStringLiteral("CMYK_ControlStrip54.ref") << QStringList{QStringLiteral("--format=dcs")}
                              << QStringLiteral(".eps") << 4 << 8 << QStringLiteral("Chart");
    QTest::newRow("CMYK+spot tiff") << QStringLiteral("CMYK_Orange_Green.ref") << QStringList{QStringLiteral("--format=tiff")}
                                    << QStringLiteral(".tiff") << 6 << 8 << QStringLiteral("Chart");
    QTest::newRow("CMYK+spot dcs") << QStringLiteral("CMYK_Orange_Green.ref") << QStringList{QStringLiteral("--format=dcs")}
                                   << QStringLiteral(".eps") << 6 << 8 << QStringLiteral("Chart");
}

// The command line runs on a QGuiApplication, where constructing any widget aborts the
// program ("Cannot create a QWidget without QApplication"): a save of every page format
// that ends normally made no widget on the way.
void TestBatch::savesWithoutAWidget()
{
    // One temporary folder per format; each is removed at the end of its iteration.
    for (const QString &format : {QStringLiteral("tiff"), QStringLiteral("dcs"), QStringLiteral("pdf")}) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // 40 dpi keeps the pages small, and a version is given so no version warning shows.
        const RunResult r = runTessaro({QStringLiteral("--reference"), kSamples + QStringLiteral("CMYK_Orange_Green.ref"),
                                        QStringLiteral("--out"), dir.filePath(QStringLiteral("Vantrel")),
                                        QStringLiteral("--dpi"), QStringLiteral("40"), QStringLiteral("--format"), format,
                                        QStringLiteral("--target-version"), QStringLiteral("1")});
        // An abort ends the run abnormally (-2 from runTessaro), which never equals 0 or 3.
        QVERIFY2(r.exitCode == savedExitCode(r), qPrintable(format + QLatin1Char('\n') + describe(r)));
        QVERIFY2(r.out.contains(QLatin1String("successfully saved")), qPrintable(describe(r)));
        QVERIFY2(!r.err.contains(QLatin1String("QWidget")), qPrintable(describe(r)));
    }
}

void TestBatch::makesTarget()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, options);
    QFETCH(QString, extension);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QString, module);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("Vantrel"));
    // The dpi is compared later with the TIFF XResolution after rounding.
    const int dpi = 72;
    const RunResult r = runTessaro(QStringList{QStringLiteral("--reference"), kSamples + reference, QStringLiteral("--out"),
                                               out, QStringLiteral("--dpi"), QString::number(dpi),
                                               QStringLiteral("--target-name"), QStringLiteral("Batch"),
                                               QStringLiteral("--target-version"), QStringLiteral("1.0")} +
                                   options);
    QVERIFY2(r.exitCode == savedExitCode(r), qPrintable(describe(r)));

    // Findings: the counts line agrees with the listed findings.
    static const QRegularExpression countsLine(
        QStringLiteral("Validation: (\\d+) error\\(s\\), (\\d+) warning\\(s\\), (\\d+) info\\(s\\)"));
    // The counts line must be present; without it the findings cannot be checked.
    const QRegularExpressionMatch counts = countsLine.match(r.out);
    QVERIFY2(counts.hasMatch(), qPrintable(r.out));
    // Each finding is a line "\n  Error|Warning|Info: Title: text", with the title free of colons.
    // With 0 errors, 1 warning and 2 infos, three such lines must appear.
    const int listed = int(r.out.count(QRegularExpression(QStringLiteral("\n  (Error|Warning|Info): [^:\n]+: "))));
    QCOMPARE(listed, counts.captured(1).toInt() + counts.captured(2).toInt() + counts.captured(3).toInt());
    // A version was given: its warning is gone.
    QVERIFY2(!r.out.contains(QLatin1String("No target version given")), qPrintable(r.out));
    QVERIFY(r.out.contains(QLatin1String("Tessaro: Quorvane target successfully saved.")));

    // Pages, definition and archive sit in <out>/<module>/Targets/.
    const QString targets = out + QLatin1Char('/') + module + QStringLiteral("/Targets/");
    // The page count comes from the program's own summary ", N page(s)", and the expected file
    // list is built from it.
    static const QRegularExpression pagesLine(QStringLiteral(", (\\d+) page\\(s\\)"));
    const QRegularExpressionMatch pagesMatch = pagesLine.match(r.out);
    QVERIFY(pagesMatch.hasMatch());
    const int pages = pagesMatch.captured(1).toInt();
    QVERIFY(pages >= 1);

    // The expected listing order is the pages P1..Pn first, then the reference, preview,
    // definition and archive, and then the ArgyllCMS files. writtenFiles must match this order
    // exactly.
    QStringList expected;
    for (int k = 1; k <= pages; ++k)
        expected.append(targets + QStringLiteral("Batch_P%1").arg(k) + extension);
    expected << out + QLatin1Char('/') + module + QStringLiteral("/References/Batch.ref")
             << out + QLatin1Char('/') + module + QStringLiteral("/Previews/Batch.bmp") << targets + QStringLiteral("Batch.xml")
             << targets + QStringLiteral("Batch.zip");
    // RGB and CMYK targets get the chart descriptions for ArgyllCMS; one with further inks says why not.
    if (channels <= 4)
        expected << targets + QStringLiteral("Batch.ti1") << targets + QStringLiteral("Batch.ti2");
    // The comparison of two bools checks both directions: the message appears for more than four
    // channels and is absent otherwise.
    QCOMPARE(r.out.contains(QLatin1String("No chart description for ArgyllCMS")), channels > 4);
    QStringList listedFiles = writtenFiles(r.out);
    // Printed paths use native separators; they are converted so they compare with the '/' paths
    // built here.
    for (QString &file : listedFiles)
        file = QDir::fromNativeSeparators(file);
    QCOMPARE(listedFiles, expected);
    // size() is 0 for a missing file too, so this check also proves each file exists.
    for (const QString &file : expected)
        QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));

    for (int k = 1; k <= pages; ++k) {
        // Pages come first in the expected list, so index k - 1 is page k.
        const QString page = expected[k - 1];
        if (extension == QLatin1String(".tiff")) {
            const TiffFacts facts = readTiff(page);
            QVERIFY2(facts.opened, qPrintable(page));
            QCOMPARE(int(facts.samples), channels);
            QCOMPARE(int(facts.bits), bits);
            // Three channels must be RGB; four or more (CMYK, CMYK plus spots) must be separated.
            QCOMPARE(int(facts.photometric), channels == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_SEPARATED);
            QCOMPARE(qRound(facts.xResolution), dpi);
            QVERIFY(facts.width > 100 && facts.height > 100);
            // tiffinfo gives an independent read when installed; -1 means it is not installed, and
            // the check is skipped.
            const int info = runTool(QStringLiteral("tiffinfo"), {page});
            QVERIFY2(info == -1 || info == 0, qPrintable(page));
        } else {
            QFile file(page);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // DOS EPS binary header, then the PostScript with one plate entry per ink.
            QVERIFY(bytes.startsWith(QByteArray::fromHex("C5D0D3C6")));
            QVERIFY(bytes.contains("%!PS-Adobe-3.0 EPSF-3.0"));
            // One "%%PlateFile: (" entry per ink, so 6 for the CMYK plus two spots row.
            QCOMPARE(int(bytes.count("%%PlateFile: (")), channels);
        }
    }

    // The archive order is reference, definition, pages, then preview; the ArgyllCMS files are not
    // archived.
    QStringList entries{QStringLiteral("References/Batch.ref"), QStringLiteral("Targets/Batch.xml")};
    for (int k = 1; k <= pages; ++k)
        entries.append(QStringLiteral("Targets/Batch_P%1").arg(k) + extension);
    entries.append(QStringLiteral("Previews/Batch.bmp"));
    QCOMPARE(zipEntries(targets + QStringLiteral("Batch.zip")), entries);
    QString listing;
    // unzip, when installed, must list the archive and show the first page.
    const int unzip = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), targets + QStringLiteral("Batch.zip")}, &listing);
    QVERIFY2(unzip == -1 || (unzip == 0 && listing.contains(QLatin1String("Targets/Batch_P1"))), qPrintable(listing));
}

void TestBatch::makesPdfTarget_data()
{
    QTest::addColumn<QString>("reference");
    // Ghostscript's tiffsep device must write one separation file with each of these names for
    // page 1.
    QTest::addColumn<QStringList>("inks"); // separations Ghostscript must find
    // A substring that must appear in the uncompressed page content: " rg\n" for DeviceRGB, " k\n"
    // for DeviceCMYK, "/Inks cs " for the DeviceN space.
    QTest::addColumn<QString>("colourOperator"); // how the patches' colours are set

    const QStringList process{QStringLiteral("Cyan"), QStringLiteral("Magenta"), QStringLiteral("Yellow"),
                              QStringLiteral("Black")};
    // An RGB page is still separated into the four process inks by Ghostscript.
    QTest::newRow("RGB") << QStringLiteral("RGB_216.ref") << process << QStringLiteral(" rg\n");
    QTest::newRow("CMYK, several pages") << QStringLiteral("CMYK_1485.ref") << process << QStringLiteral(" k\n");
    QTest::newRow("CMYK+2 spots") << QStringLiteral("CMYK_Orange_Green.ref")
                                  << process + QStringList{QStringLiteral("Orange"), QStringLiteral("Green")}
                                  << QStringLiteral("/Inks cs ");
    QTest::newRow("6 inks") << QStringLiteral("NColor6_Photo.ref")
                            << QStringList{QStringLiteral("Light Cyan"), QStringLiteral("Light Magenta"),
                                           QStringLiteral("Cyan"), QStringLiteral("Magenta"), QStringLiteral("Yellow"),
                                           QStringLiteral("Black")}
                            << QStringLiteral("/Inks cs ");
}

// One PDF of every page, packed like page files; pdfinfo, qpdf and Ghostscript's separation
// device read it, and the inks carry the reference's names.
void TestBatch::makesPdfTarget()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, inks);
    QFETCH(QString, colourOperator);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("Vantrel"));
    const RunResult r = runTessaro({QStringLiteral("--reference"), kSamples + reference, QStringLiteral("--out"), out,
                                    QStringLiteral("--dpi"), QStringLiteral("72"), QStringLiteral("--target-name"),
                                    QStringLiteral("Batch"), QStringLiteral("--target-version"), QStringLiteral("1.0"),
                                    QStringLiteral("--format"), QStringLiteral("pdf")});
    QVERIFY2(r.exitCode == savedExitCode(r), qPrintable(describe(r)));
    // The summary names the output format and dpi.
    QVERIFY2(r.out.contains(QLatin1String("Output: PDF, 72 dpi")), qPrintable(r.out));
    static const QRegularExpression pagesLine(QStringLiteral(", (\\d+) page\\(s\\)"));
    const QRegularExpressionMatch pagesMatch = pagesLine.match(r.out);
    QVERIFY(pagesMatch.hasMatch());
    // Page count from the summary, used later to check pdfinfo.
    const int pages = pagesMatch.captured(1).toInt();

    const QString targets = out + QStringLiteral("/Chart/Targets/");
    const QString pdf = targets + QStringLiteral("Batch.pdf");
    QStringList listedFiles = writtenFiles(r.out);
    for (QString &file : listedFiles)
        file = QDir::fromNativeSeparators(file);
    // A single PDF replaces the page files and is listed first, followed by the reference,
    // preview, definition and archive.
    QStringList expected{pdf, out + QStringLiteral("/Chart/References/Batch.ref"),
                         out + QStringLiteral("/Chart/Previews/Batch.bmp"), targets + QStringLiteral("Batch.xml"),
                         targets + QStringLiteral("Batch.zip")};
    // Pages of RGB or CMYK, without DeviceN inks, get the chart descriptions for ArgyllCMS.
    if (colourOperator != QLatin1String("/Inks cs "))
        expected << targets + QStringLiteral("Batch.ti1") << targets + QStringLiteral("Batch.ti2");
    QCOMPARE(listedFiles, expected);
    // The archive holds the PDF between the definition and the preview.
    QCOMPARE(zipEntries(targets + QStringLiteral("Batch.zip")),
             (QStringList{QStringLiteral("References/Batch.ref"), QStringLiteral("Targets/Batch.xml"),
                          QStringLiteral("Targets/Batch.pdf"), QStringLiteral("Previews/Batch.bmp")}));

    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF-1.6"));
    QVERIFY2(bytes.contains("/OutputIntents"), "a profile is the output intent");
    QVERIFY2(!bytes.contains("/ICCBased"), "no ICC-based colour space on the patches");

    // The PDF/X-4 rules a preflight applies, read back through qpdf; the checker itself
    // refuses the same file with a Trapped key that is neither True nor False.
    const QString checker = QStringLiteral(VANTREL_SOURCE_DIR "/tests/support/pdfx4_check.py");
    QString preflight;
    const int x4 = runTool(QStringLiteral("python3"), {checker, pdf}, &preflight);
    // Runs only when both python3 and qpdf are installed; x4 is -1 when python3 is missing.
    if (x4 != -1 && QStandardPaths::findExecutable(QStringLiteral("qpdf")).size() > 0) {
        QVERIFY2(x4 == 0, qPrintable(preflight));
        // A copy with Trapped changed to Maybe must be refused (exit 1, naming Trapped), which
        // shows the checker does reject a bad file.
        QByteArray broken = bytes;
        QVERIFY(broken.contains("/Trapped/False"));
        broken.replace("/Trapped/False", "/Trapped/Maybe");
        const QString brokenPdf = dir.filePath(QStringLiteral("broken.pdf"));
        QFile brokenFile(brokenPdf);
        QVERIFY(brokenFile.open(QIODevice::WriteOnly));
        brokenFile.write(broken);
        brokenFile.close();
        QCOMPARE(runTool(QStringLiteral("python3"), {checker, brokenPdf}, &preflight), 1);
        QVERIFY2(preflight.contains(QLatin1String("Trapped")), qPrintable(preflight));
    }

    QString info;
    const int pdfinfo = runTool(QStringLiteral("pdfinfo"), {pdf}, &info);
    if (pdfinfo != -1) {
        QVERIFY2(pdfinfo == 0, qPrintable(info));
        static const QRegularExpression pagesInfo(QStringLiteral("Pages:\\s+(\\d+)"));
        // pdfinfo's "Pages:" count must equal the summary's page count.
        QCOMPARE(pagesInfo.match(info).captured(1).toInt(), pages);
    }
    QString check;
    // qpdf --check must pass when installed.
    const int qpdf = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &check);
    QVERIFY2(qpdf == -1 || qpdf == 0, qPrintable(check));
    // DeviceRGB ("rg"), DeviceCMYK ("k") or the DeviceN space "/Inks" in the content, as
    // qpdf shows it uncompressed.
    if (runTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf,
                                         dir.filePath(QStringLiteral("q.pdf"))}) == 0) {
        QFile qdf(dir.filePath(QStringLiteral("q.pdf")));
        QVERIFY(qdf.open(QIODevice::ReadOnly));
        QVERIFY2(qdf.readAll().contains(colourOperator.toLatin1()), qPrintable(colourOperator));
    }

    const QString seps = dir.filePath(QStringLiteral("seps"));
    QVERIFY(QDir().mkpath(seps));
    QString gsOut;
    // Only page 1 is rendered, at 20 dpi to keep it quick. tiffsep turns "p%d.tif" into
    // "p1(<ink>).tif" for each separation.
    const int gs = runTool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                                  QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=tiffsep"),
                                                  QStringLiteral("-r20"), QStringLiteral("-dFirstPage=1"),
                                                  QStringLiteral("-dLastPage=1"),
                                                  QStringLiteral("-sOutputFile=") + seps + QStringLiteral("/p%d.tif"), pdf},
                           &gsOut);
    if (gs != -1) {
        QVERIFY2(gs == 0, qPrintable(gsOut));
        // Each expected ink must have its separation file; extra separations are not checked.
        for (const QString &ink : inks)
            QVERIFY2(QFileInfo::exists(seps + QStringLiteral("/p1(") + ink + QStringLiteral(").tif")), qPrintable(ink));
    }
}

// A six-page PDF holds the logo as one image object that every page shows; font subset
// tags follow the subset's content: other page texts give other tags, the same target the
// same ones, and no tag is the library's running "AAAAAA+".
void TestBatch::pdfStoresTheLogoOnceAndTagsSubsetsByContent()
{
    // QSKIP ends the test when either poppler tool is missing, so nothing below runs.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler's pdfimages and pdffonts missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Saves CMYK_1485 as a 36 dpi PDF under the given folder. It returns the PDF's path, or an
    // empty string when the exit code was neither 0 nor 3 as savedExitCode expects. A non-empty
    // media adds --printer-media.
    auto make = [&](const QString &name, const QString &out, const QString &media = QString()) {
        QStringList arguments{QStringLiteral("--reference"), kSamples + QStringLiteral("CMYK_1485.ref"),
                              QStringLiteral("--out"), dir.filePath(out), QStringLiteral("--dpi"),
                              QStringLiteral("36"), QStringLiteral("--format"), QStringLiteral("pdf"),
                              QStringLiteral("--target-name"), name, QStringLiteral("--target-version"),
                              QStringLiteral("1")};
        if (!media.isEmpty())
            arguments << QStringLiteral("--printer-media") << media;
        const RunResult r = runTessaro(arguments);
        return r.exitCode == savedExitCode(r) ? dir.filePath(out) + QStringLiteral("/Chart/Targets/") + name +
                                                    QStringLiteral(".pdf")
                                              : QString();
    };
    // pdffonts prints two header lines, which mid(2) skips. The first word of each remaining line
    // is the font name; sorting makes the lists compare regardless of order.
    auto fontNames = [](const QString &pdf) {
        QString out;
        runTool(QStringLiteral("pdffonts"), {pdf}, &out);
        QStringList names;
        for (const QString &line : out.split(QLatin1Char('\n')).mid(2))
            if (!line.trimmed().isEmpty())
                names.append(line.section(QLatin1Char(' '), 0, 0));
        names.sort();
        return names;
    };
    // Same name, reference and settings in two folders: the two PDFs must carry the same subset
    // tags.
    const QString alpha = make(QStringLiteral("Alpha"), QStringLiteral("a"));
    const QString again = make(QStringLiteral("Alpha"), QStringLiteral("b"));
    // Characters no other page text has: one subset grows.
    const QString omega = make(QStringLiteral("Alpha"), QStringLiteral("c"), QStringLiteral("@#%&"));
    QVERIFY(!alpha.isEmpty() && !again.isEmpty() && !omega.isEmpty());

    QString images;
    QCOMPARE(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), alpha}, &images), 0);
    QSet<QString> objects;
    int shown = 0;
    // pdfimages -list has two header lines; blank lines fail the 12-column test and are skipped.
    // Column 10 is the object number, so six listed images with one object number means one shared
    // image.
    for (const QString &line : images.split(QLatin1Char('\n')).mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() < 12)
            continue;
        ++shown;
        objects.insert(columns.at(10));
    }
    QCOMPARE(shown, 6);
    QCOMPARE(objects.size(), 1);

    const QStringList alphaFonts = fontNames(alpha);
    QVERIFY2(!alphaFonts.isEmpty(), "no fonts listed");
    for (const QString &font : alphaFonts) {
        // A tag is six characters and '+', so "ABCDEF+Name" has '+' at index 6 and is longer than
        // 7.
        QVERIFY2(font.size() > 7 && font.at(6) == QLatin1Char('+'), qPrintable(font));
        // Tags whose first five or last five letters are all 'A', such as "AAAAAB" or "BAAAAA",
        // are refused.
        QVERIFY2(!font.startsWith(QLatin1String("AAAAA")) && !font.mid(1).startsWith(QLatin1String("AAAAA")),
                 qPrintable(font));
    }
    // Identical targets give identical tags, and the extra media characters give different ones.
    QCOMPARE(fontNames(again), alphaFonts);
    QVERIFY2(fontNames(omega) != alphaFonts, qPrintable(alphaFonts.join(QLatin1Char(' '))));
}

void TestBatch::findingsFollowTheLayout()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A paper beyond the Vestra's reach, no version: an error and a warning, with titles.
    const RunResult r = runTessaro({QStringLiteral("--reference"), kSamples + QStringLiteral("CMYK_ControlStrip54.ref"),
                                    QStringLiteral("--instrument"), QStringLiteral("Tintora Vestra 8mm"),
                                    QStringLiteral("--paper"), QStringLiteral("400x300"), QStringLiteral("--dpi"),
                                    QStringLiteral("36"), QStringLiteral("--out"), dir.path()});
    // Validation findings do not stop a save; errors give an exit status of their own.
    QVERIFY2(r.exitCode == 3, qPrintable(describe(r)));
    // Standard error repeats the error count and each error with its title, indented by two
    // spaces.
    QVERIFY2(r.err.contains(QLatin1String("The target was saved with 1 validation error(s):\n"
                                          "  Page Size: The maximum page size for Tintora Vestra is 297x210 mm\n")),
             qPrintable(describe(r)));
    // A size given without "mm" is shown both normalised and as typed.
    QVERIFY2(r.out.contains(QLatin1String("Paper: 400x300 mm (400x300)")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QLatin1String("\n  Error: Page Size: The maximum page size for Tintora Vestra is 297x210 mm\n")),
             qPrintable(r.out));
    QVERIFY(r.out.contains(QLatin1String(
        "\n  Warning: Version: No target version given. Please enter a version number in the left pane.\n")));
    // The archive exists despite the error, so the target was saved.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Chart/Targets/CMYK_ControlStrip54.zip"))));

    // Advanced options reach the window: column order and patch settings show in the summary.
    QTemporaryDir dir2;
    // A version is given and no finding is an error, so the run must exit 0.
    const RunResult a = runTessaro({QStringLiteral("--reference"), kSamples + QStringLiteral("CMYK_ControlStrip54.ref"),
                                    QStringLiteral("--mode"), QStringLiteral("advanced"), QStringLiteral("--patch-size"),
                                    QStringLiteral("14x15"), QStringLiteral("--separators"), QStringLiteral("1x1"),
                                    QStringLiteral("--borders"), QStringLiteral("10,10,10,10"),
                                    QStringLiteral("--patch-count"), QStringLiteral("9x4"), QStringLiteral("--order"),
                                    QStringLiteral("column"), QStringLiteral("--flip-horizontal"), QStringLiteral("--dpi"),
                                    QStringLiteral("36"), QStringLiteral("--target-version"), QStringLiteral("3"),
                                    QStringLiteral("--out"), dir2.path()});
    QVERIFY2(a.exitCode == 0, qPrintable(describe(a)));
    QVERIFY2(a.out.contains(QLatin1String("Advanced mode")), qPrintable(a.out));
    // Border and separator values are printed with two decimals.
    QVERIFY2(a.out.contains(QLatin1String("borders 10.00/10.00/10.00/10.00 mm")), qPrintable(a.out));
    QVERIFY2(a.out.contains(QLatin1String("separator 1.00x1.00 mm")), qPrintable(a.out));
    QVERIFY2(a.out.contains(QLatin1String("Patches: 9x4 per page")), qPrintable(a.out));
    QVERIFY2(a.out.contains(QLatin1String("Order: column by column, flipped horizontally\n")), qPrintable(a.out));
    // With a version given, no "Version:" finding appears.
    QVERIFY2(!a.out.contains(QLatin1String("Version:")), qPrintable(a.out));
}

void TestBatch::refusesWhatTheWindowRefuses_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    // A TIFF-capable CMYK strip, so each row fails on its own option alone.
    const QString strip = QStringLiteral("CMYK_ControlStrip54.ref");
    // 90 columns lie outside the range the window's patch-count dialog accepts.
    QTest::newRow("patch count beyond the dialog")
        << strip << QStringList{QStringLiteral("--patch-count"), QStringLiteral("90x6")}
        << QStringLiteral("--patch-count: Patch count X 90 is not accepted: the dialog takes 1..");
    QTest::newRow("paper not in the list")
        << strip << QStringList{QStringLiteral("--paper"), QStringLiteral("Letter")}
        << QStringLiteral("--paper: unknown paper \"Letter\". Accepted values: \"A4\"");
    // With TintoraDesk in advanced mode, the right header is fixed and cannot be switched on.
    QTest::newRow("locked page content")
        << strip
        << QStringList{QStringLiteral("--mode"), QStringLiteral("advanced"), QStringLiteral("--instrument"),
                       QStringLiteral("TintoraDesk"), QStringLiteral("--right-header"), QStringLiteral("on")}
        << QStringLiteral("--right-header: \"Include right header\" cannot be changed");
    // A reference with six inks and no CMYK is offered DCS and PDF only.
    QTest::newRow("tiff for inks without CMYK")
        << QStringLiteral("NColor6_Photo.ref") << QStringList{QStringLiteral("--format"), QStringLiteral("tiff")}
        << QStringLiteral("--format: TIFF pages are not offered for a reference with extra inks but no CMYK. "
                          "Accepted values: dcs, pdf.");
}

void TestBatch::refusesWhatTheWindowRefuses()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult r = runTessaro(QStringList{QStringLiteral("--reference"), kSamples + reference,
                                               QStringLiteral("--out"), dir.path()} +
                                   options);
    // Exit 2 marks an option refused against the loaded reference, apart from exit 1 for a failed
    // load or save.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(describe(r)));
    // Nothing is saved after a refused option.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Chart/Targets"))));
}

void TestBatch::overwriteNeedsTheFlag()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A small 36 dpi save so the test runs quickly.
    const QStringList args{QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"), QStringLiteral("--dpi"),
                           QStringLiteral("36"), QStringLiteral("--out"), dir.path()};
    QCOMPARE(runTessaro(args).exitCode, 0);
    const QString archive = dir.filePath(QStringLiteral("Chart/Targets/RGB_216.zip"));
    const QDateTime first = QFileInfo(archive).lastModified();

    const RunResult again = runTessaro(args);
    // Without --overwrite, the run echoes the window's question with the answer "No" and exits 1.
    QVERIFY2(again.exitCode == 1, qPrintable(describe(again)));
    QVERIFY(again.out.contains(QLatin1String("The selected target name already exists. Do you want to overwrite? No")));
    QVERIFY2(again.err.contains(QLatin1String("Give --overwrite to replace it.")), qPrintable(again.err));
    // An unchanged modification time shows the archive was not rewritten.
    QCOMPARE(QFileInfo(archive).lastModified(), first);

    const RunResult forced = runTessaro(args + QStringList{QStringLiteral("--overwrite")});
    QVERIFY2(forced.exitCode == 0, qPrintable(describe(forced)));
    // With the flag the answer printed is "Yes", and the save succeeds.
    QVERIFY(forced.out.contains(QLatin1String("Do you want to overwrite? Yes")));
}

// Save 6 pages, overwrite with 1 page of another format: the folder keeps the new target
// and every file that is no page of it, nothing of the old layout.
void TestBatch::overwriteRemovesStalePages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList args{QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"), QStringLiteral("--dpi"),
                           QStringLiteral("10"), QStringLiteral("--out"), dir.path()};
    // At 6x6 patches per page, the 216 patches fill 216 / 36 = 6 TIFF pages.
    const RunResult six = runTessaro(args + QStringList{QStringLiteral("--mode"), QStringLiteral("advanced"),
                                                        QStringLiteral("--patch-count"), QStringLiteral("6x6")});
    QVERIFY2(six.exitCode == 0, qPrintable(describe(six)));
    const QDir targets(dir.filePath(QStringLiteral("Chart/Targets")));
    QCOMPARE(targets.entryList(QDir::Files).filter(QStringLiteral(".tiff")).size(), 6);
    // Names that only look like pages must survive: "_P7.txt" has another extension, and
    // "RGB_2160_P2.tiff" belongs to another target name.
    const QStringList others{QStringLiteral("RGB_216_P7.txt"), QStringLiteral("RGB_2160_P2.tiff"), QStringLiteral("notes.txt")};
    for (const QString &name : others) {
        QFile f(targets.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Without --mode advanced the default layout applies; here it gives one DCS page.
    const RunResult one = runTessaro(args + QStringList{QStringLiteral("--format"), QStringLiteral("dcs"),
                                                        QStringLiteral("--overwrite")});
    QVERIFY2(one.exitCode == 0, qPrintable(describe(one)));
    QVERIFY2(one.out.contains(QLatin1String(", 1 page(s)\n")), qPrintable(one.out));
    QStringList expected = others + QStringList{QStringLiteral("RGB_216.ti1"), QStringLiteral("RGB_216.ti2"),
                                                QStringLiteral("RGB_216.xml"), QStringLiteral("RGB_216.zip"),
                                                QStringLiteral("RGB_216_P1.eps")};
    expected.sort();
    // Hidden is included so a leftover staging entry would show up in the comparison.
    QStringList found = targets.entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
    // No folder of any kind, hidden ones included, may remain in Targets.
    QVERIFY(targets.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The message names where the target is.
    QVERIFY2(one.out.contains(QStringLiteral("\nFolder: ") + QDir::toNativeSeparators(targets.path()) +
                              QStringLiteral("\nArchive: ") +
                              QDir::toNativeSeparators(targets.filePath(QStringLiteral("RGB_216.zip"))) + "\n"),
             qPrintable(one.out));
}

void TestBatch::definitionRemakesTheTarget_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("summary");
    // Each row's summary line must appear in both runs, which shows the order settings came back
    // from the definition.
    QTest::newRow("easy, TIFF") << QStringLiteral("CMYK_ControlStrip54.ref")
                                << QStringList{QStringLiteral("--target-version"), QStringLiteral("1.0")}
                                << QStringLiteral("Order: row by row\n");
    QTest::newRow("advanced, column order, flipped, DCS")
        << QStringLiteral("RGB_216.ref")
        << QStringList{QStringLiteral("--mode"), QStringLiteral("advanced"), QStringLiteral("--patch-count"),
                       QStringLiteral("9x4"), QStringLiteral("--order"), QStringLiteral("column"),
                       QStringLiteral("--flip-horizontal"), QStringLiteral("--flip-vertical"), QStringLiteral("--borders"),
                       QStringLiteral("10,5,10,5"), QStringLiteral("--comment"), QStringLiteral("Press & <4>"),
                       QStringLiteral("--printer-media"), QStringLiteral("Gloss 250"), QStringLiteral("--format"),
                       QStringLiteral("dcs")}
        << QStringLiteral("Order: column by column, flipped horizontally, flipped vertically\n");
    QTest::newRow("random, another instrument and paper")
        << QStringLiteral("RGB_216.ref")
        << QStringList{QStringLiteral("--instrument"), QStringLiteral("Tintora Vestra zq 8mm"), QStringLiteral("--random")}
        << QStringLiteral("Order: row by row, random\n");
}

// Save, open the saved definition, save again: every file is the same, byte for byte.
void TestBatch::definitionRemakesTheTarget()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, options);
    QFETCH(QString, summary);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A fixed SOURCE_DATE_EPOCH for both runs, so dates cannot make the files differ.
    const QString epoch = QStringLiteral("1700000000");
    const QStringList common{QStringLiteral("--dpi"), QStringLiteral("20")};
    const RunResult first = runTessaro(QStringList{QStringLiteral("--reference"), kSamples + reference, QStringLiteral("--out"),
                                                   dir.filePath(QStringLiteral("a"))} +
                                           common + options,
                                       240000, epoch);
    QVERIFY2(first.exitCode == savedExitCode(first), qPrintable(describe(first)));
    QVERIFY2(first.out.contains(summary), qPrintable(first.out));
    const QStringList files = writtenFiles(first.out);
    // value(0) gives an empty string when no .xml was listed, which the next check catches.
    const QString definition = files.filter(QStringLiteral(".xml")).value(0);
    QVERIFY(!definition.isEmpty());

    // The second run gets only the definition, a new folder and the dpi; every other setting must
    // come from the definition.
    QStringList again{QStringLiteral("--reference"), definition, QStringLiteral("--out"), dir.filePath(QStringLiteral("b"))};
    again += common;
    // QStringList::contains compares whole entries, so this matches the argument "dcs" itself. The
    // format is passed again rather than taken from the definition.
    if (options.contains(QStringLiteral("dcs")))
        again += QStringList{QStringLiteral("--format"), QStringLiteral("dcs")};
    const RunResult second = runTessaro(again, 240000, epoch);
    QVERIFY2(second.exitCode == savedExitCode(second), qPrintable(describe(second)));
    QVERIFY2(second.out.contains(summary), qPrintable(second.out));
    // The summary names the definition that was used, in native separators.
    QVERIFY2(second.out.contains(QStringLiteral("Target definition: ") + QDir::toNativeSeparators(definition)),
             qPrintable(second.out));
    const QStringList remade = writtenFiles(second.out);
    QCOMPARE(remade.size(), files.size());
    for (const QString &path : files) {
        QString otherPath = path;
        // The same relative path under the "b" folder; it must be listed by the second run and
        // hold the same bytes.
        otherPath.replace(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QVERIFY2(remade.contains(otherPath), qPrintable(otherPath));
        QFile a(path);
        QFile b(otherPath);
        QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(QStringLiteral("differs: ") + path));
    }
}

void TestBatch::everyOrderReopensAsSaved_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("pages");
    // Six bits give 64 rows: bit 0 picks column order, and bits 1..5 (2 << k) add the five flags.
    // bits = 37 (32 + 4 + 1) gives "column --flip-vertical --verification-patches".
    for (int bits = 0; bits < 64; ++bits) {
        QStringList options{QStringLiteral("--order"), (bits & 1) ? QStringLiteral("column") : QStringLiteral("row")};
        QString name = options.last();
        const char *flags[] = {"--flip-horizontal", "--flip-vertical", "--random", "--read-vertically",
                               "--verification-patches"};
        for (int k = 0; k < 5; ++k)
            if (bits & (2 << k)) {
                options.append(QLatin1String(flags[k]));
                name += QLatin1Char(' ') + QLatin1String(flags[k]);
            }
        // A frame around 5 x 4 leaves 3 x 2 inside: 6 + 6 + 2 patches.
        const bool frame = bits & 32;
        QTest::newRow(qPrintable(name)) << options << (frame ? QStringLiteral("5x4") : QStringLiteral("5x2"))
                                        << (frame ? 3 : 2);
    }
    // Pages name the reference they were made from, also when made again from the target's
    // own saved reference.
    QTest::newRow("column --flip-horizontal, another target name")
        << QStringList{QStringLiteral("--order"), QStringLiteral("column"), QStringLiteral("--flip-horizontal"),
                       QStringLiteral("--target-name"), QStringLiteral("Renamed")}
        << QStringLiteral("5x2") << 2;
}

// Fourteen sets (rows of 5, the last one short) on pages of 5 x 2, the last page holding
// four, or inside a verification frame on pages of 5 x 4, the last page holding two: column
// orders and flips leave empty positions (filler rows of the saved reference) before the
// last printed patch, a frame adds rows of its own. The saved definition makes the same
// target again, byte for byte.
void TestBatch::everyOrderReopensAsSaved()
{
    QFETCH(QStringList, options);
    QFETCH(QString, grid);
    QFETCH(int, pages);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Fourteen CMYK sets in rows of five (LGOROWLENGTH 5), each with distinct values: C = 5 + 7i,
    // M = 3i, Y = 90 - 6i. Set 14 (i = 13) is 96, 39, 12, 0, so a patch in the wrong place changes
    // the page bytes.
    QByteArray text = "CGATS.17\nDESCRIPTOR\t\"Fourteen\"\nNUMBER_OF_SETS\t14\nNUMBER_OF_FIELDS\t6\nLGOROWLENGTH\t5\n"
                      "BEGIN_DATA_FORMAT\n SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < 14; ++i)
        text += ' ' + QByteArray::number(i + 1) + "\t\"S" + QByteArray::number(i + 1) + "\"\t" +
                QByteArray::number(5 + 7 * i) + "\t" + QByteArray::number(3 * i) + "\t" + QByteArray::number(90 - 6 * i) +
                "\t0\n";
    text += "END_DATA\n";
    const QString reference = dir.filePath(QStringLiteral("Fourteen.ref"));
    QFile file(reference);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    const QString epoch = QStringLiteral("1700000000");
    // The fixed dpi and DCS format are given to both runs; the grid and order options go only to
    // the first.
    const QStringList common{QStringLiteral("--dpi"), QStringLiteral("10"), QStringLiteral("--format"), QStringLiteral("dcs")};
    const RunResult first =
        runTessaro(QStringList{QStringLiteral("--reference"), reference, QStringLiteral("--mode"), QStringLiteral("advanced"),
                               QStringLiteral("--patch-count"), grid, QStringLiteral("--out"),
                               dir.filePath(QStringLiteral("a"))} +
                       common + options,
                   240000, epoch);
    QVERIFY2(first.exitCode == savedExitCode(first), qPrintable(describe(first)));
    // The summary must show the row's grid and its page count (2, or 3 with a frame).
    QVERIFY2(first.out.contains(QStringLiteral("Patches: %1 per page").arg(grid)) &&
                 first.out.contains(QStringLiteral(", %1 page(s)").arg(pages)),
             qPrintable(first.out));
    // The frame note appears exactly when --verification-patches was given.
    QCOMPARE(first.out.contains(QLatin1String("verification patches around every page")),
             options.contains(QLatin1String("--verification-patches")));
    const QStringList files = writtenFiles(first.out);
    const QString definition = files.filter(QStringLiteral(".xml")).value(0);
    QVERIFY(!definition.isEmpty());

    // The second run passes no mode, grid or order, so all of them must be read back from the
    // definition.
    const RunResult second = runTessaro(QStringList{QStringLiteral("--reference"), definition, QStringLiteral("--out"),
                                                    dir.filePath(QStringLiteral("b"))} +
                                            common,
                                        240000, epoch);
    QVERIFY2(second.exitCode == savedExitCode(second), qPrintable(describe(second)));
    // The program must not report that any part of the target was left unmade.
    QVERIFY2(!second.err.contains(QLatin1String("not made again")), qPrintable(second.err));
    const QStringList remade = writtenFiles(second.out);
    QCOMPARE(remade.size(), files.size());
    for (const QString &path : files) {
        QString otherPath = path;
        otherPath.replace(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QFile a(path);
        QFile b(otherPath);
        QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(otherPath));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(QStringLiteral("differs: ") + path));
    }
}

void TestBatch::framedTargetWithAnotherReferenceIsRefused_data()
{
    // The byte strings `from` and `to` are a replacement applied to the saved reference; an empty
    // `to` deletes `from`.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("reason");
    // Removing the whole line, its newline included, drops the patch count entirely.
    QTest::newRow("count of patches missing") << QByteArray("PATCHES_INSIDE_FRAME\t\"20\"\n") << QByteArray()
                                              << QStringLiteral("does not say how many of its rows are patches");
    QTest::newRow("count of patches not a number")
        << QByteArray("PATCHES_INSIDE_FRAME\t\"20\"") << QByteArray("PATCHES_INSIDE_FRAME\t\"eight\"")
        << QStringLiteral("does not say how many of its rows are patches");
    // A 6x4 frame leaves 4x2 = 8 patches inside per page; three pages hold 24, so a claimed 25
    // does not fit.
    QTest::newRow("more patches than the frame holds")
        << QByteArray("PATCHES_INSIDE_FRAME\t\"20\"") << QByteArray("PATCHES_INSIDE_FRAME\t\"25\"")
        << QStringLiteral("has room for 24 patches inside its verification frame, the target 25");
    // The first row is the top left frame patch, white.
    QTest::newRow("frame patch with other values")
        << QByteArray("\"1A1\"\t0.0000\t0.0000\t0.0000\t0.0000") << QByteArray("\"1A1\"\t0.0000\t0.0000\t0.0000\t5.0000")
        << QStringLiteral("its set 1 stands where the verification frame of the saved layout has a white patch");
}

// A framed target's saved reference that does not fit its definition is refused with the
// reason, never remade with patches moved into the frame or left out.
void TestBatch::framedTargetWithAnotherReferenceIsRefused()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Twenty CMYK sets with C = 5i and fixed M, Y and K.
    QByteArray text = "CGATS.17\nNUMBER_OF_SETS\t20\nNUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\n SAMPLE_ID\tCMYK_C\tCMYK_M\t"
                      "CMYK_Y\tCMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < 20; ++i)
        text += ' ' + QByteArray::number(i + 1) + "\t" + QByteArray::number(5 * i) + "\t20\t30\t0\n";
    text += "END_DATA\n";
    const QString reference = dir.filePath(QStringLiteral("Twenty.ref"));
    QFile file(reference);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Twenty patches at 8 per framed page need 3 pages, as checked below.
    const RunResult first = runTessaro(
        QStringList{QStringLiteral("--reference"), reference, QStringLiteral("--mode"), QStringLiteral("advanced"),
                    QStringLiteral("--patch-count"), QStringLiteral("6x4"), QStringLiteral("--verification-patches"),
                    QStringLiteral("--dpi"), QStringLiteral("10"), QStringLiteral("--out"), dir.filePath(QStringLiteral("a"))});
    QVERIFY2(first.exitCode == savedExitCode(first), qPrintable(describe(first)));
    QVERIFY2(first.out.contains(QLatin1String("Patches: 6x4 per page")) && first.out.contains(QLatin1String(", 3 page(s)")),
             qPrintable(first.out));
    const QStringList files = writtenFiles(first.out);
    const QString definition = files.filter(QStringLiteral(".xml")).value(0);
    // The saved reference is the one the definition names, found through the list of written
    // files.
    const QString saved = files.filter(QStringLiteral(".ref")).value(0);
    QFile ref(saved);
    QVERIFY(ref.open(QIODevice::ReadOnly));
    QByteArray content = ref.readAll();
    ref.close();
    // Checking for `from` first makes a change in the saved format fail here rather than leave the
    // file unedited.
    QVERIFY2(content.contains(from), content.constData());
    content.replace(from, to);
    // The edited reference replaces the saved one in place, so the definition reads it on the next
    // run.
    QVERIFY(ref.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ref.write(content);
    ref.close();

    const RunResult second = runTessaro(QStringList{QStringLiteral("--reference"), definition, QStringLiteral("--out"),
                                                    dir.filePath(QStringLiteral("b"))});
    // The remake must fail with exit 1 and give the reason.
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(reason), qPrintable(describe(second)));
}

void TestBatch::fullDiskLeavesTheEarlierTarget_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("TIFF") << QStringLiteral("tiff");
    QTest::newRow("DCS") << QStringLiteral("dcs");
    QTest::newRow("PDF") << QStringLiteral("pdf");
}

// The module folder behaves like a full disk (a preloaded library fails its writes with
// ENOSPC after a number of bytes): a first save leaves no file under a target name, an
// overwrite leaves the earlier target byte for byte, no staging folder stays behind, and the
// message gives the system's reason.
void TestBatch::fullDiskLeavesTheEarlierTarget()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString epoch = QStringLiteral("1700000000");
    const QStringList common{QStringLiteral("--reference"), kSamples + QStringLiteral("CMYK_ControlStrip54.ref"),
                             QStringLiteral("--format"),    format,
                             QStringLiteral("--target-name"), QStringLiteral("Full")};
    // Environment for a run whose writes under `folder` fail after `bytes` bytes. The preload path
    // is fixed when the test is built, and the ASAN options stop sanitizer builds from objecting
    // to the preload or reporting leaks.
    auto fullDisk = [](const QString &folder, qint64 bytes) {
        return QStringList{QStringLiteral("LD_PRELOAD=") + QStringLiteral(FULL_DISK_PRELOAD),
                           QStringLiteral("VANTREL_FULL_DIR=") + folder,
                           QStringLiteral("VANTREL_FULL_AFTER=") + QString::number(bytes),
                           QStringLiteral("ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0")};
    };

    // How much the new target writes, saved where the disk is not full.
    const RunResult free = runTessaro(common + QStringList{QStringLiteral("--dpi"), QStringLiteral("40"),
                                                           QStringLiteral("--out"), dir.filePath(QStringLiteral("free"))},
                                      240000, epoch);
    QVERIFY2(free.exitCode == 0, qPrintable(describe(free)));
    qint64 size = 0;
    for (const QString &path : writtenFiles(free.out))
        size += QFileInfo(path).size();
    // More than 1000 bytes keeps the thresholds 0, size / 3 and size - 64 distinct and positive
    // after the first.
    QVERIFY(size > 1000);

    const QString earlier = dir.filePath(QStringLiteral("earlier"));
    // The earlier target at 20 dpi, so its files differ from what a 40 dpi overwrite would write.
    const RunResult first = runTessaro(common + QStringList{QStringLiteral("--dpi"), QStringLiteral("20"),
                                                            QStringLiteral("--out"), earlier},
                                       240000, epoch);
    QVERIFY2(first.exitCode == 0, qPrintable(describe(first)));
    const QMap<QString, QByteArray> before = digests(earlier + QStringLiteral("/Chart"));
    QVERIFY(before.contains(QStringLiteral("Targets/Full.zip")));

    // The disk fills while the pages, the side files or the archive are written.
    for (const qint64 bytes : {qint64(0), size / 3, size - 64}) {
        const QString why = QStringLiteral("full after %1 of %2 bytes").arg(bytes).arg(size);
        const RunResult overwrite =
            runTessaro(common + QStringList{QStringLiteral("--dpi"), QStringLiteral("40"), QStringLiteral("--overwrite"),
                                            QStringLiteral("--out"), earlier},
                       240000, epoch, fullDisk(earlier + QStringLiteral("/Chart"), bytes));
        // An overwrite that hits the full disk must exit 1 and report the system's reason on
        // either stream.
        QVERIFY2(overwrite.exitCode == 1, qPrintable(why + QLatin1Char('\n') + describe(overwrite)));
        QVERIFY2((overwrite.out + overwrite.err).contains(QLatin1String("No space left on device")),
                 qPrintable(why + QLatin1Char('\n') + describe(overwrite)));
        // Comparing every file, hidden ones included, shows the earlier target is untouched and no
        // staging folder is left.
        QVERIFY2(digests(earlier + QStringLiteral("/Chart")) == before, qPrintable(why));

        // A separate fresh folder per threshold, such as "fresh10000", for a first save with no
        // earlier target.
        const QString fresh = dir.filePath(QStringLiteral("fresh%1").arg(bytes));
        const RunResult firstSave =
            runTessaro(common + QStringList{QStringLiteral("--dpi"), QStringLiteral("40"), QStringLiteral("--out"), fresh},
                       240000, epoch, fullDisk(fresh + QStringLiteral("/Chart"), bytes));
        QVERIFY2(firstSave.exitCode == 1, qPrintable(why + QLatin1Char('\n') + describe(firstSave)));
        // A failed first save must leave nothing below Chart; on failure the message lists the
        // leftover names.
        QVERIFY2(digests(fresh + QStringLiteral("/Chart")).isEmpty(),
                 qPrintable(why + QStringLiteral(": files left: ") +
                            QStringList(digests(fresh + QStringLiteral("/Chart")).keys()).join(QLatin1Char(' '))));
    }
}

// An overwrite killed at each step of its commit (a test hook ends the process there):
// the next start of the program leaves the whole earlier target (stopped before the journal)
// or the whole new one, and no staging folder.
void TestBatch::killedSaveLeavesAWholeTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString epoch = QStringLiteral("1700000000");
    const QStringList common{QStringLiteral("--reference"), kSamples + QStringLiteral("CMYK_ControlStrip54.ref"),
                             QStringLiteral("--target-name"), QStringLiteral("Kill"), QStringLiteral("--overwrite")};
    // 30 dpi for the new target against 20 dpi for the old, so the two differ (checked below).
    const QStringList newer{QStringLiteral("--dpi"), QStringLiteral("30")};
    // The new target saved whole, to know what a finished overwrite leaves.
    const RunResult made = runTessaro(common + newer + QStringList{QStringLiteral("--out"), dir.filePath(QStringLiteral("new"))},
                                      240000, epoch);
    QVERIFY2(made.exitCode == 0, qPrintable(describe(made)));
    const QMap<QString, QByteArray> whole = digests(dir.filePath(QStringLiteral("new/Chart")));
    const QString earlierFolder = dir.filePath(QStringLiteral("old"));
    const RunResult old = runTessaro(common + QStringList{QStringLiteral("--dpi"), QStringLiteral("20"),
                                                          QStringLiteral("--out"), earlierFolder},
                                     240000, epoch);
    QVERIFY2(old.exitCode == 0, qPrintable(describe(old)));
    const QMap<QString, QByteArray> earlier = digests(earlierFolder + QStringLiteral("/Chart"));
    QVERIFY(earlier != whole);

    int step = 0;
    for (;; ++step) {
        // Each step starts from a fresh copy of the earlier target in its own folder, such as
        // "kill3".
        const QString folder = dir.filePath(QStringLiteral("kill%1").arg(step));
        QVERIFY(copyFolder(earlierFolder, folder));
        const RunResult killed =
            runTessaro(common + newer + QStringList{QStringLiteral("--out"), folder}, 240000, epoch,
                       {QStringLiteral("VANTREL_TEST_SAVE_STOP_AFTER=%1").arg(step)});
        // Exit 0 means the hook's step lay past the commit's last step: the save finished and the
        // loop ends.
        if (killed.exitCode == 0) {
            // The commit had fewer steps: this save went through.
            QVERIFY2(digests(folder + QStringLiteral("/Chart")) == whole, qPrintable(QString::number(step)));
            break;
        }
        // Any exit other than 0 or the hook's 86 fails the test.
        QVERIFY2(killed.exitCode == 86, qPrintable(describe(killed)));
        // The next start: a run that starts a session, loads nothing and saves nothing.
        const QString unreadable = dir.filePath(QStringLiteral("unreadable.ref"));
        QFile bad(unreadable);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("no reference\n");
        bad.close();
        // This run must fail its load with exit 1 while it finishes the interrupted commit.
        const RunResult next = runTessaro({QStringLiteral("--reference"), unreadable, QStringLiteral("--out"), folder});
        QCOMPARE(next.exitCode, 1);
        // Stopping at step 0 leaves the earlier target; any later step leaves the new one, whole.
        QVERIFY2(digests(folder + QStringLiteral("/Chart")) == (step == 0 ? earlier : whole),
                 qPrintable(QStringLiteral("stopped after step %1: ").arg(step) +
                            QStringList(digests(folder + QStringLiteral("/Chart")).keys()).join(QLatin1Char(' '))));
    }
    // The journal, the earlier files aside, the new ones in, the journal's removal.
    QVERIFY2(step > 10, qPrintable(QString::number(step)));
}

// A symbolic link at a name the save writes (here the reference) counts as a file of the
// target: without --overwrite nothing is saved; with it the link is replaced by the new file
// and the file it named is not touched.
void TestBatch::linkAtAnOutputNameIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("name");  // below the module folder
    // The first bytes of the regular file the save writes at that name; "II*" begins a
    // little-endian TIFF.
    QTest::addColumn<QByteArray>("head"); // how the written file starts
    QTest::newRow("reference") << QStringLiteral("References/RGB_216.ref") << QByteArray("CGATS.17");
    QTest::newRow("preview") << QStringLiteral("Previews/RGB_216.bmp") << QByteArray("BM");
    QTest::newRow("definition") << QStringLiteral("Targets/RGB_216.xml") << QByteArray("<settings>");
    QTest::newRow("archive") << QStringLiteral("Targets/RGB_216.zip") << QByteArray("PK");
    QTest::newRow("page") << QStringLiteral("Targets/RGB_216_P1.tiff") << QByteArray("II*");
}

// A link at any output name: the save asks before replacing it like any file, then replaces
// the link itself; the file it points to, outside the output folder, is never written.
void TestBatch::linkAtAnOutputNameIsNeverWrittenThrough()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file the link points to lies outside the output folder, and its content must stay
    // "precious".
    const QString outside = dir.filePath(QStringLiteral("precious.txt"));
    QFile precious(outside);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
    precious.close();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString link = out + QStringLiteral("/Chart/") + name;
    QVERIFY(QDir().mkpath(QFileInfo(link).path()));
    // The symbolic link is placed where the save will write.
    QVERIFY(QFile::link(outside, link));
    const QStringList args{QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"), QStringLiteral("--dpi"),
                           QStringLiteral("10"), QStringLiteral("--out"), out};

    const RunResult refused = runTessaro(args);
    // Without --overwrite the link counts as an existing file: exit 1, "already exists", and the
    // link is left as it was.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2((refused.out + refused.err).contains(QLatin1String("already exists")), qPrintable(describe(refused)));
    QVERIFY(QFileInfo(link).isSymLink());
    // No archive is written in the refused run, unless the link itself stands at the archive's
    // name.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Chart/Targets/RGB_216.zip")) || name.endsWith(QLatin1String(".zip")));

    const RunResult replaced = runTessaro(args + QStringList{QStringLiteral("--overwrite")});
    QVERIFY2(replaced.exitCode == savedExitCode(replaced), qPrintable(describe(replaced)));
    // With --overwrite the link is replaced by a regular file holding the new data, and the linked
    // file is not written.
    QVERIFY(!QFileInfo(link).isSymLink());
    QFile written(link);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY2(written.readAll().startsWith(head), qPrintable(link));
    QVERIFY(precious.open(QIODevice::ReadOnly));
    QCOMPARE(precious.readAll(), QByteArray("precious"));
}

void TestBatch::pageNoFileCanHoldIsRefusedAtOnce_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    // No --dpi is passed, and the row name gives 300 dpi. 65535 mm / 25.4 × 300 ≈ 774035.4, shown
    // as 774036 px a side; 774036² × 3 RGB bytes ≈ 1674 GiB, far above the 4 GiB limit.
    QTest::newRow("TIFF of 65535 mm at 300 dpi")
        << QStringList{QStringLiteral("--paper"), QStringLiteral("65535x65535")}
        << QStringLiteral("774036 x 774036 pixels, 1674.0 GiB of samples; a page file holds at most 4 GiB");
    QTest::newRow("DCS of 6000 mm at 600 dpi")
        << QStringList{QStringLiteral("--paper"), QStringLiteral("6000x6000"), QStringLiteral("--format"),
                       QStringLiteral("dcs"), QStringLiteral("--dpi"), QStringLiteral("600")}
        << QStringLiteral("a page file holds at most 4 GiB");
    // 6000 mm exceeds the 5080 mm a PDF page side may have.
    QTest::newRow("PDF of 6000 mm")
        << QStringList{QStringLiteral("--paper"), QStringLiteral("6000x5000"), QStringLiteral("--format"),
                       QStringLiteral("pdf")}
        << QStringLiteral("The page of 6000 x 5000 mm is larger than a PDF page can be (5080 mm a side).");
}

// A page no page file can hold would be painted for hours and then fail: it is refused
// before any work, with its numbers, and nothing is written.
void TestBatch::pageNoFileCanHoldIsRefusedAtOnce()
{
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult r = runTessaro(QStringList{QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"),
                                               QStringLiteral("--mode"), QStringLiteral("advanced"),
                                               QStringLiteral("--out"), dir.path()} +
                                       options,
                                   60000);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(reason), qPrintable(describe(r)));
    // A folder that was never made gives an empty map, as does one left empty.
    QVERIFY(digests(dir.filePath(QStringLiteral("Chart/Targets"))).isEmpty());
    QVERIFY(digests(dir.filePath(QStringLiteral("Chart/References"))).isEmpty());
}

// A definition that cannot be taken is refused with the element, the file is not a reference.
void TestBatch::definitionRefusedWithTheReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult first = runTessaro({QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"),
                                        QStringLiteral("--dpi"), QStringLiteral("10"), QStringLiteral("--out"), dir.path()});
    QVERIFY2(first.exitCode == savedExitCode(first), qPrintable(describe(first)));
    const QString definition = dir.filePath(QStringLiteral("Chart/Targets/RGB_216.xml"));
    QFile file(definition);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    file.close();

    // Each case replaces one element in the saved definition and gives the reason expected on
    // standard error.
    const struct
    {
        QByteArray from, to;
        QString reason;
    } cases[] = {
        {"<useRGB>1</useRGB>", "<useRGB>yes</useRGB>", QStringLiteral("element \"useRGB\": \"yes\" is not a valid value")},
        {"<referenceFile>References/RGB_216.ref</referenceFile>", "<referenceFile>References/gone.ref</referenceFile>",
         QStringLiteral("gone.ref, is missing")},
    };
    for (const auto &c : cases) {
        // Each case starts from the original XML, so earlier edits do not carry over.
        QByteArray bad = xml;
        QVERIFY(bad.contains(c.from));
        bad.replace(c.from, c.to);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
        file.close();
        const RunResult r = runTessaro({QStringLiteral("--reference"), definition, QStringLiteral("--dpi"),
                                        QStringLiteral("10"), QStringLiteral("--out"), dir.filePath(QStringLiteral("b"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(c.reason), qPrintable(describe(r)));
        // The refused definition must not make the target folder at all.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("b/Chart/Targets"))));
    }
}

void TestBatch::reproducibleWithSourceDateEpoch_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("format");
    QTest::newRow("CMYK TIFF") << QStringLiteral("CMYK_ControlStrip54.ref") << QStringLiteral("tiff");
    QTest::newRow("RGB TIFF 16") << QStringLiteral("RGB_216.ref") << QStringLiteral("tiff16");
    QTest::newRow("spots DCS") << QStringLiteral("CMYK_Orange_Green.ref") << QStringLiteral("dcs");
}

// Two saves of the same target a few seconds apart: with SOURCE_DATE_EPOCH every file is
// byte-identical (page texts, CREATED, page headers, archive entry dates).
void TestBatch::reproducibleWithSourceDateEpoch()
{
    QFETCH(QString, reference);
    QFETCH(QString, format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString epoch = QStringLiteral("1700000000");
    // Both saves use the same fixed epoch and settings and differ only in folder.
    auto save = [&](const QString &folder) {
        return runTessaro({QStringLiteral("--reference"), kSamples + reference, QStringLiteral("--format"), format,
                           QStringLiteral("--dpi"), QStringLiteral("72"), QStringLiteral("--target-version"),
                           QStringLiteral("1.0"), QStringLiteral("--out"), dir.filePath(folder)},
                          240000, epoch);
    };
    const RunResult first = save(QStringLiteral("a"));
    QVERIFY2(first.exitCode == savedExitCode(first), qPrintable(describe(first)));
    // Past a whole second, so a clock would show.
    QTest::qWait(1100);
    const RunResult second = save(QStringLiteral("b"));
    QVERIFY2(second.exitCode == savedExitCode(second), qPrintable(describe(second)));

    const QStringList files = writtenFiles(first.out);
    // At least four files are expected, so the comparison covers more than the pages.
    QVERIFY(files.size() >= 4);
    for (const QString &path : files) {
        QFile a(path);
        QString otherPath = path;
        // The same relative file under "b" must match byte for byte.
        otherPath.replace(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QFile b(otherPath);
        QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(QStringLiteral("differs: ") + path));
    }
    // The fixed date is the one the files carry.
    const QString refPath = files.filter(QStringLiteral(".ref")).value(0);
    QFile ref(refPath);
    QVERIFY(ref.open(QIODevice::ReadOnly));
    QVERIFY2(ref.readAll().contains("2023"), qPrintable(refPath));
}

void TestBatch::badInstrumentFails()
{
    QTemporaryDir dir;
    const RunResult r = runTessaro({QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"),
                                    QStringLiteral("--instrument"), QStringLiteral("Tintora Nova"), QStringLiteral("--out"),
                                    dir.path()});
    // An unknown instrument is refused with exit 2, before anything is written.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QLatin1String("--instrument: unknown instrument \"Tintora Nova\". Accepted values: "
                                          "\"TintoraDesk\", \"TintoraDesk Printon\", \"Tintora Vestra 2mm\"")),
             qPrintable(r.err));
    // The accepted list includes the textile model's combo text.
    QVERIFY(r.err.contains(QLatin1String("\"Tintora Vestra zq (textile)\"")));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Chart"))));
}

void TestBatch::missingReferenceFails()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nowhere/None.ref"));
    const RunResult r = runTessaro({QStringLiteral("--reference"), missing, QStringLiteral("--out"), dir.path()});
    QCOMPARE(r.exitCode, 1);
    // The missing path is printed in native separators.
    QVERIFY2(r.err.contains(QStringLiteral("The reference file %1 does not exist.").arg(QDir::toNativeSeparators(missing))),
             qPrintable(r.err));

    // A file that is no reference: the window's own message, then the batch's.
    const QString junk = dir.filePath(QStringLiteral("junk.ref"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a reference\n");
    file.close();
    const RunResult j = runTessaro({QStringLiteral("--reference"), junk, QStringLiteral("--out"), dir.path()});
    QCOMPARE(j.exitCode, 1);
    // The window's message box text comes first, then the batch's own "could not be loaded" line.
    QVERIFY2(j.err.contains(QLatin1String("Reference file error: Failed to load reference file.\nWrong file format.")),
             qPrintable(j.err));
    QVERIFY(j.err.contains(QLatin1String("could not be loaded")));
}

void TestBatch::unreadableReferenceNamesTheReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The window's fixed message, which appears after "Reference file error: ".
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("reason"); // "{dir}" stands for the folder of the file
    // The opening shared by the CxF3 rows; each row adds its own body.
    const QByteArray cxfHead = "<?xml version=\"1.0\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">\n";
    QTest::newRow("decimal comma")
        << "comma.txt"
        << QByteArray("CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0\n2 10,5 0 0 0\nEND_DATA\n")
        << "Failed to load reference file.\nWrong file format."
        << "comma.txt: line 9, decimal comma in \"10,5\" (field CMYK_C)";
    QTest::newRow("CxF3 without device values")
        << "labonly.cxf"
        << (cxfHead + "<cc:Resources><cc:ObjectCollection><cc:Object ObjectType=\"Target\" Id=\"A1\"><cc:ColorValues>"
                      "<cc:ColorCIELab><cc:L>50</cc:L><cc:A>0</cc:A><cc:B>0</cc:B></cc:ColorCIELab></cc:ColorValues>"
                      "</cc:Object></cc:ObjectCollection></cc:Resources>\n</cc:CxF>\n")
        << "The selected reference file contains no RGB, CMYK or N-color values."
        << "labonly.cxf: objects have no device values";
    QTest::newRow("empty CxF3")
        << "empty.cxf" << (cxfHead + "<cc:Resources><cc:ObjectCollection/></cc:Resources>\n</cc:CxF>\n")
        << "The selected reference file contains no RGB, CMYK or N-color values."
        << "empty.cxf: no colour objects";
    // An ink colour that is no number would show and name the ink as black.
    const QByteArray spotData = "NUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K Orange\n"
                                "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0 100\n2 100 0 0 0 0\nEND_DATA\n";
    QTest::newRow("ink colour with a decimal comma")
        << "comma_ink.txt" << ("CGATS.17\nPLUS_1_COLOR \"Orange|64,5|56|72\"\n" + spotData)
        << "Failed to load reference file.\nWrong file format."
        << "comma_ink.txt: the colour of the ink \"Orange\": \"64,5\" is not a number";
    // "-3O" has the letter O in place of a zero.
    QTest::newRow("primary colour line with a letter for a digit")
        << "letter_ink.txt" << ("CGATS.17\nChannelInfo0 \"Cyan,Lab,55 -3O -50 \"\n" + spotData)
        << "Failed to load reference file.\nWrong file format."
        << "letter_ink.txt: the colour of the ink \"Cyan\": \"-3O\" is not a number";
    // Shapes the XML parsers would take minutes over: refused at once, with the line.
    QTest::newRow("CxF3 nested 50000 deep")
        << "deep.cxf" << (cxfHead + QByteArray("<cc:Resources>").repeated(50000) + "\n</cc:CxF>\n")
        << "Failed to load reference file.\nWrong file format."
        << "deep.cxf: line 3: elements nested deeper than 64";
    QByteArray attributes;
    for (int k = 0; k < 50000; ++k)
        attributes += " a" + QByteArray::number(k) + "=\"1\"";
    QTest::newRow("definition with 50000 attributes")
        << "wide.xml" << ("<?xml version=\"1.0\"?>\n<settings" + attributes + ">\n</settings>\n")
        << "Failed to load reference file.\nWrong file format."
        << "{dir}/wide.xml: line 2: an element with more than 256 attributes";
}

// A reference that cannot be used: non-zero exit, the window's fixed text and the reader's
// reason under it.
void TestBatch::unreadableReferenceNamesTheReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const RunResult r = runTessaro({QStringLiteral("--reference"), path, QStringLiteral("--out"), dir.path()});
    QCOMPARE(r.exitCode, 1);
    reason.replace(QStringLiteral("{dir}"), dir.path());
    // The fixed box text, a blank line, then the reader's reason, all on standard error.
    QVERIFY2(r.err.contains(QStringLiteral("Reference file error: ") + box + QStringLiteral("\n\n") + reason),
             qPrintable(r.err));
    QVERIFY(r.err.contains(QLatin1String("could not be loaded")));
}

void TestBatch::unwritableOutputFails()
{
    QTemporaryDir dir;
    // A regular file where a folder must be: no user, root included, can make the folder.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString out = blocker + QStringLiteral("/Vantrel");
    const RunResult r = runTessaro({QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"),
                                    QStringLiteral("--out"), out});
    QCOMPARE(r.exitCode, 1);
    // The message gives both the requested folder and the file in its way.
    QVERIFY2(r.err.contains(QStringLiteral("The output folder %1 cannot be created or written: %2 is a file, not a folder.")
                                .arg(QDir::toNativeSeparators(out), blocker)),
             qPrintable(r.err));

    // The folder takes files, but the module folder cannot be made: the save flow's own
    // failure is printed and the run fails.
    QTemporaryDir dir2;
    // A file named "Chart" stands where the module folder must be made.
    QFile module(dir2.filePath(QStringLiteral("Chart")));
    QVERIFY(module.open(QIODevice::WriteOnly));
    module.close();
    const RunResult s = runTessaro({QStringLiteral("--reference"), kSamples + QStringLiteral("RGB_216.ref"),
                                    QStringLiteral("--out"), dir2.path()});
    QCOMPARE(s.exitCode, 1);
    // The save flow names the Targets folder it could not create and the file in its way.
    QVERIFY2(s.err.contains(QStringLiteral("Cannot create the folder %1: %2 is a file, not a folder.")
                                .arg(QDir::toNativeSeparators(dir2.filePath(QStringLiteral("Chart/Targets"))),
                                     dir2.filePath(QStringLiteral("Chart")))),
             qPrintable(s.err));
    QVERIFY(s.err.contains(QLatin1String("The target was not saved.")));
    // A failed save prints no "Files written:" list.
    QVERIFY(!s.out.contains(QLatin1String("Files written:")));
}

// Generates main(), which runs each private slot, calling a test's `_data` slot before the test
// itself.
QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
