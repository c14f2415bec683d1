// New paper dialog.
#include "NewPaperDlg.h"

#include "PaperCatalogue.h"
#include "TargetLimits.h"
#include "TargetSettings.h"
#include "Units.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

NewPaperDlg::NewPaperDlg(TargetSettings *settings, QWidget *parent)
    : QDialog(parent), settings(settings)
{
    buildForm();
    // OK goes through ok(), which accepts only when the input passes. Cancel rejects directly.
    connect(pushButtonOK, &QAbstractButton::clicked, this, &NewPaperDlg::ok);
    connect(pushButtonCancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

QString NewPaperDlg::problem() const
{
    // Reads the label back, so it gives the last refusal shown, or empty after the checks passed
    // and the paper was added.
    return labelProblem->text();
}

void NewPaperDlg::buildForm()
{
    setObjectName(QStringLiteral("NewPaper"));
    setWindowTitle(tr("New Paper"));

    auto *grid = new QGridLayout;
    int row = 0;
    // Adds one whole-millimetre field per grid row; row is captured by reference, so each call
    // takes the next row.
    auto addSpin = [this, grid, &row](const QString &label, const char *name) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QLatin1String(name));
        // Starting at 0 means the size check in ok() fails until the user enters a width and
        // height.
        spin->setRange(0, TargetLimits::kMaxPaperMillimetres);
        spin->setValue(0);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setFixedWidth(70);
        grid->addWidget(spin, row, 1);
        grid->addWidget(new QLabel(tr("mm"), this), row, 2);
        ++row;
        return spin;
    };

    grid->addWidget(new QLabel(tr("Paper name:"), this), row, 0);
    lineEditPaperName = new QLineEdit(this);
    lineEditPaperName->setObjectName(QStringLiteral("lineEditPaperName"));
    grid->addWidget(lineEditPaperName, row, 1, 1, 2);
    ++row;
    editPaperWidth = addSpin(tr("Paper width:"), "editPaperWidth");
    editPaperHeight = addSpin(tr("Paper height:"), "editPaperHeight");
    // The heading takes a row of its own across all three columns, so the border fields follow
    // below it.
    grid->addWidget(new QLabel(tr("Paper border"), this), row++, 0, 1, 3);
    editPaperBorderLeft = addSpin(tr("           Left:"), "editPaperBorderLeft");
    editPaperBorderRight = addSpin(tr("           Right:"), "editPaperBorderRight");
    editPaperBorderTop = addSpin(tr("           Top:"), "editPaperBorderTop");
    editPaperBorderBottom = addSpin(tr("           Bottom:"), "editPaperBorderBottom");

    labelProblem = new QLabel(this);
    labelProblem->setObjectName(QStringLiteral("labelProblem"));
    labelProblem->setWordWrap(true);
    labelProblem->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));

    pushButtonOK = new QPushButton(tr("OK"), this);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    pushButtonOK->setDefault(true);
    pushButtonCancel = new QPushButton(tr("Cancel"), this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pushButtonOK);
    buttons->addWidget(pushButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(labelProblem);
    layout->addLayout(buttons);
    setFixedSize(340, 302);
}

void NewPaperDlg::ok()
{
    const QString name = lineEditPaperName->text().trimmed();
    const int width = editPaperWidth->value();
    const int height = editPaperHeight->value();
    QString why;
    // The checks run in order and only the first failing one is shown: name, then sizes, then
    // borders. A name of only spaces trims to empty and is refused.
    if (name.isEmpty())
        why = tr("Please enter a paper name.");
    else if (width <= 0 || height <= 0)
        why = tr("Please enter a paper width and height above 0 mm.");
    else if (editPaperBorderLeft->value() + editPaperBorderRight->value() >= width ||
             editPaperBorderTop->value() + editPaperBorderBottom->value() >= height)
        why = tr("The borders leave no printable area on this paper.");
    // An empty reason clears the label left by an earlier refusal.
    labelProblem->setText(why);
    if (!why.isEmpty())
        return;
    // Millimetres become micrometres for PaperSize, e.g. 210 mm becomes 210000. The borders are
    // passed as top, bottom, left, right, unlike the form's order of left, right, top, bottom.
    const PaperSize paper(name, static_cast<int>(Units::MicrometresFromMillimetres(width)),
                          static_cast<int>(Units::MicrometresFromMillimetres(height)),
                          Units::MicrometresFromMillimetres(editPaperBorderTop->value()),
                          Units::MicrometresFromMillimetres(editPaperBorderBottom->value()),
                          Units::MicrometresFromMillimetres(editPaperBorderLeft->value()),
                          Units::MicrometresFromMillimetres(editPaperBorderRight->value()), false);
    // A refused add keeps the dialog open and shows its own reason.
    if (!PaperCatalogue::addPaper(*settings, paper)) {
        labelProblem->setText(tr("This paper is in the list already."));
        return;
    }
    accept();
}
