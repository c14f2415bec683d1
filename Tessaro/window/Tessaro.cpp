// Main window: construction and wiring, mode visibility, the refresh sequence, page
// navigation, the counters and the slots that only store an option and refresh.
#include "Tessaro.h"

#include "SidePanelWheelGuard.h"

#include "HeadlessTargetWriter.h"
#include "InstrumentCatalogue.h"
#include "TargetLimits.h"
#include "TargetPage.h"
#include "Units.h"
#include "UserInteraction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>

// A null interaction falls back to the Qt dialogs, so callers without a user interface of their
// own can pass nothing.
Tessaro::Tessaro(std::unique_ptr<UserInteraction> interaction_, const SuiteEnvironment &environment_, QWidget *parent)
    : QMainWindow(parent),
      interaction(interaction_ ? std::move(interaction_) : std::make_unique<QtUserInteraction>()),
      session(environment_)
{
    registerDevOptionMetaType();
    // Everything below touches the form's widgets, so the form is built first.
    ui.setupUi(this);
    fixLeftPaneWidth();
    // The guard finds the combo and spin boxes present now, so it must come after setupUi;
    // controls added later are not guarded.
    SidePanelWheelGuard::install(ui.scrollArea);
    installBorderValidators();
    setupPageNavigation();

    createConnections();
    ui.lineEditDpi->setText(QStringLiteral("300"));
    ui.pushButtonSaveTarget->setEnabled(false);
    // The command line's start-up: saves a stop left half done are finished, the user
    // settings restored and the instrument selected.
    session.start();
    showSettings();
    showModeVisibility();
    showInstrument();
    // The window is sized before the page exists, so createTargetPage fits the page into the final
    // page area.
    sizeForPageArea();
    createTargetPage();
    showFindings();
    // Every refresh of the session, whoever asked for it, is shown.
    connect(&session, &TargetSession::changed, this, &Tessaro::showRefresh);
}

void Tessaro::sizeForPageArea()
{
    // A fresh window gives its page the area the command line fits its pages into, so a
    // target saved without the window has the window's preview and scale.
    const QSize area(HeadlessTargetWriter::kPageAreaWidth, HeadlessTargetWriter::kPageAreaHeight);
    // Hidden, the window lays out only when asked: its own layout places the central widget,
    // whose layout places the page area.
    auto layOut = [this] {
        // Each pass invalidates and then activates, so sizes read afterwards reflect the current
        // window size even while hidden.
        for (QLayout *layout : {this->layout(), centralWidget()->layout()}) {
            layout->invalidate();
            layout->activate();
        }
    };
    layOut();
    // Grows or shrinks the window by the difference between the wanted area and the page area now;
    // an area of 800 x 600 against a 700 x 500 page area makes the window 100 pixels wider and
    // taller.
    resize(size() + area - ui.scrollArea_2->size());
    // A second pass lays out at the new window size, so the page area really has the wanted size
    // before the page is created.
    layOut();
}

Tessaro::~Tessaro()
{
    // The painter first: its grid points into the reference, and it reads `settings`, which
    // goes before the form's widgets do.
    delete targetPage;
    targetPage = nullptr;
}

bool Tessaro::saveUserSettings() const
{
    return session.saveUserSettings();
}

void Tessaro::fixLeftPaneWidth()
{
    // The left pane never scrolls sideways.
    const int width = ui.scrollAreaLeftSide->sizeHint().width() +
                      ui.scrollArea->verticalScrollBar()->sizeHint().width() + 2 * ui.scrollArea->frameWidth();
    ui.scrollArea->setFixedWidth(width);
}

void Tessaro::installBorderValidators()
{
    for (QLineEdit *edit : {ui.lineEditBorderLeft, ui.lineEditBorderUp, ui.lineEditBorderBottom,
                            ui.lineEditBorderRight})
        edit->setValidator(new QDoubleValidator(0.0, 0.0, 2, this));
}

void Tessaro::setupPageNavigation()
{
    // One page until a target is set up; the label reads "Page 1/1".
    setPageLabel(1, 1);
    ui.horizontalSliderPage->setRange(1, 1);
    // Moving the slider is the only path to currentPageChanged, which relabels and shows the
    // chosen page.
    connect(ui.horizontalSliderPage, &QSlider::valueChanged, this, &Tessaro::currentPageChanged);
}

