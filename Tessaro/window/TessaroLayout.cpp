// Main window: the instrument combo, the instrument's option boxes, the paper combo and
// borders, the patch reset and the validation findings. The rules live in the session and
// the layout core (InstrumentCatalogue, PaperCatalogue, PageLayout, LayoutValidation);
// this file moves their results into the controls.
#include "Tessaro.h"

#include "InstrumentCatalogue.h"
#include "LayoutValidation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

// The instrument comes from the session each time; the window keeps no copy of its own.
Tessaro::DevOption Tessaro::currentDevice() const
{
    return session.instrument();
}

// Returns -1 when no item holds `option`, for example when the mode's entries leave out the
// session's instrument.
int Tessaro::deviceItem(DevOption option) const
{
    // Item data are compared as instruments, whatever form the variant has.
    const QComboBox *combo = ui.comboBoxDeviceSelection;
    for (int i = 0; i < combo->count(); ++i) {
        DevOption item;
        // Items whose data does not convert to an instrument are skipped rather than matched.
        if (devOptionFromVariant(combo->itemData(i), &item) && item == option)
            return i;
    }
    return -1;
}

void Tessaro::fillDeviceCombo()
{
    // The entries of the mode, the session's instrument current.
    QComboBox *combo = ui.comboBoxDeviceSelection;
    // The combo sends no index-change signals while it is cleared, refilled and pointed at the
    // session's instrument.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const InstrumentEntry &entry : session.instrumentEntries())
        combo->addItem(entry.text, QVariant::fromValue(entry.option));
    // With -1 from deviceItem the combo is left with no current item.
    combo->setCurrentIndex(deviceItem(session.instrument()));
}

void Tessaro::applyInstrumentControls(const InstrumentControls &c)
{
    // Pairs each option box with its state from `c`, so one loop applies all twelve.
    const std::pair<QCheckBox *, OptionBoxState> boxes[] = {
        {ui.checkBoxAutoPositioning, c.autoPositioning},
        {ui.checkBoxManualPositioningVestra, c.manualPositioningVestra},
        {ui.checkBoxManualPositioningPendra, c.manualPositioningPendra},
        {ui.checkBoxStartingLinesDesk, c.startingLinesDesk},
        {ui.checkBoxAutopositioningBorders, c.autopositioningBorders},
        {ui.checkBoxBlackWhiteSeparators, c.blackWhiteSeparators},
        {ui.checkBox2mmAperture, c.aperture2mm},
        {ui.checkBox6mmAperture, c.aperture6mm},
        {ui.checkBox8mmAperture, c.aperture8mm},
        {ui.checkBoxIncludeLeftHeader, c.includeLeftHeader},
        {ui.checkBoxIncludeRightHeader, c.includeRightHeader},
        {ui.checkBoxReferenceArea, c.referenceArea},
    };
    for (const auto &[box, state] : boxes) {
        // Setting the session's state sends no toggled signal back out of the box.
        const QSignalBlocker blocker(box);
        box->setChecked(state.checked);
        box->setEnabled(state.enabled);
    }
}

void Tessaro::deviceSelected(int index)
{
    DevOption option;
    // An index without instrument data, such as -1 from an empty combo, is ignored.
    if (!devOptionFromVariant(ui.comboBoxDeviceSelection->itemData(index), &option))
        return;
    // The session must hold the new instrument before showInstrument reads the controls derived
    // from it.
    session.selectInstrument(option);
    showInstrument();
}

void Tessaro::showInstrument()
{
    // Option boxes first, then the paper combo and its borders, then the refresh.
    applyInstrumentControls(session.instrumentControls());
    syncPaperCombo();
    showRefresh();
}

void Tessaro::aperture2mmSelected()
{
    // The session decides on the request; the 2 mm box then shows the state the settings hold,
    // which can differ from the click.
    session.setAperture(InstrumentCatalogue::Aperture2mm, ui.checkBox2mmAperture->isChecked());
    ui.checkBox2mmAperture->setChecked(settings.aperture2mm);
}

