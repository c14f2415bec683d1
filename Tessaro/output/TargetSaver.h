// TargetSaver: the whole save flow of a target, without widgets, so that the main window
// and a batch run share it. It checks the resolution, asks before replacing a saved target,
// writes the page files, the reference in printed order, the preview bitmap and the XML
// target definition, packs them into the target archive, writes the chart descriptions for
// ArgyllCMS beside it (ChartDescription) and reports the outcome, all through the typed
// SaveQuestions.
//
// Glossary: module folder = "Chart" (chart measurement) or "DOC" (digital output control)
// below the application data folder, each with "Targets", "References" and "Previews".
#pragma once

#include "ChartDescription.h"
#include "SaveQuestions.h"
#include "TargetLimits.h"
#include "TargetSession.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

class EntryDeflater;
class SaveTransaction;
class ReferenceFileData;
class SuiteEnvironment;
class PagePainter;
class TargetSettings;

// The save inputs of the form.
using TargetSaveInputs = TargetSaveRequest;

class TargetSaver : public TargetWriter
{
public:
    // The outcome of a save is the session's (TargetSaveResult::Status), named here too.
    using Result = TargetSaveResult::Status;
    static constexpr Result Saved = TargetSaveResult::Saved;
    static constexpr Result InvalidDpi = TargetSaveResult::InvalidDpi;
    static constexpr Result InvalidName = TargetSaveResult::InvalidName;
    static constexpr Result Declined = TargetSaveResult::Declined;
    static constexpr Result Cancelled = TargetSaveResult::Cancelled;
    static constexpr Result Failed = TargetSaveResult::Failed;

    static constexpr int kMinDpi = TargetLimits::kMinDpi;
    static constexpr int kMaxDpi = TargetLimits::kMaxDpi;

    // None of the objects is owned; all must outlive the saver. `painter` paints
    // `reference`'s placed sets and has a screen size (the preview bitmap is painted at it).
    TargetSaver(TargetSettings &settings, ReferenceFileData *reference, const PagePainter *painter,
                const SuiteEnvironment &environment, SaveQuestions &questions);
    // A saver of a session's target (see write()).
    TargetSaver(const PagePainter *painter, SaveQuestions &questions);

    // Saves `session`'s target: its settings, reference and folders, the pages `painter` paints.
    TargetSaveResult write(TargetSession &session, const TargetSaveRequest &request) override;

    // Called with true once the user has confirmed and writing starts, with false when
    // writing is over (before the final box): the window shows its wait cursor in between.
    std::function<void(bool busy)> busyChanged;

    // Runs the flow. Every file is made aside (SaveTransaction) and the target's files are
    // replaced together only when all of them, the archive included, were written
    // completely: a failed or cancelled save leaves the earlier target as it was. Page files
    // and chart descriptions of the target that this save does not write (another page
    // count or format, inks ArgyllCMS has no names for) are removed with the same commit.
    Result save(const TargetSaveInputs &inputs);

    // Validation errors of the target ("title: description"); save() asks before saving
    // them. write() takes them from the session.
    void setValidationErrors(const QStringList &errors) { m_validationErrors = errors; }

    // Whether `fileName` names a page file of target `targetName`: name + "_P" + k +
    // ".tiff" or ".eps" (k = 1, 2, ...), or name + ".pdf".
    static bool isPageFileOf(const QString &fileName, const QString &targetName);

    // The resolution in dots per inch when `text` is a decimal integer in 1..5000.
    static bool parseResolution(const QString &text, int *dpi);

    // Pages painted at once: 0 (the default) for one per core, at most kMaxPagesAtOnce.
    // The files are the same whatever the number.
    static constexpr int kMaxPagesAtOnce = 4;
    void setPagesAtOnce(int pages) { m_pagesAtOnce = std::max(0, pages); }

    // Paths of the last save (empty until known).
    QString targetsFolder() const { return m_targetsFolder; }
    QString definitionPath() const { return m_definitionPath; }
    QString referencePath() const { return m_referencePath; }
    QString previewPath() const { return m_previewPath; }
    QString archivePath() const { return m_archivePath; }
    QStringList pagePaths() const { return m_pagePaths; }
    // The chart descriptions (.ti1, .ti2) when the target's inks have them.
    QStringList chartPaths() const { return m_chartPaths; }
    // What could not be written, one line each.
    QStringList errors() const { return m_errors; }

private:
    Result refuse(Result result, const QString &text);
    // The files of the target made aside and put in place together (save() has checked the
    // inputs, named the files and asked its questions); `replacing`: files of the target
    // are there already.
    Result writeTarget(const TargetSaveInputs &inputs, int resolution, const QString &extension, bool replacing);
    // Why no page file can hold the target's page at `dpi`; empty when one can.
    QString pageSizeProblem(const TargetSaveInputs &inputs, int dpi) const;
    void setBusy(bool busy);
    int pagesAtOnce(int pages) const;
    bool writePages(const QString &stagingBase, bool dcs, bool sixteenBit);
    bool writePdf(const QString &stagingBase);
    void deflateStaged(const QString &stagingBase, const QString &target);
    // The page files and chart descriptions of an earlier save under the target's name that
    // this one does not write.
    void retireStaleFiles();
    bool writeReference();
    // The chart descriptions, from the reference as written (in its printed order).
    void writeChartDescriptions();
    void writePreview();
    void writeDefinition();
    void writeArchive(const QString &extension, const QStringList &stagedPages);
    Result finish();
    // Tells the progress the share of the work done: pages painted (a fraction for pages in
    // the making), page files deflated for the archive, and the small files written (the
    // reference, the chart descriptions, the preview, the definition, the archive's own
    // writing).
    void reportWork(double pagesPainted, int smallFilesDone);
    TargetSaveResult result(Result status) const;
    TargetSettings &settings() const { return *m_settingsRecord; }
    const SuiteEnvironment &environment() const { return *m_environmentOf; }

    TargetSettings *m_settingsRecord;
    ReferenceFileData *m_reference;
    const PagePainter *m_painter;
    const SuiteEnvironment *m_environmentOf;
    SaveQuestions &m_questions;

    QString m_targetsFolder;
    QString m_definitionPath;
    QString m_referencePath;
    QString m_previewPath;
    QString m_archivePath;
    QStringList m_pagePaths;
    QStringList m_chartPaths; // empty when the colorants have no chart description
    QString m_noChartReason;
    ChartDescription::Colorants m_chartColorants = ChartDescription::Colorants::None;
    QStringList m_errors;
    QStringList m_validationErrors;
    std::unique_ptr<ProgressReporter> m_progress;
    EntryDeflater *m_deflater = nullptr; // deflates each page for the archive as it is done
    SaveTransaction *m_transaction = nullptr; // where the files of the running save are made
    int m_steps = 0;
    // The work of a save, for its progress: each page painted and then deflated.
    struct SaveWork
    {
        SaveWork() = default;
        SaveWork(const TargetSaveInputs &inputs, int pageCount);
        int pages = 1;
        int entries = 1;          // files the deflater gets: the pages or the PDF
        double deflateCost = 0.0; // deflating a page, painting one being 1
        double reported = 0.0;
    } m_work;
    int m_pagesAtOnce = 0;
    bool m_busy = false;
};
