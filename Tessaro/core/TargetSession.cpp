// One target being made: settings, reference, findings and placement, without widgets.
#include "TargetSession.h"

#include "EmptyPositions.h"
#include "LabToSpectralUtil.h"
#include "PageLayout.h"
#include "ReferenceFileData.h"
#include "SaveTransaction.h"
#include "StringUtil.h"
#include "TargetDefinitionReader.h"
#include "TargetLimits.h"
#include "Units.h"
#include "UserSettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

const QLatin1String kTempSuffix(".temp");

// Base name of a reference; a ".temp" working copy is named after the file it copies.
QString referenceBaseName(QString path)
{
    if (path.endsWith(kTempSuffix))
        path.chop(kTempSuffix.size());
    return QFileInfo(path).completeBaseName();
}

QString millimetrePair(double x, double y)
{
    return QString::asprintf("%.2fx%.2f", Units::MillimetresFromMicrometres(x), Units::MillimetresFromMicrometres(y)).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Whether two sets of files of `kind`'s colour space print the same: the device values of
// the groups such a file holds, to the writer's precision.
bool sameDeviceValues(const ReferenceFileData &kind, const ReferenceFileSet &a, const ReferenceFileSet &b)
{
    auto same = [](const double *x, const double *y, int n) {
        for (int i = 0; i < n; ++i)
            if (!(std::fabs(x[i] - y[i]) < 1e-4))
                return false;
        return true;
    };
    if (kind.isRGB && !same(a.GetValuesRGB(), b.GetValuesRGB(), 3))
        return false;
    if ((kind.isCMYK || kind.extraChannelCount > 0) && !same(a.GetValuesCMYK(), b.GetValuesCMYK(), 4))
        return false;
    return same(a.GetValuesNColor(), b.GetValuesNColor(), std::min<int>(kind.extraChannelCount, ReferenceFileData::kMaxChannels));
}

} // namespace

TargetSession::TargetSession(const SuiteEnvironment &environment) : m_environment(environment)
{}

TargetSession::~TargetSession() = default;

void TargetSession::start()
{
    recoverInterruptedSaves();
    restoreUserSettings();
    // Selects the restored instrument: its defaults, papers and the first refresh.
    applyMode();
}

void TargetSession::restoreUserSettings()
{
    UserSettingsFile::restore(m_settings, m_environment);
    // A verification frame is made for one target on purpose (the command line's option, a
    // reopened target); the window has no box to switch it on, so one that an older settings
    // file remembers is not applied.
    m_settings.verificationPatches = false;
    m_instrument = InstrumentCatalogue::restoreSelection(m_settings);
    // The restore switched the record to Advanced mode with all instrument flags.
    if (m_instrument == DevOption::Custom)
        m_aperturesEnabled = true;
    m_papers.adoptSelectedPaper();
    InstrumentCatalogue::updateMinimumPatchSize(m_settings);
    m_easyMode = !m_settings.advancedMode;
}

void TargetSession::recoverInterruptedSaves() const
{
    for (int module : {SuiteEnvironment::eModuleChart, SuiteEnvironment::eModuleDOC}) {
        const QString folder = m_environment.appDataFolder() + QLatin1Char('/') + SuiteEnvironment::moduleName(module);
        if (QFileInfo(folder).isDir())
            SaveTransaction::recover(folder, nullptr);
    }
}

bool TargetSession::saveUserSettings() const
{
    return UserSettingsFile::save(m_settings, m_environment);
}

void TargetSession::setEasyMode(bool easy)
{
    m_easyMode = easy;
    m_settings.advancedMode = !easy;
}

QString TargetSession::modeQuestionTitle()
{
    return tr("Unsaved changes");
}

QString TargetSession::easyModeQuestionText()
{
    return tr("If you switch from Advanced to Easy mode, the Custom settings will be lost!\nWould you like to "
              "continue and loose all these changes?");
}

QList<InstrumentEntry> TargetSession::instrumentEntries() const
{
    // Without a reference the list is the full one the window starts with.
    return InstrumentCatalogue::entries(!hasReference() || !m_easyMode);
}