void Tessaro::createConnections()
{
    connect(ui.pushButtonBrowseRefFile, &QAbstractButton::clicked, this, &Tessaro::selectReferenceFile);
    connect(ui.modifyButton, &QAbstractButton::clicked, this, &Tessaro::modifyColorChannels);
    // The button is connected but hidden from the start; the same holds for the two reference-file
    // boxes below.
    ui.modifyButton->hide();
    connect(ui.radioButtonEasy, &QAbstractButton::clicked, this, &Tessaro::toggleMode);
    connect(ui.radioButtonAdvanced, &QAbstractButton::clicked, this, &Tessaro::toggleMode);
    connect(ui.pushButtonNewPaper, &QAbstractButton::clicked, this, &Tessaro::addNewPaper);
    connect(ui.pushButtonDelete, &QAbstractButton::clicked, this, &Tessaro::deletePaper);
    connect(ui.pushButtonModify, &QAbstractButton::clicked, this, &Tessaro::changePatchSettings);
    connect(ui.pushButtonModifyPatchCount, &QAbstractButton::clicked, this, &Tessaro::changePathcCountXY);
    connect(ui.checkBoxIdFromRefFile, &QAbstractButton::clicked, this, &Tessaro::idFromRefFileSelected);
    ui.checkBoxIdFromRefFile->hide();
    connect(ui.checkBoxNameFromRefFile, &QAbstractButton::clicked, this, &Tessaro::nameFromRefFileSelected);
    ui.checkBoxNameFromRefFile->hide();
    connect(ui.checkBoxAddVerificationPatches, &QAbstractButton::clicked, this, &Tessaro::addVerificationPatches);
    connect(ui.lineEditTargetName, &QLineEdit::textEdited, this, &Tessaro::targetNameChanged);
    connect(ui.lineEditPrinterMedia, &QLineEdit::textEdited, this, &Tessaro::printerMediaChanged);
    connect(ui.lineEditVersion, &QLineEdit::textEdited, this, &Tessaro::versionChanged);
    connect(ui.checkBoxAutoPositioning, &QAbstractButton::clicked, this, &Tessaro::autoPositioningSelected);
    connect(ui.checkBoxManualPositioningVestra, &QAbstractButton::clicked, this,
            &Tessaro::manualPositioningVestraSelected);
    connect(ui.checkBoxManualPositioningPendra, &QAbstractButton::clicked, this,
            &Tessaro::manualPositioningPendraSelected);
    connect(ui.checkBoxStartingLinesDesk, &QAbstractButton::clicked, this, &Tessaro::startingLinesTintoraDeskSelected);
    connect(ui.checkBox2mmAperture, &QAbstractButton::clicked, this, &Tessaro::aperture2mmSelected);
    connect(ui.checkBox6mmAperture, &QAbstractButton::clicked, this, &Tessaro::aperture6mmSelected);
    connect(ui.checkBox8mmAperture, &QAbstractButton::clicked, this, &Tessaro::aperture8mmSelected);
    connect(ui.checkBoxBlackWhiteSeparators, &QAbstractButton::clicked, this, &Tessaro::blackWhiteSeparatorsSelected);
    connect(ui.checkBoxAutopositioningBorders, &QAbstractButton::clicked, this,
            &Tessaro::autopositioningBordersSelected);
    connect(ui.comboBoxDeviceSelection, &QComboBox::currentIndexChanged, this, &Tessaro::deviceSelected);
    connect(ui.comboBoxPaperSize, &QComboBox::currentIndexChanged, this, &Tessaro::paperSizeSelected);
    connect(ui.checkBoxIncludeLeftHeader, &QAbstractButton::clicked, this, &Tessaro::includeLeftHeaderSelected);
    connect(ui.checkBoxIncludeRightHeader, &QAbstractButton::clicked, this, &Tessaro::includeRightHeaderSelected);
    connect(ui.checkBoxReferenceArea, &QAbstractButton::clicked, this, &Tessaro::referenceAreaSelected);
    connect(ui.pushButtonSetPaperSize, &QAbstractButton::clicked, this, &Tessaro::setPaperSizeSelected);
    connect(ui.radioButtonRowByRow, &QAbstractButton::clicked, this, &Tessaro::rowByRowSelected);
    connect(ui.radioButtonColumnBycolumn, &QAbstractButton::clicked, this, &Tessaro::columnBycolumnSelected);
    connect(ui.checkBoxFlipHorizontal, &QAbstractButton::clicked, this, &Tessaro::flipHorizontalSelected);
    connect(ui.checkBoxFlipVertical, &QAbstractButton::clicked, this, &Tessaro::flipVerticalSelected);
    connect(ui.checkBoxRandom, &QAbstractButton::clicked, this, &Tessaro::randomSelected);
    // Toggling vertical reading rereads the reference file, since it changes how the file is read.
    connect(ui.chbReadVertical, &QAbstractButton::clicked, this, [this] { updateReferenceFile(); });
    connect(ui.pushButtonResetToDefault, &QAbstractButton::clicked, this, [this] { onResetToDefault(); });
    connect(ui.pushButtonInfo, &QAbstractButton::clicked, this, &Tessaro::showWarningsDialog);
    connect(ui.pushButtonWarnings, &QAbstractButton::clicked, this, &Tessaro::showWarningsDialog);
    connect(ui.pushButtonErrors, &QAbstractButton::clicked, this, &Tessaro::showWarningsDialog);
    connect(ui.pushButtonSaveTarget, &QAbstractButton::clicked, this, &Tessaro::saveTarget);
    connect(ui.radioButtonPS, &QAbstractButton::clicked, this, &Tessaro::togglePS);
    connect(ui.radioButtonTiff, &QAbstractButton::clicked, this, &Tessaro::toggleTiff);
    connect(ui.radioButtonPdf, &QAbstractButton::clicked, this, &Tessaro::togglePdf);

    ui.radioButtonChart->setChecked(true);
    // The edits cannot take more text than the target's limits allow, so the session never
    // receives an over-long name, version or media text.
    ui.lineEditTargetName->setMaxLength(TargetLimits::kTargetNameLength);
    ui.lineEditVersion->setMaxLength(TargetLimits::kVersionLength);
    ui.lineEditPrinterMedia->setMaxLength(TargetLimits::kPrinterMediaLength);
}

