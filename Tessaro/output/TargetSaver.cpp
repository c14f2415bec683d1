// The save flow of a target and its non-interactive question answerer.
#include "TargetSaver.h"

#include "ChartDescription.h"
#include "FileOperations.h"
#include "FixedText.h"
#include "ReferenceFileData.h"
#include "ReferenceWriter.h"
#include "SuiteEnvironment.h"
#include "TargetDate.h"
#include "TargetSettings.h"
#include "Units.h"
#include "DCSWriter.h"
#include "EntryDeflater.h"
#include "PdfPageWriter.h"
#include "PreviewBitmap.h"
#include "SaveTransaction.h"
#include "SpeedMechanisms.h"
#include "TargetPackage.h"
#include "PagePainter.h"
#include "TiffWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <cstdio>
#include <optional>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TargetSaver", text);
}

QString saveTitle()
{
    return tr("Save target");
}

// The folder a module path would have had, for messages about folders that could not be
// made.
QString intendedFolder(const SuiteEnvironment &environment, int module, const char *sub)
{
    return QDir::toNativeSeparators(environment.appDataFolder() + QLatin1Char('/') +
                                    SuiteEnvironment::moduleName(module) + QLatin1Char('/') +
                                    QLatin1String(sub));
}

// "Cannot create the folder <folder>: <why>" for a module folder that could not be made.
QString folderFailure(const SuiteEnvironment &environment, int module, const char *sub)
{
    const QString folder = intendedFolder(environment, module, sub);
    const std::string why = FileOperations::MakeFolder(QFile::encodeName(QDir::fromNativeSeparators(folder)).toStdString());
    return why.empty() ? tr("Cannot create the folder %1.").arg(folder)
                       : tr("Cannot create the folder %1: %2.").arg(folder, QString::fromLocal8Bit(why.c_str()));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Where the page file `target` is made before it moves into place: in the folder of
// `stagingBase` (the staging folder and the target name), under the target's file name.
QString stagedPath(const QString &stagingBase, const QString &target)
{
    return QFileInfo(stagingBase).path() + QLatin1Char('/') + QFileInfo(target).fileName();
}

} // namespace

TargetSaver::TargetSaver(TargetSettings &settings, ReferenceFileData *reference, const PagePainter *painter,
                         const SuiteEnvironment &environment, SaveQuestions &questions)
    : m_settingsRecord(&settings),
      m_reference(reference),
      m_painter(painter),
      m_environmentOf(&environment),
      m_questions(questions)
{
}

TargetSaver::TargetSaver(const PagePainter *painter, SaveQuestions &questions)
    : m_settingsRecord(nullptr),
      m_reference(nullptr),
      m_painter(painter),
      m_environmentOf(nullptr),
      m_questions(questions)
{}

TargetSaveResult TargetSaver::write(TargetSession &session, const TargetSaveRequest &request)
{
    m_settingsRecord = &session.liveRecord();
    m_reference = session.reference();
    m_environmentOf = &session.environment();
    m_validationErrors.clear();
    for (const ValidationFinding &finding : session.findings()) {
        if (finding.kind == ValidationFinding::eError)
            m_validationErrors.append(finding.titledText());
    }
    return result(save(request));
}

TargetSaveResult TargetSaver::result(Result status) const
{
    TargetSaveResult r;
    r.status = status;
    r.errors = m_errors;
    r.targetsFolder = m_targetsFolder;
    r.pagePaths = m_pagePaths;
    r.referencePath = m_referencePath;
    r.previewPath = m_previewPath;
    r.definitionPath = m_definitionPath;
    r.archivePath = m_archivePath;
    r.chartPaths = m_chartPaths;
    r.noChartReason = m_noChartReason;
    return r;
}

bool TargetSaver::parseResolution(const QString &text, int *dpi)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < kMinDpi || value > kMaxDpi)
        return false;
    if (dpi)
        *dpi = value;
    return true;
}

