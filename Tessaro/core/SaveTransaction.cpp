// SaveTransaction: staging, journal, swap and recovery of a target save.
#include "SaveTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// recover() finds staging folders by this prefix; the leading dot makes them hidden entries, which
// is why recover lists hidden folders.
const QLatin1String SaveTransaction::kStagingPrefix(".tessaro-save-");

namespace {

// Texts are translated under the context "SaveTransaction".
QString tr(const char *text)
{
    return QCoreApplication::translate("SaveTransaction", text);
}

const QLatin1String kJournal("journal");
// Held (flock) by the process whose save owns the staging folder; released when it ends,
// however it ends, so a recovery never takes a folder a running save is writing.
const QLatin1String kLock("lock");
// First line of every journal; readJournal refuses a file whose first line differs.
const QLatin1String kJournalHead("VANTREL SAVE JOURNAL 1");
// new/ holds this save's staged files and old/ the final files they replace or retire, each at its
// path relative to the module folder.
const QLatin1String kNew("new/");
const QLatin1String kOld("old/");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemReason()
{
    // Reads errno at call time, so it must run right after the failing system call.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether a directory entry exists at `path`, a dangling symbolic link included.
bool entryExists(const QString &path)
{
    struct stat info;
    // lstat does not follow links, so a dangling link counts as present and is moved aside like a
    // file.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool renameEntry(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = tr("Cannot move %1 to %2: %3").arg(native(from), native(to), systemReason());
    return false;
}

// Flushes a file or a folder to disk.
bool syncEntry(const QString &path, bool folder, QString *error)
{
    // O_DIRECTORY lets a folder be flushed, which makes the renames in it durable; O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (error)
            *error = tr("Cannot flush %1 to disk: %2").arg(native(path), systemReason());
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// A path of the journal: relative, "/"-separated, never above the module folder.
bool isInside(const QString &relative)
{
    // Rejects empty and absolute paths, empty parts as in "a//b" or a trailing "/", and "." or
    // ".." parts: "Targets/p1.tif" passes, "../x" does not.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    for (const QString &part : relative.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

// Test hook: a commit stops, as if killed, once VANTREL_TEST_SAVE_STOP_AFTER steps are done
// (0 before the journal, then the journal, every move, the journal's removal).
void stopIfAsked(int stepsDone)
{
    const char *value = std::getenv("VANTREL_TEST_SAVE_STOP_AFTER");
    // Without the variable, or with it empty, nothing happens; _exit skips destructors and
    // cleanup, as a kill would.
    if (value && *value && stepsDone == std::atoi(value))
        ::_exit(86);
}

void stepDone(int &step)
{
    // The counter is raised before the check, so the first stepDone checks step 1.
    stopIfAsked(++step);
}

struct Journal
{
    // replaced holds the paths given out by stagedPath, retired the paths that go without a
    // replacement.
    QStringList replaced;
    QStringList retired;
};

bool readJournal(const QString &path, Journal &journal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A journal needs its head and at least one more line.
    if (lines.size() < 2 || lines.front() != kJournalHead)
        return false;
    bool ended = false;
    for (int i = 1; i < lines.size() && !ended; ++i) {
        const QString &line = lines[i];
        // Lines after END are ignored; a journal without END gives false through the return of
        // `ended`.
        if (line == QLatin1String("END")) {
            ended = true;
            continue;
        }
        const int tab = line.indexOf(QLatin1Char('\t'));
        const QString kind = line.left(tab);
        const QString relative = line.mid(tab + 1);
        // A line without a tab, with an unknown kind or with a path outside the module refuses the
        // whole journal, an empty line included.
        if (tab < 0 || !isInside(relative))
            return false;
        if (kind == QLatin1String("replace"))
            journal.replaced.append(relative);
        else if (kind == QLatin1String("retire"))
            journal.retired.append(relative);
        else
            return false;
    }
    return ended;
}

// Moves the file at `relative` aside into `staging`/old/, unless it is gone or already there.
bool moveAside(const QString &module, const QString &staging, const QString &relative, QString *error)
{
    const QString finalPath = module + QLatin1Char('/') + relative;
    const QString backup = staging + QLatin1Char('/') + kOld + relative;
    // A missing final file needs nothing, and an existing backup means the move already happened,
    // so repeating a step never overwrites the first backup.
    if (!entryExists(finalPath) || entryExists(backup))
        return true;
    if (!QDir().mkpath(QFileInfo(backup).path())) {
        if (error)
            *error = tr("Cannot create the folder %1.").arg(native(QFileInfo(backup).path()));
        return false;
    }
    return renameEntry(finalPath, backup, error);
}

// The folders the final files of `relatives` stand in.
QStringList finalFolders(const QString &module, const QStringList &relatives)
{
    QStringList folders;
    for (const QString &relative : relatives) {
        // Each folder once, in the order it first appears.
        const QString folder = QFileInfo(module + QLatin1Char('/') + relative).path();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

// Completes the save whose staging folder is `staging`: every staged file it names is moved
// in, its replaced and retired files aside; then the folder goes.
bool rollForward(const QString &module, const QString &staging, QString *error)
{
    Journal journal;
    if (!readJournal(staging + QLatin1Char('/') + kJournal, journal)) {
        if (error)
            *error = tr("The journal of the interrupted save %1 cannot be read.").arg(native(staging));
        return false;
    }
    // Retired files first, then each replaced file aside and the staged one in, the same order
    // commit uses.
    for (const QString &relative : journal.retired)
        if (!moveAside(module, staging, relative, error))
            return false;
    for (const QString &relative : journal.replaced) {
        const QString staged = staging + QLatin1Char('/') + kNew + relative;
        if (!entryExists(staged))
            continue; // moved in before the save stopped
        if (!moveAside(module, staging, relative, error) ||
            !renameEntry(staged, module + QLatin1Char('/') + relative, error))
            return false;
    }
    // The staging folder and its journal are removed only after the moves are flushed, so a stop
    // before then leaves a journal and the roll forward runs again.
    for (const QString &folder : finalFolders(module, journal.replaced + journal.retired))
        if (!syncEntry(folder, true, error))
            return false;
    return QDir(staging).removeRecursively();
}

} // namespace

// The cleaned path is the base against which relative() computes every final path.
SaveTransaction::SaveTransaction(const QString &moduleFolder) : m_module(QDir::cleanPath(moduleFolder)) {}

SaveTransaction::~SaveTransaction()
{
    // An open transaction destroyed without a commit discards its staging folder and leaves the
    // final files as they were.
    if (m_open)
        abort();
}

bool SaveTransaction::recover(const QString &moduleFolder, QString *error)
{
    const QString module = QDir::cleanPath(moduleFolder);
    bool ok = true;
    // Real folders only, hidden ones included; symbolic links named like staging folders are
    // skipped.
    const QDir::Filters hidden = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    const QStringList pattern{kStagingPrefix + QLatin1Char('*')};
    for (const QString &name : QDir(module).entryList(pattern, hidden)) {
        const QString staging = module + QLatin1Char('/') + name;
        // A folder with no lock file (lock < 0) is handled anyway, as nothing can be holding it.
        const int lock = ::open(QFile::encodeName(staging + QLatin1Char('/') + kLock).constData(), O_RDWR | O_CLOEXEC);
        // With LOCK_NB a held lock is seen at once; the folder of a running save is skipped
        // without waiting.
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock); // a save of another program (or of this one) is still making it
            continue;
        }
        // The lock stays held during the roll forward, so a second recover cannot take the same
        // folder at the same time; it is released at the end of each pass.
        const auto unlock = qScopeGuard([lock] {
            if (lock >= 0)
                ::close(lock);
        });
        // A journal exists only once every staged file has been flushed, so the save can be
        // completed; without one, nothing was moved in.
        if (QFileInfo::exists(staging + QLatin1Char('/') + kJournal)) {
            QString reason;
            if (!rollForward(module, staging, &reason)) {
                // Only the first failure's text is reported, and later folders are still tried.
                if (error && ok)
                    *error = reason;
                ok = false;
            }
        } else if (!QDir(staging).removeRecursively()) {
            // Nothing of it was moved in: the earlier target stands, the folder is litter.
            if (error && ok)
                *error = tr("Cannot remove the folder %1 of an interrupted save.").arg(native(staging));
            ok = false;
        }
    }
    // Earlier versions staged pages in the Targets folder, without a journal.
    const QString targets = module + QStringLiteral("/Targets");
    // Their removal results do not change the returned value.
    for (const QString &name : QDir(targets).entryList(pattern, hidden))
        QDir(targets + QLatin1Char('/') + name).removeRecursively();
    return ok;
}

bool SaveTransaction::begin(QString *error)
{
    // A second begin discards the staging folder of the one before.
    if (m_open)
        abort();
    m_replaced.clear();
    m_retired.clear();
    // QTemporaryDir fills in the XXXXXX to make a new, unique folder inside the module folder.
    QTemporaryDir folder(m_module + QLatin1Char('/') + kStagingPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        if (error)
            *error = tr("Cannot create a staging folder in %1: %2").arg(native(m_module), folder.errorString());
        return false;
    }
    // The folder has to outlive this QTemporaryDir; abort or commit removes it later.
    folder.setAutoRemove(false);
    m_staging = folder.path();
    // Created with mode 0600 and held for the whole transaction, so recover() sees it locked and
    // leaves the folder alone.
    m_lock = ::open(QFile::encodeName(m_staging + QLatin1Char('/') + kLock).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0) {
        if (error)
            *error = tr("Cannot lock the staging folder %1: %2").arg(native(m_staging), systemReason());
        // abort removes the staging folder just made; m_open is still false.
        abort();
        return false;
    }
    m_open = true;
    return true;
}

QString SaveTransaction::relative(const QString &finalPath) const
{
    // A path outside the module yields a relative path with "..", which isInside rejects: module
    // "/m" and "/m/Targets/a.tif" give "Targets/a.tif", "/x/a.tif" gives an empty string.
    const QString rel = QDir(m_module).relativeFilePath(QDir::cleanPath(finalPath));
    return isInside(rel) ? rel : QString();
}

QString SaveTransaction::stagedPath(const QString &finalPath)
{
    const QString rel = relative(finalPath);
    // An empty result means the caller has nowhere to write: the transaction is not open or the
    // path is outside the module.
    if (!m_open || rel.isEmpty())
        return QString();
    const QString staged = m_staging + QLatin1Char('/') + kNew + rel;
    if (!QDir().mkpath(QFileInfo(staged).path()))
        return QString();
    // Listed once however often it is asked for; first-request order is the order files are moved
    // in.
    if (!m_replaced.contains(rel))
        m_replaced.append(rel);
    return staged;
}

void SaveTransaction::retire(const QString &finalPath)
{
    const QString rel = relative(finalPath);
    // A path already staged for replacement is not also retired; retire works without an open
    // transaction.
    if (!rel.isEmpty() && !m_retired.contains(rel) && !m_replaced.contains(rel))
        m_retired.append(rel);
}

bool SaveTransaction::writeJournal(QString *error)
{
    // Head, then a "replace" or "retire" line with a tab and the path for each entry, then END,
    // the form readJournal reads back.
    QByteArray text = QByteArray(kJournalHead.data(), kJournalHead.size()) + '\n';
    for (const QString &rel : std::as_const(m_replaced))
        text += "replace\t" + rel.toUtf8() + '\n';
    for (const QString &rel : std::as_const(m_retired))
        text += "retire\t" + rel.toUtf8() + '\n';
    text += "END\n";
    // Written under another name, flushed, renamed and the folder flushed, so any file named
    // journal is complete; a stop earlier leaves only journal.pending, and recover deletes that
    // folder as having no journal.
    const QString pending = m_staging + QStringLiteral("/journal.pending");
    QFile file(pending);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        if (error)
            *error = tr("Cannot write the journal %1: %2").arg(native(pending), file.errorString());
        return false;
    }
    file.close();
    return syncEntry(pending, false, error) &&
           renameEntry(pending, m_staging + QLatin1Char('/') + kJournal, error) && syncEntry(m_staging, true, error);
}

bool SaveTransaction::commit(QString *error)
{
    if (!m_open) {
        if (error)
            *error = tr("There is no save to finish.");
        return false;
    }
    // Stop point 0 comes before any flush, while only the staging folder has changed.
    stopIfAsked(0);
    // Every staged file on disk before anything is moved.
    for (const QString &rel : std::as_const(m_replaced)) {
        const QString staged = m_staging + QLatin1Char('/') + kNew + rel;
        if (!syncEntry(staged, false, error))
            return false;
    }
    // The folders inside new/ are flushed too, so their entries for the staged files survive.
    for (const QString &folder : finalFolders(m_staging + QLatin1Char('/') + kNew, m_replaced))
        if (!syncEntry(folder, true, error))
            return false;
    // Written only after all staged data is on disk, so a roll forward finds every file the
    // journal names.
    if (!writeJournal(error))
        return false;
    int step = 0;
    // Step 1: the journal is in place.
    stepDone(step);

    // Aside, then in; each move is remembered so a failure can be undone.
    QStringList asideDone;
    QStringList inDone;
    QString failure;
    bool moved = true;
    for (const QString &rel : m_retired + m_replaced) {
        // Checked before the move because moveAside also succeeds when nothing was there; only
        // real moves are undone later and counted as steps.
        const bool existed = entryExists(m_module + QLatin1Char('/') + rel);
        if (!moveAside(m_module, m_staging, rel, &failure)) {
            moved = false;
            break;
        }
        if (existed) {
            asideDone.append(rel);
            stepDone(step);
        }
    }
    for (int i = 0; moved && i < m_replaced.size(); ++i) {
        const QString &rel = m_replaced[i];
        // The final path is free here, as its earlier file was moved aside in the loop before.
        if (!renameEntry(m_staging + QLatin1Char('/') + kNew + rel, m_module + QLatin1Char('/') + rel, &failure)) {
            moved = false;
            break;
        }
        inDone.append(rel);
        stepDone(step);
    }
    if (moved) {
        // Flush failures are not reported here, since every move has already succeeded.
        for (const QString &folder : finalFolders(m_module, m_replaced + m_retired))
            syncEntry(folder, true, nullptr);
        ::unlink(QFile::encodeName(m_staging + QLatin1Char('/') + kJournal).constData());
        stepDone(step);
        QDir(m_staging).removeRecursively();
        unlock();
        m_open = false;
        return true;
    }

    // Back as it was: the new files out, the earlier ones in.
    bool undone = true;
    // Undone in reverse order; renameEntry is evaluated before `undone`, so every rename is tried
    // even after one fails.
    for (int i = inDone.size() - 1; i >= 0; --i)
        undone = renameEntry(m_module + QLatin1Char('/') + inDone[i], m_staging + QLatin1Char('/') + kNew + inDone[i],
                             nullptr) &&
                 undone;
    for (int i = asideDone.size() - 1; i >= 0; --i)
        undone = renameEntry(m_staging + QLatin1Char('/') + kOld + asideDone[i],
                             m_module + QLatin1Char('/') + asideDone[i], nullptr) &&
                 undone;
    if (undone) {
        ::unlink(QFile::encodeName(m_staging + QLatin1Char('/') + kJournal).constData());
        // The backups are back in place, so abort deletes only the staged files.
        abort();
    } else {
        // The journal stays: the next save moves the rest of the new target in.
        failure += QLatin1Char(' ') + tr("The earlier target could not be put back; the next save of the folder "
                                         "finishes the new one.");
        // The folder, its journal and its lock file stay; closing the lock lets recover() take the
        // folder.
        unlock();
        m_open = false;
    }
    if (error)
        *error = failure;
    return false;
}

void SaveTransaction::abort()
{
    // Deletes the whole staging folder, new/ and old/ included; commit calls this only once every
    // move is undone.
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
    unlock();
    m_open = false;
}

void SaveTransaction::unlock()
{
    // Closing the descriptor releases its flock, so recover() can then take the folder.
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}