void TargetSession::applyMode()
{
    if (hasReference()) {
        m_papers.ResetPaperSizeSettings(m_instrument);
        if (m_easyMode && m_instrument == DevOption::Custom) {
            // Custom leaves the list; the entry before it becomes current.
            const QList<InstrumentEntry> entries = InstrumentCatalogue::entries(false);
            if (!entries.isEmpty())
                selectInstrument(entries.last().option);
        }
    }
    selectInstrument(m_instrument);
}

const InstrumentControls &TargetSession::selectInstrument(DevOption option)
{
    m_instrument = option;
    m_controls = InstrumentCatalogue::applyDefaults(m_settings, option);
    m_papers.ResetPaperSizeSettings(option);
    // The paper may have stayed current, with borders taken under another instrument.
    m_papers.keepMinimumBorders();
    refresh();
    return m_controls;
}

QString TargetSession::spectralLibraryPath() const
{
    const QString folder = m_environment.appDataFolder();
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(LabToSpectralUtil::LibraryFileName());
    if (QFileInfo::exists(path))
        return path;
    // A new user gets the library that ships with the program; a file already there,
    // readable or not, is never replaced.
    QFile shipped(QStringLiteral(":/Spectral/MulticolorReference.txt"));
    if (!QDir().mkpath(folder) || !shipped.open(QIODevice::ReadOnly))
        return path;
    QSaveFile installed(path);
    if (installed.open(QIODevice::WriteOnly)) {
        installed.write(shipped.readAll());
        installed.commit();
    }
    return path;
}

bool TargetSession::initSpectralModel(ReferenceFileData &data, SessionQuestions &questions) const
{
    const QByteArray path = QFile::encodeName(spectralLibraryPath());
    if (data.InitSpectralModel(path.toStdString()))
        return true;
    questions.warning(QString::fromLatin1(SuiteEnvironment::SuiteDisplayName),
                      QCoreApplication::translate("LabToSpectralUtil", "Unable to load the ") +
                          QString::fromLatin1(LabToSpectralUtil::LibraryFileName()) +
                          QCoreApplication::translate("LabToSpectralUtil", " file"));
    return false;
}

QString TargetSession::loadErrorTitle()
{
    return tr("Reference file error");
}

QString TargetSession::loadErrorMessage(LoadStatus status) const
{
    const QString text = loadErrorText(status);
    return m_loadReason.isEmpty() || text.isEmpty() ? text : text + QStringLiteral("\n\n") + m_loadReason;
}

QString TargetSession::loadErrorText(LoadStatus status)
{
    switch (status) {
    case LoadStatus::Unreadable: return tr("Failed to load reference file.\nWrong file format.");
    case LoadStatus::NoColourValues: return tr("The selected reference file contains no RGB, CMYK or N-color values.");
    case LoadStatus::Loaded:
    case LoadStatus::Cancelled: break;
    }
    return QString();
}

TargetSession::LoadStatus TargetSession::readReference(const QString &path, bool vertical, SessionQuestions &questions,
                                                       std::unique_ptr<ReferenceFileData> &data)
{
    data = std::make_unique<ReferenceFileData>(ReferenceFlavour::Application);
    m_loadReason.clear();
    // The file system's own encoding, so paths outside Latin-1 open as well.
    if (!data->loadReferenceFileData(nullptr, QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(),
                                     vertical)) {
        m_loadReason = QString::fromStdString(data->loadError);
        return LoadStatus::Unreadable;
    }
    if (!data->isRGB && !data->isCMYK && data->extraChannelCount <= 0) {
        m_loadReason = QString::fromStdString(data->loadError);
        return LoadStatus::NoColourValues;
    }
    if (data->extraChannelCount > 0 || data->isCMYK)
        initSpectralModel(*data, questions);
    return LoadStatus::Loaded;
}