TargetSaver::Result TargetSaver::refuse(Result result, const QString &text)
{
    m_questions.refused(saveTitle(), text);
    return result;
}

void TargetSaver::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busyChanged)
        busyChanged(busy);
}

TargetSaver::Result TargetSaver::save(const TargetSaveInputs &inputs)
{
    if (!m_settingsRecord || !m_environmentOf)
        return Failed;
    m_targetsFolder.clear();
    m_definitionPath.clear();
    m_referencePath.clear();
    m_previewPath.clear();
    m_archivePath.clear();
    m_pagePaths.clear();
    m_chartPaths.clear();
    m_noChartReason.clear();
    m_errors.clear();

    int resolution = 0;
    if (!parseResolution(inputs.dpiText, &resolution))
        return refuse(InvalidDpi, tr("Please enter a valid dpi value between 1 and 5000."));

    const QString name = settings().targetName;
    // Every file is named folder + "/" + name + ending.
    switch (TargetLimits::targetNameFault(name)) {
    case TargetLimits::NameFault::None: break;
    case TargetLimits::NameFault::Empty: return refuse(InvalidName, tr("Please enter a name for the target."));
    case TargetLimits::NameFault::Separator:
        return refuse(InvalidName, tr("The target name must not contain \"/\" or \"\\\"."));
    case TargetLimits::NameFault::ControlCharacter:
        return refuse(InvalidName, tr("The target name must not contain control characters (line ends, tabs)."));
    }

    if (!m_reference || !m_painter) {
        m_questions.failed(saveTitle(), tr("There is no target to save. Please open a reference file first."));
        return Failed;
    }

    const int module = inputs.docModule ? SuiteEnvironment::eModuleDOC : SuiteEnvironment::eModuleChart;
    m_targetsFolder = environment().targetsFolder(module);
    if (m_targetsFolder.isEmpty()) {
        m_errors.append(folderFailure(environment(), module, "Targets"));
        return finish();
    }

    if (!m_validationErrors.isEmpty() &&
        !m_questions.saveWithErrors(saveTitle(), tr("The target has validation errors:\n\n%1\n\nDo you want to save it anyway?")
                                                     .arg(m_validationErrors.join(QLatin1Char('\n')))))
        return Cancelled;

    // Every file the save makes, under its final name.
    const QString moduleFolder = QFileInfo(m_targetsFolder).path();
    const QString extension = inputs.pdf ? QStringLiteral(".pdf") : inputs.dcs ? QStringLiteral(".eps") : QStringLiteral(".tiff");
    const QString basePath = m_targetsFolder + QLatin1Char('/') + name;
    if (inputs.pdf)
        m_pagePaths.append(PdfPageWriter::filePath(basePath));
    else
        for (int k = 1; k <= settings().numberOfPages; ++k)
            m_pagePaths.append(inputs.dcs ? DCSWriter::pageFilePath(basePath, k) : TiffWriter::pageFilePath(basePath, k));
    const QString referencesFolder = environment().referencesFolder(module);
    const QString previewsFolder = environment().previewsFolder(module);
    if (referencesFolder.isEmpty())
        m_errors.append(folderFailure(environment(), module, "References"));
    if (previewsFolder.isEmpty())
        m_errors.append(folderFailure(environment(), module, "Previews"));
    if (!m_errors.isEmpty())
        return finish();
    m_referencePath = referencesFolder + QLatin1Char('/') + name + QStringLiteral(".ref");
    m_previewPath = previewsFolder + QLatin1Char('/') + name + QStringLiteral(".bmp");
    m_definitionPath = m_targetsFolder + QLatin1Char('/') + name + QStringLiteral(".xml");
    m_archivePath = m_targetsFolder + QLatin1Char('/') + name + QStringLiteral(".zip");
    // Chart descriptions for ArgyllCMS when the page files print RGB or CMYK; for other inks
    // the message of the save says why there are none.
    m_chartColorants = ChartDescription::printedColorants(*m_reference, inputs.dcs && !inputs.pdf);
    if (m_chartColorants != ChartDescription::Colorants::None) {
        m_chartPaths = QStringList{basePath + QStringLiteral(".ti1"), basePath + QStringLiteral(".ti2")};
    } else {
        const int inks = ChartDescription::inkCount(*m_reference);
        m_noChartReason = tr("No chart description for ArgyllCMS (.ti1, .ti2): they are made for RGB and CMYK "
                             "targets, and this target prints %1.")
                              .arg(inks == 1 ? tr("1 ink") : tr("%1 inks").arg(inks));
    }

    // A page no page file can hold is refused before any work (it would be painted for hours
    // and then fail).
    const QString pageProblem = pageSizeProblem(inputs, resolution);
    if (!pageProblem.isEmpty()) {
        m_errors.append(pageProblem);
        return finish();
    }

    // A save that stopped before leaves its files aside: it is finished first, so this one
    // replaces a whole target.
    QString recovery;
    if (!SaveTransaction::recover(moduleFolder, &recovery)) {
        m_errors.append(recovery);
        return finish();
    }

    // Any file of the target already there is replaced only when the user agrees; a folder
    // of the target's file names is never replaced.
    bool exists = false;
    for (const QString &path :
         m_pagePaths + QStringList{m_referencePath, m_previewPath, m_definitionPath, m_archivePath} + m_chartPaths) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            m_errors.append(tr("Cannot replace %1: it is a folder.").arg(native(path)));
        exists = exists || info.exists() || info.isSymLink();
    }
    if (!m_errors.isEmpty())
        return finish();
    if (exists && !m_questions.overwrite(saveTitle(), tr("The selected target name already exists. Do you want to overwrite?")))
        return Declined;
    return writeTarget(inputs, resolution, extension, exists);
}

