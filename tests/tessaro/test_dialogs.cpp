// Widget tests of the patch count, patch settings, new paper and warnings
// dialogs on the offscreen platform.
#include "InstrumentCatalogue.h"
#include "PageLayout.h"
#include "TargetLimits.h"
#include "TargetSettings.h"
#include "NewPaperDlg.h"
#include "PatchCountXYDlg.h"
#include "PatchSettingsDlg.h"
#include "WarningsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks up a descendant by object name and records a non-fatal failure naming it when none is
// found; the result is then null.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Vestra 8 mm on A4: 19 columns and 15 rows of 12 mm patches fit.
TargetSettings vestraTarget(int patches)
{
    // Sizes are in micrometres: 297 x 210 mm, a landscape A4 page with no borders, so the whole
    // page is open to patches.
    TargetSettings s;
    InstrumentCatalogue::applyDefaults(s, DevOption::TintoraVestra8mm);
    s.pageSize = QSizeF(297000, 210000);
    s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = 0;
    s.patchCount = patches;
    return s;
}

} // namespace

TEST(PatchCountXYDlgTest, MaximaFromTheAvailableArea)
{
    TargetSettings s = vestraTarget(500);
    PatchCountXYDlg dlg(&s);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("PatchCountXY"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Patch Settings"));
    // Slider and spin box share the same maximum on each axis.
    EXPECT_EQ(child<QSlider>(&dlg, "horizontalSliderX")->maximum(), 19);
    EXPECT_EQ(child<QSpinBox>(&dlg, "editPatchCountX")->maximum(), 19);
    EXPECT_EQ(child<QSlider>(&dlg, "horizontalSliderY")->maximum(), 15);
    EXPECT_EQ(child<QSpinBox>(&dlg, "editPatchCountY")->maximum(), 15);

    TargetSettings tiny = vestraTarget(500);
    // On a 60 x 30 mm page not even one column or row fits, and every maximum drops to 0.
    tiny.pageSize = QSizeF(60000, 30000);
    PatchCountXYDlg small(&tiny);
    EXPECT_EQ(child<QSlider>(&small, "horizontalSliderX")->maximum(), 0);
    EXPECT_EQ(child<QSlider>(&small, "horizontalSliderY")->maximum(), 0);
    EXPECT_EQ(child<QSpinBox>(&small, "editPatchCountX")->maximum(), 0);
}

TEST(PatchCountXYDlgTest, SliderXTo15With20PatchesLowersYTo5)
{
    TargetSettings s = vestraTarget(20);
    s.patchesX = 4;
    s.patchesY = 10;
    PatchCountXYDlg dlg(&s);
    auto *sliderX = child<QSlider>(&dlg, "horizontalSliderX");
    auto *sliderY = child<QSlider>(&dlg, "horizontalSliderY");
    auto *spinX = child<QSpinBox>(&dlg, "editPatchCountX");
    auto *spinY = child<QSpinBox>(&dlg, "editPatchCountY");
    ASSERT_EQ(sliderY->value(), 10);
    // With 20 patches, 15 columns next to 10 rows break the rule, so the rows drop to 5; in these
    // numbers the two counts add up to the patch count, 15 + 5 = 20, and slider and spin box stay
    // in step.
    sliderX->setValue(15);
    EXPECT_EQ(sliderY->value(), 5);
    EXPECT_EQ(spinY->value(), 5);
    EXPECT_EQ(spinX->value(), 15);

    // The same rule from the spin boxes, the sliders following.
    spinY->setValue(12);
    // 12 rows lower the columns to 8, again a sum of 20.
    EXPECT_EQ(spinX->value(), 8);
    EXPECT_EQ(sliderX->value(), 8);
    EXPECT_EQ(sliderY->value(), 12);
}

TEST(PatchCountXYDlgTest, RuleStaysQuietWithManyPatches)
{
    TargetSettings s = vestraTarget(500);
    s.patchesX = 19;
    s.patchesY = 10;
    PatchCountXYDlg dlg(&s);
    child<QSlider>(&dlg, "horizontalSliderX")->setValue(15);
    // With 500 patches, 15 columns and 10 rows are far below the count, so the rows keep 10.
    EXPECT_EQ(child<QSlider>(&dlg, "horizontalSliderY")->value(), 10);
    EXPECT_EQ(child<QSpinBox>(&dlg, "editPatchCountX")->value(), 15);
}

TEST(PatchCountXYDlgTest, PreviewWritesWishesAndTheLayoutAnswers)
{
    TargetSettings s = vestraTarget(500);
    // The flag starts false so the test can see the dialog set it and then put it back.
    s.optimizeTilePosition = false;
    const bool optimizeBefore = s.optimizeTilePosition;
    PageLayout::runLayout(s);
    PatchCountXYDlg dlg(&s);
    int previews = 0;
    // The main window's wiring: preview runs the layout and reports the counts back.
    QObject::connect(&dlg, &PatchCountXYDlg::previewTarget, [&] {
        ++previews;
        // The layout must run before patchCountUpdated, so that the dialog reads back the counts
        // the layout chose.
        PageLayout::runLayout(s);
        dlg.patchCountUpdated();
    });
    child<QSlider>(&dlg, "horizontalSliderX")->setValue(10);
    child<QSlider>(&dlg, "horizontalSliderY")->setValue(14);
    child<QCheckBox>(&dlg, "chkOptimizeTilePosition")->setChecked(true);
    // Preview writes the wished counts and the checkbox into s before it emits previewTarget, so
    // the layout in the handler already sees them.
    child<QPushButton>(&dlg, "pushButtonPreview")->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(s.desiredPatchesX, 10);
    EXPECT_EQ(s.desiredPatchesY, 14);
    EXPECT_TRUE(s.optimizeTilePosition);
    // 500 patches on 10 x 14 need 4 pages; the tightening leaves 10 x 13.
    EXPECT_EQ(s.patchesY, 13);
    EXPECT_EQ(child<QSlider>(&dlg, "horizontalSliderY")->value(), 13);
    EXPECT_EQ(child<QSpinBox>(&dlg, "editPatchCountY")->value(), 13);

    // Escape after Preview puts back what was there before and asks for a preview of it.
    dlg.reject();
    // The wished counts return to 0, the value they held before the dialog opened.
    EXPECT_EQ(s.desiredPatchesX, 0);
    EXPECT_EQ(s.desiredPatchesY, 0);
    EXPECT_EQ(s.optimizeTilePosition, optimizeBefore);
    // One preview comes from the button and one from reject.
    EXPECT_EQ(previews, 2);
}

TEST(PatchCountXYDlgTest, OkStoresCountsAndAccepts)
{
    TargetSettings s = vestraTarget(500);
    PatchCountXYDlg dlg(&s);
    int previews = 0;
    QObject::connect(&dlg, &PatchCountXYDlg::previewTarget, [&] { ++previews; });
    child<QSpinBox>(&dlg, "editPatchCountX")->setValue(7);
    child<QSpinBox>(&dlg, "editPatchCountY")->setValue(9);
    child<QPushButton>(&dlg, "pushButtonOK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // OK writes the counts directly and never asks for a preview.
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(s.desiredPatchesX, 7);
    EXPECT_EQ(s.desiredPatchesY, 9);
    // The wished counts and the actual counts both take the typed values.
    EXPECT_EQ(s.patchesX, 7);
    EXPECT_EQ(s.patchesY, 9);
}

class PatchSettingsDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Values are in micrometres: 12 x 10 mm patches, a 0.5 mm column and a 1.5 mm row
        // separator, and a 228 x 180 mm target area.
        s.patchSizeX = 12000;
        s.patchSizeY = 10000;
        s.patchMarginX = 500;
        s.patchMarginY = 1500;
        s.targetSize = QSizeF(228000, 180000);
        // Nonzero wished counts let the preview test see them cleared.
        s.desiredPatchesX = 4;
        s.desiredPatchesY = 4;
        dlg = std::make_unique<PatchSettingsDlg>(&s);
        // Spin boxes show millimetres and sliders micrometres.
        width = child<QDoubleSpinBox>(dlg.get(), "editPatchWidth");
        widthSlider = child<QSlider>(dlg.get(), "horizontalSliderWidth");
        column = child<QDoubleSpinBox>(dlg.get(), "editPatchColumnSeparator");
        columnSlider = child<QSlider>(dlg.get(), "horizontalSliderColumnSeparator");
    }

    TargetSettings s;
    std::unique_ptr<PatchSettingsDlg> dlg;
    QDoubleSpinBox *width = nullptr;
    QSlider *widthSlider = nullptr;
    QDoubleSpinBox *column = nullptr;
    QSlider *columnSlider = nullptr;
};

