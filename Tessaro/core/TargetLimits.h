// The limits the dialogs and the target info edits put on what a user can enter, in one
// place, so that the window's dialogs and the command line's option checks take the same
// numbers. Patch counts and sizes depend on the layout, so they are computed from the
// target record; the rest are constants.
//
// Glossary: spin = a numeric entry with two decimals (millimetres) or whole numbers, which
// rounds what it is given to its decimals and keeps it inside its range.
#pragma once

#include <QString>

class TargetSettings;

namespace TargetLimits {

// Longest texts of the target info edits.
constexpr int kTargetNameLength = 20;
constexpr int kVersionLength = 15;
constexpr int kPrinterMediaLength = 20;

// What makes a target name unusable for the target's file names: empty (the files would be
// hidden, ".xml"), a folder separator (the files would leave their folders), a control
// character (line ends and tabs break the definition and every tool's listing).
enum class NameFault { None, Empty, Separator, ControlCharacter };
NameFault targetNameFault(const QString &name);

// New paper: whole millimetres per size and border (65535 mm stays well inside an int of um).
constexpr int kMaxPaperMillimetres = 65535;

// Resolution of the page files, dots per inch.
constexpr int kMinDpi = 1;
constexpr int kMaxDpi = 5000;

// Patch settings: the sliders count um up to kPatchSliderMax; the separator spins stop at
// kSeparatorSpinMax mm, and at least kBorderSeparatorMin mm with recognition borders.
constexpr int kPatchSliderMax = 30000;        // um
constexpr double kSeparatorSpinMax = 30000;   // mm
constexpr double kBorderSeparatorMin = 0.2;   // mm
constexpr double kMinPatchMillimetres = 0.01; // mm

// Cells of `step` um in `length` um, truncated; 0 when not even one fits.
int maxCells(double length, double step);
// Most patch columns and rows one page can hold at the base patch size and separators:
// the maxima of the patch count dialog.
int maxPatchColumns(const TargetSettings &settings);
int maxPatchRows(const TargetSettings &settings);
// The patch count dialog's rule: when one count moves to `value`, the partner count
// `other` is lowered to patchCount - value (0 when not positive) once patchCount - other
// < value, so both together never ask for more patches than there are.
int loweredPartner(int value, int other, int patchCount);

// Millimetres of a two-decimal spin to whole micrometres, rounded (4.35 mm is
// 4349.999... in binary and must stay 4350 um).
int toMicrometres(double millimetres);
// Truncation to int, 0 for a value that is not finite.
int truncToInt(double value);
// A value as a two-decimal spin keeps it.
double roundToSpin(double millimetres);

} // namespace TargetLimits

// A whole-number or two-decimal entry with a range, as the dialogs' spin boxes behave:
// the range and every value are rounded to the decimals, a value is kept inside the
// range, and a maximum below the minimum pulls the minimum down (and the other way).
class SpinValue
{
public:
    explicit SpinValue(int decimals = 2) : m_decimals(decimals) {}

    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setValue(double value);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // Whether `value` lies in the range, within half a unit of the last decimal's tenth.
    bool accepts(double value) const;

private:
    double round(double value) const;

    int m_decimals;
    double m_minimum = 0;
    double m_maximum = 99.99;
    double m_value = 0;
};

// The patch settings dialog's values and their rules without the dialog: patch width and
// height (the base patch size) and the two separators, in mm as its spins show them.
// Changing an edge lowers its separator to it and caps the separator's maximum there.
class PatchSettingsEdit
{
public:
    explicit PatchSettingsEdit(const TargetSettings &settings);

    SpinValue width, height, columnSeparator, rowSeparator;

    void setWidth(double millimetres);
    void setHeight(double millimetres);
    // The dialog's apply: no wished counts; the base patch size and separators in um.
    void apply(TargetSettings &settings) const;
};

// The patch count dialog's values and rule without the dialog: wished columns and rows,
// each within 1 .. the most a page holds.
class PatchCountEdit
{
public:
    explicit PatchCountEdit(const TargetSettings &settings);

    SpinValue columns{0};
    SpinValue rows{0};

    // As the dialog's spins do: a changed count may lower the other one.
    void setColumns(int count);
    void setRows(int count);
    // The dialog's OK: the counts become the wishes and the grid's counts.
    void accept(TargetSettings &settings) const;

private:
    int m_patchCount = 0;
};
