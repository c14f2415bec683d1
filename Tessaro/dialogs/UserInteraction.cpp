// The toolkit and the scripted implementations of UserInteraction.
#include "UserInteraction.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Drives a window-modal QProgressDialog held by value, so the dialog goes away with the reporter.
// The bar follows the fractions given to worked(), while step() only changes the label.
class DialogProgress : public ProgressReporter
{
public:
    // The bar counts the work in thousandths; the steps only name what is done.
    static constexpr int kScale = 1000;

    // A minimum duration of 0 shows the dialog at once. With auto close and auto reset off,
    // reaching kScale neither hides nor resets it, so it stays until the reporter is destroyed.
    // The Cancel button is parented to the dialog and handed to it.
    DialogProgress(QWidget *parent, const QString &title)
        : m_dialog(QString(), QString(), 0, kScale, parent)
    {
        m_cancel = new QPushButton(QCoreApplication::translate("UserInteraction", "Cancel"), &m_dialog);
        m_dialog.setCancelButton(m_cancel);
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumWidth(420);
        m_dialog.setValue(0);
    }

    // The step index is ignored; only the text is shown.
    void step(int, const QString &text) override
    {
        m_dialog.setLabelText(text);
        // Paint the dialog and the window, and take a click on Cancel.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // The fraction is clamped to 0..1, scaled to thousandths and rounded, so 0.4567 gives 457. A
    // value not above the current one is dropped, so the bar never moves back.
    void worked(double fraction) override
    {
        const int value = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kScale));
        if (value > m_dialog.value())
            m_dialog.setValue(value);
    }
    // Cancel stays disabled for the rest of the run; a click taken before this still counts in
    // wasCanceled().
    void uncancellable(const QString &text) override
    {
        m_cancel->setEnabled(false);
        m_dialog.setLabelText(text);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Events are processed first, so a Cancel click that has not yet been delivered is counted.
    bool cancelled() const override
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QPushButton *m_cancel; // owned by the dialog
};

// Writes each step into the owning ScriptedUserInteraction. Only a reference is kept, so the owner
// must outlive the reporter.
class ScriptedProgress : public ProgressReporter
{
public:
    ScriptedProgress(ScriptedUserInteraction &owner, int steps) : m_owner(owner), m_steps(steps) {}

    // done counts from 0, so done 0 of 3 steps with the text Load records "1/3: Load". With
    // cancelAtStep 2, the reporter is cancelled from step 2 on and stays cancelled; the callback
    // runs after the flag is set.
    void step(int done, const QString &text) override
    {
        m_owner.progressSteps.append(QStringLiteral("%1/%2: %3").arg(done + 1).arg(m_steps).arg(text));
        if (m_owner.cancelAtStep >= 0 && done >= m_owner.cancelAtStep)
            m_cancelled = true;
        if (m_owner.onProgressStep)
            m_owner.onProgressStep(done, text);
    }
    // Only records the text; a cancel that is already set stays.
    void uncancellable(const QString &text) override { m_owner.progressSteps.append(QStringLiteral("no Cancel: ") + text); }
    bool cancelled() const override { return m_cancelled; }

private:
    ScriptedUserInteraction &m_owner;
    int m_steps;
    bool m_cancelled = false;
};

} // namespace

// Any answer at or above CustomButtonBase, such as one from a scripted queue, comes back as
// NoButton.
QMessageBox::StandardButton UserInteraction::question(QWidget *parent, QMessageBox::Icon icon,
                                                      const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    MessageRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    const int answer = message(parent, request);
    if (answer >= CustomButtonBase)
        return QMessageBox::NoButton;
    return static_cast<QMessageBox::StandardButton>(answer);
}

// The box gets MessageRequest's default buttons, Ok alone, and the answer is not used.
void UserInteraction::warning(QWidget *parent, const QString &title, const QString &text)
{
    MessageRequest request;
    request.icon = QMessageBox::Warning;
    request.title = title;
    request.text = text;
    message(parent, request);
}

void UserInteraction::critical(QWidget *parent, const QString &title, const QString &text)
{
    MessageRequest request;
    request.icon = QMessageBox::Critical;
    request.title = title;
    request.text = text;
    message(parent, request);
}

bool UserInteraction::openUrl(const QUrl &)
{
    return false;
}

std::unique_ptr<ProgressReporter> UserInteraction::progress(QWidget *, const QString &, int)
{
    return SilentProgress();
}

