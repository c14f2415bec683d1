// Main window: the save flow of the target package. The slot only gathers the form's save
// inputs; the session saves through TargetSaver on the painter of the window's page.
#include "Tessaro.h"

#include "TargetPage.h"
#include "TargetSaver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>

void Tessaro::saveTarget()
{
    TargetSaveInputs inputs;
    inputs.dpiText = ui.lineEditDpi->text();
    inputs.docModule = !ui.radioButtonChart->isChecked();
    inputs.dcs = ui.radioButtonPS->isChecked();
    inputs.pdf = ui.radioButtonPdf->isChecked();
    inputs.sixteenBit = ui.checkBox16Bit->isChecked();
    inputs.comment = ui.commentTextEdit->toPlainText();

    BoxSaveQuestions questions(*interaction, this);
    TargetSaver saver(targetPage ? &targetPage->painter() : nullptr, questions);
    saver.busyChanged = [this](bool busy) {
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            setCursor(Qt::ArrowCursor);
    };
    session.save(inputs, saver);
}
