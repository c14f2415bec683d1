// Patch settings dialog: base patch width and height, column and row separators.
#include "PatchSettingsDlg.h"

#include "PreviewButtons.h"
#include "TargetLimits.h"
#include "TargetSettings.h"
#include "Units.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

using TargetLimits::kBorderSeparatorMin;
using TargetLimits::kSeparatorSpinMax;
using TargetLimits::toMicrometres;
using TargetLimits::truncToInt;
// Upper end of the width and height sliders, which count micrometres; the spin boxes get their
// millimetre range from the target size instead.
constexpr int kSliderMax = TargetLimits::kPatchSliderMax;

// Ranges are set before values because Qt clamps setValue to the current range: with the default
// spin box maximum of 99.99, a larger width would be cut down. The signals are connected and the
// snapshot taken only after every value is in place, so the slots never run on the initial values.
PatchSettingsDlg::PatchSettingsDlg(TargetSettings *settings, QWidget *parent)
    : QDialog(parent), settings(settings)
{
    buildForm();

    const double width = settings->patchSizeX;
    const double height = settings->patchSizeY;
    horizontalSliderWidth->setRange(1, kSliderMax);
    editPatchWidth->setRange(TargetLimits::kMinPatchMillimetres, Units::MillimetresFromMicrometres(settings->targetSize.width()));
    horizontalSliderHeight->setRange(1, kSliderMax);
    editPatchHeight->setRange(TargetLimits::kMinPatchMillimetres, Units::MillimetresFromMicrometres(settings->targetSize.height()));
    // Each separator's maxima start at its patch edge, so a separator is never wider than its
    // patch; the spin box is also capped at kSeparatorSpinMax.
    horizontalSliderColumnSeparator->setRange(0, truncToInt(width));
    editPatchColumnSeparator->setRange(0, std::min(Units::MillimetresFromMicrometres(width), kSeparatorSpinMax));
    horizontalSliderRowSeparator->setRange(0, truncToInt(height));
    editPatchRowSeparator->setRange(0, std::min(Units::MillimetresFromMicrometres(height), kSeparatorSpinMax));

    // The dialog opens with patchSizeX and patchSizeY, but apply() writes minPatchSizeX and
    // minPatchSizeY.
    horizontalSliderWidth->setValue(truncToInt(width));
    editPatchWidth->setValue(Units::MillimetresFromMicrometres(width));
    horizontalSliderHeight->setValue(truncToInt(height));
    editPatchHeight->setValue(Units::MillimetresFromMicrometres(height));
    horizontalSliderColumnSeparator->setValue(truncToInt(settings->patchMarginX));
    editPatchColumnSeparator->setValue(std::min(Units::MillimetresFromMicrometres(settings->patchMarginX), kSeparatorSpinMax));
    horizontalSliderRowSeparator->setValue(truncToInt(settings->patchMarginY));
    editPatchRowSeparator->setValue(std::min(Units::MillimetresFromMicrometres(settings->patchMarginY), kSeparatorSpinMax));

    connect(horizontalSliderWidth, &QSlider::valueChanged, this, &PatchSettingsDlg::xWidthChanged);
    connect(horizontalSliderHeight, &QSlider::valueChanged, this, &PatchSettingsDlg::yHeightChanged);
    connect(editPatchWidth, &QDoubleSpinBox::valueChanged, this, &PatchSettingsDlg::xSpinWidthChanged);
    connect(editPatchHeight, &QDoubleSpinBox::valueChanged, this, &PatchSettingsDlg::ySpinHeightChanged);
    connect(horizontalSliderColumnSeparator, &QSlider::valueChanged, this, &PatchSettingsDlg::marginWidthChanged);
    connect(horizontalSliderRowSeparator, &QSlider::valueChanged, this, &PatchSettingsDlg::marginHeightChanged);
    connect(editPatchColumnSeparator, &QDoubleSpinBox::valueChanged, this, &PatchSettingsDlg::marginSpinWidthChanged);
    connect(editPatchRowSeparator, &QDoubleSpinBox::valueChanged, this, &PatchSettingsDlg::marginSpinHeightChanged);
    connect(pushButtonPreview, &QAbstractButton::clicked, this, &PatchSettingsDlg::previewSelected);
    connect(pushButtonOK, &QAbstractButton::clicked, this, &PatchSettingsDlg::ok);
    connect(pushButtonCancel, &QAbstractButton::clicked, this, &PatchSettingsDlg::reject);
    // This is the snapshot that reject() restores. It is taken before any slot can run, and
    // Preview does not renew it, so Cancel goes back past every Preview.
    before = written();
    // True lets the slots mirror values. Each slot sets it false while it updates the partner
    // widgets and back to true afterwards, so the partner's own signal returns at once.
    syncing = true;

    // Raising the minimum lifts a smaller separator up to it and emits valueChanged. Since syncing
    // is already true and the slots are connected, the separator slider follows.
    if (settings->autopositioningBorders) {
        // The recognition borders need a visible gap between the patches.
        editPatchColumnSeparator->setMinimum(kBorderSeparatorMin);
        editPatchRowSeparator->setMinimum(kBorderSeparatorMin);
    }
}

