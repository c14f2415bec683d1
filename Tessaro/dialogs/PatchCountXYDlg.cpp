// Patch count dialog: wished columns and rows, and "Optimize tile position".
#include "PatchCountXYDlg.h"

#include "PreviewButtons.h"
#include "TargetLimits.h"
#include "TargetSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

PatchCountXYDlg::PatchCountXYDlg(TargetSettings *settings, QWidget *parent)
    : QDialog(parent), settings(settings)
{
    // The maxima come from TargetLimits for the settings as they are now, and they stay fixed
    // while the dialog is open.
    buildForm(TargetLimits::maxPatchColumns(*settings), TargetLimits::maxPatchRows(*settings));

    // The values are set before the connections, so no sync slot runs here; Qt clamps values above
    // the maxima.
    horizontalSliderX->setValue(settings->patchesX);
    editPatchCountX->setValue(settings->patchesX);
    horizontalSliderY->setValue(settings->patchesY);
    editPatchCountY->setValue(settings->patchesY);
    chkOptimizeTilePosition->setChecked(settings->optimizeTilePosition);

    connect(editPatchCountX, &QSpinBox::valueChanged, this, &PatchCountXYDlg::xSpinPatchesChanged);
    connect(editPatchCountY, &QSpinBox::valueChanged, this, &PatchCountXYDlg::ySpinPatchesChanged);
    connect(horizontalSliderX, &QSlider::valueChanged, this, &PatchCountXYDlg::xPatchesChanged);
    connect(horizontalSliderY, &QSlider::valueChanged, this, &PatchCountXYDlg::yPatchesChanged);
    connect(pushButtonPreview, &QAbstractButton::clicked, this, &PatchCountXYDlg::previewSelected);
    connect(pushButtonOK, &QAbstractButton::clicked, this, &PatchCountXYDlg::ok);
    connect(pushButtonCancel, &QAbstractButton::clicked, this, &PatchCountXYDlg::reject);
    // The desired counts and the optimize flag are remembered so that reject() can undo what
    // Preview wrote into settings.
    desiredXBefore = settings->desiredPatchesX;
    desiredYBefore = settings->desiredPatchesY;
    optimizeBefore = settings->optimizeTilePosition;
    // From here on the four slots keep the sliders and spin boxes in step; while syncing is false
    // they return at once.
    syncing = true;
}

void PatchCountXYDlg::reject()
{
    // Comparing first means a preview is requested only when a Preview actually changed settings.
    // Preview never writes patchesX or patchesY, so those need no restore.
    const bool changed = settings->desiredPatchesX != desiredXBefore || settings->desiredPatchesY != desiredYBefore ||
                         settings->optimizeTilePosition != optimizeBefore;
    settings->desiredPatchesX = desiredXBefore;
    settings->desiredPatchesY = desiredYBefore;
    settings->optimizeTilePosition = optimizeBefore;
    if (changed)
        emit previewTarget();
    QDialog::reject();
}

void PatchCountXYDlg::buildForm(int maxColumns, int maxRows)
{
    setObjectName(QStringLiteral("PatchCountXY"));
    setWindowTitle(tr("Patch Settings"));

    auto makeSlider = [this](const char *name, int max) {
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QLatin1String(name));
        // Minimum first: a page without room for one patch gives 0 .. 0.
        slider->setMinimum(1);
        slider->setMaximum(max);
        return slider;
    };
    auto makeSpin = [this](const char *name, int max) {
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QLatin1String(name));
        // For a spin box, a maximum below the minimum lowers the minimum as well, so a page with
        // no room gives 0 .. 0 here too.
        spin->setMinimum(1);
        spin->setMaximum(max);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setMinimumWidth(76);
        return spin;
    };

    horizontalSliderX = makeSlider("horizontalSliderX", maxColumns);
    editPatchCountX = makeSpin("editPatchCountX", maxColumns);
    horizontalSliderY = makeSlider("horizontalSliderY", maxRows);
    editPatchCountY = makeSpin("editPatchCountY", maxRows);

    auto *labelX = new QLabel(tr("Patch count X:"), this);
    labelX->setObjectName(QStringLiteral("labelPatchCountX"));
    auto *labelY = new QLabel(tr("Patch count Y:"), this);
    labelY->setObjectName(QStringLiteral("label_2"));

    chkOptimizeTilePosition = new QCheckBox(tr("Optimize tile position"), this);
    chkOptimizeTilePosition->setObjectName(QStringLiteral("chkOptimizeTilePosition"));
    const PreviewButtons row = PreviewButtons::make(this, 76);
    pushButtonPreview = row.preview;
    pushButtonOK = row.ok;
    pushButtonCancel = row.cancel;

    auto *grid = new QGridLayout;
    grid->addWidget(labelX, 0, 0);
    grid->addWidget(horizontalSliderX, 0, 1);
    grid->addWidget(editPatchCountX, 0, 2);
    grid->addWidget(labelY, 1, 0);
    grid->addWidget(horizontalSliderY, 1, 1);
    grid->addWidget(editPatchCountY, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOptimizeTilePosition);
    buttons->addStretch();
    row.addTo(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(346, 164);
}