TEST_F(PatchSettingsDlgTest, StartsFromTheSettings)
{
    EXPECT_EQ(dlg->objectName(), QStringLiteral("PatchSettings"));
    EXPECT_EQ(widthSlider->value(), 12000);
    EXPECT_EQ(widthSlider->maximum(), 30000);
    EXPECT_DOUBLE_EQ(width->value(), 12.0);
    // The typed width may reach the whole 228 mm target width, well beyond the slider's 30000 um
    // range.
    EXPECT_DOUBLE_EQ(width->maximum(), 228.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dlg.get(), "editPatchHeight")->maximum(), 180.0);
    EXPECT_EQ(columnSlider->value(), 500);
    // A separator's maximum is the patch size on its axis: 12000 um for columns and 10000 um for
    // rows.
    EXPECT_EQ(columnSlider->maximum(), 12000);
    EXPECT_DOUBLE_EQ(column->value(), 0.5);
    EXPECT_DOUBLE_EQ(column->minimum(), 0.0);
    EXPECT_EQ(child<QSlider>(dlg.get(), "horizontalSliderRowSeparator")->maximum(), 10000);
}

TEST_F(PatchSettingsDlgTest, TypedWidthKeepsASmallerSeparator)
{
    // The separator's maximum follows the new width, 6.3 mm or 6300 um, while its 0.5 mm value
    // still fits and stays.
    width->setValue(6.3);
    EXPECT_EQ(widthSlider->value(), 6300);
    EXPECT_DOUBLE_EQ(column->value(), 0.5);
    EXPECT_EQ(columnSlider->value(), 500);
    EXPECT_EQ(columnSlider->maximum(), 6300);
    EXPECT_DOUBLE_EQ(column->maximum(), 6.3);

    // Below the separator the separator is dragged down, decimals kept.
    width->setValue(0.35);
    EXPECT_DOUBLE_EQ(column->value(), 0.35);
    EXPECT_EQ(columnSlider->value(), 350);
    EXPECT_EQ(widthSlider->value(), 350);

    // 4.35 mm is 4349.999... um in binary; the slider must still show 4350.
    width->setValue(4.35);
    EXPECT_EQ(widthSlider->value(), 4350);
}