void TargetSession::takeReference(std::unique_ptr<ReferenceFileData> data, const QString &path)
{
    m_reference = std::move(data);
    m_referencePath = path;
    m_settings.referenceFile = path;
    m_settings.pageReferenceOverride.clear();
    // Fields are set as they are; the refresh at the end sees the whole reference.
    m_settings.targetName = referenceBaseName(path).left(TargetLimits::kTargetNameLength);
    m_reference->RandomizeData(m_settings.random);
    const bool nColor = m_reference->extraChannelCount > 0;
    m_settings.useRGB = m_reference->isRGB;
    m_settings.useCMYK = m_reference->isCMYK && !nColor;
    m_settings.useNColor = nColor;
    m_settings.patchCount = m_reference->GetSetCount();
    refresh();
}

TargetSession::LoadStatus TargetSession::loadReference(const QString &path, bool reset, SessionQuestions &questions)
{
    std::unique_ptr<ReferenceFileData> data;
    const LoadStatus status = readReference(path, m_readVertically, questions, data);
    if (status != LoadStatus::Loaded)
        return status;
    if (reset) {
        if (!data->isRGB && data->GetBlackChannel() == -1) {
            const std::optional<int> percent = questions.blackInkPercent(kBlackInkPreset);
            if (!percent)
                return LoadStatus::Cancelled;
            data->blackInkPercent = *percent;
        }
        resetToDefault();
    } else if (m_reference) {
        // A reload of the same target (vertical reading, channel colours) keeps the answer
        // given to the black ink question instead of the preset.
        data->blackInkPercent = m_reference->blackInkPercent;
    }
    takeReference(std::move(data), path);
    return LoadStatus::Loaded;
}

bool TargetSession::isDefinitionPath(const QString &path)
{
    return path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive);
}

TargetSession::LoadStatus TargetSession::loadDefinition(const QString &path, SessionQuestions &questions)
{
    m_loadReason.clear();
    TargetSettings saved = m_settings;
    TargetDefinitionReader::Definition definition;
    QString error;
    if (!TargetDefinitionReader::read(QDir::toNativeSeparators(path), saved, definition, &error)) {
        m_loadReason = error;
        return LoadStatus::Unreadable;
    }
    QDir module = QFileInfo(path).absoluteDir();
    module.cdUp();
    const QString reference = module.filePath(definition.referenceFile);
    if (!QFileInfo(reference).isFile()) {
        m_loadReason = tr("%1: the reference saved with the target, %2, is missing.")
                           .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(reference));
        return LoadStatus::Unreadable;
    }

    // The saved reference lists every position of the pages up to the last printed one; the
    // empty positions are filler rows, and with a verification frame the frame's patches are
    // rows of their own. Where each printed set stood is checked against the placement of
    // the saved layout before the session is touched.
    std::vector<int> printedAt;
    {
        ReferenceFileData probe(ReferenceFlavour::Application);
        if (probe.loadReferenceFileData(nullptr, QFile::encodeName(reference).constData(), false)) {
            QString why;
            if (!findPrintedPositions(probe, saved, definition.numberOfPatches, printedAt, why)) {
                m_loadReason = tr("%1: the saved reference %2 cannot make the target again: %3.")
                                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(reference), why);
                return LoadStatus::Unreadable;
            }
        }
    }

    // The saved reference lists the sets in printed order.
    std::unique_ptr<ReferenceFileData> data;
    const LoadStatus status = readReference(reference, false, questions, data);
    if (status != LoadStatus::Loaded)
        return status;
    if (m_reference)
        data->blackInkPercent = m_reference->blackInkPercent;
    m_settings.random = false;
    m_readVertically = false;
    takeReference(std::move(data), reference);
    keepPrintedSets(printedAt);
    // The pages name the file the target was first made from, as they did then.
    m_settings.pageReferenceOverride = QString::fromStdString(m_reference->SourceReferenceProperty());

    // Mode and instrument first: their defaults are then replaced by what was saved. The
    // order of the sets is in the saved reference already: "random" is kept, not applied.
    setEasyMode(!saved.advancedMode);
    selectInstrument(InstrumentCatalogue::selectionForFlags(saved));
    TargetSettings &s = m_settings;
    TargetDefinitionReader::copyRestored(saved, s);

    // The paper of the saved size, added to the list when the list has none.
    int paper = -1;
    for (int i = 0; i < s.papers.size() && paper < 0; ++i)
        if (s.papers[i].width == int(saved.pageSize.width()) && s.papers[i].height == int(saved.pageSize.height()))
            paper = i;
    if (paper < 0) {
        PaperSize added;
        added.name = tr("Saved target");
        added.width = int(saved.pageSize.width());
        added.height = int(saved.pageSize.height());
        PaperCatalogue::addPaper(s, added);
        m_papers.adoptSelectedPaper();
        for (int i = 0; i < s.papers.size() && paper < 0; ++i)
            if (s.papers[i] == added)
                paper = i;
    }
    m_papers.selectPaper(paper);
    s.pageSize = saved.pageSize;
    m_papers.takeBorders(saved.borderLeft, saved.borderTop, saved.borderRight, saved.borderBottom);

    s.targetVersion = saved.targetVersion.left(TargetLimits::kVersionLength);
    s.printerMedia = saved.printerMedia.left(TargetLimits::kPrinterMediaLength);
    refresh();
    // Inside a frame the sets were kept in the order they fill the inner cells.
    const bool restored = s.hasVerificationFrame() || restoreSetOrder(printedAt);
    refresh();
    // The layout is made again from the saved settings; should it come out otherwise, the
    // operator hears it rather than printing a target that differs from the measured one.
    if (!restored || s.patchesX != saved.patchesX || s.patchesY != saved.patchesY ||
        s.numberOfPages != saved.numberOfPages)
        questions.warning(loadErrorTitle(),
                          tr("%1 is not made again as it was saved: it was %2x%3 patches on %4 page(s), it is now "
                             "%5x%6 on %7.")
                              .arg(QDir::toNativeSeparators(path))
                              .arg(saved.patchesX)
                              .arg(saved.patchesY)
                              .arg(saved.numberOfPages)
                              .arg(s.patchesX)
                              .arg(s.patchesY)
                              .arg(s.numberOfPages));
    return LoadStatus::Loaded;
}