TargetSaver::Result TargetSaver::writeTarget(const TargetSaveInputs &inputs, int resolution, const QString &extension,
                                             bool replacing)
{
    const QString name = settings().targetName;
    const QString moduleFolder = QFileInfo(m_targetsFolder).path();
    setBusy(true);
    const int previousResolution = settings().resolution;
    const QString previousComment = settings().comment;
    settings().resolution = resolution;
    settings().comment = inputs.comment;

    // Every file is made aside; the target's files change only in the commit below.
    SaveTransaction transaction(moduleFolder);
    QString failure;
    if (!transaction.begin(&failure)) {
        m_errors.append(failure);
        return finish();
    }
    m_transaction = &transaction;
    const auto forgetTransaction = qScopeGuard([this] { m_transaction = nullptr; });
    QStringList stagedPages;
    for (const QString &page : std::as_const(m_pagePaths))
        stagedPages.append(transaction.stagedPath(page));
    const QString stagingBase = QFileInfo(stagedPages.value(0)).path() + QLatin1Char('/') + name;
    // Each page is deflated for the archive while the next one is made. The deflater's thread
    // writes into the staging folder: it is ended before the folder is committed or dropped.
    std::optional<EntryDeflater> deflater;
    if (!SpeedMechanisms::Off("deflate-thread"))
        deflater.emplace(transaction.stagingFolder());
    m_deflater = deflater ? &*deflater : nullptr;
    auto endDeflater = [&] {
        m_deflater = nullptr;
        deflater.reset();
    };
    const auto forgetDeflater = qScopeGuard([this] { m_deflater = nullptr; });
    const int pageSteps = inputs.pdf ? 1 : qMax(0, settings().numberOfPages);
    m_steps = pageSteps + 4; // pages, reference, preview, definition, archive
    m_progress = m_questions.progress(saveTitle(), m_steps);
    m_work = SaveWork(inputs, qMax(1, settings().numberOfPages));

    auto cancelled = [&]() {
        // Nothing under the target's names was touched; the staged files go.
        endDeflater();
        transaction.abort();
        m_progress.reset();
        setBusy(false);
        m_errors.clear();
        m_pagePaths.clear();
        m_chartPaths.clear();
        settings().resolution = previousResolution;
        settings().comment = previousComment;
        return Cancelled;
    };
    const bool complete = inputs.pdf ? writePdf(stagingBase) : writePages(stagingBase, inputs.dcs, inputs.sixteenBit);
    if (!complete || m_progress->cancelled())
        return cancelled();
    reportWork(m_work.pages, 0);

    m_progress->step(pageSteps, tr("Writing the reference file %1").arg(name + QStringLiteral(".ref")));
    if (writeReference())
        writeChartDescriptions();
    reportWork(m_work.pages, 2);
    m_progress->step(pageSteps + 1, tr("Writing the preview bitmap %1").arg(name + QStringLiteral(".bmp")));
    writePreview();
    reportWork(m_work.pages, 3);
    m_progress->step(pageSteps + 2, tr("Writing the target definition %1").arg(name + QStringLiteral(".xml")));
    writeDefinition();
    reportWork(m_work.pages, 4);
    m_progress->step(pageSteps + 3, tr("Writing the archive %1").arg(name + QStringLiteral(".zip")));
    // The pages still being deflated are waited for here, so the bar moves and Cancel
    // works until the archive itself is written.
    while (m_deflater && !m_deflater->waitIdle(std::chrono::milliseconds(20))) {
        reportWork(m_work.pages, 4);
        if (m_progress->cancelled())
            return cancelled();
    }
    if (m_progress->cancelled())
        return cancelled();
    writeArchive(extension, stagedPages);
    reportWork(m_work.pages, 5);
    if (m_progress->cancelled())
        return cancelled();
    endDeflater();
    if (m_errors.isEmpty()) {
        m_progress->uncancellable(tr("Putting the new files of %1 in place of the old ones; this cannot be cancelled").arg(name));
        retireStaleFiles();
        if (!transaction.commit(&failure))
            m_errors.append(failure);
    } else {
        // An archive or file that failed would pass for a complete target: none is moved in.
        transaction.abort();
        m_errors.append(replacing ? tr("Nothing of the target was replaced: the target saved before stays as it was.")
                               : tr("Nothing of the target was saved."));
    }
    m_progress.reset();
    return finish();
}

