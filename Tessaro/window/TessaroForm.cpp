// The main window's form: every control with its object name, initial state and place.
// The layout (grids, spacings) is ours; names, texts and initial states are fixed.
#include "TessaroForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Shared by every box that groupBox() makes: a thin light frame with rounded corners. The top
// margin of 2ex leaves room for the title, which is placed in that margin 8px from the left, so it
// sits on the top border instead of inside the box.
const char *const kGroupBoxStyle =
    "QGroupBox { background: transparent; border: 1px solid lightgray; border-radius: 4px;"
    " margin-top: 2ex; padding-top: 4px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
    " padding: 0 3px; }";

// The focused button's border is wider and blue; the padding shrinks by as much, so the
// button keeps its size.
const char *const kToolButtonStyle =
    "QToolButton { background: none; border: 1px solid gray; border-radius: 3px; padding: 2px 6px; }"
    "QToolButton:focus { border: 2px solid rgb(30, 100, 200); padding: 1px 5px; }"
    "QToolButton:hover { background: rgb(210, 228, 250); }"
    "QToolButton:pressed { background: rgb(140, 180, 230); }";

// Return and Enter click the focused button, as Space does.
class EnterClicksButton : public QObject
{
public:
    using QObject::QObject;

protected:
    // The filter is installed on the text buttons at the end of setupUi. It turns Return or Enter
    // on an enabled button into click(), which emits the same signals as a mouse click and toggles
    // a checkable button. Returning true consumes the key so nothing else acts on it. Every other
    // event and key goes to QObject's default, which returns false, so the button still handles
    // it, for example Space.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses are looked at, so one press of Return gives exactly one click; the
        // release passes through untouched.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // qobject_cast yields null for an object that is not a button, so the filter leaves
            // such an object's keys alone.
            auto *button = qobject_cast<QAbstractButton *>(watched);
            // For a disabled button the key is not consumed and falls through to the default
            // handling below.
            if (button && button->isEnabled() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Names the widget from a Latin-1 C string and returns the same pointer with its own type. This
// lets one expression create, name and store a control. Style sheets and findChild can then
// address the control by that name.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A text button that takes the keyboard focus (Tab or click) and Enter.
QToolButton *toolButton(QWidget *parent, const char *name)
{
    // ToolButtonTextOnly shows only the text that retranslateUi sets. StrongFocus lets the button
    // take focus by Tab and by click. The :focus rule of kToolButtonStyle and the Enter filter
    // both act only on the focused button.
    auto *button = named(new QToolButton(parent), name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setStyleSheet(QString::fromLatin1(kToolButtonStyle));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// An icon-only button for the top bar counters: a 20x20 icon from the resource path, and autoRaise
// so a frame appears only under the mouse. Unlike toolButton it gets no style sheet and no focus
// policy, and setupUi installs no Enter filter on it.
QToolButton *counterButton(QWidget *parent, const char *name, const char *icon)
{
    auto *button = named(new QToolButton(parent), name);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    return button;
}

// Every group box gets its own copy of kGroupBoxStyle. The rules therefore reach the box and its
// children, not unrelated widgets.
QGroupBox *groupBox(QWidget *parent, const char *name)
{
    auto *box = named(new QGroupBox(parent), name);
    box->setStyleSheet(QString::fromLatin1(kGroupBoxStyle));
    return box;
}

// A border edit is at most 65px wide with centred text. It starts at "0.00", the two-decimal
// millimetre form that the "Border [mm]" label announces.
QLineEdit *borderEdit(QWidget *parent, const char *name)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setMaximumWidth(65);
    edit->setAlignment(Qt::AlignCenter);
    edit->setText(QStringLiteral("0.00"));
    return edit;
}

} // namespace

// Builds the whole window in one pass: a top bar, then a body with the scrolling left pane of
// settings and the page area with output options on the right. Every control is parented to the
// central widget or a widget under it, so the window owns and deletes them. The texts come last,
// from retranslateUi, once every control exists.
void TessaroForm::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->setWindowIcon(QIcon(QStringLiteral(":/General/Resources/Images/tessaro.ico")));

    // Everything below hangs off this widget, which setCentralWidget hands to the window at the
    // end.
    centralwidget = named(new QWidget(window), "centralwidget");
    auto *mainLayout = new QVBoxLayout(centralwidget);

    // Top bar: random order, page navigation and the three counters.
    auto *topBar = new QHBoxLayout;
    // The stretch after the Random box pushes the page label, slider and counters to the right
    // edge.
    checkBoxRandom = named(new QCheckBox(centralwidget), "checkBoxRandom");
    topBar->addWidget(checkBoxRandom);
    topBar->addStretch();
    labelPage = named(new QLabel(centralwidget), "labelPage");
    labelPage->setMaximumWidth(100);
    labelPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topBar->addWidget(labelPage);
    horizontalSliderPage = named(new QSlider(Qt::Horizontal, centralwidget), "horizontalSliderPage");
    horizontalSliderPage->setMaximumWidth(100);
    // The range 1 to 1 is a single page, so the slider has nowhere to move until its range is
    // widened.
    horizontalSliderPage->setRange(1, 1);
    topBar->addWidget(horizontalSliderPage);
    topBar->addSpacing(20);
    pushButtonInfo = counterButton(centralwidget, "pushButtonInfo", ":/Buttons/Resources/Images/info.png");
    labelInfoNo = named(new QLabel(centralwidget), "labelInfoNo");
    pushButtonWarnings = counterButton(centralwidget, "pushButtonWarnings", ":/Buttons/Resources/Images/warning.png");
    labelWarningNo = named(new QLabel(centralwidget), "labelWarningNo");
    pushButtonErrors = counterButton(centralwidget, "pushButtonErrors", ":/Buttons/Resources/Images/error.png");
    labelErrorNo = named(new QLabel(centralwidget), "labelErrorNo");
    // Each count sits right of its icon with a gap before the next pair, so it is never
    // read as the count of the icon after it.
    const std::pair<QToolButton *, QLabel *> counters[] = {
        {pushButtonInfo, labelInfoNo}, {pushButtonWarnings, labelWarningNo}, {pushButtonErrors, labelErrorNo}};
    // Each pair is laid out as icon, count, 10px gap, in the order info, warnings, errors.
    for (const auto &[button, count] : counters) {
        topBar->addWidget(button);
        // The minimum width is that of "000" in the label's own font. Counts up to three digits
        // therefore don't shift the neighbouring widgets as they change; a longer count widens the
        // label.
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("000")));
        topBar->addWidget(count);
        topBar->addSpacing(10);
    }
    mainLayout->addLayout(topBar);

    auto *body = new QHBoxLayout;
    // Stretch factor 1 gives the body all the extra height, while the top bar keeps its natural
    // height.
    mainLayout->addLayout(body, 1);

    // Left pane.
    scrollArea = named(new QScrollArea(centralwidget), "scrollArea");
    // Because the content is resized to the viewport and the horizontal bar is off, the left pane
    // only ever scrolls vertically.
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setScrollArea's setWidget call near the end of the pane takes
    // ownership of it.
    scrollAreaLeftSide = named(new QWidget, "scrollAreaLeftSide");
    auto *left = new QVBoxLayout(scrollAreaLeftSide);

    widgetMode = named(new QWidget(scrollAreaLeftSide), "widgetMode");
    auto *modeLayout = new QHBoxLayout(widgetMode);
    // Zero margins keep the mode row flush with the group boxes below it.
    modeLayout->setContentsMargins(0, 0, 0, 0);
    label_4 = named(new QLabel(widgetMode), "label_4");
    radioButtonEasy = named(new QRadioButton(widgetMode), "radioButtonEasy");
    // Radio buttons with the same parent widget are mutually exclusive. Easy and Advanced share
    // widgetMode, and Easy starts checked.
    radioButtonEasy->setChecked(true);
    radioButtonAdvanced = named(new QRadioButton(widgetMode), "radioButtonAdvanced");
    modeLayout->addWidget(label_4);
    modeLayout->addWidget(radioButtonEasy);
    modeLayout->addWidget(radioButtonAdvanced);
    modeLayout->addStretch();
    left->addWidget(widgetMode);

    groupBoxReferenceFile = groupBox(scrollAreaLeftSide, "groupBoxReferenceFile");
    auto *refLayout = new QGridLayout(groupBoxReferenceFile);
    radioButtonChart = named(new QRadioButton(groupBoxReferenceFile), "radioButtonChart");
    // Chart and DOC share the reference box and form their own exclusive pair, with neither
    // checked at start.
    radioButtonDOC = named(new QRadioButton(groupBoxReferenceFile), "radioButtonDOC");
    refLayout->addWidget(radioButtonChart, 0, 0);
    // Spanning DOC over columns 1 and 2 gives this grid three columns. Texts go in the first two
    // and the buttons in the third (Browse, Modify).
    refLayout->addWidget(radioButtonDOC, 0, 1, 1, 2);
    lineEditRefFile = named(new QLineEdit(groupBoxReferenceFile), "lineEditRefFile");
    // Disabled, so the path is only shown and can't be typed or edited in place.
    lineEditRefFile->setEnabled(false);
    pushButtonBrowseRefFile = toolButton(groupBoxReferenceFile, "pushButtonBrowseRefFile");
    refLayout->addWidget(lineEditRefFile, 1, 0, 1, 2);
    refLayout->addWidget(pushButtonBrowseRefFile, 1, 2);
    checkBoxIdFromRefFile = named(new QCheckBox(groupBoxReferenceFile), "checkBoxIdFromRefFile");
    // "Id from ref file" starts checked; the other three boxes start unchecked.
    checkBoxIdFromRefFile->setChecked(true);
    checkBoxNameFromRefFile = named(new QCheckBox(groupBoxReferenceFile), "checkBoxNameFromRefFile");
    checkBoxAddVerificationPatches = named(new QCheckBox(groupBoxReferenceFile), "checkBoxAddVerificationPatches");
    chbReadVertical = named(new QCheckBox(groupBoxReferenceFile), "chbReadVertical");
    refLayout->addWidget(checkBoxIdFromRefFile, 2, 0);
    refLayout->addWidget(checkBoxNameFromRefFile, 2, 1, 1, 2);
    refLayout->addWidget(checkBoxAddVerificationPatches, 3, 0, 1, 3);
    refLayout->addWidget(chbReadVertical, 4, 0, 1, 3);
    labelColorSpace = named(new QLabel(groupBoxReferenceFile), "labelColorSpace");
    labelColorSpaveValue = named(new QLabel(groupBoxReferenceFile), "labelColorSpaveValue");
    modifyButton = toolButton(groupBoxReferenceFile, "modifyButton");
    // Checkable, so a click leaves it down until the next click; the Enter filter's click()
    // toggles it the same way.
    modifyButton->setCheckable(true);
    refLayout->addWidget(labelColorSpace, 5, 0);
    refLayout->addWidget(labelColorSpaveValue, 5, 1);
    refLayout->addWidget(modifyButton, 5, 2);
    labelPatches = named(new QLabel(groupBoxReferenceFile), "labelPatches");
    labelPatchesValue = named(new QLabel(groupBoxReferenceFile), "labelPatchesValue");
    refLayout->addWidget(labelPatches, 6, 0);
    refLayout->addWidget(labelPatchesValue, 6, 1, 1, 2);
    left->addWidget(groupBoxReferenceFile);

    groupBoxMeasurementDevice = groupBox(scrollAreaLeftSide, "groupBoxMeasurementDevice");
    auto *deviceLayout = new QVBoxLayout(groupBoxMeasurementDevice);
    // The device combo is created empty; no entries are added here.
    comboBoxDeviceSelection = named(new QComboBox(groupBoxMeasurementDevice), "comboBoxDeviceSelection");
    deviceLayout->addWidget(comboBoxDeviceSelection);
    left->addWidget(groupBoxMeasurementDevice);

    groupBoxTargetInfo = groupBox(scrollAreaLeftSide, "groupBoxTargetInfo");
    // A form layout pairs each label with its edit on one row: name, version, printer/media.
    auto *infoLayout = new QFormLayout(groupBoxTargetInfo);
    labelTargetName = named(new QLabel(groupBoxTargetInfo), "labelTargetName");
    lineEditTargetName = named(new QLineEdit(groupBoxTargetInfo), "lineEditTargetName");
    labelVersion = named(new QLabel(groupBoxTargetInfo), "labelVersion");
    lineEditVersion = named(new QLineEdit(groupBoxTargetInfo), "lineEditVersion");
    labelPrinterMedia = named(new QLabel(groupBoxTargetInfo), "labelPrinterMedia");
    lineEditPrinterMedia = named(new QLineEdit(groupBoxTargetInfo), "lineEditPrinterMedia");
    infoLayout->addRow(labelTargetName, lineEditTargetName);
    infoLayout->addRow(labelVersion, lineEditVersion);
    infoLayout->addRow(labelPrinterMedia, lineEditPrinterMedia);
    left->addWidget(groupBoxTargetInfo);

    groupBoxTargetOptions = groupBox(scrollAreaLeftSide, "groupBoxTargetOptions");
    auto *optionsLayout = new QGridLayout(groupBoxTargetOptions);
    checkBoxManualPositioningVestra = named(new QCheckBox(groupBoxTargetOptions), "checkBoxManualPositioningVestra");
    checkBoxManualPositioningPendra = named(new QCheckBox(groupBoxTargetOptions), "checkBoxManualPositioningPendra");
    checkBoxAutoPositioning = named(new QCheckBox(groupBoxTargetOptions), "checkBoxAutoPositioning");
    checkBoxStartingLinesDesk = named(new QCheckBox(groupBoxTargetOptions), "checkBoxStartingLinesDesk");
    checkBoxBlackWhiteSeparators = named(new QCheckBox(groupBoxTargetOptions), "checkBoxBlackWhiteSeparators");
    checkBoxAutopositioningBorders = named(new QCheckBox(groupBoxTargetOptions), "checkBoxAutopositioningBorders");
    checkBox2mmAperture = named(new QCheckBox(groupBoxTargetOptions), "checkBox2mmAperture");
    checkBox6mmAperture = named(new QCheckBox(groupBoxTargetOptions), "checkBox6mmAperture");
    checkBox8mmAperture = named(new QCheckBox(groupBoxTargetOptions), "checkBox8mmAperture");
    // The six positioning and border options each span the grid's three columns. The three
    // aperture sizes share row 6, one column each.
    optionsLayout->addWidget(checkBoxManualPositioningVestra, 0, 0, 1, 3);
    optionsLayout->addWidget(checkBoxManualPositioningPendra, 1, 0, 1, 3);
    optionsLayout->addWidget(checkBoxAutoPositioning, 2, 0, 1, 3);
    optionsLayout->addWidget(checkBoxStartingLinesDesk, 3, 0, 1, 3);
    optionsLayout->addWidget(checkBoxBlackWhiteSeparators, 4, 0, 1, 3);
    optionsLayout->addWidget(checkBoxAutopositioningBorders, 5, 0, 1, 3);
    optionsLayout->addWidget(checkBox2mmAperture, 6, 0);
    optionsLayout->addWidget(checkBox6mmAperture, 6, 1);
    optionsLayout->addWidget(checkBox8mmAperture, 6, 2);
    left->addWidget(groupBoxTargetOptions);

    groupBoxPaperSize = groupBox(scrollAreaLeftSide, "groupBoxPaperSize");
    auto *paperLayout = new QGridLayout(groupBoxPaperSize);
    comboBoxPaperSize = named(new QComboBox(groupBoxPaperSize), "comboBoxPaperSize");
    pushButtonNewPaper = toolButton(groupBoxPaperSize, "pushButtonNewPaper");
    pushButtonDelete = toolButton(groupBoxPaperSize, "pushButtonDelete");
    // The columns take the box's width, so the combo shows the longest paper name; the
    // buttons keep their size at either end.
    paperLayout->setColumnStretch(0, 1);
    paperLayout->setColumnStretch(1, 1);
    paperLayout->addWidget(comboBoxPaperSize, 0, 0, 1, 2);
    // The alignments keep both buttons at their size hint, pinned to the left and right ends
    // instead of stretched across the columns.
    paperLayout->addWidget(pushButtonNewPaper, 1, 0, Qt::AlignLeft);
    paperLayout->addWidget(pushButtonDelete, 1, 1, Qt::AlignRight);
    checkBoxIncludeLeftHeader = named(new QCheckBox(groupBoxPaperSize), "checkBoxIncludeLeftHeader");
    // Left header and reference area start checked; the right header starts unchecked.
    checkBoxIncludeLeftHeader->setChecked(true);
    checkBoxIncludeRightHeader = named(new QCheckBox(groupBoxPaperSize), "checkBoxIncludeRightHeader");
    checkBoxReferenceArea = named(new QCheckBox(groupBoxPaperSize), "checkBoxReferenceArea");
    checkBoxReferenceArea->setChecked(true);
    paperLayout->addWidget(checkBoxIncludeLeftHeader, 2, 0, 1, 2);
    paperLayout->addWidget(checkBoxIncludeRightHeader, 3, 0, 1, 2);
    paperLayout->addWidget(checkBoxReferenceArea, 4, 0, 1, 2);
    widgetPaperBorder = named(new QWidget(groupBoxPaperSize), "widgetPaperBorder");
    auto *borderLayout = new QGridLayout(widgetPaperBorder);
    // No margins, so the border edits line up with the paper box's other rows.
    borderLayout->setContentsMargins(0, 0, 0, 0);
    labelBorder = named(new QLabel(widgetPaperBorder), "labelBorder");
    lineEditBorderLeft = borderEdit(widgetPaperBorder, "lineEditBorderLeft");
    lineEditBorderUp = borderEdit(widgetPaperBorder, "lineEditBorderUp");
    lineEditBorderBottom = borderEdit(widgetPaperBorder, "lineEditBorderBottom");
    lineEditBorderRight = borderEdit(widgetPaperBorder, "lineEditBorderRight");
    pushButtonSetPaperSize = toolButton(widgetPaperBorder, "pushButtonSetPaperSize");
    // The edits sit where their border is: up on top, bottom below, left and right beside.
    borderLayout->addWidget(labelBorder, 0, 0, 1, 4);
    borderLayout->addWidget(lineEditBorderUp, 1, 1, 1, 2, Qt::AlignCenter);
    borderLayout->addWidget(lineEditBorderLeft, 2, 0, 1, 2);
    borderLayout->addWidget(lineEditBorderRight, 2, 2, 1, 2);
    borderLayout->addWidget(lineEditBorderBottom, 3, 1, 1, 2, Qt::AlignCenter);
    // Set takes column 4 of the edits' middle row, right of the right edit and clear of the
    // four-column label above.
    borderLayout->addWidget(pushButtonSetPaperSize, 2, 4);
    // The whole border block spans both paper columns under the header checkboxes.
    paperLayout->addWidget(widgetPaperBorder, 5, 0, 1, 2);
    left->addWidget(groupBoxPaperSize);

    groupBoxPatchSettings = groupBox(scrollAreaLeftSide, "groupBoxPatchSettings");
    auto *patchLayout = new QGridLayout(groupBoxPatchSettings);
    labelPatchCount = named(new QLabel(groupBoxPatchSettings), "labelPatchCount");
    labelPatchCountValue = named(new QLabel(groupBoxPatchSettings), "labelPatchCountValue");
    pushButtonModifyPatchCount = toolButton(groupBoxPatchSettings, "pushButtonModifyPatchCount");
    labelPatchSize = named(new QLabel(groupBoxPatchSettings), "labelPatchSize");
    labelPatchSizeValue = named(new QLabel(groupBoxPatchSettings), "labelPatchSizeValue");
    pushButtonModify = toolButton(groupBoxPatchSettings, "pushButtonModify");
    labelSeparator = named(new QLabel(groupBoxPatchSettings), "labelSeparator");
    labelSeparatorValue = named(new QLabel(groupBoxPatchSettings), "labelSeparatorValue");
    // Three columns per row: caption, value label and Modify button. The separator row has no
    // button, so its column 2 stays empty.
    patchLayout->addWidget(labelPatchCount, 0, 0);
    patchLayout->addWidget(labelPatchCountValue, 0, 1);
    patchLayout->addWidget(pushButtonModifyPatchCount, 0, 2);
    patchLayout->addWidget(labelPatchSize, 1, 0);
    patchLayout->addWidget(labelPatchSizeValue, 1, 1);
    patchLayout->addWidget(pushButtonModify, 1, 2);
    patchLayout->addWidget(labelSeparator, 2, 0);
    patchLayout->addWidget(labelSeparatorValue, 2, 1);
    labelPatchesOrder = named(new QLabel(groupBoxPatchSettings), "labelPatchesOrder");
    radioButtonRowByRow = named(new QRadioButton(groupBoxPatchSettings), "radioButtonRowByRow");
    // Row-by-row and column-by-column share the patch box and so are exclusive; row by row starts
    // checked. Both flips start unchecked.
    radioButtonRowByRow->setChecked(true);
    radioButtonColumnBycolumn = named(new QRadioButton(groupBoxPatchSettings), "radioButtonColumnBycolumn");
    checkBoxFlipVertical = named(new QCheckBox(groupBoxPatchSettings), "checkBoxFlipVertical");
    checkBoxFlipHorizontal = named(new QCheckBox(groupBoxPatchSettings), "checkBoxFlipHorizontal");
    patchLayout->addWidget(labelPatchesOrder, 3, 0, 1, 3);
    patchLayout->addWidget(radioButtonRowByRow, 4, 0);
    patchLayout->addWidget(radioButtonColumnBycolumn, 4, 1, 1, 2);
    patchLayout->addWidget(checkBoxFlipVertical, 5, 0);
    patchLayout->addWidget(checkBoxFlipHorizontal, 5, 1, 1, 2);
    pushButtonResetToDefault = toolButton(groupBoxPatchSettings, "pushButtonResetToDefault");
    // Reset spans all three columns but stays at its own width on the left.
    patchLayout->addWidget(pushButtonResetToDefault, 6, 0, 1, 3, Qt::AlignLeft);
    left->addWidget(groupBoxPatchSettings);

    groupBoxComment = groupBox(scrollAreaLeftSide, "groupBoxComment");
    auto *commentLayout = new QVBoxLayout(groupBoxComment);
    commentTextEdit = named(new QTextEdit(groupBoxComment), "commentTextEdit");
    // Drops onto the comment are refused, so files or text dragged there are not pasted in.
    commentTextEdit->setAcceptDrops(false);
    // A cap of 90px keeps the comment from taking the pane's height; longer text scrolls inside
    // the edit.
    commentTextEdit->setMaximumHeight(90);
    commentLayout->addWidget(commentTextEdit);
    left->addWidget(groupBoxComment);
    // The final stretch keeps the boxes packed at the top when the pane is taller than its
    // content.
    left->addStretch();

    scrollArea->setWidget(scrollAreaLeftSide);
    body->addWidget(scrollArea);

    // Page area with the output options below.
    auto *right = new QVBoxLayout;
    scrollArea_2 = named(new QScrollArea(centralwidget), "scrollArea_2");
    // Centres the holder in the viewport whenever the holder is smaller than the viewport.
    scrollArea_2->setAlignment(Qt::AlignCenter);
    // Unparented until setWidget, which hands it to the scroll area. When the viewport is smaller
    // than 200x150 the area scrolls instead of shrinking the holder further.
    pageHolder = named(new QWidget, "pageHolder");
    pageHolder->setMinimumSize(200, 150);
    scrollArea_2->setWidget(pageHolder);
    scrollArea_2->setWidgetResizable(true);
    // Stretch 1 gives the page area the spare height; the format options below keep their natural
    // height.
    right->addWidget(scrollArea_2, 1);

    // Format options on one line, resolution and Save Target on the next: the page area
    // keeps a narrow window's width.
    widgetFormatOptions = named(new QWidget(centralwidget), "widgetFormatOptions");
    auto *formatLayout = new QVBoxLayout(widgetFormatOptions);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    auto *formatLine = new QHBoxLayout;
    auto *saveLine = new QHBoxLayout;
    label = named(new QLabel(widgetFormatOptions), "label");
    // PS, Tiff and PDF share widgetFormatOptions and are exclusive; Tiff starts checked and 16 Bit
    // unchecked.
    radioButtonPS = named(new QRadioButton(widgetFormatOptions), "radioButtonPS");
    radioButtonTiff = named(new QRadioButton(widgetFormatOptions), "radioButtonTiff");
    radioButtonTiff->setChecked(true);
    radioButtonPdf = named(new QRadioButton(widgetFormatOptions), "radioButtonPdf");
    checkBox16Bit = named(new QCheckBox(widgetFormatOptions), "checkBox16Bit");
    label_2 = named(new QLabel(widgetFormatOptions), "label_2");
    lineEditDpi = named(new QLineEdit(widgetFormatOptions), "lineEditDpi");
    // Room for five digits and the edit's frame and margins.
    lineEditDpi->setFixedWidth(std::max(60, lineEditDpi->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 14));
    label_3 = named(new QLabel(widgetFormatOptions), "label_3");
    pushButtonSaveTarget = toolButton(widgetFormatOptions, "pushButtonSaveTarget");
    formatLine->addWidget(label);
    formatLine->addWidget(radioButtonPS);
    formatLine->addWidget(radioButtonTiff);
    formatLine->addWidget(radioButtonPdf);
    formatLine->addWidget(checkBox16Bit);
    formatLine->addStretch();
    saveLine->addWidget(label_2);
    saveLine->addWidget(lineEditDpi);
    saveLine->addWidget(label_3);
    // The stretch pushes Save Target to the right end of the second line.
    saveLine->addStretch();
    saveLine->addWidget(pushButtonSaveTarget);
    formatLayout->addLayout(formatLine);
    formatLayout->addLayout(saveLine);
    right->addWidget(widgetFormatOptions);
    // The right side gets stretch 1 and the left scroll area 0, so any extra window width goes to
    // the page area.
    body->addLayout(right, 1);

    // One filter, parented to the window and so alive as long as it, is shared by the nine text
    // buttons made with toolButton. The counter buttons are not in the list and don't react to
    // Enter through it.
    auto *enterClicks = new EnterClicksButton(window);
    for (QToolButton *button : {pushButtonBrowseRefFile, modifyButton, pushButtonNewPaper, pushButtonDelete,
                                pushButtonSetPaperSize, pushButtonModifyPatchCount, pushButtonModify,
                                pushButtonResetToDefault, pushButtonSaveTarget})
        button->installEventFilter(enterClicks);

    // The window takes ownership of the central widget, menu bar and status bar; the menu bar and
    // status bar are left empty here.
    window->setCentralWidget(centralwidget);
    menubar = named(new QMenuBar(window), "menubar");
    window->setMenuBar(menubar);
    statusbar = named(new QStatusBar(window), "statusbar");
    window->setStatusBar(statusbar);

    // Texts are applied last because retranslateUi writes to every control built above.
    retranslateUi(window);
}