void PatchSettingsDlg::buildForm()
{
    setObjectName(QStringLiteral("PatchSettings"));
    setWindowTitle(tr("Patch Settings"));

    auto *grid = new QGridLayout;
    // The widget pointers are passed by reference, so the lambda fills the member fields. Every
    // widget is parented to the dialog and given an object name that findChild can use.
    auto addRow = [this, grid](int row, const QString &label, const char *sliderName,
                               const char *spinName, QSlider *&slider, QDoubleSpinBox *&spin) {
        grid->addWidget(new QLabel(label, this), row, 0);
        slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QLatin1String(sliderName));
        grid->addWidget(slider, row, 1);
        spin = new QDoubleSpinBox(this);
        spin->setObjectName(QLatin1String(spinName));
        spin->setDecimals(2);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setMinimumWidth(67);
        grid->addWidget(spin, row, 2);
        grid->addWidget(new QLabel(tr("mm"), this), row, 3);
    };
    addRow(0, tr("Patch width:"), "horizontalSliderWidth", "editPatchWidth",
           horizontalSliderWidth, editPatchWidth);
    addRow(1, tr("Patch height:"), "horizontalSliderHeight", "editPatchHeight",
           horizontalSliderHeight, editPatchHeight);
    addRow(2, tr("Column separator:"), "horizontalSliderColumnSeparator",
           "editPatchColumnSeparator", horizontalSliderColumnSeparator, editPatchColumnSeparator);
    addRow(3, tr("Row separator:"), "horizontalSliderRowSeparator", "editPatchRowSeparator",
           horizontalSliderRowSeparator, editPatchRowSeparator);

    // 67 px caps OK and Cancel at the same width as the spin boxes' minimum.
    const PreviewButtons row = PreviewButtons::make(this, 67);
    pushButtonPreview = row.preview;
    pushButtonOK = row.ok;
    pushButtonCancel = row.cancel;

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    row.addTo(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(338, 191);
}

// Both clamped values are read before the maxima change and then written back; callers hold
// syncing false so the separator slots do not echo. Example: a separator slider at 3000 with the
// edge moved to 2000 gets maximum 2000 and value 2000, and the spin box drops to the new edge
// likewise.
void PatchSettingsDlg::limitSeparator(QSlider *separatorSlider, QDoubleSpinBox *separatorSpin,
                                      int edgeMicrometres, double edgeMillimetres)
{
    const int sliderValue = std::min(separatorSlider->value(), edgeMicrometres);
    const double spinValue = std::min(separatorSpin->value(), edgeMillimetres);
    separatorSlider->setMaximum(edgeMicrometres);
    separatorSpin->setMaximum(std::min(edgeMillimetres, kSeparatorSpinMax));
    separatorSlider->setValue(sliderValue);
    separatorSpin->setValue(spinValue);
}

// Slider moved: the spin box shows the same edge in millimetres, and the column separator is
// limited to it. Because syncing is false, the spin box's valueChanged reaches xSpinWidthChanged,
// which returns at once instead of writing an int micrometre value back.
void PatchSettingsDlg::xWidthChanged(int w)
{
    if (!syncing)
        return;
    syncing = false;
    editPatchWidth->setValue(Units::MillimetresFromMicrometres(w));
    limitSeparator(horizontalSliderColumnSeparator, editPatchColumnSeparator, w, Units::MillimetresFromMicrometres(w));
    syncing = true;
}

void PatchSettingsDlg::yHeightChanged(int h)
{
    if (!syncing)
        return;
    syncing = false;
    editPatchHeight->setValue(Units::MillimetresFromMicrometres(h));
    limitSeparator(horizontalSliderRowSeparator, editPatchRowSeparator, h, Units::MillimetresFromMicrometres(h));
    syncing = true;
}