TargetSaver::SaveWork::SaveWork(const TargetSaveInputs &inputs, int pageCount)
    : pages(pageCount), entries(inputs.pdf ? 1 : pageCount)
{
    // Deflating a page file for the archive against painting the page, as measured at
    // 1200 dpi: DCS plates are stored raw, TIFF pages LZW-compressed (16-bit ones less
    // well), a PDF page holds vectors.
    deflateCost = inputs.pdf ? 0.05 : inputs.dcs ? 1.0 : inputs.sixteenBit ? 0.45 : 0.3;
}

void TargetSaver::reportWork(double pagesPainted, int smallFilesDone)
{
    // Units: painting a page is 1; the reference, the chart descriptions, the preview, the
    // definition and the archive's own writing are 0.01 each.
    constexpr double kSmallFile = 0.01;
    constexpr int kSmallFiles = 5;
    const double deflated = m_deflater ? m_deflater->finishedShare() / m_work.entries : 0.0;
    const double total = m_work.pages * (1.0 + m_work.deflateCost) + kSmallFiles * kSmallFile;
    const double done = std::min<double>(pagesPainted, m_work.pages) +
                        std::min(1.0, deflated) * m_work.pages * m_work.deflateCost + smallFilesDone * kSmallFile;
    m_work.reported = std::max(m_work.reported, std::min(1.0, done / total));
    m_progress->worked(m_work.reported);
}

