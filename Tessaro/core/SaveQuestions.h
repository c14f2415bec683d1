// SaveQuestions: what a save asks and tells, each by what it is, beside the load's
// SessionQuestions. The window answers with its boxes (BoxSaveQuestions), the command line
// from its options and by printed lines (HeadlessTargetWriter); the save itself knows no
// box or button. Every call carries the title and the text the user is shown.
#pragma once

#include <QString>

#include <memory>

// Progress of a long task while it runs: step k of the task's steps, with what is being
// done, and the share of the whole work done so far. The user may cancel; the task asks
// cancelled() where it can stop cleanly.
class ProgressReporter
{
public:
    virtual ~ProgressReporter() = default;
    // Step `done` (0-based, of the steps the reporter was made for) starts.
    virtual void step(int done, const QString &text) = 0;
    // `fraction` (0..1) of the task's work is done; it never goes down.
    virtual void worked(double fraction) { (void)fraction; }
    // The last part of the task starts, which cannot be cancelled: `text` says what it does
    // and that Cancel no longer works.
    virtual void uncancellable(const QString &text) { (void)text; }
    virtual bool cancelled() const = 0;
};

// A progress nobody sees, and that is never cancelled.
std::unique_ptr<ProgressReporter> SilentProgress();

class SaveQuestions
{
public:
    virtual ~SaveQuestions() = default;
    // The save does not start: the resolution or the name cannot be used.
    virtual void refused(const QString &title, const QString &text) = 0;
    // The target has validation errors (listed in `text`): true saves it anyway.
    virtual bool saveWithErrors(const QString &title, const QString &text) = 0;
    // Files of the target are there already: true replaces them.
    virtual bool overwrite(const QString &title, const QString &text) = 0;
    // The save failed or had nothing to save; `text` says what could not be written.
    virtual void failed(const QString &title, const QString &text) = 0;
    // The target was saved; its files are in `folder`.
    virtual void saved(const QString &title, const QString &text, const QString &folder) = 0;
    // A progress display of `steps` steps, shown until the reporter is destroyed. The base
    // shows none.
    virtual std::unique_ptr<ProgressReporter> progress(const QString &title, int steps);
};