void Tessaro::setBorderEdits(double left, double top, double right, double bottom)
{
    const std::pair<QLineEdit *, double> edits[] = {
        {ui.lineEditBorderLeft, left}, {ui.lineEditBorderUp, top},
        {ui.lineEditBorderRight, right}, {ui.lineEditBorderBottom, bottom}};
    for (const auto &[edit, value] : edits) {
        // The blocker keeps the edit silent while the window writes its own value into it, so no
        // listener takes it for a user edit.
        const QSignalBlocker blocker(edit);
        // Settings hold micrometres and the edits show millimetres with up to six significant
        // digits: 12500 becomes "12.5".
        edit->setText(QString::number(Units::MillimetresFromMicrometres(value), 'g', 6));
    }
}

void Tessaro::showSettings()
{
    ui.checkBoxIdFromRefFile->setChecked(settings.useReferenceID);
    ui.checkBoxNameFromRefFile->setChecked(settings.useReferenceName);
    ui.checkBoxAddVerificationPatches->setChecked(settings.verificationPatches);
    ui.lineEditTargetName->setText(settings.targetName);
    ui.lineEditVersion->setText(settings.targetVersion);
    ui.lineEditPrinterMedia->setText(settings.printerMedia);

    fillDeviceCombo();

    ui.checkBoxAutoPositioning->setChecked(settings.autopositioning);
    ui.checkBoxManualPositioningVestra->setChecked(settings.manualPosVestra);
    ui.checkBoxManualPositioningPendra->setChecked(settings.manualPosPendra);
    ui.checkBoxStartingLinesDesk->setChecked(settings.startingLinesTintoraDesk);
    ui.checkBoxBlackWhiteSeparators->setChecked(settings.blackWhiteSeparators);
    ui.checkBoxAutopositioningBorders->setChecked(settings.autopositioningBorders);
    ui.checkBox2mmAperture->setChecked(settings.aperture2mm);
    ui.checkBox6mmAperture->setChecked(settings.aperture6mm);
    ui.checkBox8mmAperture->setChecked(settings.aperture8mm);
    // Whether the aperture boxes can be changed is decided by the session, not by their checked
    // state.
    for (QCheckBox *box : {ui.checkBox2mmAperture, ui.checkBox6mmAperture, ui.checkBox8mmAperture})
        box->setEnabled(session.aperturesEnabled());

    syncPaperCombo();

    ui.checkBoxIncludeLeftHeader->setChecked(settings.showLeftHeader);
    ui.checkBoxIncludeRightHeader->setChecked(settings.showRightHeader);
    ui.checkBoxReferenceArea->setChecked(settings.showReferenceArea);
    setBorderEdits(settings.borderLeft, settings.borderTop, settings.borderRight, settings.borderBottom);

    // Both buttons of each pair are set explicitly, so the shown state never depends on how the
    // buttons are grouped.
    ui.radioButtonEasy->setChecked(session.isEasyMode());
    ui.radioButtonAdvanced->setChecked(!session.isEasyMode());
    updateValueLabels();

    ui.radioButtonRowByRow->setChecked(settings.rowByRow);
    ui.radioButtonColumnBycolumn->setChecked(!settings.rowByRow);
    ui.checkBoxFlipHorizontal->setChecked(settings.invertHorizontal);
    ui.checkBoxFlipVertical->setChecked(settings.invertVertical);
    ui.checkBoxRandom->setChecked(settings.random);
}

