// Main window: choosing and loading a reference (the session loads it; the window asks its
// questions and shows the result), the channel colour editing with its preview and update
// commands, and the Easy / Advanced switch.
#include "Tessaro.h"

#include "BlackInkOptionsDialog.h"
#include "ChannelInfoStore.h"
#include "ChannelsColorPicker.h"
#include "UserInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QToolButton>

#include <cstdio>

namespace {

// A working copy sits next to its reference with this suffix added: "a.ref" has the copy
// "a.ref.temp".
const QLatin1String kTempSuffix(".temp");

// `path` with " (2)" before its complete suffix: "a/b.ref" -> "a/b (2).ref".
QString secondName(const QString &path)
{
    // baseName stops at the first dot and completeSuffix starts after it: "a/b.v2.ref" becomes
    // "a/b (2).v2.ref".
    const QFileInfo info(path);
    QString name = info.baseName() + QStringLiteral(" (2)");
    if (!info.completeSuffix().isEmpty())
        name += QLatin1Char('.') + info.completeSuffix();
    // A name with no suffix only gains the marker: "a/b" becomes "a/b (2)".
    return info.dir().filePath(name);
}

// The load's questions as the window's boxes and dialogs.
class WindowQuestions : public SessionQuestions
{
public:
    // Keeps a reference to `interaction`, so an instance must not outlive it; here each one lives
    // for one load call only.
    WindowQuestions(QWidget *parent, UserInteraction &interaction) : m_parent(parent), m_interaction(interaction) {}

    void warning(const QString &title, const QString &text) override { m_interaction.warning(m_parent, title, text); }

