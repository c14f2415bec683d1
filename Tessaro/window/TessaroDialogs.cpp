// Main window: the slots that open the paper, patch and warnings dialogs. Every dialog is
// made for one use, runs modally through the window's UserInteraction and goes when the
// slot returns.
#include "Tessaro.h"

#include "UserInteraction.h"
#include "NewPaperDlg.h"
#include "PatchCountXYDlg.h"
#include "PatchSettingsDlg.h"
#include "WarningsDialog.h"

#include <QComboBox>

void Tessaro::addNewPaper()
{
    NewPaperDlg dialog(&session.liveRecord(), this);
    if (interaction->execDialog(dialog) != QDialog::Accepted) {
        fillPaperCombo();
        previewTarget();
        return;
    }
    // The dialog appended the paper: it becomes the target's paper.
    paperCatalogue.selectPaper(static_cast<int>(settings.papers.size()) - 1);
    syncPaperCombo();
    previewTarget();
}

void Tessaro::deletePaper()
{
    const int index = ui.comboBoxPaperSize->currentIndex();
    if (index < 0 || index >= settings.papers.size())
        return;
    const QMessageBox::StandardButton answer = interaction->question(
        this, QMessageBox::Question, tr("Delete paper"),
        tr("Delete paper: ") + settings.papers[index].name + QStringLiteral(" ?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    paperCatalogue.deletePaper(index, currentDevice());
    syncPaperCombo();
    // Another paper became current: its size and borders are the target's now.
    previewTarget();
}

void Tessaro::changePatchSettings()
{
    PatchSettingsDlg dialog(&session.liveRecord(), this);
    connect(&dialog, &PatchSettingsDlg::previewTarget, this, &Tessaro::previewTarget);
    interaction->execDialog(dialog);
    previewTarget();
}

void Tessaro::changePathcCountXY()
{
    PatchCountXYDlg dialog(&session.liveRecord(), this);
    connect(&dialog, &PatchCountXYDlg::previewTarget, this, &Tessaro::previewTarget);
    connect(this, &Tessaro::patchCountUpdated, &dialog, &PatchCountXYDlg::patchCountUpdated);
    interaction->execDialog(dialog);
    previewTarget();
}

void Tessaro::showWarningsDialog()
{
    WarningsDialog dialog(this, session.findings());
    interaction->execDialog(dialog);
}