QString TargetSaver::pageSizeProblem(const TargetSaveInputs &inputs, int dpi) const
{
    const TargetSettings &s = settings();
    // DCS pages are made at pageSize, TIFF and PDF pages at the selected paper: the larger counts.
    const double width = std::max(s.pageSize.width(), s.selectedPaperSize().width()); // um
    const double height = std::max(s.pageSize.height(), s.selectedPaperSize().height());
    const QString size = QStringLiteral("%1 x %2 mm")
                             .arg(Units::MillimetresFromMicrometres(width), 0, 'f', 0)
                             .arg(Units::MillimetresFromMicrometres(height), 0, 'f', 0);
    if (inputs.pdf) {
        // PDF viewers and RIPs take pages up to 14,400 units (200 inches) a side.
        constexpr double kLargestPdfSide = 200.0 * Units::kMillimetresPerInch * Units::kMicrometresPerMillimetre;
        if (width > kLargestPdfSide || height > kLargestPdfSide)
            return tr("The page of %1 is larger than a PDF page can be (5080 mm a side).").arg(size);
        return QString();
    }
    // A raster page file (TIFF, DCS) holds at most 4 GiB of samples.
    const double pixels = std::ceil(Units::PagePixelsFromMicrometres(width, dpi)) *
                          std::ceil(Units::PagePixelsFromMicrometres(height, dpi));
    const int channels = m_reference->isRGB ? 3 : 4 + std::max(0, m_reference->extraChannelCount);
    const double bytes = pixels * channels * (inputs.sixteenBit && !inputs.dcs ? 2 : 1);
    constexpr double kLargestRaster = 4294967296.0;
    if (bytes > kLargestRaster)
        return tr("The page of %1 at %2 dpi is %3 x %4 pixels, %5 GiB of samples; a page file holds at most 4 GiB. "
                  "Choose a lower resolution or a smaller paper.")
            .arg(size)
            .arg(dpi)
            .arg(std::ceil(Units::PagePixelsFromMicrometres(width, dpi)), 0, 'f', 0)
            .arg(std::ceil(Units::PagePixelsFromMicrometres(height, dpi)), 0, 'f', 0)
            .arg(bytes / kLargestRaster * 4.0, 0, 'f', 1);
    return QString();
}

int TargetSaver::pagesAtOnce(int pages) const
{
    const int cores = m_pagesAtOnce > 0 ? m_pagesAtOnce : QThread::idealThreadCount();
    return std::clamp(std::min(cores, kMaxPagesAtOnce), 1, std::max(1, pages));
}

namespace {

// The pages being painted, each on a thread of its own with an idle writer, and collected in
// page order. A page's bytes do not depend on which writer or thread made it.
class PagesInFlight
{
public:
    using WritePage = std::function<bool(BaseImgWriter &, int)>;

    PagesInFlight(const std::vector<std::unique_ptr<BaseImgWriter>> &writers, WritePage writePage)
        : m_writePage(std::move(writePage))
    {
        for (const auto &writer : writers)
            m_idle.push_back(writer.get());
    }
    ~PagesInFlight()
    {
        for (Page &page : m_pages)
            page.thread.join();
    }
    PagesInFlight(const PagesInFlight &) = delete;
    PagesInFlight &operator=(const PagesInFlight &) = delete;

    bool hasIdleWriter() const { return !m_idle.empty(); }
    bool empty() const { return m_pages.empty(); }

    void start(int k)
    {
        BaseImgWriter *writer = m_idle.back();
        m_idle.pop_back();
        writer->beginPage();
        Page &started = m_pages.emplace_back(k, writer);
        started.thread = std::thread([this, &started] {
            started.ok = m_writePage(*started.writer, started.page);
            {
                const std::lock_guard<std::mutex> lock(m_finishedLock);
                started.finished = true;
            }
            m_finishedSignal.notify_all();
        });
    }

    // The pages in flight in pages: a finished one counts 1, one in the making its share.
    double paintedShare() const
    {
        double painted = 0;
        for (const Page &page : m_pages)
            painted += page.finished ? 1.0 : page.writer->pageDone();
        return painted;
    }