    // `preset` is the dialog's starting value; anything but Accepted gives nullopt, which counts
    // as a cancel.
    std::optional<int> blackInkPercent(int preset) override
    {
        BlackInkOptionsDialog dialog(preset, m_parent);
        if (m_interaction.execDialog(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.value();
    }

private:
    QWidget *m_parent;
    UserInteraction &m_interaction;
};

} // namespace

void Tessaro::selectReferenceFile()
{
    // The question is asked only while a reference is loaded; any answer but Yes leaves everything
    // as it was.
    if (hasReference()) {
        const QMessageBox::StandardButton answer = interaction->question(
            this, QMessageBox::Warning, tr("Unsaved changes"),
            tr("If you open a new reference file / Target definition file and have unsaved changes, they will be "
               "lost!\nWould you like to continue and loose all your changed since the last save?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // The working copy is removed before the file dialog opens, so it is gone even if no file is
    // then chosen.
    removeTempReference();

    QString folder = session.environment().appDataFolder();
    // Backslashes become forward slashes before the folder is handed to the file dialog.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Patterns are separated by blanks: the toolkit's dialog reads "*.ref;*.txt" as one pattern.
    const QString path = interaction->openFileName(
        nullptr, tr("Select reference or target definition file..."), folder,
        tr("Reference files (*.ref *.txt *.cxf);;Target definition (*.xml);;All files (*.*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;

    // A load that fails or is cancelled leaves the session, and so the window, as it was.
    if (TargetSession::isDefinitionPath(path)) {
        // Definition files go their own way; the result of that load is not used here.
        openTargetDefinition(path);
        return;
    }
    // A file picked here is always loaded with the instrument's defaults.
    if (openReference(path, true)) {
        ui.lineEditRefFile->setText(QFileInfo(path).completeBaseName());
        const ReferenceFileData *reference = session.reference();
        // A reference with extra channels but no stored channel information opens the colour
        // editor at once.
        if (reference->extraChannelCount > 0 && !reference->hasChannelInfo)
            modifyColorChannels();
    }
}

bool Tessaro::updateReferenceFile(bool resetToDefault)
{
    // Reloads whatever path the session holds, which can be a working copy.
    return openReference(session.referencePath(), resetToDefault);
}

bool Tessaro::openReference(const QString &path, bool resetToDefault)
{
    // An empty path fails without touching the session.
    if (path.isEmpty())
        return false;
    if (!loadReference(path, resetToDefault))
        return false;
    ui.pageHolder->update();
    // A load ends as a mode change does, with the instrument's defaults.
    applyMode();
    return true;
}

bool Tessaro::loadReference(const QString &path, bool resetToDefault)
{
    // The read-vertical box is sent to the session before each load.
    session.setReadVertically(ui.chbReadVertical->isChecked());
    WindowQuestions questions(this, *interaction);
    const TargetSession::LoadStatus status = session.loadReference(path, resetToDefault, questions);
    // Only these two statuses get an error box; any other status that is not Loaded, such as a
    // cancel, ends without a message.
    if (status == TargetSession::LoadStatus::Unreadable || status == TargetSession::LoadStatus::NoColourValues) {
        interaction->critical(this, TargetSession::loadErrorTitle(), session.loadErrorMessage(status));
        return false;
    }
    if (status != TargetSession::LoadStatus::Loaded)
        return false;
    // Defaults are shown before the reference details, which then overwrite the labels they share.
    if (resetToDefault)
        showResetToDefault();
    showLoadedReference();
    return true;
}

bool Tessaro::openTargetDefinition(const QString &path)
{
    WindowQuestions questions(this, *interaction);
    const TargetSession::LoadStatus status = session.loadDefinition(path, questions);
    // A cancelled load shows no error message.
    if (status != TargetSession::LoadStatus::Loaded) {
        if (status != TargetSession::LoadStatus::Cancelled)
            interaction->critical(this, TargetSession::loadErrorTitle(), session.loadErrorMessage(status));
        return false;
    }
    ui.lineEditRefFile->setText(QFileInfo(session.referencePath()).completeBaseName());
    showSettings();
    applyInstrumentControls(session.instrumentControls());
    // Copied first because showLoadedReference clears the comment edit; it is written back just
    // after.
    const QString comment = settings.comment;
    showLoadedReference();
    ui.commentTextEdit->setPlainText(comment);
    // Only shown: the mode and instrument were restored with the saved target, and their
    // defaults would replace its patch settings.
    showModeVisibility();
    return true;
}

void Tessaro::showLoadedReference()
{
    const ReferenceFileData *reference = session.reference();
    ui.lineEditTargetName->setText(settings.targetName);
    // When DCS is needed, TIFF is disabled and any choice other than PDF goes through togglePS.
    if (session.needsDcs()) {
        // PDF files take every ink; only TIFF pages cannot.
        if (!ui.radioButtonPdf->isChecked())
            togglePS();
        ui.radioButtonTiff->setEnabled(false);
    } else {
        ui.radioButtonTiff->setEnabled(true);
    }
    ui.modifyButton->setVisible(reference->extraChannelCount > 0);
    ui.labelColorSpaveValue->setText(session.colourSpaceText());
    ui.labelPatchesValue->setText(QString::number(settings.patchCount));
    ui.commentTextEdit->clear();

    showRefresh();
    ui.pushButtonSaveTarget->setEnabled(true);
    updateValueLabels();
    ui.pageHolder->update();
}

void Tessaro::modifyColorChannels()
{
    const ReferenceFileData *reference = session.reference();
    if (!reference)
        return;
    // A reference without colorant names opens no editor.
    const std::vector<std::string> names = reference->GetColorantNames();
    if (names.empty())
        return;
    // The picker is made and connected once; later calls only reset it, so each signal stays
    // connected a single time.
    if (!channelsPicker) {
        channelsPicker = new ChannelsColorPicker(this, interaction.get());
        connect(channelsPicker, &ChannelsColorPicker::UpdateReferenceWithChannels, this,
                &Tessaro::updateRefereceWithChannels);
        connect(channelsPicker, &ChannelsColorPicker::PreviewReferenceWithChannels, this,
                &Tessaro::previewRefereceWithChannels);
    } else {
        channelsPicker->reset();
    }
    QStringList channelNames;
    QList<bool> processInks;
    for (const std::string &name : names) {
        channelNames.append(QString::fromStdString(name));
        // A channel counts as a process ink only in a CMYK reference and only under the exact
        // names Cyan, Magenta, Yellow or Black.
        processInks.append(reference->isCMYK &&
                           (name == "Cyan" || name == "Magenta" || name == "Yellow" || name == "Black"));
    }
    channelsPicker->setChannels(channelNames, processInks);
    channelsPicker->setChannelLabs(reference->colorantLab);
    channelsPicker->prepareRows();
    const QString shownBefore = session.referencePath();
    // The update slot sets this flag, which tells whether the dialog ended with OK.
    channelsUpdated = false;
    interaction->execDialog(*channelsPicker);
    // Closed without OK (Cancel, Escape, the close button): a preview it showed is undone,
    // and the working copy it made goes.
    const QString preview = session.referencePath();
    // Undone only when the session holds exactly the preview copy, "a.ref.temp" for "a.ref", and
    // the original loads again; only then is the copy removed.
    if (!channelsUpdated && preview != shownBefore && preview == shownBefore + kTempSuffix &&
        openReference(shownBefore, false))
        QFile::remove(preview);
}

void Tessaro::previewRefereceWithChannels()
{
    if (!channelsPicker)
        return;
    const QString referencePath = session.referencePath();
    const QStringList entries = channelsPicker->channelInfo();
    // Nothing happens without channel entries or without the file on disk.
    if (entries.isEmpty() || !QFileInfo::exists(referencePath))
        return;
    std::vector<std::string> lines;
    for (const QString &entry : entries)
        lines.push_back(entry.toStdString());
    // On success the edited copy is expected at the reference path plus the suffix.
    if (!StoreChannelInfo(QFile::encodeName(referencePath).constData(), lines))
        return;

    const QString stored = referencePath + kTempSuffix;
    QString preview = stored;
    // While a preview shows "a.ref.temp", the new copy "a.ref.temp.temp" is renamed over it, so
    // one preview file is kept.
    if (referencePath.endsWith(kTempSuffix)) {
        // A preview is showing: the new copy takes the place of the old one.
        if (std::rename(QFile::encodeName(stored).constData(), QFile::encodeName(referencePath).constData()) != 0)
            return;
        preview = referencePath;
    }
    openReference(preview, false);
    // Removes the copy with the suffix added to the path the session now holds.
    QFile::remove(session.referencePath() + kTempSuffix);
}

void Tessaro::updateRefereceWithChannels()
{
    if (!channelsPicker)
        return;
    // Set first, so the dialog's caller keeps these edits instead of undoing a preview.
    channelsUpdated = true;
    QString referencePath = session.referencePath();
    // A preview in the session is dropped and the path goes back to the original, "a.ref.temp" to
    // "a.ref".
    if (referencePath.endsWith(kTempSuffix)) {
        QFile::remove(referencePath);
        referencePath.chop(kTempSuffix.size());
    }

    MessageRequest request;
    request.icon = QMessageBox::Question;
    request.title = QString::fromLatin1(SuiteEnvironment::SuiteDisplayName);
    request.text = tr("Do you want to overwrite the reference file to add your modifications?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    // Choosing this extra button gives an answer other than Yes or No, which the last branch below
    // handles.
    request.customButtons = {tr("Save as")};
    const int answer = interaction->message(this, request);

    const QStringList entries = channelsPicker->channelInfo();
    const QString tempPath = referencePath + kTempSuffix;
    bool stored = false;
    if (QFileInfo::exists(referencePath) && !entries.isEmpty()) {
        std::vector<std::string> lines;
        for (const QString &entry : entries)
            lines.push_back(entry.toStdString());
        // StoreChannelInfo writes the edited copy to tempPath; the original is unchanged until one
        // of the branches below moves it.
        stored = StoreChannelInfo(QFile::encodeName(referencePath).constData(), lines);
    }

    // If the rename fails, the copy is removed and the reference stays as it was.
    if (stored && answer == QMessageBox::Yes) {
        // One atomic replace: the reference is never removed before its successor is in place.
        if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(referencePath).constData()) != 0)
            QFile::remove(tempPath);
    } else if (stored && answer == QMessageBox::No) {
        // No keeps the original file and opens the edited copy instead.
        referencePath = tempPath;
    } else if (stored) {
        const QString target = interaction->saveFileName(this, tr("Save reference file"),
                                                         QFileInfo(referencePath).absolutePath(),
                                                         tr("All files(*.*)"));
        QString moved;
        if (!target.isEmpty()) {
            // A rename does not replace an existing file, so a taken name is tried once more with
            // " (2)".
            if (QFile::rename(tempPath, target))
                moved = target;
            else if (QFile::rename(tempPath, secondName(target)))
                moved = secondName(target);
        }
        // Without a new name the edits stay in the working copy rather than being lost.
        referencePath = moved.isEmpty() ? tempPath : moved;
        if (!moved.isEmpty())
            ui.lineEditRefFile->setText(QFileInfo(moved).completeBaseName());
    }
    // When nothing was stored, this reopens the original path, since the preview was already
    // removed.
    openReference(referencePath, false);
}

void Tessaro::toggleMode()
{
    // Easy mode needs confirmation; a refusal puts the radio buttons back on the mode the window
    // is in.
    if (ui.radioButtonEasy->isChecked()) {
        const QMessageBox::StandardButton answer =
            interaction->question(this, QMessageBox::Warning, TargetSession::modeQuestionTitle(),
                                  TargetSession::easyModeQuestionText(), QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            // Back to the mode the window is in.
            (isEasyMode() ? ui.radioButtonEasy : ui.radioButtonAdvanced)->setChecked(true);
            return;
        }
        session.setEasyMode(true);
    } else if (ui.radioButtonAdvanced->isChecked()) {
        session.setEasyMode(false);
    }
    applyMode();
    // In easy mode the combo's current instrument is selected again, so its defaults are applied.
    if (isEasyMode())
        deviceSelected(ui.comboBoxDeviceSelection->currentIndex());
}

void Tessaro::idFromRefFileSelected()
{
    // The session stores the option; the shown patches are then renamed according to the ID and
    // name choices.
    session.setOption(&TargetSettings::useReferenceID, ui.checkBoxIdFromRefFile->isChecked());
    relabelPatches();
}

void Tessaro::nameFromRefFileSelected()
{
    session.setOption(&TargetSettings::useReferenceName, ui.checkBoxNameFromRefFile->isChecked());
    relabelPatches();
}

void Tessaro::addVerificationPatches()
{
    // Stored in the session only; the page is not redrawn here.
    session.setOption(&TargetSettings::verificationPatches, ui.checkBoxAddVerificationPatches->isChecked());
}

void Tessaro::randomSelected()
{
    // Passed to the session only; the page is not redrawn here.
    session.setRandom(ui.checkBoxRandom->isChecked());
}