TEST_F(PatchSettingsDlgTest, WidthSliderDragsTheSeparatorInMicrometres)
{
    // The slider moves in micrometres: 300 um is 0.3 mm, below the 0.5 mm separator, which follows
    // down to 300.
    widthSlider->setValue(300);
    EXPECT_DOUBLE_EQ(width->value(), 0.3);
    EXPECT_EQ(columnSlider->value(), 300);
    EXPECT_DOUBLE_EQ(column->value(), 0.3);

    // The separator's slider and spin box convert the same way in both directions.
    columnSlider->setValue(120);
    EXPECT_DOUBLE_EQ(column->value(), 0.12);
    column->setValue(0.25);
    EXPECT_EQ(columnSlider->value(), 250);
}

TEST_F(PatchSettingsDlgTest, PreviewAndOkWriteTheBaseSize)
{
    int previews = 0;
    QObject::connect(dlg.get(), &PatchSettingsDlg::previewTarget, [&] { ++previews; });
    width->setValue(6.3);
    child<QDoubleSpinBox>(dlg.get(), "editPatchHeight")->setValue(7.25);
    child<QDoubleSpinBox>(dlg.get(), "editPatchRowSeparator")->setValue(0.75);
    // Preview turns the typed millimetres into micrometres: 6.3 becomes 6300, 7.25 becomes 7250
    // and 0.75 becomes 750. The untouched column separator stays 500, and the wished 4 x 4 counts
    // are cleared to 0.
    child<QPushButton>(dlg.get(), "pushButtonPreview")->click();
    EXPECT_EQ(previews, 1);
    EXPECT_DOUBLE_EQ(s.minPatchSizeX, 6300);
    EXPECT_DOUBLE_EQ(s.minPatchSizeY, 7250);
    EXPECT_DOUBLE_EQ(s.patchMarginX, 500);
    EXPECT_DOUBLE_EQ(s.patchMarginY, 750);
    EXPECT_EQ(s.desiredPatchesX, 0);
    EXPECT_EQ(s.desiredPatchesY, 0);

    column->setValue(0.1);
    // OK stores the later edit, 0.1 mm as 100 um, without a second preview.
    child<QPushButton>(dlg.get(), "pushButtonOK")->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(previews, 1);
    EXPECT_DOUBLE_EQ(s.patchMarginX, 100);
}

