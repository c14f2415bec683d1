// SaveTransaction: files made aside replace a target together; a commit stopped at any step
// (a child process killed by the test hook) leaves, once recovered, the whole new target,
// and one stopped before its journal the whole earlier one; a failed move is undone; a link
// at a final name is replaced, not written through.
#include "SaveTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Files = std::map<QString, QByteArray>; // path below the module folder -> content

class SaveTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        module = dir.filePath(QStringLiteral("DOC"));
        for (const char *sub : {"Targets", "References", "Previews"})
            ASSERT_TRUE(QDir().mkpath(module + QLatin1Char('/') + QLatin1String(sub)));
    }

    void put(const QString &relative, const QByteArray &content)
    {
        QFile file(module + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Every file below the module folder, hidden ones (a staging folder) included.
    Files files() const
    {
        Files found;
        const QDir root(module);
        std::function<void(const QString &)> walk = [&](const QString &path) {
            for (const QFileInfo &info : QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (info.isDir() && !info.isSymLink()) {
                    walk(info.filePath());
                    continue;
                }
                QFile file(info.filePath());
                found[root.relativeFilePath(info.filePath())] = file.open(QIODevice::ReadOnly) ? file.readAll() : "<link>";
            }
        };
        walk(module);
        return found;
    }

    // The earlier target: a reference, three pages; the new one: the reference, two pages,
    // a preview it did not have; its third page is retired.
    Files earlier() const
    {
        return {{"References/T.ref", "old ref"}, {"Targets/T_P1.tiff", "old 1"}, {"Targets/T_P2.tiff", "old 2"},
                {"Targets/T_P3.tiff", "old 3"}};
    }
    Files later() const
    {
        return {{"References/T.ref", "new ref"}, {"Targets/T_P1.tiff", "new 1"}, {"Targets/T_P2.tiff", "new 2"},
                {"Previews/T.bmp", "new bmp"}};
    }

    // Stages the later target in `t` (begun) and retires page 3.
    void stage(SaveTransaction &t)
    {
        for (const auto &[relative, content] : later()) {
            const QString staged = t.stagedPath(module + QLatin1Char('/') + relative);
            ASSERT_FALSE(staged.isEmpty());
            QFile file(staged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        t.retire(module + QStringLiteral("/Targets/T_P3.tiff"));
    }

    void putEarlier()
    {
        for (const auto &[relative, content] : earlier())
            put(relative, content);
    }

    QTemporaryDir dir;
    QString module;
};

TEST_F(SaveTransactionTest, CommitReplacesTheTargetWhole)
{
    putEarlier();
    SaveTransaction t(module);
    QString error;
    ASSERT_TRUE(t.begin(&error)) << error.toStdString();
    stage(t);
    // Until the commit the earlier target is all there is under the final names.
    Files before = files();
    for (const auto &[relative, content] : earlier())
        EXPECT_EQ(before[relative], content);
    ASSERT_TRUE(t.commit(&error)) << error.toStdString();
    EXPECT_EQ(files(), later());
}

TEST_F(SaveTransactionTest, AbortLeavesTheEarlierTarget)
{
    putEarlier();
    {
        SaveTransaction t(module);
        ASSERT_TRUE(t.begin(nullptr));
        stage(t);
    } // not committed: aborted
    EXPECT_EQ(files(), earlier());
}

// A link at a final name is replaced by the new file; the file it pointed to is untouched.
TEST_F(SaveTransactionTest, LinkAtAFinalNameIsReplacedNotFollowed)
{
    const QString outside = dir.filePath(QStringLiteral("outside.ref"));
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    ASSERT_TRUE(QFile::link(outside, module + QStringLiteral("/References/T.ref")));
    SaveTransaction t(module);
    ASSERT_TRUE(t.begin(nullptr));
    stage(t);
    QString error;
    ASSERT_TRUE(t.commit(&error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(module + QStringLiteral("/References/T.ref")).isSymLink());
    EXPECT_EQ(files(), later());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
}

// A move that fails halfway (the Previews folder is gone) is undone: the earlier target
// stands, the reason names the file and the system's text.
TEST_F(SaveTransactionTest, FailedMoveIsUndone)
{
    putEarlier();
    SaveTransaction t(module);
    ASSERT_TRUE(t.begin(nullptr));
    stage(t);
    ASSERT_TRUE(QDir(module + QStringLiteral("/Previews")).removeRecursively());
    QString error;
    EXPECT_FALSE(t.commit(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("T.bmp")) && error.contains(QStringLiteral("No such file or directory")))
        << error.toStdString();
    EXPECT_EQ(files(), earlier());
}

TEST_F(SaveTransactionTest, StoppedCommitIsFinishedByRecovery)
{
    // The journal, four moves aside (page 3, the reference, pages 1 and 2), four moves in,
    // the journal's removal.
    for (int steps = 1; steps <= 10; ++steps) {
        SCOPED_TRACE("stopped after step " + std::to_string(steps));
        ASSERT_TRUE(QDir(module).removeRecursively());
        SetUp();
        putEarlier();
        // A child makes the save and stops (the test hook) after `steps` steps of the commit,
        // as if killed there.
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("VANTREL_TEST_SAVE_STOP_AFTER", std::to_string(steps).c_str(), 1);
            SaveTransaction t(module);
            if (!t.begin(nullptr))
                ::_exit(2);
            stage(t);
            ::_exit(t.commit(nullptr) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 86) << status;

        // Stopped anywhere, no final file is ever half written: each is the old or the new.
        for (const auto &[relative, content] : files()) {
            if (relative.startsWith(SaveTransaction::kStagingPrefix))
                continue;
            const bool known = (earlier().count(relative) && earlier().at(relative) == content) ||
                               (later().count(relative) && later().at(relative) == content);
            EXPECT_TRUE(known) << relative.toStdString();
        }
        QString error;
        ASSERT_TRUE(SaveTransaction::recover(module, &error)) << error.toStdString();
        EXPECT_EQ(files(), later());
    }
}

// A save that is still running (another program, or this one) keeps its staging folder.
TEST_F(SaveTransactionTest, RecoveryLeavesARunningSaveAlone)
{
    putEarlier();
    SaveTransaction running(module);
    ASSERT_TRUE(running.begin(nullptr));
    stage(running);
    ASSERT_TRUE(SaveTransaction::recover(module, nullptr));
    EXPECT_TRUE(QFileInfo(running.stagingFolder()).isDir());
    QString error;
    ASSERT_TRUE(running.commit(&error)) << error.toStdString();
    EXPECT_EQ(files(), later());
}

// A save stopped before its journal never touched the earlier target: recovery only
// removes what it made.
TEST_F(SaveTransactionTest, SaveStoppedBeforeItsJournalLeavesTheEarlierTarget)
{
    putEarlier();
    // A child makes the files and ends before it commits, as if killed there.
    const pid_t child = ::fork();
    if (child == 0) {
        SaveTransaction t(module);
        if (!t.begin(nullptr))
            ::_exit(2);
        stage(t);
        ::_exit(0); // no destructor runs: the staging folder stays
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(QDir(module).entryList({SaveTransaction::kStagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden).size(), 1);
    ASSERT_TRUE(SaveTransaction::recover(module, nullptr));
    EXPECT_EQ(files(), earlier());
    // The staging folder of an earlier version, in the Targets folder, goes as well.
    ASSERT_TRUE(QDir().mkpath(module + QStringLiteral("/Targets/.tessaro-save-AbC123")));
    put(QStringLiteral("Targets/.tessaro-save-AbC123/T_P1.tiff"), "half");
    ASSERT_TRUE(SaveTransaction::recover(module, nullptr));
    EXPECT_EQ(files(), earlier());
}

} // namespace