bool TargetSession::findPrintedPositions(ReferenceFileData &saved, const TargetSettings &layout, int patchCount,
                                         std::vector<int> &printedAt, QString &why)
{
    printedAt.clear();
    if (layout.hasVerificationFrame())
        return findFramedPositions(saved, layout, printedAt, why);
    std::vector<bool> empty;
    std::string reason;
    if (!EmptyPositions::Find(saved, layout.patchesX, layout.patchesY, patchCount, empty, reason)) {
        why = QString::fromStdString(reason);
        return false;
    }
    for (int q = 0; q < saved.GetSetCount(); ++q)
        if (!empty[static_cast<std::size_t>(q)])
            printedAt.push_back(q);
    // The saved layout's placement must put one set at each of these positions.
    TargetSettings settings = layout;
    settings.patchCount = static_cast<int>(printedAt.size());
    const PatchPlacement placement = PatchPlacement::compute(settings, saved, PatchPlacement::orderFlags(settings));
    std::vector<bool> placed(static_cast<std::size_t>(std::max(placement.printOrderSize(), 0L)), false);
    for (const PlacedSet &p : placement.placed()) {
        const long slot = p.col + static_cast<long>(placement.columns()) * p.row;
        if (slot >= 0 && slot < static_cast<long>(placed.size()))
            placed[static_cast<std::size_t>(slot)] = true;
    }
    for (int q : printedAt)
        if (q >= static_cast<int>(placed.size()) || !placed[static_cast<std::size_t>(q)]) {
            why = tr("its set %1 stands at a position that the saved layout of %2x%3 patches on %4 page(s) leaves "
                     "empty")
                      .arg(q + 1)
                      .arg(layout.patchesX)
                      .arg(layout.patchesY)
                      .arg(layout.numberOfPages);
            return false;
        }
    return true;
}

