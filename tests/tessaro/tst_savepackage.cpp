// Tests of the target package archive: entry order and names, deflate, source dates,
// byte-identical contents (read back with QuaZip and, when present, unzip), and that a
// failed archive never appears under its final name nor harms an earlier one.
#include "TargetPackage.h"

#include "EntryDeflater.h"

#include "ArchiveTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

using archivetest::Entry;
using archivetest::readArchive;

// Unreadable files yield a fixed marker rather than an empty array, so a failed read never matches
// the empty second page that makeSources writes.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// QVERIFY and QCOMPARE return only from this helper on failure, so the calling test keeps running,
// and its later comparisons then report the problem.
void writeFile(const QString &path, const QByteArray &data, const QDateTime &modified)
{
    // Creates the parent folders so sources under References and Previews can be written beside
    // the Targets folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
    QVERIFY(f.flush()); // a later flush would date the file anew
    // The time is set after the bytes are flushed and before close. The archive tests later
    // compare entry dates against exactly this value.
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    f.close();
}

} // namespace

// Each test slot gets a fresh temporary Chart tree from init, and cleanup deletes it, so no
// archive or source carries over between tests.
class TestSavePackage : public QObject
{
    Q_OBJECT
private slots:
    // The dates are cleared because makeSources appends one per source, and roundTrip indexes them
    // by entry position.
    void init();
    // Resetting the QTemporaryDir removes the whole tree, including any archive or leftover
    // staging file.
    void cleanup();

    void entryNamesInOrder_data();
    void entryNamesInOrder();
    void roundTrip();
    void unzipListsEntriesInOrder();
    void replacesExistingArchive();
    void missingSourceKeepsEarlierArchive();
    void uncommittableArchiveLeavesNothing();
    void deflatedEntriesGiveTheSameArchive();

private:
    // Four sources of the kinds a target holds; dates two seconds apart (zip's resolution).
    QList<PackageEntry> makeSources();
    // Lists the Targets folder, including hidden files, sorted by name. The tests compare these
    // listings to prove that no temporary or staging file is left behind.
    QStringList folderEntries() const;

    // Held by pointer so that init can replace the temporary directory for every test.
    std::unique_ptr<QTemporaryDir> root;
    // Absolute path of Chart/Targets, where the archive, the settings file and the pages live.
    QString targets;
    // Modification time of each source in makeSources order, so dates[i] belongs to entries[i].
    QList<QDateTime> dates;
};

void TestSavePackage::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    targets = root->filePath(QStringLiteral("Chart/Targets"));
    QVERIFY(QDir().mkpath(targets));
    dates.clear();
}

void TestSavePackage::cleanup()
{
    root.reset();
}