void PatchCountXYDlg::xPatchesChanged(int x)
{
    if (!syncing)
        return;
    // Clearing syncing before the setValue calls turns the signals they raise into no-ops, so a
    // change cannot bounce between the four widgets.
    syncing = false;
    // The other slider is set first, to what TargetLimits::loweredPartner returns for the new
    // column count, the current row count and settings->patchCount; the spin boxes then copy both
    // sliders.
    horizontalSliderY->setValue(TargetLimits::loweredPartner(x, horizontalSliderY->value(), settings->patchCount));
    editPatchCountX->setValue(x);
    editPatchCountY->setValue(horizontalSliderY->value());
    syncing = true;
}

void PatchCountXYDlg::yPatchesChanged(int y)
{
    if (!syncing)
        return;
    syncing = false;
    // This mirrors xPatchesChanged with rows and columns swapped.
    horizontalSliderX->setValue(TargetLimits::loweredPartner(y, horizontalSliderX->value(), settings->patchCount));
    editPatchCountX->setValue(horizontalSliderX->value());
    editPatchCountY->setValue(y);
    syncing = true;
}

void PatchCountXYDlg::xSpinPatchesChanged(int x)
{
    if (!syncing)
        return;
    syncing = false;
    // This works like the slider slots, but the spin boxes lead: the partner spin box is adjusted
    // first and the sliders copy the result.
    editPatchCountY->setValue(TargetLimits::loweredPartner(x, editPatchCountY->value(), settings->patchCount));
    horizontalSliderX->setValue(x);
    horizontalSliderY->setValue(editPatchCountY->value());
    syncing = true;
}

void PatchCountXYDlg::ySpinPatchesChanged(int y)
{
    if (!syncing)
        return;
    syncing = false;
    editPatchCountX->setValue(TargetLimits::loweredPartner(y, editPatchCountX->value(), settings->patchCount));
    horizontalSliderY->setValue(y);
    horizontalSliderX->setValue(editPatchCountX->value());
    syncing = true;
}

void PatchCountXYDlg::applyToSettings()
{
    // Reading the sliders is enough, because every sync path leaves the sliders and spin boxes
    // equal.
    settings->desiredPatchesX = horizontalSliderX->value();
    settings->desiredPatchesY = horizontalSliderY->value();
    settings->optimizeTilePosition = chkOptimizeTilePosition->isChecked();
}

void PatchCountXYDlg::previewSelected()
{
    applyToSettings();
    emit previewTarget();
}

void PatchCountXYDlg::ok()
{
    applyToSettings();
    // Only OK also commits the counts to patchesX and patchesY, which reject() never restores.
    settings->patchesX = horizontalSliderX->value();
    settings->patchesY = horizontalSliderY->value();
    accept();
}

void PatchCountXYDlg::patchCountUpdated()
{
    // With syncing set, each value change runs the slider slot. The spin boxes follow, and the row
    // slider may first be lowered through loweredPartner before it is set from patchesY.
    horizontalSliderX->setValue(settings->patchesX);
    horizontalSliderY->setValue(settings->patchesY);
}