bool TargetSession::findFramedPositions(const ReferenceFileData &saved, const TargetSettings &layout,
                                        std::vector<int> &printedAt, QString &why)
{
    // The definition counts every row; the reference says how many are patches.
    const std::optional<std::string> inside = saved.HeaderProperty(ReferenceFileData::kPatchesInsideFrameKeyword);
    double number = -1;
    if (!inside || !StringUtil::ParseNumber(*inside, number) || !(number >= 0 && number <= saved.GetSetCount()) ||
        number != std::trunc(number)) {
        why = tr("it does not say how many of its rows are patches inside the verification frame (%1)")
                  .arg(QLatin1String(ReferenceFileData::kPatchesInsideFrameKeyword));
        return false;
    }
    const int patchCount = static_cast<int>(number);
    const long cells = static_cast<long>(layout.patchesX) * layout.patchesY * layout.numberOfPages;
    if (saved.GetSetCount() != cells) {
        why = tr("it holds %1 sets, but %2x%3 patches on %4 page(s) with verification patches are %5")
                  .arg(saved.GetSetCount())
                  .arg(layout.patchesX)
                  .arg(layout.patchesY)
                  .arg(layout.numberOfPages)
                  .arg(cells);
        return false;
    }
    // The same frame around as many stand-in patches, placed as the saved layout places them:
    // the cells of the patches, in the order they were filled, and the frame's own values.
    ReferenceFileData model(ReferenceFlavour::Application);
    model.isCMYK = saved.isCMYK;
    model.isRGB = saved.isRGB;
    model.extraChannelCount = saved.extraChannelCount;
    for (int i = 0; i < patchCount; ++i)
        model.AppendSet(new ReferenceFileSet(&model, i, false));
    model.AddVerificationFrame(true, layout.patchesX, layout.patchesY, layout.numberOfPages);
    TargetSettings settings = layout;
    settings.patchCount = patchCount;
    const PatchPlacement placement = PatchPlacement::compute(settings, model, PatchPlacement::orderFlags(settings));
    for (const PlacedSet &p : placement.placed()) {
        const long slot = p.col + static_cast<long>(placement.columns()) * p.row;
        if (!p.set || slot < 0 || slot >= cells)
            continue;
        if (!p.set->IsVerification()) {
            printedAt.push_back(static_cast<int>(slot));
            continue;
        }
        const ReferenceFileSet &row = *saved.GetSet(static_cast<int>(slot));
        if (!sameDeviceValues(model, *p.set, row)) {
            const bool white = model.isRGB ? p.set->GetValuesRGB()[0] > 0 : p.set->IsPaperWhite();
            why = tr("its set %1 stands where the verification frame of the saved layout has a %2 patch, and "
                     "holds other values")
                      .arg(slot + 1)
                      .arg(white ? tr("white") : tr("dark"));
            return false;
        }
    }
    if (static_cast<int>(printedAt.size()) != patchCount) {
        why = tr("the saved layout of %1x%2 patches on %3 page(s) has room for %4 patches inside its verification "
                 "frame, the target %5")
                  .arg(layout.patchesX)
                  .arg(layout.patchesY)
                  .arg(layout.numberOfPages)
                  .arg(printedAt.size())
                  .arg(patchCount);
        return false;
    }
    return true;
}

void TargetSession::keepPrintedSets(const std::vector<int> &printedAt)
{
    ReferenceFileData &ref = *m_reference;
    std::vector<std::unique_ptr<ReferenceFileSet>> kept;
    kept.reserve(printedAt.size());
    for (int q : printedAt)
        if (q < ref.GetSetCount())
            kept.push_back(std::move(ref.sets[static_cast<std::size_t>(q)]));
    ref.sets = std::move(kept);
    m_settings.patchCount = ref.GetSetCount();
}