// Writes five source files with known contents and dates and returns their entries in archive
// order: reference, settings, page 1, page 2, preview.
QList<PackageEntry> TestSavePackage::makeSources()
{
    const QString ref = root->filePath(QStringLiteral("Chart/References/T.ref"));
    const QString xml = targets + QStringLiteral("/T.xml");
    const QString page1 = targets + QStringLiteral("/T_P1.tiff");
    const QString page2 = targets + QStringLiteral("/T_P2.tiff");
    const QString bmp = root->filePath(QStringLiteral("Chart/Previews/T.bmp"));
    // With addSecs(2 * 3600 * i), sources 0 to 4 are dated 09:26:52, 11:26:52, 13:26:52, 15:26:52
    // and 17:26:52. All have even seconds, so a two-second timestamp stores them exactly.
    const QDateTime base(QDate(2021, 3, 14), QTime(9, 26, 52));
    // A fixed seed makes these 300 KiB of pseudo-random bytes identical on every run. Random bytes
    // give an entry that deflate cannot shrink.
    QByteArray noise(300 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (char &c : noise)
        c = static_cast<char>(gen.generate() & 0xff);
    // In order, the data is: a reference text repeated 50 times (highly compressible), a short
    // settings file, the random page, an empty second page, and a preview header followed by 5000
    // filler bytes.
    const QList<QByteArray> data = {QByteArray("CGATS.17\nBEGIN_DATA\n1\t0\t0\t0\t0\nEND_DATA\n").repeated(50),
                                    QByteArray("<settings>\n <patchesX>3</patchesX>\n</settings>\n"),
                                    noise, QByteArray(), QByteArray("BM") + QByteArray(5000, '\x7f')};
    // The paths list must stay in the same order as the data list. Index i pairs a path with its
    // bytes and its date.
    const QStringList paths = {ref, xml, page1, page2, bmp};
    for (int i = 0; i < paths.size(); ++i) {
        dates.append(base.addSecs(2 * 3600 * i));
        writeFile(paths[i], data[i], dates.last());
    }
    // Only the files under Targets are page or settings sources. The reference and preview live in
    // sibling folders, which is why folderEntries never lists them.
    return TargetPackage::entriesFor(QStringLiteral("T"), ref, xml, {page1, page2}, QStringLiteral(".tiff"), bmp);
}

QStringList TestSavePackage::folderEntries() const
{
    return QDir(targets).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each row gives a base name, a page count, a page extension and the expected entry names in
// archive order.
void TestSavePackage::entryNamesInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("three DCS pages") << "Chart1" << 3 << ".eps"
                                     << QStringList{"References/Chart1.ref", "Targets/Chart1.xml", "Targets/Chart1_P1.eps",
                                                    "Targets/Chart1_P2.eps", "Targets/Chart1_P3.eps", "Previews/Chart1.bmp"};
    QTest::newRow("one TIFF page") << "T" << 1 << ".tiff"
                                   << QStringList{"References/T.ref", "Targets/T.xml", "Targets/T_P1.tiff", "Previews/T.bmp"};
    // A one-page .pdf is named Targets/T.pdf, without the _P1 suffix that a one-page .tiff
    // receives.
    QTest::newRow("one PDF of every page") << "T" << 1 << ".pdf"
                                          << QStringList{"References/T.ref", "Targets/T.xml", "Targets/T.pdf", "Previews/T.bmp"};
    // An empty base name still yields every entry, with an empty stem before the suffix or
    // extension.
    QTest::newRow("empty name") << "" << 1 << ".tiff"
                                << QStringList{"References/.ref", "Targets/.xml", "Targets/_P1.tiff", "Previews/.bmp"};
}

// Uses made-up source paths that never exist on disk. entriesFor is expected only to build names
// and keep each source path beside its name.
void TestSavePackage::entryNamesInOrder()
{
    QFETCH(QString, name);
    QFETCH(int, pages);
    QFETCH(QString, extension);
    QFETCH(QStringList, expected);
    QStringList pagePaths;
    // Pages are numbered from 1, giving /t/page1, /t/page2 and so on.
    for (int k = 1; k <= pages; ++k)
        pagePaths << QStringLiteral("/t/page%1").arg(k);
    const QList<PackageEntry> entries =
        TargetPackage::entriesFor(name, QStringLiteral("/r"), QStringLiteral("/x"), pagePaths, extension, QStringLiteral("/b"));
    QStringList names, sources;
    for (const PackageEntry &e : entries) {
        names << e.name;
        sources << e.sourcePath;
    }
    QCOMPARE(names, expected);
    // Sources must follow the names' order: reference, settings, each page in turn, then preview.
    QStringList expectedSources = QStringList{"/r", "/x"} + pagePaths + QStringList{"/b"};
    QCOMPARE(sources, expectedSources);
}

// Writes an archive from real sources and reads it back. Each entry must have the same name, the
// deflate method, the source's exact bytes and the source's modification time.
void TestSavePackage::roundTrip()
{
    const QList<PackageEntry> entries = makeSources();
    const QString archive = targets + QStringLiteral("/T.zip");
    TargetPackage package;
    QVERIFY2(package.write(archive, entries), qPrintable(package.errorString()));

    QList<Entry> read;
    // readArchive fills the list in archive order, so index i can be compared with entries[i].
    QVERIFY(readArchive(archive, read));
    QCOMPARE(read.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(read[i].name, entries[i].name);
        // Every entry, including the empty page and the random page, must be stored with deflate
        // rather than stored uncompressed.
        QCOMPARE(read[i].method, int(Z_DEFLATED));
        QCOMPARE(read[i].data, contents(entries[i].sourcePath));
        // Exact equality is possible only because makeSources gave every source an even-second
        // time.
        QCOMPARE(read[i].date, dates[i]);
    }
    // Deflate really ran: the repetitive reference shrinks.
    QuaZip zip(archive);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    QCOMPARE(infos.size(), entries.size());
    // Entry 0 is the 50-times repeated reference, so its compressed size must be under a quarter
    // of its uncompressed size.
    QVERIFY(infos[0].compressedSize * 4 < infos[0].uncompressedSize);
    // Nothing but the sources and the archive is left in the folder.
    QCOMPARE(folderEntries(), (QStringList{"T.xml", "T.zip", "T_P1.tiff", "T_P2.tiff"}));
}

// Cross-checks the archive with the external unzip tool. The test is skipped when unzip is not on
// the PATH.
void TestSavePackage::unzipListsEntriesInOrder()
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        QSKIP("unzip is not installed");
    const QList<PackageEntry> entries = makeSources();
    const QString archive = targets + QStringLiteral("/T.zip");
    TargetPackage package;
    QVERIFY2(package.write(archive, entries), qPrintable(package.errorString()));

    QProcess test;
    // unzip -tq tests every entry quietly, and exit code 0 means every entry checked out.
    test.start(unzip, {QStringLiteral("-tq"), archive});
    // waitForFinished returns false if the process has not ended within 30 seconds.
    QVERIFY(test.waitForFinished(30000));
    QCOMPARE(test.exitCode(), 0);

    // "unzip -Z1" prints the entry names alone, one a line, in archive order; "-Zv" the
    // compression method of each.
    QProcess list;
    list.start(unzip, {QStringLiteral("-Z1"), archive});
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(list.exitCode(), 0);
    // SkipEmptyParts drops the empty piece after the final newline, so the list holds exactly one
    // name per entry.
    const QStringList names = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList expected;
    for (const PackageEntry &e : entries)
        expected << e.name;
    QCOMPARE(names, expected);

    QProcess verbose;
    verbose.start(unzip, {QStringLiteral("-Zv"), archive});
    QVERIFY(verbose.waitForFinished(30000));
    const QString details = QString::fromUtf8(verbose.readAllStandardOutput());
    // The first count requires one method line per entry. The second requires every such line to
    // read deflated, with the padding exactly as unzip prints it.
    QCOMPARE(details.count(QStringLiteral("compression method:")), int(entries.size()));
    QCOMPARE(details.count(QStringLiteral("compression method:                             deflated")), int(entries.size()));
}

