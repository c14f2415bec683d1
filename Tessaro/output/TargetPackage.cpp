// The target package archive, written through QuaZip into a save file.
#include "TargetPackage.h"

#include "OutputFile.h"

#include "EntryDeflater.h"
#include "TargetDate.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <limits>
#include <vector>

QList<PackageEntry> TargetPackage::entriesFor(const QString &targetName, const QString &referencePath,
                                              const QString &definitionPath, const QStringList &pagePaths,
                                              const QString &pageExtension, const QString &previewPath)
{
    QList<PackageEntry> entries;
    entries.append({QStringLiteral("References/") + targetName + QStringLiteral(".ref"), referencePath});
    entries.append({QStringLiteral("Targets/") + targetName + QStringLiteral(".xml"), definitionPath});
    const bool oneDocument = pageExtension == QLatin1String(".pdf");
    for (int k = 0; k < pagePaths.size(); ++k) {
        if (oneDocument) {
            entries.append({QStringLiteral("Targets/") + targetName + pageExtension, pagePaths[k]});
            continue;
        }
        entries.append({QStringLiteral("Targets/%1_P%2%3").arg(targetName).arg(k + 1).arg(pageExtension),
                        pagePaths[k]});
    }
    entries.append({QStringLiteral("Previews/") + targetName + QStringLiteral(".bmp"), previewPath});
    return entries;
}

namespace {
// Why the zip library failed: the archive file's own reason (a full disk) when a write to it
// failed, else the library's code.
QString zipReason(int zipError, const WholeWriteDevice &archive)
{
    return archive.failure().isEmpty() ? QStringLiteral("zip error %1").arg(zipError) : archive.failure();
}
} // namespace

bool TargetPackage::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool TargetPackage::write(const QString &archivePath, const QList<PackageEntry> &entries, EntryDeflater *deflated)
{
    m_error.clear();

    // Every source is checked before the archive is started; the copy below still
    // verifies each one, since a file may vanish in between.
    bool needZip64 = false;
    for (const PackageEntry &entry : entries) {
        const QFileInfo info(entry.sourcePath);
        if (!info.isFile())
            return fail(QStringLiteral("Cannot add %1 to the archive: %2 does not exist.")
                            .arg(entry.name, entry.sourcePath));
        if (info.size() >= qint64(std::numeric_limits<quint32>::max()))
            needZip64 = true;
    }

    // Unbuffered: a failed write fails the commit instead of being lost in a buffer flush.
    QSaveFile archive(archivePath);
    if (!archive.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("Cannot create %1: %2").arg(archivePath, archive.errorString()));

    // Each write of the zip library reaches the file whole or fails with the file's reason.
    WholeWriteDevice whole(archive);
    QuaZip zip(&whole);
    // The save file is committed here, not by QuaZip, so a failure can still drop it.
    zip.setAutoClose(false);
    zip.setUtf8Enabled(true);
    zip.setZip64Enabled(needZip64);
    if (!zip.open(QuaZip::mdCreate)) {
        const QString why = zipReason(zip.getZipError(), whole);
        archive.cancelWriting();
        return fail(QStringLiteral("Cannot start the archive %1: %2").arg(archivePath, why));
    }

    std::vector<char> buffer(static_cast<std::size_t>(kCopyChunk));
    for (const PackageEntry &entry : entries) {
        std::optional<DeflatedEntry> stream = deflated ? deflated->take(entry.sourcePath) : std::nullopt;
        if (stream && QFileInfo(entry.sourcePath).size() != qint64(stream->size))
            stream.reset();
        QFile source(stream ? stream->streamPath : entry.sourcePath);
        if (!source.open(QIODevice::ReadOnly)) {
            archive.cancelWriting();
            return fail(QStringLiteral("Cannot read %1: %2").arg(source.fileName(), source.errorString()));
        }
        // Name, date and permissions from the source file; the date of a reproducible save
        // from SOURCE_DATE_EPOCH.
        QuaZipNewInfo info(entry.name, entry.sourcePath);
        if (const auto fixed = SourceDateEpoch())
            info.dateTime = *fixed;
        if (stream) {
            info.uncompressedSize = static_cast<ulong>(stream->size);
            // Set by the archive's own deflate from what zlib saw.
            info.internalAttr = stream->text ? 1 : 0;
        }
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, stream ? stream->crc : 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                      stream.has_value(), -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY)) {
            const QString why = zipReason(out.getZipError(), whole);
            archive.cancelWriting();
            return fail(QStringLiteral("Cannot add %1 to the archive: %2").arg(entry.name, why));
        }
        for (;;) {
            const qint64 n = source.read(buffer.data(), kCopyChunk);
            if (n < 0) {
                out.close();
                archive.cancelWriting();
                return fail(QStringLiteral("Cannot read %1: %2").arg(source.fileName(), source.errorString()));
            }
            if (n == 0)
                break;
            if (out.write(buffer.data(), n) != n) {
                out.close();
                const QString why = zipReason(out.getZipError(), whole);
                archive.cancelWriting();
                return fail(QStringLiteral("Cannot write %1 into the archive: %2").arg(entry.name, why));
            }
        }
        out.close();
        if (out.getZipError() != ZIP_OK) {
            const QString why = zipReason(out.getZipError(), whole);
            archive.cancelWriting();
            return fail(QStringLiteral("Cannot finish %1 in the archive: %2").arg(entry.name, why));
        }
    }

    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        const QString why = zipReason(zip.getZipError(), whole);
        archive.cancelWriting();
        return fail(QStringLiteral("Cannot finish the archive %1: %2").arg(archivePath, why));
    }
    if (!archive.commit())
        return fail(QStringLiteral("Cannot write %1: %2").arg(archivePath, archive.errorString()));
    return true;
}