TEST(PatchSettingsDlgBordersTest, RecognitionBordersKeepA02mmSeparator)
{
    TargetSettings s;
    s.patchSizeX = s.patchSizeY = 12000;
    s.patchMarginX = s.patchMarginY = 200;
    s.targetSize = QSizeF(200000, 150000);
    // Recognition borders raise the minimum of both separators to 0.2 mm.
    s.autopositioningBorders = true;
    PatchSettingsDlg dlg(&s);
    auto *column = child<QDoubleSpinBox>(&dlg, "editPatchColumnSeparator");
    EXPECT_DOUBLE_EQ(column->minimum(), 0.2);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dlg, "editPatchRowSeparator")->minimum(), 0.2);
    // The spin box clamps 0 up to its 0.2 mm minimum.
    column->setValue(0);
    EXPECT_DOUBLE_EQ(column->value(), 0.2);
}

namespace {

// Fills the name, width, height and left border, sizes in millimetres; the other borders keep
// their values.
void fillPaper(NewPaperDlg &dlg, const QString &name, int w, int h, int left = 0)
{
    child<QLineEdit>(&dlg, "lineEditPaperName")->setText(name);
    child<QSpinBox>(&dlg, "editPaperWidth")->setValue(w);
    child<QSpinBox>(&dlg, "editPaperHeight")->setValue(h);
    child<QSpinBox>(&dlg, "editPaperBorderLeft")->setValue(left);
}

} // namespace

TEST(NewPaperDlgTest, AddsOnceAndRefusesDuplicatesSilently)
{
    TargetSettings s;
    const int before = static_cast<int>(s.papers.size());
    {
        // The first dialog is scoped so that it is destroyed before the paper list is checked.
        NewPaperDlg dlg(&s);
        EXPECT_EQ(dlg.objectName(), QStringLiteral("NewPaper"));
        EXPECT_EQ(child<QSpinBox>(&dlg, "editPaperBorderTop")->maximum(), 65535);
        fillPaper(dlg, QStringLiteral("Test"), 300, 200);
        child<QSpinBox>(&dlg, "editPaperBorderTop")->setValue(5);
        child<QPushButton>(&dlg, "pushButtonOK")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    ASSERT_EQ(s.papers.size(), before + 1);
    const PaperSize &added = s.papers.last();
    EXPECT_EQ(added.name, QStringLiteral("Test"));
    // Millimetres are stored as micrometres, so 300 becomes 300000 and 5 becomes 5000; a new paper
    // starts unselected.
    EXPECT_EQ(added.width, 300000);
    EXPECT_EQ(added.height, 200000);
    EXPECT_DOUBLE_EQ(added.borderTop, 5000);
    EXPECT_DOUBLE_EQ(added.borderLeft, 0);
    EXPECT_FALSE(added.selected);

    NewPaperDlg again(&s);
    fillPaper(again, QStringLiteral("Test"), 300, 200);
    child<QSpinBox>(&again, "editPaperBorderTop")->setValue(5);
    // Same name, size and borders as the paper just added: OK is refused, the dialog stays open
    // and no paper is added.
    child<QPushButton>(&again, "pushButtonOK")->click();
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_EQ(s.papers.size(), before + 1);

    // Another border makes it another paper.
    child<QSpinBox>(&again, "editPaperBorderLeft")->setValue(3);
    // The same dialog can still be accepted once the papers differ.
    child<QPushButton>(&again, "pushButtonOK")->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(s.papers.size(), before + 2);
}

TEST(NewPaperDlgTest, IncompleteInputIsRefused)
{
    TargetSettings s;
    const int before = static_cast<int>(s.papers.size());
    NewPaperDlg dlg(&s);
    // Zero width, an empty name and zero height are each refused; OK is clicked after each, and
    // the dialog is never accepted and the list never grows.
    fillPaper(dlg, QStringLiteral("Zero"), 0, 200);
    child<QPushButton>(&dlg, "pushButtonOK")->click();
    fillPaper(dlg, QString(), 300, 200);
    child<QPushButton>(&dlg, "pushButtonOK")->click();
    fillPaper(dlg, QStringLiteral("Flat"), 300, 0);
    child<QPushButton>(&dlg, "pushButtonOK")->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.papers.size(), before);
}