    struct Done
    {
        int page;
        bool ok;
        QString error;
    };
    // Waits for the oldest page, calling `poll` every 20 ms meanwhile; a page that is done
    // wakes the wait at once. Its writer is idle again.
    Done collectOldest(const std::function<void()> &poll)
    {
        Page &oldest = m_pages.front();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_finishedLock);
                if (m_finishedSignal.wait_for(lock, std::chrono::milliseconds(20),
                                              [&] { return oldest.finished.load(); }))
                    break;
            }
            poll();
        }
        oldest.thread.join();
        const Done done{oldest.page, oldest.ok, oldest.ok ? QString() : oldest.writer->errorString()};
        m_idle.push_back(oldest.writer);
        m_pages.pop_front();
        return done;
    }

private:
    struct Page
    {
        Page(int k, BaseImgWriter *w) : page(k), writer(w) {}
        int page;
        BaseImgWriter *writer;
        std::thread thread;
        bool ok = false;
        std::atomic<bool> finished{false};
    };
    WritePage m_writePage;
    std::deque<Page> m_pages;
    std::vector<BaseImgWriter *> m_idle;
    std::mutex m_finishedLock;
    std::condition_variable m_finishedSignal;
};

} // namespace

bool TargetSaver::writePages(const QString &stagingBase, bool dcs, bool sixteenBit)
{
    const int pages = static_cast<int>(m_pagePaths.size());
    // Pages are painted at once on the cores, each by a writer of its own, and are announced,
    // collected and deflated in page order. While they are painted the progress is asked
    // every few milliseconds, so its display stays live and a Cancel stops the pages at
    // their next row.
    std::atomic<bool> cancel{false};
    std::vector<std::unique_ptr<BaseImgWriter>> writers;
    for (int i = 0; i < pagesAtOnce(pages); ++i) {
        if (dcs)
            writers.push_back(std::make_unique<DCSWriter>(*m_painter));
        else
            writers.push_back(std::make_unique<TiffWriter>(*m_painter, sixteenBit));
        writers.back()->setCancelFlag(&cancel);
        if (!writers.back()->isValid()) {
            m_errors.append(tr("The page files cannot be written: %1").arg(writers.back()->errorString()));
            return true;
        }
    }
    PagesInFlight inFlight(writers, [&](BaseImgWriter &writer, int k) {
        return dcs ? static_cast<DCSWriter &>(writer).writePage(stagingBase, k)
                   : static_cast<TiffWriter &>(writer).writePage(stagingBase, k);
    });

    bool complete = true;
    int pagesDone = 0;
    auto askProgress = [&] {
        if (cancel.load())
            return;
        reportWork(pagesDone + inFlight.paintedShare(), 0);
        if (m_progress->cancelled()) {
            cancel = true;
            complete = false;
        }
    };
    auto collectOldest = [&] {
        const PagesInFlight::Done done = inFlight.collectOldest(askProgress);
        ++pagesDone;
        // A cancelled save is abandoned, its staged files with it.
        if (cancel.load())
            return;
        const QString &path = m_pagePaths[done.page - 1];
        if (done.ok)
            deflateStaged(stagingBase, path);
        else
            m_errors.append(tr("Cannot write page %1 (%2): %3").arg(done.page).arg(native(path), done.error));
    };

    for (int k = 1; k <= pages && complete; ++k) {
        if (!inFlight.hasIdleWriter())
            collectOldest();
        if (!complete)
            break;
        m_progress->step(k - 1, tr("Writing page %1 of %2: %3")
                                    .arg(k)
                                    .arg(pages)
                                    .arg(QFileInfo(m_pagePaths[k - 1]).fileName()));
        if (m_progress->cancelled()) {
            cancel = true;
            complete = false;
            break;
        }
        inFlight.start(k);
    }
    while (!inFlight.empty())
        collectOldest();
    return complete;
}

