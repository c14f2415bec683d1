// TargetSession without widgets: loading a reference with its options and questions, the
// refresh (layout, findings, placement), the placement of every set on every page for
// every order, and the entry limits the dialogs and the command line share.
#include "PatchPlacement.h"
#include "SessionTestSupport.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "TargetLimits.h"
#include "TargetSession.h"
#include "TargetSettings.h"
#include "UserSettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// A CGATS reference of `count` RGB sets, IDs 1..count in file order, `rowLength` to a row
// (LGOROWLENGTH; 0 writes none).
QByteArray rgbReference(int count, int rowLength = 0)
{
    // The header names the set count and writes the LGOROWLENGTH keyword only for a positive
    // rowLength, so rgbReference(12) has no row length and rgbReference(12, 5) declares rows of 5.
    QByteArray text = "CGATS.17\nDESCRIPTOR\t\"session\"\nNUMBER_OF_SETS\t" + QByteArray::number(count) +
                      (rowLength > 0 ? "\nLGOROWLENGTH\t" + QByteArray::number(rowLength) : QByteArray()) +
                      "\nNUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\n SAMPLE_ID\tSAMPLE_NAME\tRGB_R\tRGB_G\tRGB_B\n"
                      "END_DATA_FORMAT\nBEGIN_DATA\n";
    // Each data line carries ID i, the name "S<i>" and three channels taken modulo 256 so they
    // stay within 0..255; for i = 10 that gives 70, 130 and 34, so neighbouring sets differ in
    // colour.
    for (int i = 1; i <= count; ++i)
        text += ' ' + QByteArray::number(i) + "\t\"S" + QByteArray::number(i) + "\"\t" +
                QByteArray::number(i * 7 % 256) + '\t' + QByteArray::number(i * 13 % 256) + '\t' +
                QByteArray::number(i * 29 % 256) + '\n';
    // The closing END_DATA keyword is appended after the last set; a count of 0 would leave the
    // data block empty.
    return text + "END_DATA\n";
}

// Answers the load's questions and records them.
class RecordedQuestions : public SessionQuestions
{
public:
    // Title and text are joined into one string so a test can look for a phrase without knowing
    // which part it came from.
    void warning(const QString &title, const QString &text) override { warnings.append(title + ": " + text); }
    // Every question is recorded with the preset it offered, so a test can check how often the
    // load asked and with which default.
    std::optional<int> blackInkPercent(int preset) override
    {
        presets.push_back(preset);
        // An empty answer stands for a dismissed question;
        // CancelledInkQuestionKeepsThePreviousReference relies on it to make the load return
        // Cancelled.
        return answer;
    }

    QStringList warnings;
    std::vector<int> presets;
    std::optional<int> answer;
};

class TargetSessionTest : public ::testing::Test
{
protected:
    // The order matters: the environment is built from the temporary folder, and the session is
    // built on the environment. start() gives the state before any load, with its single "Open
    // Reference" finding.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        environment = std::make_unique<SuiteEnvironment>(sessiontest::PlatformIn(dir));
        session = std::make_unique<TargetSession>(*environment);
        session->start();
    }

    // A failed open is recorded as a non-fatal failure, and the path is still returned so the test
    // reaches its own load assertion.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The reset defaults to true, as for a newly chosen file; passing false mimics a reload that
    // keeps the operator's grid and order wishes.
    TargetSession::LoadStatus load(const QString &path, bool reset = true)
    {
        return session->loadReference(path, reset, questions);
    }

    // Every set of the reference exactly once, at a slot of its own on the target's pages,
    // with the print order and the slot look-up agreeing.
    void expectEverySetPlacedOnce()
    {
        // The checks read the live record and the placement after the last refresh, so callers
        // must load or refresh first.
        const TargetSettings &s = session->liveRecord();
        const PatchPlacement &p = session->placement();
        const ReferenceFileData &ref = *session->reference();
        // The placement must hold exactly patchCount entries, no fewer and no more, before the
        // per-entry checks make sense.
        ASSERT_EQ(static_cast<int>(p.placed().size()), s.patchCount);
        std::set<const ReferenceFileSet *> sets;
        std::set<std::pair<int, int>> usedSlots;
        for (const PlacedSet &placed : p.placed()) {
            ASSERT_NE(placed.set, nullptr);
            // std::set::insert returns false in .second for a set already seen, so a duplicate
            // placement shows up with its rank.
            EXPECT_TRUE(sets.insert(placed.set).second) << "set placed twice: " << placed.index;
            EXPECT_TRUE(usedSlots.insert({placed.col, placed.row}).second) << "slot used twice: " << placed.index;
            EXPECT_GE(placed.col, 0);
            EXPECT_LT(placed.col, s.patchesX);
            EXPECT_GE(placed.row, 0);
            // Rows are counted across all pages, so with patchesY 5 and 3 pages a row may run from
            // 0 to 14.
            EXPECT_LT(placed.row, s.numberOfPages * s.patchesY);
            // Pages are numbered from 1: with patchesY 5, row 12 lies on page 3 at row 2 of that
            // page.
            const int page = placed.row / s.patchesY + 1;
            EXPECT_EQ(p.setAt(page, placed.col, placed.row % s.patchesY), placed.set);
            // Slots run row by row across the whole page stack: with patchesX 4, column 1 of row 6
            // is slot 25.
            const size_t slot = static_cast<size_t>(placed.col + s.patchesX * placed.row);
            ASSERT_LT(slot, ref.printOrder.size());
            // The print order at that slot must name the same rank the placement recorded, so both
            // views of the layout agree.
            EXPECT_EQ(ref.printOrder[slot], placed.index);
        }
        // This second pass catches sets that were never placed, which the first loop cannot see
        // because it only visits placed entries.
        for (int i = 0; i < ref.GetSetCount(); ++i)
            EXPECT_EQ(sets.count(ref.GetSet(i)), 1u) << "set " << i << " not placed";
    }

    // Members are destroyed in reverse order, so the session goes before the environment it refers
    // to, and the temporary folder is removed last.
    QTemporaryDir dir;
    std::unique_ptr<SuiteEnvironment> environment;
    std::unique_ptr<TargetSession> session;
    // The fixture owns the answers, so a test sets questions.answer before loading and reads
    // questions.presets and questions.warnings afterwards.
    RecordedQuestions questions;
};