void Tessaro::showModeVisibility()
{
    QWidget *const advancedControls[] = {
        ui.groupBoxTargetOptions,  ui.checkBoxIncludeLeftHeader, ui.checkBoxIncludeRightHeader,
        ui.checkBoxReferenceArea,  ui.widgetPaperBorder,         ui.labelPatchesOrder,
        ui.radioButtonRowByRow,    ui.radioButtonColumnBycolumn, ui.checkBoxFlipHorizontal,
        ui.checkBoxFlipVertical,   ui.groupBoxComment};

    // Without a reference, every option group is hidden and the path field is emptied, leaving
    // only the reference file selection.
    if (!hasReference()) {
        for (QWidget *w : {ui.widgetMode, static_cast<QWidget *>(ui.groupBoxMeasurementDevice),
                           static_cast<QWidget *>(ui.groupBoxTargetInfo),
                           static_cast<QWidget *>(ui.checkBoxIdFromRefFile),
                           static_cast<QWidget *>(ui.checkBoxNameFromRefFile),
                           static_cast<QWidget *>(ui.checkBoxAddVerificationPatches),
                           static_cast<QWidget *>(ui.groupBoxTargetOptions),
                           static_cast<QWidget *>(ui.groupBoxPaperSize),
                           static_cast<QWidget *>(ui.groupBoxPatchSettings),
                           static_cast<QWidget *>(ui.groupBoxComment)})
            w->hide();
        ui.lineEditRefFile->clear();
    } else {
        for (QWidget *w : {ui.widgetMode, static_cast<QWidget *>(ui.groupBoxMeasurementDevice),
                           static_cast<QWidget *>(ui.groupBoxTargetInfo),
                           static_cast<QWidget *>(ui.groupBoxPaperSize),
                           static_cast<QWidget *>(ui.groupBoxPatchSettings)})
            w->show();
        // Easy mode hides the advanced controls; advanced mode shows them, while the ID and name
        // boxes stay hidden in both.
        if (isEasyMode()) {
            ui.checkBoxIdFromRefFile->hide();
            ui.checkBoxNameFromRefFile->hide();
            ui.checkBoxAddVerificationPatches->hide();
            for (QWidget *w : advancedControls)
                w->hide();
        } else {
            ui.checkBoxAddVerificationPatches->show();
            for (QWidget *w : advancedControls)
                w->show();
        }
    }
    // The box stays out of the way, but a target that has verification patches (a reopened
    // definition) shows it, checked, in either mode, so it can be seen and switched off.
    ui.checkBoxAddVerificationPatches->setVisible(hasReference() && settings.verificationPatches);
}

// The visibility goes first, then the session takes the mode, and only then is the device list
// refilled and the instrument shown, since the instruments offered may depend on the mode.
void Tessaro::applyMode()
{
    showModeVisibility();
    session.applyMode();
    fillDeviceCombo();
    showInstrument();
}

void Tessaro::showRefresh()
{
    showFindings();
    // The pages are rebuilt only when the session holds a reference and the window also has one;
    // otherwise only the findings and labels change.
    if (session.reference() && hasReference())
        updatePages();
    updateValueLabels();
    // The page holder is repainted even when no pages were rebuilt, so the preview matches the
    // labels.
    ui.pageHolder->update();
}

void Tessaro::previewTarget()
{
    // Only asks the session to refresh; the window itself does not redraw here.
    session.refresh();
}

void Tessaro::updateValueLabels()
{
    ui.labelPatchCountValue->setText(session.patchCountText());
    // Emitted after the count label is set, so anyone listening reads the new count.
    emit patchCountUpdated();
    ui.labelPatchSizeValue->setText(session.patchSizeText());
    ui.labelSeparatorValue->setText(session.separatorText());
}