// Puts a file that is not a zip at the destination first. write must replace it rather than fail
// on it or add to it.
void TestSavePackage::replacesExistingArchive()
{
    const QList<PackageEntry> entries = makeSources();
    const QString archive = targets + QStringLiteral("/T.zip");
    writeFile(archive, QByteArray("not an archive at all"), QDateTime::currentDateTime());
    TargetPackage package;
    QVERIFY2(package.write(archive, entries), qPrintable(package.errorString()));
    QList<Entry> read;
    QVERIFY(readArchive(archive, read));
    QCOMPARE(read.size(), entries.size());
}

// A successful first write is followed by a failing second write. The earlier archive must survive
// byte for byte, and no staging file may remain.
void TestSavePackage::missingSourceKeepsEarlierArchive()
{
    QList<PackageEntry> entries = makeSources();
    const QString archive = targets + QStringLiteral("/T.zip");
    TargetPackage package;
    QVERIFY(package.write(archive, entries));
    const QByteArray earlier = contents(archive);
    const QStringList before = folderEntries();

    // A page that was never written: the archive would lack it.
    QVERIFY(QFile::remove(entries[3].sourcePath));
    QVERIFY(!package.write(archive, entries));
    // The error text must name the missing entry, not just report a failure.
    QVERIFY(package.errorString().contains(entries[3].name));
    QCOMPARE(contents(archive), earlier);
    // The expected listing is the earlier listing minus the deleted page. Any temporary file left
    // by the failed write would make the comparison fail.
    QStringList after = before;
    after.removeAll(QFileInfo(entries[3].sourcePath).fileName());
    QCOMPARE(folderEntries(), after);
}

// Writes that cannot be committed must leave the destination and its folder exactly as they were.
void TestSavePackage::uncommittableArchiveLeavesNothing()
{
    const QList<PackageEntry> entries = makeSources();
    // A folder where the archive belongs: everything is written, the final rename fails.
    const QString archive = targets + QStringLiteral("/T.zip");
    // mkpath creates a directory named T.zip, so no file can be renamed onto that path.
    QVERIFY(QDir().mkpath(archive));
    const QStringList before = folderEntries();
    TargetPackage package;
    QVERIFY(!package.write(archive, entries));
    QVERIFY(!package.errorString().isEmpty());
    // The directory at the archive path must still be a directory after the failed write.
    QVERIFY(QFileInfo(archive).isDir());
    QCOMPARE(folderEntries(), before);

    // A folder that does not exist.
    QVERIFY(!package.write(root->filePath(QStringLiteral("missing/T.zip")), entries));
    // write must not create the missing parent folder while failing.
    QVERIFY(!QFileInfo::exists(root->filePath(QStringLiteral("missing"))));
}