// Each setter stores its value, refreshes and announces it once: what the window shows
// follows from changed() alone. The refresh sees the new value (the findings, the layout).
TEST_F(TargetSessionTest, SettersRefreshAndAnnounceOnce)
{
    ASSERT_EQ(load(write("announce.ref", rgbReference(40))), TargetSession::LoadStatus::Loaded);
    int announced = 0;
    // Every emission of changed() is counted; each step below checks that a single call added
    // exactly one.
    QObject::connect(session.get(), &TargetSession::changed, [&announced] { ++announced; });
    // Each matching finding adds the bool 1 to n, so the lambda returns how many Version warnings
    // the last refresh produced.
    auto versionWarnings = [this] {
        int n = 0;
        for (const ValidationFinding &f : session->findings())
            n += f.kind == ValidationFinding::eWarning && f.title == QStringLiteral("Version");
        return n;
    };
    // With no version entered yet, the freshly loaded target carries one Version warning; it is
    // the baseline for the setter below.
    ASSERT_EQ(versionWarnings(), 1);

    session->setTargetVersion(QStringLiteral("1.0"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(session->settings().targetVersion, QStringLiteral("1.0"));
    // The warning disappears only if setTargetVersion refreshed the findings after storing the
    // value.
    EXPECT_EQ(versionWarnings(), 0) << "the findings were made again";

    session->setTargetName(QStringLiteral("Press 4"));
    session->setPrinterMedia(QStringLiteral("Gloss 135"));
    // Two setters give two more announcements, for a running total of 3.
    EXPECT_EQ(announced, 3);

    ASSERT_EQ(session->placement().placed().size(), 40u);
    // setOption receives a pointer to the bool member, so any boolean field can be switched
    // through the same setter.
    session->setOption(&TargetSettings::verificationPatches, true);
    EXPECT_EQ(announced, 4);
    EXPECT_TRUE(session->settings().verificationPatches);
    // The frame adds its own verification patches to the 40 reference sets, so the placement grows
    // past 40.
    EXPECT_GT(session->placement().placed().size(), 40u) << "the frame's patches are placed";

    session->setRandom(true);
    session->setAperture(InstrumentCatalogue::Aperture2mm, true);
    session->setAutopositioningBorders(true);
    // Three setters give three more announcements, bringing the count from 4 to 7.
    EXPECT_EQ(announced, 7);
    EXPECT_TRUE(session->settings().autopositioningBorders);

    // An edit of several fields is laid out once, with all of them.
    const int pagesBefore = session->settings().numberOfPages;
    // Both fields are changed inside one edit, which leads to one refresh and one announcement
    // instead of two.
    session->edit([](TargetSettings &s) {
        s.desiredPatchesX = 2;
        s.desiredPatchesY = 2;
    });
    EXPECT_EQ(announced, 8);
    EXPECT_EQ(session->settings().patchesX, 2);
    EXPECT_EQ(session->settings().patchesY, 2);
    // A 2 x 2 grid holds 4 patches a page, so the 40 sets need more pages than the grid chosen
    // before.
    EXPECT_GT(session->settings().numberOfPages, pagesBefore) << "the layout ran after the change";
}

TEST_F(TargetSessionTest, StartsWithoutReferenceAndAsksForOne)
{
    // Before any load there is no reference, and the only finding is the error asking for one.
    EXPECT_FALSE(session->hasReference());
    EXPECT_EQ(session->reference(), nullptr);
    ASSERT_EQ(session->findings().size(), 1);
    EXPECT_EQ(session->findings()[0].kind, ValidationFinding::eError);
    EXPECT_EQ(session->findings()[0].title, QStringLiteral("Open Reference"));
    EXPECT_TRUE(session->placement().isEmpty());
}

TEST_F(TargetSessionTest, LoadTakesTheFileAndRefreshes)
{
    // The target name comes from the file name without its extension, so "Small chart.ref" gives
    // "Small chart".
    ASSERT_EQ(load(write("Small chart.ref", rgbReference(30))), TargetSession::LoadStatus::Loaded);
    const TargetSettings &s = session->liveRecord();
    ASSERT_NE(session->reference(), nullptr);
    EXPECT_EQ(s.patchCount, 30);
    EXPECT_EQ(s.targetName, QStringLiteral("Small chart"));
    EXPECT_TRUE(s.useRGB);
    EXPECT_FALSE(s.useCMYK);
    EXPECT_FALSE(s.useNColor);
    EXPECT_EQ(session->colourSpaceText(), QStringLiteral("RGB"));
    EXPECT_FALSE(session->needsDcs());
    // An RGB file has no ink to ask for and no spectral model to build.
    EXPECT_TRUE(questions.presets.empty());
    EXPECT_TRUE(questions.warnings.isEmpty());
    // The refresh ran: a grid, findings without the missing reference, every set placed.
    EXPECT_GT(s.patchesX, 0);
    EXPECT_GT(s.numberOfPages, 0);
    for (const ValidationFinding &f : session->findings())
        EXPECT_NE(f.title, QStringLiteral("Open Reference"));
    // The patch count text is the grid written as columns x rows, for example "8x5".
    EXPECT_EQ(session->patchCountText(), QStringLiteral("%1x%2").arg(s.patchesX).arg(s.patchesY));
    expectEverySetPlacedOnce();
}

TEST_F(TargetSessionTest, LongFileNamesAreCutToTheTargetNameLimit)
{
    // The 28-character base name is cut to its first 20 characters, the target name limit that
    // TextSettersCutToTheEditLimits also checks.
    ASSERT_EQ(load(write("A rather long reference name.ref", rgbReference(4))), TargetSession::LoadStatus::Loaded);
    EXPECT_EQ(session->settings().targetName, QStringLiteral("A rather long refere"));
    EXPECT_EQ(session->settings().targetName.size(), TargetLimits::kTargetNameLength);
}

// An instrument's borders and grid never depend on the instrument chosen before it: a
// Pendra's or Custom's raised left border does not stay when Vestra 8 mm comes back.
TEST_F(TargetSessionTest, InstrumentDefaultsDoNotDependOnTheOneBefore)
{
    // 400 sets give a grid large enough for changes to borders and to the number of columns to
    // show.
    ASSERT_EQ(load(write("many.ref", rgbReference(400))), TargetSession::LoadStatus::Loaded);
    // Easy and advanced modes are both checked, since each offers a different set of instruments.
    for (bool easy : {true, false}) {
        session->setEasyMode(easy);
        session->selectInstrument(DevOption::TintoraVestra8mm);
        const QList<PaperSize> &papers = session->settings().papers;
        // The A4 entry is looked up by name, so the test does not depend on where it sits in the
        // paper list.
        for (int i = 0; i < papers.size(); ++i)
            if (papers[i].name == QLatin1String("A4"))
                session->papers().selectPaper(i);
        ASSERT_EQ(session->settings().pageSize, QSizeF(297000, 210000));
        // The refresh lays the grid out for the chosen paper before the baseline is copied.
        session->refresh();
        // The baseline is copied by value, because the reference returned by settings() follows
        // the session as it changes.
        const TargetSettings first = session->settings();
        // In easy mode only the Pendra is switched to and back; advanced mode also goes through
        // Custom and Desk.
        const std::vector<DevOption> others =
            easy ? std::vector<DevOption>{DevOption::TintoraPendra}
                 : std::vector<DevOption>{DevOption::TintoraPendra, DevOption::Custom, DevOption::TintoraDesk};
        for (DevOption other : others) {
            session->selectInstrument(other);
            if (other == DevOption::TintoraPendra) {
                // The raised left border is checked here, so the comparison after switching back
                // proves it really went away.
                EXPECT_GT(session->settings().borderLeft, first.borderLeft) << "the Pendra's minimum raises it";
            }
            session->selectInstrument(DevOption::TintoraVestra8mm);
            const TargetSettings &again = session->settings();
            // The message names the instrument and the mode, so a failure says which detour left
            // its border behind.
            EXPECT_EQ(again.borderLeft, first.borderLeft) << int(other) << (easy ? " easy" : " advanced");
            EXPECT_EQ(again.patchesX, first.patchesX) << int(other);
            EXPECT_EQ(again.patchesY, first.patchesY) << int(other);
            EXPECT_EQ(again.numberOfPages, first.numberOfPages) << int(other);
        }
    }
}

TEST_F(TargetSessionTest, FailedLoadKeepsThePreviousReference)
{
    ASSERT_EQ(load(write("good.ref", rgbReference(12))), TargetSession::LoadStatus::Loaded);
    const ReferenceFileData *before = session->reference();
    // The placement is copied, so its size can still be compared after the failed load has run.
    const PatchPlacement placement = session->placement();
    const QString path = session->referencePath();

    // Text with no CGATS structure makes the load return Unreadable, and nothing of the previous
    // load may change.
    EXPECT_EQ(load(write("junk.ref", "not a reference\n")), TargetSession::LoadStatus::Unreadable);
    EXPECT_EQ(session->reference(), before);
    // The path must stay on the file still shown, not on the junk file that was tried.
    EXPECT_EQ(session->referencePath(), path) << "the session names the file it shows";
    EXPECT_EQ(session->settings().referenceFile, path);
    EXPECT_EQ(session->settings().patchCount, 12);
    EXPECT_EQ(session->settings().targetName, QStringLiteral("good"));
    EXPECT_EQ(session->placement().placed().size(), placement.placed().size());
    // Both the error message and the title are static, so a caller can report a status without a
    // session.
    EXPECT_EQ(TargetSession::loadErrorText(TargetSession::LoadStatus::Unreadable),
              QStringLiteral("Failed to load reference file.\nWrong file format."));
    EXPECT_EQ(TargetSession::loadErrorTitle(), QStringLiteral("Reference file error"));
}

QString fixture(const char *name)
{
    // The folder comes from the compile-time macro VANTREL_TEST_DATA_DIR, so these fixtures are
    // read in place and not written to the temporary folder.
    return QStringLiteral(VANTREL_TEST_DATA_DIR "/tessaro/") + QLatin1String(name);
}

TEST_F(TargetSessionTest, FileWithoutDeviceValuesIsRefused)
{
    ASSERT_EQ(load(write("good.ref", rgbReference(8))), TargetSession::LoadStatus::Loaded);
    const ReferenceFileData *before = session->reference();
    // A file with Lab values only is refused with its own status, which is different from
    // Unreadable.
    EXPECT_EQ(load(fixture("lab_only.txt")), TargetSession::LoadStatus::NoColourValues);
    EXPECT_EQ(session->reference(), before);
    EXPECT_EQ(TargetSession::loadErrorText(TargetSession::LoadStatus::NoColourValues),
              QStringLiteral("The selected reference file contains no RGB, CMYK or N-color values."));
}

// Inks without black: the load asks for the black's ink limit, offering the preset.
TEST_F(TargetSessionTest, InksWithoutBlackAskForTheInkLimit)
{
    // The answer 65 is set before the load; the ink question is asked during loadReference.
    questions.answer = 65;
    ASSERT_EQ(load(fixture("ncolor.txt")), TargetSession::LoadStatus::Loaded);
    // The question is asked exactly once, and it offers kBlackInkPreset.
    EXPECT_EQ(questions.presets, std::vector<int>{TargetSession::kBlackInkPreset});
    // The answer is kept on the loaded reference, not only in the settings.
    EXPECT_EQ(session->reference()->blackInkPercent, 65);
    EXPECT_TRUE(session->settings().useNColor);
    EXPECT_FALSE(session->settings().useCMYK);
    EXPECT_TRUE(session->needsDcs());
    // The colour space text names the model and the channel count, here 3 inks.
    EXPECT_EQ(session->colourSpaceText(), QStringLiteral("NColor: 3"));
    // The spectral library is not installed in this folder: the load warns and goes on.
    ASSERT_EQ(questions.warnings.size(), 1);
    EXPECT_TRUE(questions.warnings[0].contains(QLatin1String("Unable to load the"))) << questions.warnings[0].toStdString();

    // Reloading the same file without the reset asks nothing.
    questions.presets.clear();
    // With the reset off, the ink limit from the earlier load is kept, so the question is not
    // asked again.
    ASSERT_EQ(load(fixture("ncolor.txt"), false), TargetSession::LoadStatus::Loaded);
    EXPECT_TRUE(questions.presets.empty());
}

TEST_F(TargetSessionTest, CancelledInkQuestionKeepsThePreviousReference)
{
    ASSERT_EQ(load(write("good.ref", rgbReference(8))), TargetSession::LoadStatus::Loaded);
    const ReferenceFileData *before = session->reference();
    // The wish is written straight into the live record, so any reset applied by the cancelled
    // load would show up below.
    session->liveRecord().desiredPatchesX = 4;
    // An empty answer dismisses the ink question that the N-color fixture raises.
    questions.answer.reset();
    // The settings are copied by value to give a baseline that the cancelled load cannot change.
    const TargetSettings settingsBefore = session->settings();
    ASSERT_FALSE(settingsBefore.useNColor);
    const QString pathBefore = session->referencePath();
    EXPECT_EQ(load(fixture("ncolor.txt")), TargetSession::LoadStatus::Cancelled);
    EXPECT_EQ(session->reference(), before);
    EXPECT_EQ(session->settings().patchCount, 8);
    EXPECT_EQ(session->settings().targetName, QStringLiteral("good"));
    // A cancelled load changes nothing, the reset included, and names no other file.
    EXPECT_EQ(session->settings().desiredPatchesX, 4);
    EXPECT_EQ(session->referencePath(), pathBefore);
    EXPECT_EQ(session->settings().referenceFile, pathBefore);
    EXPECT_EQ(session->settings().useNColor, settingsBefore.useNColor);
    EXPECT_EQ(session->settings().patchesX, settingsBefore.patchesX);
    EXPECT_EQ(session->settings().numberOfPages, settingsBefore.numberOfPages);
}

TEST_F(TargetSessionTest, ReadingVerticallyIsPassedToTheReader)
{
    // The option is set before the load, because the reader arranges the sets while it reads the
    // file.
    session->setReadVertically(true);
    ASSERT_EQ(load(write("v.ref", rgbReference(6))), TargetSession::LoadStatus::Loaded);
    EXPECT_TRUE(session->reference()->arrangeByLayout);
    session->setReadVertically(false);
    // The same file is reloaded without the reset, so the only change is the reading direction.
    ASSERT_EQ(load(write("v.ref", rgbReference(6)), false), TargetSession::LoadStatus::Loaded);
    EXPECT_FALSE(session->reference()->arrangeByLayout);
}

// Every set count from one to three pages' worth, read as stored and read vertically with
// rows of 7 (a short last row for most counts): each set is printed exactly once.
TEST_F(TargetSessionTest, EverySetCountPrintsEachSetOnce)
{
    // A first load with one set gives a reference to lay out, so the grid can be fixed before the
    // loop.
    ASSERT_EQ(load(write("n.ref", rgbReference(1, 7))), TargetSession::LoadStatus::Loaded);
    TargetSettings &s = session->liveRecord();
    s.desiredPatchesX = 4;
    s.desiredPatchesY = 5;
    // A 4 x 5 wish asks for 20 patches a page; the assertion below checks that the grid did not
    // shrink.
    session->refresh();
    const int threePages = 3 * s.patchesX * s.patchesY;
    // At least 60 slots across three pages guarantees that the loop covers one, two and three full
    // pages.
    ASSERT_GE(threePages, 60);
    for (bool vertically : {false, true})
        for (int count = 1; count <= threePages; ++count) {
            SCOPED_TRACE((vertically ? "read vertically, " : "") + std::to_string(count) + " sets");
            session->setReadVertically(vertically);
            // Reloading without the reset keeps the 4 x 5 wish across every count.
            ASSERT_EQ(load(write("n.ref", rgbReference(count, 7)), false), TargetSession::LoadStatus::Loaded);
            ASSERT_EQ(session->reference()->arrangeByLayout, vertically);
            expectEverySetPlacedOnce();
            // The loop stops at the first count that fails, so one fault does not repeat its
            // messages for every later count.
            if (HasFailure())
                return;
        }
}

// A settings file that switches the verification frame on (the window has no box to switch
// it on) does not bring a frame the operator never asked for.
TEST_F(TargetSessionTest, RestoredVerificationFrameDropsNoPatch)
{
    // The stored copy has the frame switched on; it is saved in the environment's settings file
    // before a new session reads it.
    TargetSettings stored = session->settings();
    stored.verificationPatches = true;
    ASSERT_TRUE(UserSettingsFile::save(stored, *environment));
    session = std::make_unique<TargetSession>(*environment);
    session->start();
    // The new session drops the frame it restored, so starting up never switches it on.
    EXPECT_FALSE(session->settings().verificationPatches);
    ASSERT_EQ(load(write("frame.ref", rgbReference(12))), TargetSession::LoadStatus::Loaded);
    expectEverySetPlacedOnce();
    const ReferenceFileData &ref = *session->reference();
    EXPECT_EQ(ref.GetSetCount(), 12);
    // None of the 12 sets is a verification patch, so no frame was added behind the operator's
    // back.
    for (int i = 0; i < ref.GetSetCount(); ++i)
        EXPECT_FALSE(ref.GetSet(i)->IsVerification());
}

// The IDs a reference of `count` sets with rows of `rowLength` gives when its rows are read
// column by column, the columns reaching into a short last row one set taller.
std::vector<int> verticalIds(int count, int rowLength)
{
    // Columns are read in turn down the rows: count 12 with rows of 5 gives 1, 6, 11, 2, 7, 12, 3,
    // 8, 4, 9, 5, 10, so columns 0 and 1 reach into the short last row.
    std::vector<int> ids;
    for (int col = 0; col < rowLength; ++col)
        for (int id = col + 1; id <= count; id += rowLength)
            ids.push_back(id);
    return ids;
}

// A verification frame around pages of at most 6 x 5 (4 x 3 patches inside) for every set
// count from one to three pages' worth, every order, random or not, read as stored or vertically:
// the outer cells of each page hold frame patches, white at the top left, and the inner
// cells hold every patch exactly once, in the order's sequence, then white fillers; no page
// more than the patches need.
TEST_F(TargetSessionTest, VerificationFramePlacesEveryPatchInside)
{
    const int rowLength = 5;
    // The five low bits of bits give every combination of the five order options, 32 runs in all.
    for (int bits = 0; bits < 32; ++bits) {
        const bool byColumn = bits & 1, flipH = bits & 2, flipV = bits & 4, random = bits & 8, vertically = bits & 16;
        // A 6 x 5 page holds 4 x 3 = 12 patches inside its frame, so 36 sets fill up to three
        // pages.
        for (int count = 1; count <= 36; ++count) {
            SCOPED_TRACE(std::string(byColumn ? "columns" : "rows") + (flipH ? ", flip horizontal" : "") +
                         (flipV ? ", flip vertical" : "") + (random ? ", random" : "") +
                         (vertically ? ", read vertically" : "") + ", " + std::to_string(count) + " sets");
            session->setReadVertically(vertically);
            ASSERT_EQ(load(write("frame.ref", rgbReference(count, rowLength))), TargetSession::LoadStatus::Loaded);
            TargetSettings &s = session->liveRecord();
            s.desiredPatchesX = 6;
            s.desiredPatchesY = 5;
            s.rowByRow = !byColumn;
            s.invertHorizontal = flipH;
            s.invertVertical = flipV;
            s.verificationPatches = true;
            session->setRandom(random);
            session->refresh();
            const int columns = s.patchesX;
            const int rows = s.patchesY;
            // The layout may give a smaller grid than the wish but never less than 3 x 3, or there
            // would be no inner cells.
            ASSERT_TRUE(columns >= 3 && rows >= 3 && columns <= 6 && rows <= 5) << columns << "x" << rows;
            ASSERT_TRUE(s.hasVerificationFrame());
            const int inside = (columns - 2) * (rows - 2);
            // The page count is rounded up: 13 sets with 12 inner cells a page need (13 + 11) / 12
            // = 2 pages.
            EXPECT_EQ(s.numberOfPages, (count + inside - 1) / inside);

            const ReferenceFileData &ref = *session->reference();
            const PatchPlacement &p = session->placement();
            // The inner cells in the order's sequence, computed here from the options.
            std::vector<std::pair<int, int>> inner; // (col, row over the pages)
            for (int page = 0; page < s.numberOfPages; ++page)
                for (int i = 0; i < inside; ++i) {
                    // By columns, i / (rows - 2) picks the inner column: with 5 rows, i = 4 is
                    // column 2, row 2. By rows with 6 columns, i = 4 is column 1, row 2.
                    int col = byColumn ? 1 + i / (rows - 2) : 1 + i % (columns - 2);
                    int row = byColumn ? 1 + i % (rows - 2) : 1 + i / (columns - 2);
                    // Mirroring reflects the cell across the whole grid, frame included, so an
                    // inner cell stays inside the frame.
                    if (flipH)
                        col = columns - 1 - col;
                    if (flipV)
                        row = rows - 1 - row;
                    // The row is stored across pages, the same numbering that setAt receives after
                    // being split into page and row.
                    inner.emplace_back(col, page * rows + row);
                }
            std::vector<int> expected(static_cast<size_t>(count));
            for (int k = 0; k < count; ++k)
                expected[static_cast<size_t>(k)] = k + 1;
            if (vertically)
                expected = verticalIds(count, rowLength);

            std::set<int> seen;
            for (size_t k = 0; k < inner.size(); ++k) {
                const auto [col, row] = inner[k];
                const ReferenceFileSet *set = p.setAt(row / rows + 1, col, row % rows);
                ASSERT_NE(set, nullptr) << "inner cell " << col << "," << row;
                // The first count inner cells must hold reference sets; every inner cell after
                // them is a filler.
                if (k < static_cast<size_t>(count)) {
                    ASSERT_FALSE(set->IsVerification()) << "inner cell " << k;
                    EXPECT_TRUE(seen.insert(set->GetOldIndex()).second) << "ID " << set->GetOldIndex() << " twice";
                    if (!random) {
                        // The ID sequence can only be predicted without the random order; with it,
                        // only uniqueness is checked.
                        EXPECT_EQ(set->GetOldIndex(), expected[k]) << "inner cell " << k;
                    }
                } else {
                    // Fillers are verification patches whose first RGB channel is 255, the white
                    // that the frame's colours include.
                    EXPECT_TRUE(set->IsVerification() && set->GetValuesRGB()[0] == 255) << "filler " << k;
                }
            }
            EXPECT_EQ(static_cast<int>(seen.size()), count);
            for (int page = 1; page <= s.numberOfPages; ++page)
                for (int row = 0; row < rows; ++row)
                    for (int col = 0; col < columns; ++col) {
                        // Only the outer ring of each page is checked here; the inner cells were
                        // checked above.
                        if (row != 0 && row != rows - 1 && col != 0 && col != columns - 1)
                            continue;
                        const ReferenceFileSet *set = p.setAt(page, col, row);
                        ASSERT_TRUE(set && set->IsVerification()) << "frame cell " << page << ":" << col << "," << row;
                        // The top row alternates from white at the top left (repeating the
                        // middle colour of an odd row).
                        const double rgb = set->GetValuesRGB()[0];
                        EXPECT_TRUE(rgb == 0 || rgb == 255);
                        // With an odd number of columns the middle colour repeats, so the strict
                        // alternation is only checked for even widths.
                        if (row == 0 && columns % 2 == 0) {
                            EXPECT_EQ(rgb, col % 2 == 0 ? 255 : 0) << col;
                        }
                    }
            // The print order names the set of every cell.
            const int perPage = columns * rows;
            // The print order covers every cell of every page, frame and fillers included, with no
            // empty slots.
            ASSERT_EQ(ref.printOrder.size(), static_cast<size_t>(perPage * s.numberOfPages));
            for (size_t slot = 0; slot < ref.printOrder.size(); ++slot) {
                const int page = static_cast<int>(slot) / perPage + 1;
                // Slots are decoded row by row: with 6 x 5, slot 37 lies on page 2, column 1, row
                // 1.
                EXPECT_EQ(ref.GetSet(ref.printOrder[slot]),
                          p.setAt(page, static_cast<int>(slot) % columns, static_cast<int>(slot) % perPage / columns));
            }
            if (HasFailure())
                return;
        }
    }
}

// Switched off again, the frame goes and every set is placed as without one.
TEST_F(TargetSessionTest, VerificationFrameSwitchedOffLeavesThePatches)
{
    ASSERT_EQ(load(write("frame.ref", rgbReference(20))), TargetSession::LoadStatus::Loaded);
    TargetSettings &s = session->liveRecord();
    s.verificationPatches = true;
    session->refresh();
    // Switched on, the frame adds verification sets to the reference, beyond its 20.
    ASSERT_GT(session->reference()->GetSetCount(), 20);
    s.verificationPatches = false;
    session->refresh();
    // Switched off, the added sets are removed again, leaving the 20 read from the file.
    EXPECT_EQ(session->reference()->GetSetCount(), 20);
    expectEverySetPlacedOnce();
}

// A grid without cells inside a frame gets no frame, and an error says why.
TEST_F(TargetSessionTest, VerificationFrameNeedsThreeByThree)
{
    ASSERT_EQ(load(write("frame.ref", rgbReference(8))), TargetSession::LoadStatus::Loaded);
    TargetSettings &s = session->liveRecord();
    // An 8 x 2 wish leaves no row between the top and bottom frame rows, so no inner cells.
    s.desiredPatchesX = 8;
    s.desiredPatchesY = 2;
    s.verificationPatches = true;
    session->refresh();
    ASSERT_EQ(s.patchesY, 2);
    EXPECT_FALSE(s.hasVerificationFrame());
    // Without a frame the count of verification patches is 0, and the sets are placed as usual.
    EXPECT_EQ(s.verificationPatchCount(), 0);
    expectEverySetPlacedOnce();
    bool said = false;
    for (const ValidationFinding &f : session->findings())
        said = said || (f.kind == ValidationFinding::eError && f.title == QStringLiteral("Verification Patches") &&
                        f.description.contains(QStringLiteral("holds %1x2.").arg(s.patchesX)));
    EXPECT_TRUE(said);
}

TEST_F(TargetSessionTest, ResetToDefaultOnLoadDropsWishesAndOrder)
{
    ASSERT_EQ(load(write("r.ref", rgbReference(40))), TargetSession::LoadStatus::Loaded);
    TargetSettings &s = session->liveRecord();
    // Three wishes are changed directly in the live record: the column count, the column order and
    // the left-right mirror.
    s.desiredPatchesX = 3;
    s.rowByRow = false;
    s.invertHorizontal = true;
    // A reload without the reset keeps them (as "Read patches vertically" does) ...
    ASSERT_EQ(load(write("r.ref", rgbReference(40)), false), TargetSession::LoadStatus::Loaded);
    EXPECT_EQ(s.desiredPatchesX, 3);
    EXPECT_FALSE(s.rowByRow);
    // rowByRow false and invertHorizontal true combine into ColumnByColumn | MirrorLeftRight.
    EXPECT_EQ(session->orderFlags(), ColumnByColumn | MirrorLeftRight);
    // ... a new file resets them.
    ASSERT_EQ(load(write("r.ref", rgbReference(40))), TargetSession::LoadStatus::Loaded);
    // A load with the reset puts the wishes back to the defaults: no column wish, row order and no
    // mirror.
    EXPECT_EQ(s.desiredPatchesX, 0);
    EXPECT_TRUE(s.rowByRow);
    EXPECT_FALSE(s.invertHorizontal);
    EXPECT_EQ(session->orderFlags(), int(RowByRow));
}

struct OrderOptions
{
    // The name doubles as the generated test name through the instantiation's lambda.
    const char *name;
    bool rowByRow, flipHorizontal, flipVertical, random;
};

class SessionPlacement : public TargetSessionTest, public ::testing::WithParamInterface<OrderOptions>
{};

// Large patches on a small page give several pages; every order keeps each set once.
TEST_P(SessionPlacement, EverySetOnEveryPage)
{
    const OrderOptions &o = GetParam();
    ASSERT_EQ(load(write("pages.ref", rgbReference(47))), TargetSession::LoadStatus::Loaded);
    TargetSettings &s = session->liveRecord();
    // Large minimum patch sizes fit only a few patches on a page, so the 47 sets spread over
    // several pages.
    s.minPatchSizeX = 40000;
    s.minPatchSizeY = 40000;
    s.rowByRow = o.rowByRow;
    s.invertHorizontal = o.flipHorizontal;
    s.invertVertical = o.flipVertical;
    // The fields above are written straight into the live record; setRandom's refresh lays out the
    // grid with all of them.
    session->setRandom(o.random);
    ASSERT_GT(s.numberOfPages, 1);
    ASSERT_GT(s.patchesY, 1);
    expectEverySetPlacedOnce();

    const int perPage = s.patchesX * s.patchesY;
    const ReferenceFileData &ref = *session->reference();
    for (const PlacedSet &placed : session->placement().placed()) {
        const int i = placed.index;
        // The rank's page: whole pages are filled before the next one starts.
        EXPECT_EQ(placed.row / s.patchesY, i / perPage) << "rank " << i;
        const int within = i % perPage;
        // With a 3 x 2 grid, rank 4 in row order is column 1, row 1; in column order it is column
        // 2, row 0.
        int col = o.rowByRow ? within % s.patchesX : within / s.patchesY;
        int row = o.rowByRow ? within / s.patchesX : within % s.patchesY;
        if (o.flipHorizontal)
            col = s.patchesX - 1 - col;
        if (o.flipVertical)
            row = s.patchesY - 1 - row;
        EXPECT_EQ(placed.col, col) << "rank " << i;
        EXPECT_EQ(placed.row % s.patchesY, row) << "rank " << i;
        // Ranks index the reference's sets directly, so a shuffled reference changes which set
        // gets which slot, not the slot order.
        EXPECT_EQ(placed.set, ref.GetSet(i));
    }
    // Random order shuffles the sets; without it they come in file order.
    bool fileOrder = true;
    for (int i = 0; i < ref.GetSetCount(); ++i)
        fileOrder = fileOrder && ref.GetSet(i)->GetIndex() == i + 1;
    EXPECT_EQ(fileOrder, !o.random);
}

// Seven combinations of the order options are covered, each named in the test output by its name
// field.
INSTANTIATE_TEST_SUITE_P(Orders, SessionPlacement,
                         ::testing::Values(OrderOptions{"RowByRow", true, false, false, false},
                                           OrderOptions{"ColumnByColumn", false, false, false, false},
                                           OrderOptions{"FlipHorizontal", true, true, false, false},
                                           OrderOptions{"FlipVertical", true, false, true, false},
                                           OrderOptions{"ColumnsBothFlips", false, true, true, false},
                                           OrderOptions{"Random", true, false, false, true},
                                           OrderOptions{"RandomColumnsFlipped", false, true, true, true}),
                         [](const ::testing::TestParamInfo<OrderOptions> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(TargetSessionTest, RandomOffGoesBackToFileOrder)
{
    ASSERT_EQ(load(write("rnd.ref", rgbReference(20))), TargetSession::LoadStatus::Loaded);
    // Switching random on and then off again must restore the file order, not keep the shuffle.
    session->setRandom(true);
    session->setRandom(false);
    const ReferenceFileData &ref = *session->reference();
    for (int i = 0; i < ref.GetSetCount(); ++i)
        EXPECT_EQ(ref.GetSet(i)->GetIndex(), i + 1);
    expectEverySetPlacedOnce();
}

// A 3 x 2 grid on 2 pages with 10 sets: the print order of each order, and the slot look-up.
struct PrintOrderCase
{
    const char *name;
    int flags;
    // Each entry names a set index, or -1 for a slot left empty on the last page.
    std::vector<int> printOrder;
};

class PlacementTable : public ::testing::TestWithParam<PrintOrderCase>
{};

TEST_P(PlacementTable, PrintOrderAndSlots)
{
    const PrintOrderCase &c = GetParam();
    // The settings are filled in by hand, with no session: 3 x 2 on 2 pages is 12 slots for 10
    // sets, leaving 2 empty.
    TargetSettings s;
    s.patchesX = 3;
    s.patchesY = 2;
    s.numberOfPages = 2;
    s.patchCount = 10;
    QTemporaryDir dir;
    const QString path = dir.filePath("ten.ref");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rgbReference(10));
    file.close();
    ReferenceFileData ref(ReferenceFlavour::Application);
    // The file path is converted to the local file-name encoding for the loader's C-string
    // argument.
    ASSERT_TRUE(ref.loadReferenceFileData(nullptr, QFile::encodeName(path).constData(), false));

    // compute lays the sets out under the given flags, and applyPrintOrder then writes the result
    // into ref.printOrder.
    const PatchPlacement p = PatchPlacement::compute(s, ref, c.flags);
    p.applyPrintOrder(ref);
    EXPECT_EQ(ref.printOrder, c.printOrder);
    // The size counts all 12 slots, empty ones included.
    EXPECT_EQ(p.printOrderSize(), 12);
    for (size_t slot = 0; slot < c.printOrder.size(); ++slot) {
        // Slots run row by row over the pages: slot 7 lies on page 2, column 1, row 1.
        const int page = static_cast<int>(slot) / 6 + 1;
        const int col = static_cast<int>(slot) % 3;
        const int row = static_cast<int>(slot) % 6 / 3;
        const int i = c.printOrder[slot];
        // An empty slot (-1) must give nullptr from setAt, while a filled one gives the set at
        // that index.
        EXPECT_EQ(p.setAt(page, col, row), i < 0 ? nullptr : ref.GetSet(i)) << "slot " << slot;
        // Empty slots still exist on the page, so hasSlot is true for every one of the 12.
        EXPECT_TRUE(p.hasSlot(page, col, row));
    }
    // There is no third page, so hasSlot refuses any position on page 3.
    EXPECT_FALSE(p.hasSlot(3, 0, 0));
    // The first set is taken from slot 1 when slot 0 is empty, which none of these cases needs.
    EXPECT_EQ(p.firstSet(), ref.GetSet(c.printOrder[0] >= 0 ? c.printOrder[0] : c.printOrder[1]));
}

// In column order, page 1 fills column 0 with 0 and 1 in slots 0 and 3, then column 1 with 2 and
// 3, giving {0, 2, 4, 1, 3, 5}; page 2 holds 6 to 9 in two columns and leaves column 2 empty.
INSTANTIATE_TEST_SUITE_P(
    Flags, PlacementTable,
    ::testing::Values(
        PrintOrderCase{"RowByRow", RowByRow, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1}},
        PrintOrderCase{"ColumnByColumn", ColumnByColumn, {0, 2, 4, 1, 3, 5, 6, 8, -1, 7, 9, -1}},
        PrintOrderCase{"MirrorLeftRight", RowByRow | MirrorLeftRight, {2, 1, 0, 5, 4, 3, 8, 7, 6, -1, -1, 9}},
        PrintOrderCase{"MirrorTopBottom", RowByRow | MirrorTopBottom, {3, 4, 5, 0, 1, 2, 9, -1, -1, 6, 7, 8}},
        PrintOrderCase{"ColumnsBothMirrors",
                       ColumnByColumn | MirrorLeftRight | MirrorTopBottom,
                       {5, 3, 1, 4, 2, 0, -1, 9, 7, -1, 8, 6}}),
    [](const ::testing::TestParamInfo<PrintOrderCase> &info) { return std::string(info.param.name); });

TEST(TargetLimits, TextSettersCutToTheEditLimits)
{
    // A session built without an environment is enough for the setters, which cut text to the
    // limits before storing it.
    TargetSession session;
    session.setTargetName(QString(30, QLatin1Char('n')));
    session.setTargetVersion(QString(30, QLatin1Char('v')));
    session.setPrinterMedia(QString(30, QLatin1Char('p')));
    // Target name and printer media are cut to 20 characters, and the version to 15.
    EXPECT_EQ(session.settings().targetName.size(), 20);
    EXPECT_EQ(session.settings().targetVersion.size(), 15);
    EXPECT_EQ(session.settings().printerMedia.size(), 20);
}

TEST(TargetLimits, PatchCountLowersThePartnerAsTheDialogDoes)
{
    TargetSettings s;
    s.patchCount = 20;
    s.patchesX = 4;
    s.patchesY = 10;
    // The edit starts from the settings' grid and count and bounds the columns by what fits on the
    // page.
    PatchCountEdit edit(s);
    ASSERT_GE(edit.columns.maximum(), 15);
    // 15 columns with 10 rows would ask for more than 20 patches: rows drop to 5.
    edit.setColumns(15);
    EXPECT_EQ(edit.columns.value(), 15);
    EXPECT_EQ(edit.rows.value(), 5);
    // accept writes the column count as a wish and the rows as the laid-out count.
    edit.accept(s);
    EXPECT_EQ(s.desiredPatchesX, 15);
    EXPECT_EQ(s.patchesY, 5);
    // Beyond the page the count is not accepted.
    EXPECT_FALSE(edit.columns.accepts(edit.columns.maximum() + 1));
    // The column maximum is the same bound the command line uses, taken from
    // TargetLimits::maxPatchColumns.
    EXPECT_EQ(edit.columns.maximum(), TargetLimits::maxPatchColumns(s));
}

TEST(TargetLimits, PatchEdgeDragsItsSeparatorDown)
{
    TargetSettings s;
    s.patchSizeX = 6000;
    s.patchSizeY = 6000;
    s.patchMarginX = 5000;
    s.patchMarginY = 500;
    PatchSettingsEdit edit(s);
    // The edit shows the stored values divided by 1000, so a margin of 5000 appears as 5.0.
    EXPECT_DOUBLE_EQ(edit.columnSeparator.value(), 5.0);
    // Narrowing the patch to 4.35 pulls the separator down to 4.35 and caps its maximum there,
    // because the separator may not exceed the patch width.
    edit.setWidth(4.35);
    EXPECT_DOUBLE_EQ(edit.columnSeparator.value(), 4.35);
    EXPECT_DOUBLE_EQ(edit.columnSeparator.maximum(), 4.35);
    // The height of 6.3 stays above the row separator of 0.5, so the separator keeps its value.
    edit.setHeight(6.3);
    EXPECT_DOUBLE_EQ(edit.rowSeparator.value(), 0.5);
    // Applying multiplies by 1000 again (4.35 becomes 4350) and clears the column wish, leaving it
    // to the layout.
    edit.apply(s);
    EXPECT_EQ(s.minPatchSizeX, 4350);
    EXPECT_EQ(s.patchMarginX, 4350);
    EXPECT_EQ(s.minPatchSizeY, 6300);
    EXPECT_EQ(s.patchMarginY, 500);
    EXPECT_EQ(s.desiredPatchesX, 0);
}

TEST(TargetLimits, RecognitionBordersNeedASeparator)
{
    TargetSettings s;
    s.autopositioningBorders = true;
    s.patchMarginX = 0;
    // With recognition borders on, a zero column margin is raised to kBorderSeparatorMin when the
    // edit opens.
    PatchSettingsEdit edit(s);
    EXPECT_DOUBLE_EQ(edit.columnSeparator.minimum(), TargetLimits::kBorderSeparatorMin);
    EXPECT_DOUBLE_EQ(edit.columnSeparator.value(), TargetLimits::kBorderSeparatorMin);
    // The minimum lies between 0.1 and 0.2, so 0.1 is refused and 0.2 accepted.
    EXPECT_FALSE(edit.columnSeparator.accepts(0.1));
    EXPECT_TRUE(edit.columnSeparator.accepts(0.2));
}

} // namespace