// The step count is not needed, because the bar is driven by fractions.
std::unique_ptr<ProgressReporter> QtUserInteraction::progress(QWidget *parent, const QString &title, int)
{
    return std::make_unique<DialogProgress>(parent, title);
}

// The title is recorded now, and each step later by the reporter, which holds a reference to this
// object.
std::unique_ptr<ProgressReporter> ScriptedUserInteraction::progress(QWidget *, const QString &title, int steps)
{
    progressTitles.append(title);
    return std::make_unique<ScriptedProgress>(*this, steps);
}

// Custom buttons get ActionRole and come after the standard ones. The clicked button is looked up
// among the custom ones first: the second custom button gives CustomButtonBase + 1, a standard one
// gives its StandardButton, and no clicked button gives NoButton.
int QtUserInteraction::message(QWidget *parent, const MessageRequest &request)
{
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    // Without a requested default, the box keeps its own choice.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    QList<QPushButton *> custom;
    for (const QString &text : request.customButtons)
        custom.append(box.addButton(text, QMessageBox::ActionRole));
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    const int index = custom.indexOf(qobject_cast<QPushButton *>(clicked));
    if (clicked && index >= 0)
        return CustomButtonBase + index;
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

QString QtUserInteraction::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                        const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtUserInteraction::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                        const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QColor QtUserInteraction::color(QWidget *parent, const QColor &initial, const QString &title)
{
    return QColorDialog::getColor(initial, parent, title);
}

int QtUserInteraction::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

bool QtUserInteraction::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

// The request is recorded even when no answer is queued; each answer is used once, front first.
int ScriptedUserInteraction::message(QWidget *, const MessageRequest &request)
{
    messages.append(request);
    if (messageAnswers.empty())
        return QMessageBox::NoButton;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

// An empty queue gives an empty name, which callers take as cancelled.
QString ScriptedUserInteraction::openFileName(QWidget *, const QString &caption, const QString &folder,
                                              const QString &filter)
{
    openRequests.append({caption, folder, filter});
    if (openAnswers.empty())
        return QString();
    const QString answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString ScriptedUserInteraction::saveFileName(QWidget *, const QString &caption, const QString &folder,
                                              const QString &filter)
{
    saveRequests.append({caption, folder, filter});
    if (saveAnswers.empty())
        return QString();
    const QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

// Only the title is recorded, not the initial colour; an empty queue gives an invalid colour.
QColor ScriptedUserInteraction::color(QWidget *, const QColor &, const QString &title)
{
    colorTitles.append(title);
    if (colorAnswers.empty())
        return QColor();
    const QColor answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
}

// With no handler queued, the dialog's own reject() is called, so an override in the dialog runs
// just as it would on Cancel. The handler is taken off the queue before it runs, so any dialog it
// opens through execDialog gets the next handler.
int ScriptedUserInteraction::execDialog(QDialog &dialog)
{
    dialogsRun.append(dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                                    : dialog.objectName());
    if (dialogHandlers.empty()) {
        dialog.reject();
        return QDialog::Rejected;
    }
    DialogHandler handler = std::move(dialogHandlers.front());
    dialogHandlers.pop_front();
    return handler(dialog);
}

// Returns true as if the URL had been handed on.
bool ScriptedUserInteraction::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return true;
}

void BoxSaveQuestions::refused(const QString &title, const QString &text)
{
    m_interaction.warning(m_parent, title, text);
}

// No is the default, so Return does not save with errors. Only Yes gives true; closing the box
// gives false.
bool BoxSaveQuestions::saveWithErrors(const QString &title, const QString &text)
{
    return m_interaction.question(m_parent, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) == QMessageBox::Yes;
}

// No default button is set, and only Yes gives true.
bool BoxSaveQuestions::overwrite(const QString &title, const QString &text)
{
    return m_interaction.question(m_parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void BoxSaveQuestions::failed(const QString &title, const QString &text)
{
    m_interaction.critical(m_parent, title, text);
}

// The folder is opened only after the box is closed, and openUrl's result is not checked.
void BoxSaveQuestions::saved(const QString &title, const QString &text, const QString &folder)
{
    MessageRequest request;
    request.icon = QMessageBox::Information;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::Ok;
    m_interaction.message(m_parent, request);
    m_interaction.openUrl(QUrl::fromLocalFile(folder));
}

// The parent of the boxes is also the parent of the progress display.
std::unique_ptr<ProgressReporter> BoxSaveQuestions::progress(const QString &title, int steps)
{
    return m_interaction.progress(m_parent, title, steps);
}