// Spin box edited: the slider gets the edge as an int from toMicrometres, while the separator spin
// box is capped at the typed millimetres themselves, not at a value converted back from the
// slider.
void PatchSettingsDlg::xSpinWidthChanged(double w)
{
    if (!syncing)
        return;
    syncing = false;
    const int um = toMicrometres(w);
    horizontalSliderWidth->setValue(um);
    limitSeparator(horizontalSliderColumnSeparator, editPatchColumnSeparator, um, w);
    // The slider follows the separator in the spin box, with its decimals.
    horizontalSliderColumnSeparator->setValue(toMicrometres(editPatchColumnSeparator->value()));
    syncing = true;
}

void PatchSettingsDlg::ySpinHeightChanged(double h)
{
    if (!syncing)
        return;
    syncing = false;
    const int um = toMicrometres(h);
    horizontalSliderHeight->setValue(um);
    limitSeparator(horizontalSliderRowSeparator, editPatchRowSeparator, um, h);
    horizontalSliderRowSeparator->setValue(toMicrometres(editPatchRowSeparator->value()));
    syncing = true;
}

// Separator slider moved: only its spin box is updated, since the patch edge does not depend on
// the separator.
void PatchSettingsDlg::marginWidthChanged(int m)
{
    if (!syncing)
        return;
    syncing = false;
    editPatchColumnSeparator->setValue(Units::MillimetresFromMicrometres(m));
    syncing = true;
}

void PatchSettingsDlg::marginHeightChanged(int m)
{
    if (!syncing)
        return;
    syncing = false;
    editPatchRowSeparator->setValue(Units::MillimetresFromMicrometres(m));
    syncing = true;
}

void PatchSettingsDlg::marginSpinWidthChanged(double m)
{
    if (!syncing)
        return;
    syncing = false;
    horizontalSliderColumnSeparator->setValue(toMicrometres(m));
    syncing = true;
}

void PatchSettingsDlg::marginSpinHeightChanged(double m)
{
    if (!syncing)
        return;
    syncing = false;
    horizontalSliderRowSeparator->setValue(toMicrometres(m));
    syncing = true;
}

// Reads the spin boxes, not the sliders, so the two decimals are kept, and converts them with
// toMicrometres. Every Preview and OK sets both wished patch counts to 0, and reject() puts the
// old counts back as well.
void PatchSettingsDlg::apply()
{
    settings->desiredPatchesX = 0;
    settings->desiredPatchesY = 0;
    settings->minPatchSizeX = toMicrometres(editPatchWidth->value());
    settings->minPatchSizeY = toMicrometres(editPatchHeight->value());
    settings->patchMarginX = toMicrometres(editPatchColumnSeparator->value());
    settings->patchMarginY = toMicrometres(editPatchRowSeparator->value());
}

// Writes the values and asks for a preview, but leaves the dialog open and the snapshot unchanged,
// so Cancel still undoes the change.
void PatchSettingsDlg::previewSelected()
{
    apply();
    emit previewTarget();
}

// accept() does not pass through reject(), so the written values stay.
void PatchSettingsDlg::ok()
{
    apply();
    accept();
}

// Returns the six fields that apply() writes, in Written's order; reject() compares them field by
// field.
PatchSettingsDlg::Written PatchSettingsDlg::written() const
{
    return {settings->minPatchSizeX, settings->minPatchSizeY, settings->patchMarginX,
            settings->patchMarginY,  settings->desiredPatchesX, settings->desiredPatchesY};
}

// The comparison comes before the restore, so previewTarget is emitted only when something differs
// from the snapshot, for example after a Preview with new values, and the page then repaints with
// the old ones. Cancel without a Preview closes quietly. QDialog::reject() runs last, once the
// settings are back.
void PatchSettingsDlg::reject()
{
    const bool changed = !(written() == before);
    settings->minPatchSizeX = before.minPatchSizeX;
    settings->minPatchSizeY = before.minPatchSizeY;
    settings->patchMarginX = before.patchMarginX;
    settings->patchMarginY = before.patchMarginY;
    settings->desiredPatchesX = before.desiredPatchesX;
    settings->desiredPatchesY = before.desiredPatchesY;
    if (changed)
        emit previewTarget();
    QDialog::reject();
}
