// Page file writers: seconds per page (wall and CPU) and peak resident memory for one page
// of a 1485-patch CMYK target at 300, 600 and 1200 dpi, on A4 and on the Desk paper
// (500 x 235 mm), as TIFF (8 bits) and DCS, painted in bands (the writers' way) and, for
// comparison, as one whole-page band; PDF at 300 dpi on A4. Every figure comes from a
// child process of its own (this program run with "--run FORMAT PAPER DPI MODE"), so the
// peak is that run's alone; "base" is the peak of a child that writes the page at 10 dpi.
// Banded and whole-page files of a run are compared byte for byte. Figures are printed,
// never asserted.
#include "ColorUtil.h"
#include "EmbeddedProfiles.h"
#include "PdfPageWriter.h"
#include "PatchPlacement.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "TargetSettings.h"
#include "DCSWriter.h"
#include "PagePainter.h"
#include "TiffWriter.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// User plus system time of the process: on a shared machine the wall clock also counts
// the time other processes had the cores.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

std::unique_ptr<ReferenceFileData> cmykTarget(int count)
{
    auto data = std::make_unique<ReferenceFileData>();
    data->isCMYK = true;
    data->SetCMYKLabDefs();
    for (int i = 0; i < count; ++i) {
        auto *set = new ReferenceFileSet(data.get(), i, false);
        const double v[4] = {double(i % 101), double((i * 7) % 101), double((i * 13) % 101), double((i * 29) % 101)};
        set->SetCMYK(v);
        data->AppendSet(set);
    }
    return data;
}

} // namespace

namespace {

struct RunResult
{
    bool ok = false;
    double wall = 0.0, cpu = 0.0, fileMiB = 0.0, peakMiB = 0.0;
    QByteArray hash;
};

// Child: writes one page (or nothing, FORMAT "none") and prints "wall cpu fileMiB peakMiB hash".
int runOne(const QString &format, const QString &paper, int dpi, bool whole)
{
    if (!ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize())) {
        std::fprintf(stderr, "colour conversion: %s\n", ColorUtil::LastError().c_str());
        return 1;
    }
    // 45 x 33 patches of 4.5 mm with 0.5 mm gaps fit one A4 landscape page.
    TargetSettings settings;
    settings.patchesX = 45;
    settings.patchesY = 33;
    settings.patchCount = 1485;
    settings.numberOfPages = 1;
    settings.patchSizeX = settings.patchSizeY = 4500;
    settings.useRGB = false;
    settings.useCMYK = true;
    settings.resolution = dpi;
    const QString paperName = paper == QStringLiteral("Desk") ? QStringLiteral("Tintoradesk") : QStringLiteral("A4");
    for (PaperSize &p : settings.papers) {
        p.selected = p.name == paperName;
        if (p.selected)
            settings.pageSize = QSizeF(p.width, p.height);
    }
    auto reference = cmykTarget(settings.patchCount);
    PagePainter page(settings);
    page.setScreenSize(QSize(800, 566));
    const PatchPlacement placement = PatchPlacement::compute(settings, *reference, RowByRow);
    placement.applyPrintOrder(*reference);
    page.setupPatches(reference.get(), placement);

    QTemporaryDir tempDir;
    const QString keep = qEnvironmentVariable("BENCH_PAGEWRITER_KEEP");
    const QDir dir(keep.isEmpty() ? tempDir.path() : keep);
    const QString base = dir.filePath(QStringLiteral("bench_%1_%2_%3").arg(paper).arg(dpi).arg(whole ? "whole" : "bands"));
    const bool tiff = format == QStringLiteral("TIFF");
    const bool pdf = format == QStringLiteral("PDF");
    const int repeats = dpi <= 300 && format != QStringLiteral("none") ? 3 : 1;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    bool ok = true;
    QString path, error;
    for (int r = 0; r < repeats && ok && format != QStringLiteral("none"); ++r) {
        if (pdf) {
            PdfPageWriter writer(page);
            ok = writer.write(base);
            error = writer.errorString();
            path = PdfPageWriter::filePath(base);
        } else if (tiff) {
            TiffWriter writer(page, false);
            writer.setBandRows(whole ? writer.imageHeight() : 0);
            ok = writer.writePage(base, 1);
            error = writer.errorString();
            path = TiffWriter::pageFilePath(base, 1);
        } else {
            DCSWriter writer(page);
            // The DCS page height is known at writePage; no page is this tall.
            writer.setBandRows(whole ? 1 << 30 : 0);
            ok = writer.writePage(base, 1);
            error = writer.errorString();
            path = DCSWriter::pageFilePath(base, 1);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
    const double cpu = (cpuSeconds() - cpuStart) / repeats;
    if (!ok) {
        std::fprintf(stderr, "%s %d dpi failed: %s\n", qPrintable(format), dpi, error.toLocal8Bit().constData());
        return 1;
    }
    QByteArray hash = "-";
    double fileMiB = 0.0;
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QCryptographicHash h(QCryptographicHash::Sha256);
            h.addData(&file);
            hash = h.result().toHex().left(16);
        }
        fileMiB = QFileInfo(path).size() / 1048576.0;
        if (keep.isEmpty())
            QFile::remove(path);
    }
    std::printf("%.4f %.4f %.2f %.1f %s\n", wall, cpu, fileMiB, peakMiB(), hash.constData());
    ColorUtil::Shutdown();
    return 0;
}