TEST(WarningsDialogTest, ListsItemsInOrderWithTheirIcons)
{
    // The first number is the kind; the variable names here match 0 to error, 1 to warning and 2
    // to info.
    const ValidationFinding warning{1, QStringLiteral("Version"), QStringLiteral("No version")};
    const ValidationFinding error{0, QStringLiteral("Page Size"), QStringLiteral("Too large")};
    const ValidationFinding info{2, QStringLiteral("Patch Size"), QStringLiteral("Bigger than needed")};
    // Findings are passed out of kind order, so the test shows that the table keeps the order it
    // was given.
    WarningsDialog dlg(nullptr, {warning, error, info});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Warnings and errors"));
    auto *table = child<QTableWidget>(&dlg, "tableWidget");
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Title"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Description"));
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());

    const QList<ValidationFinding> order{warning, error, info};
    for (int row = 0; row < 3; ++row) {
        const QTableWidgetItem *title = table->item(row, 0);
        const QTableWidgetItem *description = table->item(row, 1);
        ASSERT_TRUE(title && description);
        EXPECT_EQ(title->text(), order[row].title);
        EXPECT_EQ(description->text(), order[row].description);
        EXPECT_FALSE(title->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(description->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(description->icon().isNull());
        // Icons are compared through 16-pixel images because QIcon itself has no equality
        // operator.
        EXPECT_EQ(title->icon().pixmap(16).toImage(),
                  WarningsDialog::iconForKind(order[row].kind).pixmap(16).toImage());
    }
    // The three kinds look different, so the comparison above tells them apart.
    const QImage e = WarningsDialog::iconForKind(0).pixmap(16).toImage();
    const QImage w = WarningsDialog::iconForKind(1).pixmap(16).toImage();
    const QImage i = WarningsDialog::iconForKind(2).pixmap(16).toImage();
    EXPECT_FALSE(e.isNull());
    EXPECT_NE(e, w);
    EXPECT_NE(w, i);
    EXPECT_NE(e, i);
    // An unknown kind, 7, falls back to the info icon.
    EXPECT_EQ(WarningsDialog::iconForKind(7).pixmap(16).toImage(), i);

    child<QPushButton>(&dlg, "okButton")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(WarningsDialogTest, EmptyListShowsAnEmptyTable)
{
    // An empty list of findings is accepted and gives zero rows.
    WarningsDialog dlg(nullptr, {});
    EXPECT_EQ(child<QTableWidget>(&dlg, "tableWidget")->rowCount(), 0);
}

int main(int argc, char **argv)
{
    // Test discovery runs this program without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication must exist before any widget is built; it also removes the Qt arguments before
    // Google Test parses the rest.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The command line checks its patch options with the core's edits; the dialogs must keep
// the same ranges and arrive at the same settings, or the two faces would disagree.
struct SharedLimitsCase
{
    // Case name, also used as the suffix of the generated test name.
    const char *name;
    double patchSizeX, patchSizeY, marginX, marginY; // um, as the layout left them
    bool recognitionBorders;
    double width, height, columnSeparator, rowSeparator; // mm typed
    int columns, rows;                                  // wished counts typed
    // Patch count passed to vestraTarget, which limits how columns and rows may combine.
    int patches;
};

class SharedLimits : public ::testing::TestWithParam<SharedLimitsCase>
{
};

TEST_P(SharedLimits, DialogsAndCoreEditsAgree)
{
    const SharedLimitsCase &c = GetParam();
    TargetSettings base = vestraTarget(c.patches);
    // The layout runs first so the page is laid out; then the case's patch sizes, separators and
    // border flag replace what it chose.
    PageLayout::runLayout(base);
    base.patchSizeX = c.patchSizeX;
    base.patchSizeY = c.patchSizeY;
    base.patchMarginX = c.marginX;
    base.patchMarginY = c.marginY;
    base.autopositioningBorders = c.recognitionBorders;

    // Two copies of the same start: one is changed through the dialog, the other through the core
    // edits.
    TargetSettings viaDialog = base;
    TargetSettings viaEdit = base;
    {
        PatchSettingsDlg dlg(&viaDialog);
        auto *width = child<QDoubleSpinBox>(&dlg, "editPatchWidth");
        auto *height = child<QDoubleSpinBox>(&dlg, "editPatchHeight");
        auto *column = child<QDoubleSpinBox>(&dlg, "editPatchColumnSeparator");
        auto *row = child<QDoubleSpinBox>(&dlg, "editPatchRowSeparator");
        PatchSettingsEdit edit(viaEdit);
        // Ranges are compared before any input and again after width and height, since the
        // separator maxima follow the patch size.
        EXPECT_DOUBLE_EQ(edit.width.minimum(), width->minimum());
        EXPECT_DOUBLE_EQ(edit.width.maximum(), width->maximum());
        EXPECT_DOUBLE_EQ(edit.height.maximum(), height->maximum());
        EXPECT_DOUBLE_EQ(edit.columnSeparator.minimum(), column->minimum());
        EXPECT_DOUBLE_EQ(edit.columnSeparator.value(), column->value());
        width->setValue(c.width);
        edit.setWidth(c.width);
        height->setValue(c.height);
        edit.setHeight(c.height);
        EXPECT_DOUBLE_EQ(edit.columnSeparator.maximum(), column->maximum());
        EXPECT_DOUBLE_EQ(edit.rowSeparator.maximum(), row->maximum());
        // The core edit must accept a separator exactly when it lies within the spin box range,
        // allowing half a thousandth of a millimetre either way.
        EXPECT_EQ(edit.columnSeparator.accepts(c.columnSeparator),
                  c.columnSeparator >= column->minimum() - 0.0005 && c.columnSeparator <= column->maximum() + 0.0005);
        column->setValue(c.columnSeparator);
        edit.columnSeparator.setValue(c.columnSeparator);
        row->setValue(c.rowSeparator);
        edit.rowSeparator.setValue(c.rowSeparator);
        // OK writes viaDialog and apply writes viaEdit; the two results are compared below.
        child<QPushButton>(&dlg, "pushButtonOK")->click();
        edit.apply(viaEdit);
    }
    EXPECT_EQ(viaEdit.minPatchSizeX, viaDialog.minPatchSizeX);
    EXPECT_EQ(viaEdit.minPatchSizeY, viaDialog.minPatchSizeY);
    EXPECT_EQ(viaEdit.patchMarginX, viaDialog.patchMarginX);
    EXPECT_EQ(viaEdit.patchMarginY, viaDialog.patchMarginY);

    // Both copies start the count half from the same laid-out settings, so only the count edits
    // can make them differ.
    PageLayout::runLayout(viaDialog);
    viaEdit = viaDialog;
    {
        PatchCountXYDlg dlg(&viaDialog);
        auto *x = child<QSpinBox>(&dlg, "editPatchCountX");
        auto *y = child<QSpinBox>(&dlg, "editPatchCountY");
        PatchCountEdit edit(viaEdit);
        EXPECT_EQ(edit.columns.minimum(), x->minimum());
        EXPECT_EQ(edit.columns.maximum(), x->maximum());
        EXPECT_EQ(edit.rows.maximum(), y->maximum());
        x->setValue(c.columns);
        edit.setColumns(c.columns);
        y->setValue(c.rows);
        edit.setRows(c.rows);
        // The core edit must correct the typed counts the same way the spin boxes do.
        EXPECT_EQ(edit.columns.value(), x->value());
        EXPECT_EQ(edit.rows.value(), y->value());
        child<QPushButton>(&dlg, "pushButtonOK")->click();
        edit.accept(viaEdit);
    }
    EXPECT_EQ(viaEdit.desiredPatchesX, viaDialog.desiredPatchesX);
    EXPECT_EQ(viaEdit.desiredPatchesY, viaDialog.desiredPatchesY);
    EXPECT_EQ(viaEdit.patchesX, viaDialog.patchesX);
    EXPECT_EQ(viaEdit.patchesY, viaDialog.patchesY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedLimits,
    ::testing::Values(SharedLimitsCase{"Plain", 12000, 12000, 500, 500, false, 8, 9, 0.5, 0.75, 10, 8, 500},
                      SharedLimitsCase{"WidthBelowSeparator", 6000, 6000, 5000, 500, false, 4.35, 6.3, 4, 0.5, 5, 5,
                                       500},
                      SharedLimitsCase{"SeparatorBeyondWidth", 6000, 6000, 0, 0, false, 3, 3, 3.5, 0, 7, 3, 500},
                      SharedLimitsCase{"RecognitionBorders", 12000, 12000, 0, 0, true, 10, 10, 0.1, 0.3, 4, 4, 500},
                      SharedLimitsCase{"FewPatchesLowerTheRows", 12000, 12000, 500, 500, false, 12, 12, 0.5, 0.5, 15,
                                       10, 20},
                      SharedLimitsCase{"CountsBeyondThePage", 12000, 12000, 0, 0, false, 12, 12, 0, 0, 90, 40, 500}),
    [](const ::testing::TestParamInfo<SharedLimitsCase> &info) { return std::string(info.param.name); });
