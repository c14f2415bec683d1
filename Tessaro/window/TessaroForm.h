// The controls of the main window, built in code: one pointer per control, named after
// the control's object name (kind + role), as the page painter, the dialogs and the tests
// find them.
#pragma once

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStatusBar;
class QTextEdit;
class QToolButton;
class QWidget;

// TessaroForm only holds pointers: each one is null until setupUi has created its control, so code
// that runs before setupUi sees null for every control.
struct TessaroForm
{
    // Creates every control inside `window` (object name "MainWindow", 986 x 816) and sets
    // the texts of the "MainWindow" translation context.
    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);

    QWidget *centralwidget = nullptr;

    // Top bar.
    QCheckBox *checkBoxRandom = nullptr;
    QLabel *labelPage = nullptr;
    // updatePages sets its maximum to the page count (at least 1) and its value to 1 with signals
    // blocked, so turning back to page 1 there sends no change signal.
    QSlider *horizontalSliderPage = nullptr;
    QToolButton *pushButtonInfo = nullptr;
    // showFindings writes the session's info count here as a plain number; labelWarningNo and
    // labelErrorNo take the warning and error counts the same way.
    QLabel *labelInfoNo = nullptr;
    QToolButton *pushButtonWarnings = nullptr;
    QLabel *labelWarningNo = nullptr;
    QToolButton *pushButtonErrors = nullptr;
    QLabel *labelErrorNo = nullptr;

    // Left pane.
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaLeftSide = nullptr;
    QWidget *widgetMode = nullptr;
    QLabel *label_4 = nullptr;
    QRadioButton *radioButtonEasy = nullptr;
    QRadioButton *radioButtonAdvanced = nullptr;

    QGroupBox *groupBoxReferenceFile = nullptr;
    QRadioButton *radioButtonChart = nullptr;
    QRadioButton *radioButtonDOC = nullptr;
    // Shows the complete base name of the reference path, for example "chart" for
    // "dir/chart.v2.ref".
    QLineEdit *lineEditRefFile = nullptr;
    QToolButton *pushButtonBrowseRefFile = nullptr;
    QCheckBox *checkBoxIdFromRefFile = nullptr;
    QCheckBox *checkBoxNameFromRefFile = nullptr;
    QCheckBox *checkBoxAddVerificationPatches = nullptr;
    // Its state goes to the session before every reference load, including the reloads done for
    // channel previews.
    QCheckBox *chbReadVertical = nullptr;
    QLabel *labelColorSpace = nullptr;
    // Filled with the session's colour space text once a reference is shown.
    QLabel *labelColorSpaveValue = nullptr;
    QLabel *labelPatches = nullptr;
    QLabel *labelPatchesValue = nullptr;
    // Visible only while the loaded reference has extra channels; it opens the channel colour
    // editor.
    QToolButton *modifyButton = nullptr;

    QGroupBox *groupBoxMeasurementDevice = nullptr;
    // Each item carries its instrument as item data; deviceItem matches on that data, not on the
    // item's text.
    QComboBox *comboBoxDeviceSelection = nullptr;

    QGroupBox *groupBoxTargetInfo = nullptr;
    QLabel *labelTargetName = nullptr;
    QLineEdit *lineEditTargetName = nullptr;
    QLabel *labelVersion = nullptr;
    QLineEdit *lineEditVersion = nullptr;
    QLabel *labelPrinterMedia = nullptr;
    QLineEdit *lineEditPrinterMedia = nullptr;

    QGroupBox *groupBoxTargetOptions = nullptr;
    // These instrument option boxes, and the three header and reference boxes below, are written
    // by applyInstrumentControls, which sets both their checked and enabled state with signals
    // blocked.
    QCheckBox *checkBoxManualPositioningVestra = nullptr;
    QCheckBox *checkBoxManualPositioningPendra = nullptr;
    QCheckBox *checkBoxAutoPositioning = nullptr;
    QCheckBox *checkBoxStartingLinesDesk = nullptr;
    // Enabled according to the session's answer when recognition borders are toggled, and
    // unchecked each time.
    QCheckBox *checkBoxBlackWhiteSeparators = nullptr;
    QCheckBox *checkBoxAutopositioningBorders = nullptr;
    QCheckBox *checkBox2mmAperture = nullptr;
    QCheckBox *checkBox6mmAperture = nullptr;
    QCheckBox *checkBox8mmAperture = nullptr;

    QGroupBox *groupBoxPaperSize = nullptr;
    // Rebuilt from the paper catalogue's texts, with the catalogue's current index selected.
    QComboBox *comboBoxPaperSize = nullptr;
    QToolButton *pushButtonNewPaper = nullptr;
    QToolButton *pushButtonDelete = nullptr;
    QCheckBox *checkBoxIncludeLeftHeader = nullptr;
    QCheckBox *checkBoxIncludeRightHeader = nullptr;
    QCheckBox *checkBoxReferenceArea = nullptr;
    QWidget *widgetPaperBorder = nullptr;
    QLabel *labelBorder = nullptr;
    // The four border edits are read as up, left, right, bottom when borders are set, and filled
    // as left, top, right, bottom from the settings.
    QLineEdit *lineEditBorderLeft = nullptr;
    QLineEdit *lineEditBorderUp = nullptr;
    QLineEdit *lineEditBorderBottom = nullptr;
    QLineEdit *lineEditBorderRight = nullptr;
    QToolButton *pushButtonSetPaperSize = nullptr;

    QGroupBox *groupBoxPatchSettings = nullptr;
    QLabel *labelPatchCount = nullptr;
    QLabel *labelPatchCountValue = nullptr;
    QToolButton *pushButtonModifyPatchCount = nullptr;
    QLabel *labelPatchSize = nullptr;
    QLabel *labelPatchSizeValue = nullptr;
    QToolButton *pushButtonModify = nullptr;
    QLabel *labelSeparator = nullptr;
    QLabel *labelSeparatorValue = nullptr;
    QLabel *labelPatchesOrder = nullptr;
    // Reset to checked, with both flip boxes cleared, whenever defaults are shown.
    QRadioButton *radioButtonRowByRow = nullptr;
    QRadioButton *radioButtonColumnBycolumn = nullptr;
    QCheckBox *checkBoxFlipVertical = nullptr;
    QCheckBox *checkBoxFlipHorizontal = nullptr;
    QToolButton *pushButtonResetToDefault = nullptr;

    QGroupBox *groupBoxComment = nullptr;
    // Cleared each time a reference is shown; a loaded target definition puts its saved comment
    // back afterwards.
    QTextEdit *commentTextEdit = nullptr;

    // Page area and output options.
    QScrollArea *scrollArea_2 = nullptr;
    // Parent of the page painter; it is repainted after each load and page change.
    QWidget *pageHolder = nullptr;
    QWidget *widgetFormatOptions = nullptr;
    QLabel *label = nullptr;
    QRadioButton *radioButtonPS = nullptr;
    // Disabled while the session needs DCS output.
    QRadioButton *radioButtonTiff = nullptr;
    QRadioButton *radioButtonPdf = nullptr;
    QCheckBox *checkBox16Bit = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *lineEditDpi = nullptr;
    QLabel *label_3 = nullptr;
    // Enabled once a reference has been shown.
    QToolButton *pushButtonSaveTarget = nullptr;

    QMenuBar *menubar = nullptr;
    QStatusBar *statusbar = nullptr;
};