void Tessaro::aperture6mmSelected()
{
    session.setAperture(InstrumentCatalogue::Aperture6mm, ui.checkBox6mmAperture->isChecked());
    ui.checkBox2mmAperture->setChecked(settings.aperture2mm);
}

void Tessaro::aperture8mmSelected()
{
    session.setAperture(InstrumentCatalogue::Aperture8mm, ui.checkBox8mmAperture->isChecked());
    ui.checkBox2mmAperture->setChecked(settings.aperture2mm);
}

void Tessaro::autopositioningBordersSelected()
{
    // Recognition borders replace the black / white separators.
    const bool separatorsEnabled = session.setAutopositioningBorders(ui.checkBoxAutopositioningBorders->isChecked());
    ui.checkBoxBlackWhiteSeparators->setEnabled(separatorsEnabled);
    ui.checkBoxBlackWhiteSeparators->setChecked(false);
}

void Tessaro::syncPaperCombo()
{
    QComboBox *combo = ui.comboBoxPaperSize;
    {
        // The blocker ends with this block, so showBorders runs with the combo's signals live
        // again.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(paperCatalogue.listTexts());
        combo->setCurrentIndex(paperCatalogue.currentIndex());
    }
    showBorders();
}

void Tessaro::showBorders()
{
    // Borders are shown from the settings in the order left, top, right, bottom.
    setBorderEdits(settings.borderLeft, settings.borderTop, settings.borderRight, settings.borderBottom);
    // Does nothing while no page painter exists yet.
    fitPageIntoContainer();
}

void Tessaro::fillPaperCombo()
{
    // The catalogue takes over the selected paper before the combo is rebuilt from it.
    paperCatalogue.adoptSelectedPaper();
    syncPaperCombo();
}

void Tessaro::paperSizeSelected(int index)
{
    // Borders are redrawn only when the catalogue accepts the index; the preview is redrawn either
    // way.
    if (paperCatalogue.selectPaper(index))
        showBorders();
    previewTarget();
}

void Tessaro::setPaperSizeSelected()
{
    // The texts go to the catalogue as up, left, right, bottom.
    paperCatalogue.setBorders(ui.lineEditBorderUp->text(), ui.lineEditBorderLeft->text(),
                              ui.lineEditBorderRight->text(), ui.lineEditBorderBottom->text());
    previewTarget();
}

void Tessaro::ResetPaperSizeSettings()
{
    // Uses the session's current instrument for the defaults.
    paperCatalogue.ResetPaperSizeSettings(currentDevice());
    syncPaperCombo();
}

void Tessaro::RecoverA4Paper()
{
    paperCatalogue.RecoverA4Paper();
    syncPaperCombo();
}

void Tessaro::AddDefaultPaperSize()
{
    paperCatalogue.AddDefaultPaperSize(currentDevice());
    syncPaperCombo();
}

void Tessaro::onResetToDefault(bool redraw)
{
    // The session is reset first; showResetToDefault then reads the values it now holds.
    session.resetToDefault();
    showResetToDefault();
    if (redraw)
        previewTarget();
}

void Tessaro::showResetToDefault()
{
    {
        const QSignalBlocker blocker(ui.checkBox2mmAperture);
        // Only this box is blocked; the order and flip controls below are set with their signals
        // live, so a change of state sends their signals.
        ui.checkBox2mmAperture->setChecked(settings.aperture2mm);
    }
    updateValueLabels();
    ui.radioButtonRowByRow->setChecked(true);
    ui.checkBoxFlipHorizontal->setChecked(false);
    ui.checkBoxFlipVertical->setChecked(false);
}

void Tessaro::showFindings()
{
    // The three counts are shown as plain numbers, errors, warnings and infos.
    const ValidationCounts counts = session.counts();
    ui.labelErrorNo->setText(QString::number(counts.errors));
    ui.labelWarningNo->setText(QString::number(counts.warnings));
    ui.labelInfoNo->setText(QString::number(counts.infos));
}