// An archive built from EntryDeflater streams must be byte-identical to one the archive deflates
// itself. The test also covers sources that change after deflation and sources that were never
// added.
void TestSavePackage::deflatedEntriesGiveTheSameArchive()
{
    QList<PackageEntry> entries = makeSources();
    // A page-like file of 5 MB: runs of one 4-byte pixel, many deflate blocks and 64 KiB
    // pieces; it is added under a staged name and renamed into place afterwards.
    QByteArray page;
    // With seed 7, bounded(900) gives 0 to 899 repeats plus one, so each run is 1 to 900 copies of
    // a 4-byte value. The loop stops at the first size of 5,000,000 bytes or more.
    QRandomGenerator gen(7);
    while (page.size() < 5 * 1000 * 1000) {
        const quint32 pixel = gen.generate();
        page += QByteArray(reinterpret_cast<const char *>(&pixel), 4).repeated(1 + int(gen.bounded(900)));
    }
    // Staged outside Targets, so the Targets folder only ever holds final names.
    const QString staged = root->filePath(QStringLiteral("staged-T_P3.tiff"));
    const QString page3 = targets + QStringLiteral("/T_P3.tiff");
    writeFile(staged, page, QDateTime(QDate(2022, 1, 2), QTime(3, 4, 6)));
    // Inserted at index 4, after T_P2.tiff and before the preview, which is why read[4] is this
    // page later on.
    entries.insert(4, {QStringLiteral("Targets/T_P3.tiff"), page3});

    const QString streams = root->filePath(QStringLiteral("streams"));
    QVERIFY(QDir().mkpath(streams));
    // Returns the written archive's bytes, or a "failed: " text with the error. A failed write
    // then shows up in the comparison instead of passing silently.
    auto archiveBytes = [&](EntryDeflater *deflater) {
        const QString archive = targets + QStringLiteral("/T.zip");
        TargetPackage package;
        if (!package.write(archive, entries, deflater))
            return QByteArray("failed: ") + package.errorString().toUtf8();
        return contents(archive);
    };
    {
        EntryDeflater deflater(streams);
        // Every other source is added with its own path as both key and file.
        for (const PackageEntry &e : std::as_const(entries)) {
            if (e.sourcePath != page3)
                QVERIFY(deflater.add(e.sourcePath, e.sourcePath));
        }
        // The page is keyed by its final path but read from the staged file. The staged file is
        // then renamed into place, and take looks the page up by that final key.
        QVERIFY(deflater.add(page3, staged));
        QVERIFY(QFile::rename(staged, page3));
        const std::optional<DeflatedEntry> stream = deflater.take(page3);
        QVERIFY(stream.has_value());
        // The recorded size is the uncompressed length. The long runs of repeated pixels must make
        // the stream file smaller than a tenth of it.
        QCOMPARE(stream->size, quint64(page.size()));
        QVERIFY(QFileInfo(stream->streamPath).size() < page.size() / 10);

        const QByteArray deflated = archiveBytes(&deflater);
        const QByteArray plain = archiveBytes(nullptr);
        // A "failed: " text is far shorter than 100000 bytes, so this check rules out two failure
        // messages comparing equal.
        QVERIFY(plain.size() > 100000);
        QVERIFY2(deflated == plain, "an archive of deflated entries differs from one deflated by the archive");
    }
    // Once the deflater is out of scope, the test expects no stream files to remain in the streams
    // folder.
    QCOMPARE(QDir(streams).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // A source that changed after it was deflated, and one never added, are deflated by
    // the archive itself.
    {
        EntryDeflater deflater(streams);
        // A source under its own path is accepted, and a source that does not exist is refused.
        QVERIFY(deflater.add(page3, page3));
        QVERIFY(!deflater.add(QStringLiteral("missing"), root->filePath(QStringLiteral("no-such-file"))));
        QVERIFY(deflater.take(page3).has_value());
        // Rewritten after take with an extra "tail" and the same modification time as before, so
        // only the size and content differ from what was deflated.
        writeFile(page3, page + "tail", QDateTime(QDate(2022, 1, 2), QTime(3, 4, 6)));
        const QByteArray deflated = archiveBytes(&deflater);
        const QByteArray plain = archiveBytes(nullptr);
        QVERIFY(deflated == plain);
        QList<Entry> read;
        QVERIFY(readArchive(targets + QStringLiteral("/T.zip"), read));
        // Entry 4 is T_P3.tiff and must hold the rewritten content, not the earlier deflated one.
        QCOMPARE(read[4].data, page + "tail");
    }
}

// Runs the Qt test without a GUI application object.
QTEST_GUILESS_MAIN(TestSavePackage)
#include "tst_savepackage.moc"