void Tessaro::setPageLabel(int page, int count)
{
    // Produces text such as "Page 2/5"; the word "Page" goes through translation.
    ui.labelPage->setText(tr("Page") + QLatin1Char(' ') + QString::number(page) + QLatin1Char('/') +
                          QString::number(count));
}

void Tessaro::currentPageChanged()
{
    const int page = ui.horizontalSliderPage->value();
    // The slider's maximum is the page count.
    setPageLabel(page, ui.horizontalSliderPage->maximum());
    showPainterPage(page);
}

void Tessaro::targetNameChanged(const QString &text)
{
    session.setTargetName(text);
}

void Tessaro::printerMediaChanged(const QString &text)
{
    session.setPrinterMedia(text);
}

void Tessaro::versionChanged(const QString &text)
{
    session.setTargetVersion(text);
}

void Tessaro::autoPositioningSelected()
{
    // Each option slot hands the session the setting's member and the box's new state; storing the
    // value and refreshing are the session's work.
    session.setOption(&TargetSettings::autopositioning, ui.checkBoxAutoPositioning->isChecked());
}

void Tessaro::manualPositioningVestraSelected()
{
    session.setOption(&TargetSettings::manualPosVestra, ui.checkBoxManualPositioningVestra->isChecked());
}

void Tessaro::manualPositioningPendraSelected()
{
    session.setOption(&TargetSettings::manualPosPendra, ui.checkBoxManualPositioningPendra->isChecked());
}

void Tessaro::startingLinesTintoraDeskSelected()
{
    session.setOption(&TargetSettings::startingLinesTintoraDesk, ui.checkBoxStartingLinesDesk->isChecked());
}

void Tessaro::blackWhiteSeparatorsSelected()
{
    session.setOption(&TargetSettings::blackWhiteSeparators, ui.checkBoxBlackWhiteSeparators->isChecked());
}

void Tessaro::includeLeftHeaderSelected()
{
    session.setOption(&TargetSettings::showLeftHeader, ui.checkBoxIncludeLeftHeader->isChecked());
}

void Tessaro::includeRightHeaderSelected()
{
    session.setOption(&TargetSettings::showRightHeader, ui.checkBoxIncludeRightHeader->isChecked());
}

void Tessaro::referenceAreaSelected()
{
    session.setOption(&TargetSettings::showReferenceArea, ui.checkBoxReferenceArea->isChecked());
}

void Tessaro::rowByRowSelected()
{
    session.setOption(&TargetSettings::rowByRow, ui.radioButtonRowByRow->isChecked());
}

void Tessaro::columnBycolumnSelected()
{
    // Both order buttons store the one rowByRow flag, read from the row-by-row button, so
    // column-by-column gives false once that button is no longer checked.
    rowByRowSelected();
}

void Tessaro::flipHorizontalSelected()
{
    session.setOption(&TargetSettings::invertHorizontal, ui.checkBoxFlipHorizontal->isChecked());
}

void Tessaro::flipVerticalSelected()
{
    session.setOption(&TargetSettings::invertVertical, ui.checkBoxFlipVertical->isChecked());
}

void Tessaro::togglePS()
{
    ui.radioButtonPS->setChecked(true);
    ui.radioButtonTiff->setChecked(false);
    // 16-bit output can only be chosen while TIFF is selected.
    ui.checkBox16Bit->setEnabled(false);
}

void Tessaro::toggleTiff()
{
    ui.radioButtonPS->setChecked(false);
    ui.radioButtonTiff->setChecked(true);
    ui.checkBox16Bit->setEnabled(true);
}

void Tessaro::togglePdf()
{
    ui.radioButtonPdf->setChecked(true);
    ui.checkBox16Bit->setEnabled(false);
}

void Tessaro::removeTempReference() const
{
    // Only a copy made by the channel editing ends in ".temp"; the user's files never do.
    const QString path = session.referencePath();
    // The suffix check is case-sensitive, so only a path ending exactly in ".temp" is deleted.
    if (path.endsWith(QLatin1String(".temp"), Qt::CaseSensitive))
        QFile::remove(path);
}

void Tessaro::closeEvent(QCloseEvent *event)
{
    // The copy is removed before the base class handles the close.
    removeTempReference();
    QMainWindow::closeEvent(event);
}