RunResult spawn(const QString &format, const QString &paper, int dpi, bool whole)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run"), format, paper, QString::number(dpi), whole ? QStringLiteral("whole") : QStringLiteral("bands")});
    RunResult r;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return r;
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 5)
        return r;
    r.ok = true;
    r.wall = f[0].toDouble();
    r.cpu = f[1].toDouble();
    r.fileMiB = f[2].toDouble();
    r.peakMiB = f[3].toDouble();
    r.hash = f[4];
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // DCS headers carry the date: banded and whole-page files must carry the same.
    if (qEnvironmentVariableIsEmpty("SOURCE_DATE_EPOCH"))
        qputenv("SOURCE_DATE_EPOCH", "1700000000");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QStringLiteral("--run"))
        return runOne(args[2], args[3], args[4].toInt(), args[5] == QStringLiteral("whole"));

    const int maxDpi = qEnvironmentVariableIsSet("BENCH_PAGEWRITER_MAXDPI") ? qEnvironmentVariableIntValue("BENCH_PAGEWRITER_MAXDPI") : 1200;
    // Whole-page runs above this many MiB of page image are skipped (default: all run).
    const double wholeLimit = qEnvironmentVariableIsSet("BENCH_PAGEWRITER_WHOLE_MIB") ? qEnvironmentVariableIntValue("BENCH_PAGEWRITER_WHOLE_MIB") : 1e9;
    // The program's own base: the same target written as a 10 dpi page.
    const RunResult base = spawn(QStringLiteral("TIFF"), QStringLiteral("A4"), 10, false);
    const RunResult bare = spawn(QStringLiteral("none"), QStringLiteral("A4"), 300, false);
    if (!base.ok || !bare.ok)
        return 1;
    std::printf("base: peak %.1f MiB writing a 10 dpi TIFF page (%.1f MiB with the page set up and nothing written)\n",
                base.peakMiB, bare.peakMiB);
    std::printf("%-6s %-5s %5s %10s %10s %9s %10s %10s | %10s %10s %10s %s\n", "format", "paper", "dpi", "s/page", "cpu s/page",
                "file MiB", "peak MiB", "over base", "whole s", "whole cpu", "whole peak", "identical");
    bool allIdentical = true;
    for (int dpi : {300, 600, 1200}) {
        if (dpi > maxDpi)
            break;
        for (const char *paper : {"A4", "Desk"}) {
            const double mm[2] = {paper[0] == 'A' ? 297.0 : 500.0, paper[0] == 'A' ? 210.0 : 235.0};
            const double imageMiB = 4.0 * std::trunc(dpi * mm[0] / 25.4) * std::trunc(dpi * mm[1] / 25.4) / 1048576.0;
            for (const char *format : {"TIFF", "DCS", "PDF"}) {
                if (format[0] == 'P' && (dpi != 300 || paper[0] != 'A'))
                    continue;
                const RunResult banded = spawn(QString::fromLatin1(format), QString::fromLatin1(paper), dpi, false);
                if (!banded.ok)
                    return 1;
                std::printf("%-6s %-5s %5d %10.3f %10.3f %9.1f %10.1f %10.1f |", format, paper, dpi, banded.wall, banded.cpu,
                            banded.fileMiB, banded.peakMiB, banded.peakMiB - base.peakMiB);
                if (format[0] != 'P' && imageMiB <= wholeLimit) {
                    const RunResult whole = spawn(QString::fromLatin1(format), QString::fromLatin1(paper), dpi, true);
                    if (!whole.ok)
                        return 1;
                    const bool same = whole.hash == banded.hash;
                    allIdentical = allIdentical && same;
                    std::printf(" %10.3f %10.3f %10.1f %s\n", whole.wall, whole.cpu, whole.peakMiB, same ? "yes" : "NO");
                } else {
                    std::printf(" %10s %10s %10s %s\n", "-", "-", "-", "-");
                }
                std::fflush(stdout);
            }
        }
    }
    std::printf("banded and whole-page files %s\n", allIdentical ? "identical" : "DIFFER");
    return allIdentical ? 0 : 1;
}
