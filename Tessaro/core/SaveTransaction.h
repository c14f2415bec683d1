// SaveTransaction: the files of one target save, written aside and swapped in together.
//
// Every file of a save is made in a staging folder inside the module folder (the file system
// of its Targets, References and Previews folders), so nothing under a final name is touched
// while files are written, and a failed or cancelled save leaves the earlier target as it
// was. The commit flushes every staged file to disk, writes a journal naming each final file
// it replaces or removes, moves the files it replaces aside, moves the new ones in, and
// removes the staging folder. Every step renames one directory entry, so a symbolic link at
// a final name is replaced, never written through.
//
// A save stopped at any instant (killed, power lost) leaves its staging folder behind;
// recover(), run at the next start and before the next save of the folder, finishes it:
// without a journal the earlier target was never touched and the folder goes; with one,
// every new file is moved in (rolled forward), so the folder holds the whole new target. A
// staging folder whose save is still running (its lock is held) is left alone.
//
// Glossary: final path = where a file of the target lives; staged path = where it is made;
// retired file = a file of the earlier target the new one does not have (a page of another
// page count), removed by the commit.
#pragma once

#include <QString>
#include <QStringList>

class SaveTransaction
{
public:
    // Hidden staging folders in a module folder start with this.
    static const QLatin1String kStagingPrefix;

    explicit SaveTransaction(const QString &moduleFolder);
    // A transaction that was begun and not committed is aborted.
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction &) = delete;
    SaveTransaction &operator=(const SaveTransaction &) = delete;

    // Finishes or removes every staging folder a stopped save left in `moduleFolder` (and in
    // its Targets folder, where earlier versions staged pages). False with the reason when
    // one cannot be finished; it then stays for the next try.
    static bool recover(const QString &moduleFolder, QString *error);

    // Creates the staging folder; false with the reason.
    bool begin(QString *error);
    // Where the file that is to become `finalPath` (inside the module folder) is made; its
    // folder exists. Empty for a path outside the module folder.
    QString stagedPath(const QString &finalPath);
    // A file of the earlier target that the commit removes.
    void retire(const QString &finalPath);

    // Moves every staged file in, as one unit. False with the reason; the earlier target then
    // stands as it was (a failed move is undone) unless the reason says the undo failed, in
    // which case the next recover() finishes the new target.
    bool commit(QString *error);
    // Removes the staging folder and every staged file; the final names are untouched.
    void abort();

    QString stagingFolder() const { return m_staging; }

private:
    QString relative(const QString &finalPath) const;
    bool writeJournal(QString *error);
    void unlock();

    QString m_module;
    QString m_staging;
    QStringList m_replaced; // relative final paths with a staged file
    QStringList m_retired;  // relative final paths to remove
    bool m_open = false;
    int m_lock = -1; // descriptor of the staging folder's lock while the save runs
};