bool TargetSession::restoreSetOrder(const std::vector<int> &printedAt)
{
    // Set j was printed at position printedAt[j]. The placement puts the set of rank
    // printOrder[q] at position q, so set j takes rank printOrder[printedAt[j]].
    ReferenceFileData &ref = *m_reference;
    const int n = ref.GetSetCount();
    const std::vector<int32_t> &order = ref.printOrder;
    if (static_cast<int>(printedAt.size()) != n)
        return false;
    std::vector<int> rank(static_cast<std::size_t>(n), -1);
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    for (int j = 0; j < n; ++j) {
        const int q = printedAt[static_cast<std::size_t>(j)];
        const int32_t r = q < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(q)] : -1;
        if (r < 0 || r >= n || used[static_cast<std::size_t>(r)])
            return false; // not one place per set: the file order stays
        used[static_cast<std::size_t>(r)] = true;
        rank[static_cast<std::size_t>(j)] = r;
    }
    std::vector<std::unique_ptr<ReferenceFileSet>> fileOrder = std::move(ref.sets);
    ref.sets.clear();
    ref.sets.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        ref.sets[static_cast<std::size_t>(rank[static_cast<std::size_t>(j)])] = std::move(fileOrder[static_cast<std::size_t>(j)]);
    return true;
}

QString TargetSession::colourSpaceText() const
{
    const ReferenceFileData *r = m_reference.get();
    if (!r)
        return tr("none");
    if (r->isRGB)
        return QStringLiteral("RGB");
    if (r->extraChannelCount > 0)
        return (r->isCMYK ? QStringLiteral("CMYK + ") : QString()) + QStringLiteral("NColor: ") +
               QString::number(r->extraChannelCount);
    if (r->isCMYK)
        return QStringLiteral("CMYK");
    return tr("none");
}

bool TargetSession::needsDcs() const
{
    return m_reference && m_reference->extraChannelCount > 0 && !m_reference->isCMYK;
}

void TargetSession::resetToDefault()
{
    PageLayout::resetToDefault(m_settings, m_instrument);
}

void TargetSession::setRandom(bool on)
{
    m_settings.random = on;
    if (m_reference)
        m_reference->RandomizeData(on);
    refresh();
}

void TargetSession::setOption(bool TargetSettings::*option, bool on)
{
    m_settings.*option = on;
    refresh();
}

void TargetSession::setAperture(InstrumentCatalogue::Aperture aperture, bool on)
{
    InstrumentCatalogue::setAperture(m_settings, aperture, on);
    refresh();
}

bool TargetSession::setAutopositioningBorders(bool on)
{
    const bool separatorsEnabled = InstrumentCatalogue::setAutopositioningBorders(m_settings, on);
    refresh();
    return separatorsEnabled;
}

void TargetSession::setTargetName(const QString &text)
{
    m_settings.targetName = text.left(TargetLimits::kTargetNameLength);
    refresh();
}

void TargetSession::setTargetVersion(const QString &text)
{
    m_settings.targetVersion = text.left(TargetLimits::kVersionLength);
    refresh();
}

void TargetSession::setPrinterMedia(const QString &text)
{
    m_settings.printerMedia = text.left(TargetLimits::kPrinterMediaLength);
    refresh();
}

void TargetSession::edit(const std::function<void(TargetSettings &)> &change)
{
    change(m_settings);
    refresh();
}

void TargetSession::refresh()
{
    PageLayout::runLayout(m_settings, 0);
    m_findings = LayoutValidation::findings(m_settings, hasReference());
    if (m_reference && hasReference()) {
        m_orderFlags = PatchPlacement::orderFlags(m_settings);
        m_reference->AddVerificationFrame(m_settings.hasVerificationFrame(), m_settings.patchesX, m_settings.patchesY,
                                          m_settings.numberOfPages);
        m_placement = PatchPlacement::compute(m_settings, *m_reference, m_orderFlags);
        m_placement.applyPrintOrder(*m_reference);
    }
    emit changed();
}

QString TargetSession::patchCountText() const
{
    return QStringLiteral("%1x%2").arg(m_settings.patchesX).arg(m_settings.patchesY);
}

QString TargetSession::patchSizeText() const
{
    return millimetrePair(m_settings.patchSizeX, m_settings.patchSizeY);
}

QString TargetSession::separatorText() const
{
    return millimetrePair(m_settings.patchMarginX, m_settings.patchMarginY);
}

TargetSaveResult TargetSession::save(const TargetSaveRequest &request, TargetWriter &writer)
{
    return writer.write(*this, request);
}