void TessaroForm::retranslateUi(QMainWindow *window)
{
    // Every text is looked up under the "MainWindow" context, so translations must be filed under
    // that context. Without a matching translation the source text is used as it stands. Calling
    // this again rewrites all the texts below.
    auto tr = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    window->setWindowTitle(tr("Create Color Target"));
    checkBoxRandom->setText(tr("Random"));
    // The page, counter and patch value labels get fixed sample texts here like every other label;
    // the form itself never reads them back.
    labelPage->setText(tr("Page 2/6"));
    labelInfoNo->setText(tr("1"));
    labelWarningNo->setText(tr("1"));
    labelErrorNo->setText(tr("1"));
    label_4->setText(tr("Operation Mode:"));
    radioButtonEasy->setText(tr("Easy"));
    radioButtonAdvanced->setText(tr("Advanced"));
    groupBoxReferenceFile->setTitle(tr("Reference File"));
    radioButtonChart->setText(tr("Chart Measurement"));
    radioButtonDOC->setText(tr("Digital Output Control"));
    pushButtonBrowseRefFile->setText(tr("Browse"));
    checkBoxIdFromRefFile->setText(tr("Id from ref file"));
    checkBoxNameFromRefFile->setText(tr("Name from ref file"));
    checkBoxAddVerificationPatches->setText(tr("Add verification patches"));
    chbReadVertical->setText(tr("Read patches vertically"));
    labelColorSpace->setText(tr("Color space:"));
    labelColorSpaveValue->setText(tr("none"));
    labelPatches->setText(tr("Patches:"));
    labelPatchesValue->setText(tr("0"));
    modifyButton->setText(tr("Modify"));
    groupBoxMeasurementDevice->setTitle(tr("Measurement device"));
    groupBoxTargetInfo->setTitle(tr("Target Info"));
    labelTargetName->setText(tr("Target Name:"));
    labelVersion->setText(tr("Version:"));
    labelPrinterMedia->setText(tr("Printer / Media:"));
    groupBoxTargetOptions->setTitle(tr("Target Options"));
    checkBoxManualPositioningVestra->setText(tr("Manual Positioning Vestra"));
    checkBoxManualPositioningPendra->setText(tr("Manual Positioning Pendra"));
    checkBoxAutoPositioning->setText(tr("Autopositioning"));
    checkBoxStartingLinesDesk->setText(tr("Starting Lines TintoraDesk"));
    checkBoxBlackWhiteSeparators->setText(tr("Black / White separators"));
    checkBoxAutopositioningBorders->setText(tr("Patch recognition borders"));
    checkBox2mmAperture->setText(tr("2mm aperture"));
    checkBox6mmAperture->setText(tr("6mm aperture"));
    checkBox8mmAperture->setText(tr("8mm aperture"));
    groupBoxPaperSize->setTitle(tr("Paper Size"));
    pushButtonNewPaper->setText(tr("New Paper"));
    pushButtonDelete->setText(tr("Delete"));
    checkBoxIncludeLeftHeader->setText(tr("Include left header"));
    checkBoxIncludeRightHeader->setText(tr("Include right header"));
    checkBoxReferenceArea->setText(tr("Reference Area"));
    labelBorder->setText(tr("Border [mm]"));
    pushButtonSetPaperSize->setText(tr("Set"));
    groupBoxPatchSettings->setTitle(tr("Patch Settings"));
    labelPatchCount->setText(tr("Patch count:"));
    labelPatchCountValue->setText(tr("18x14"));
    pushButtonModifyPatchCount->setText(tr("Modify"));
    labelPatchSize->setText(tr("Patch size [mm]:"));
    labelPatchSizeValue->setText(tr("12.56x13.00"));
    pushButtonModify->setText(tr("Modify"));
    labelSeparator->setText(tr("Separator"));
    labelSeparatorValue->setText(tr("0.5x0.5"));
    labelPatchesOrder->setText(tr("Patches order:"));
    radioButtonRowByRow->setText(tr("Row by row"));
    radioButtonColumnBycolumn->setText(tr("Column by column"));
    checkBoxFlipVertical->setText(tr("Flip vertical"));
    checkBoxFlipHorizontal->setText(tr("Flip horizontal"));
    pushButtonResetToDefault->setText(tr("Reset to Default"));
    groupBoxComment->setTitle(tr("Comment"));
    label->setText(tr("Format options"));
    // The PS radio button is labelled as DCS with the .eps extension, even though the control is
    // named for PS.
    radioButtonPS->setText(tr("DCS (*.eps)"));
    radioButtonTiff->setText(tr("Tiff"));
    radioButtonPdf->setText(tr("PDF"));
    checkBox16Bit->setText(tr("16 Bit"));
    label_2->setText(tr("resolution"));
    label_3->setText(tr("dpi"));
    pushButtonSaveTarget->setText(tr("Save Target"));
}