bool TargetSaver::writePdf(const QString &stagingBase)
{
    m_progress->step(0, tr("Writing %1 page(s) into %2")
                            .arg(settings().numberOfPages)
                            .arg(QFileInfo(m_pagePaths.front()).fileName()));
    if (m_progress->cancelled())
        return false;
    PdfPageWriter writer(*m_painter);
    bool stopped = false;
    writer.setPageStarted([this, &stopped](int page) {
        reportWork(page - 1, 0);
        stopped = m_progress->cancelled();
        return !stopped;
    });
    if (!writer.isValid())
        m_errors.append(tr("The PDF file cannot be written: %1").arg(writer.errorString()));
    else if (writer.write(stagingBase))
        deflateStaged(stagingBase, m_pagePaths.front());
    else if (stopped)
        return false;
    else
        m_errors.append(tr("Cannot write the PDF file %1: %2").arg(native(m_pagePaths.front()), writer.errorString()));
    return true;
}

void TargetSaver::deflateStaged(const QString &stagingBase, const QString &target)
{
    // The archive knows each page by its staged path, the source it copies.
    if (m_deflater) {
        const QString staged = stagedPath(stagingBase, target);
        m_deflater->add(staged, staged);
    }
}

bool TargetSaver::isPageFileOf(const QString &fileName, const QString &targetName)
{
    if (fileName == targetName + QStringLiteral(".pdf"))
        return true;
    const QString prefix = targetName + QStringLiteral("_P");
    if (!fileName.startsWith(prefix))
        return false;
    QString rest = fileName.mid(prefix.size());
    if (rest.endsWith(QStringLiteral(".tiff")))
        rest.chop(5);
    else if (rest.endsWith(QStringLiteral(".eps")))
        rest.chop(4);
    else
        return false;
    // Page numbers as the writers spell them: 1, 2, ... without leading zeros.
    if (rest.isEmpty() || rest.front() == QLatin1Char('0'))
        return false;
    for (const QChar c : std::as_const(rest)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void TargetSaver::retireStaleFiles()
{
    const QString name = settings().targetName;
    QStringList written;
    for (const QString &path : m_pagePaths + m_chartPaths)
        written.append(QFileInfo(path).fileName());
    QDir folder(m_targetsFolder);
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        const bool chart = file == name + QStringLiteral(".ti1") || file == name + QStringLiteral(".ti2");
        if (!written.contains(file) && (chart || isPageFileOf(file, name)))
            m_transaction->retire(folder.filePath(file));
    }
}

bool TargetSaver::writeReference()
{
    const QString name = settings().targetName;
    settings().referenceFileName = QFileInfo(m_referencePath).fileName();

    ReferenceFileData &ref = *m_reference;
    const auto &clock = environment().platform().now;
    const QDateTime now = clock ? clock() : TargetDateTime();
    // Latin-1 header texts, cut to their fields.
    CopyFixedText(ref.created, now.toString(Qt::TextDate).toLatin1().constData());
    CopyFixedText(ref.originator,
                  (QStringLiteral("QUORVANE Vantrel ") + QLatin1String(SuiteEnvironment::SuiteVersion)).toLatin1().constData());
    CopyFixedText(ref.descriptor, name.toLatin1().constData());
    ref.sourceReference = settings().pageReferenceName().toStdString();

    ref.saveRGB = settings().useRGB;
    ref.saveCMYK = settings().useCMYK || settings().useNColor;
    ref.saveLab = false;
    ref.saveXYZ = false;
    ref.saveGray = false;
    ref.saveNColor = settings().useNColor;
    ref.saveRowLength = settings().patchesX;
    ref.hasSampleID = true;
    ref.hasSampleName = true;
    ref.hasLocation = false;
    ref.hasPage = false;
    ref.setSaveOptions(settings().rowByRow, settings().invertHorizontal, settings().invertVertical, settings().patchesX,
                       settings().patchesY);

    // The file system's own encoding, so the file is found again under its name.
    const QString staged = m_transaction->stagedPath(m_referencePath);
    std::string reason = "no place to make it";
    if (!staged.isEmpty() && WriteReferenceFile(ref, nullptr, QFile::encodeName(staged).constData(), false, &reason))
        return true;
    m_errors.append(
        tr("Cannot write the reference file %1: %2").arg(native(m_referencePath), QString::fromStdString(reason)));
    return false;
}

void TargetSaver::writeChartDescriptions()
{
    if (m_chartPaths.isEmpty())
        return;
    const QString chartNames = native(m_chartPaths.join(QStringLiteral(", ")));
    ReferenceFileData saved(ReferenceFlavour::Application);
    saved.computeLabOnLoad = false;
    ChartDescription chart;
    std::string reason;
    if (!saved.loadReferenceFileData(nullptr, QFile::encodeName(m_transaction->stagedPath(m_referencePath)).constData(),
                                     false))
        reason = "the saved reference does not read: " + saved.loadError;
    else
        chart.takeSavedReference(saved, m_chartColorants, settings().patchesX, settings().patchesY, reason);
    if (!reason.empty()) {
        m_errors.append(
            tr("Cannot write the chart descriptions %1: %2").arg(chartNames, QString::fromStdString(reason)));
        return;
    }
    const std::string texts[] = {chart.cti1(), chart.cti2()};
    for (int i = 0; i < 2; ++i) {
        QSaveFile file(m_transaction->stagedPath(m_chartPaths[i]));
        const QByteArray bytes = QByteArray::fromStdString(texts[i]);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            m_errors.append(
                tr("Cannot write the chart description %1: %2").arg(native(m_chartPaths[i]), file.errorString()));
    }
}

void TargetSaver::writePreview()
{
    settings().previewFile = m_previewPath;
    const QString staged = m_transaction->stagedPath(m_previewPath);
    QString reason = tr("no place to make it");
    if (staged.isEmpty() || !savePreviewBitmap(*m_painter, staged, &reason))
        m_errors.append(tr("Cannot write the preview bitmap %1: %2").arg(native(m_previewPath), reason));
}

void TargetSaver::writeDefinition()
{
    const QString staged = m_transaction->stagedPath(m_definitionPath);
    QString reason = tr("no place to make it");
    if (staged.isEmpty() || !settings().writeTargetDefinition(staged, m_reference->GetSetCount(), &reason))
        m_errors.append(tr("Cannot write the target definition %1: %2").arg(native(m_definitionPath), reason));
}

void TargetSaver::writeArchive(const QString &extension, const QStringList &stagedPages)
{
    if (!m_errors.isEmpty()) {
        // An archive with missing or stale members would pass for a complete target.
        m_errors.append(tr("The archive %1 was not written, because files of the target are missing.")
                            .arg(native(m_archivePath)));
        return;
    }
    const QString staged = m_transaction->stagedPath(m_archivePath);
    TargetPackage package;
    const QList<PackageEntry> entries = TargetPackage::entriesFor(
        settings().targetName, m_transaction->stagedPath(m_referencePath), m_transaction->stagedPath(m_definitionPath),
        stagedPages, extension, m_transaction->stagedPath(m_previewPath));
    if (staged.isEmpty() || !package.write(staged, entries, m_deflater))
        m_errors.append(tr("Cannot write the archive: %1").arg(package.errorString()));
}

TargetSaver::Result TargetSaver::finish()
{
    setBusy(false);
    if (!m_errors.isEmpty()) {
        m_questions.failed(saveTitle(),
                           tr("The target could not be saved completely.\n\n%1").arg(m_errors.join(QLatin1Char('\n'))));
        return Failed;
    }
    QString text = tr("Quorvane target successfully saved.\n") +
                   tr("\nFolder: %1\nArchive: %2").arg(native(m_targetsFolder), native(m_archivePath));
    if (!m_noChartReason.isEmpty())
        text += QLatin1Char('\n') + m_noChartReason;
    m_questions.saved(tr("Tessaro"), text, m_targetsFolder);
    return Saved;
}
