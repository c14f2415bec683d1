// Entry limits shared by the dialogs and the command line.
#include "TargetLimits.h"

#include "TargetSettings.h"
#include "Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TargetLimits {

// Checks run in order and the first match wins: "a/\tb" gives Separator, not ControlCharacter. Qt
// counts tab and line feed as Other_Control.
NameFault targetNameFault(const QString &name)
{
    if (name.isEmpty())
        return NameFault::Empty;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return NameFault::Separator;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return NameFault::ControlCharacter;
    return NameFault::None;
}

// Example: 180000 um with a step of 3000 um gives 60. The `!(step > 0)` test also rejects a NaN
// step. A count at or above INT_MAX saturates there instead of overflowing the cast.
int maxCells(double length, double step)
{
    if (!(step > 0) || !std::isfinite(length) || !std::isfinite(step) || length <= 0)
        return 0;
    const double count = std::trunc(length / step);
    if (count >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(count);
}

// The step for one column is the smallest patch width plus one column separator.
int maxPatchColumns(const TargetSettings &settings)
{
    return maxCells(settings.availableTargetSize().width(), settings.minPatchSizeX + settings.patchMarginX);
}

int maxPatchRows(const TargetSettings &settings)
{
    return maxCells(settings.availableTargetSize().height(), settings.minPatchSizeY + settings.patchMarginY);
}

// With patchCount 100, value 30 and other 80: 100 - 80 = 20 < 30, so 70 is returned. With value
// 120 and other 50, the result 100 - 120 is negative and gives 0. When other exceeds patchCount,
// it is returned unchanged.
int loweredPartner(int value, int other, int patchCount)
{
    if (other <= patchCount && patchCount - other < value) {
        const int lowered = patchCount - value;
        return lowered > 0 ? lowered : 0;
    }
    return other;
}

// Rounding, not truncation, decides the result. NaN or infinity gives 0, and values past the int
// range are clamped to INT_MIN or INT_MAX before the cast.
int toMicrometres(double millimetres)
{
    const double um = std::round(Units::MicrometresFromMillimetres(millimetres));
    if (!std::isfinite(um))
        return 0;
    return static_cast<int>(std::clamp(um, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Truncates toward zero: -2.7 gives -2, and 1e20 is clamped to INT_MAX.
int truncToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// 1.234 gives 1.23.
double roundToSpin(double millimetres)
{
    return std::round(millimetres * 100.0) / 100.0;
}

} // namespace TargetLimits

// With 0 decimals the scale is 1, so 2.5 gives 3, because std::round rounds halves away from zero.
double SpinValue::round(double value) const
{
    const double scale = std::pow(10.0, m_decimals);
    return std::round(value * scale) / scale;
}

// A maximum below the rounded minimum is raised to it: setRange(5, 3) gives 5..5. The current
// value is then clamped into the new range.
void SpinValue::setRange(double minimum, double maximum)
{
    m_minimum = round(minimum);
    m_maximum = std::max(m_minimum, round(maximum));
    m_value = std::clamp(m_value, m_minimum, m_maximum);
}

// Minimum 0, maximum 2, value 1, then setMinimum(3): the maximum becomes 3 and the value becomes
// 3.
void SpinValue::setMinimum(double minimum)
{
    m_minimum = round(minimum);
    m_maximum = std::max(m_minimum, m_maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
}

// Minimum 0, value 0, then setMaximum(-1): the minimum and the value both become -1.
void SpinValue::setMaximum(double maximum)
{
    m_maximum = round(maximum);
    m_minimum = std::min(m_minimum, m_maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
}

// Rounds first and then clamps to the already rounded bounds, so the stored value stays on the
// decimal grid.
void SpinValue::setValue(double value)
{
    m_value = std::clamp(round(value), m_minimum, m_maximum);
}

// For two decimals the tolerance is 0.0005, so a range ending at 30 accepts 30.0004 but not
// 30.001. Nothing is rounded or stored here.
bool SpinValue::accepts(double value) const
{
    const double tolerance = 0.5 * std::pow(10.0, -(m_decimals + 1));
    return value >= m_minimum - tolerance && value <= m_maximum + tolerance;
}

// Ranges are set before values because the default range ends at 99.99, which would clip a 150 mm
// patch. The separator maximum is the patch size, capped at kSeparatorSpinMax.
PatchSettingsEdit::PatchSettingsEdit(const TargetSettings &s)
{
    using namespace TargetLimits;
    width.setRange(kMinPatchMillimetres, Units::MillimetresFromMicrometres(s.targetSize.width()));
    height.setRange(kMinPatchMillimetres, Units::MillimetresFromMicrometres(s.targetSize.height()));
    columnSeparator.setRange(0, std::min(Units::MillimetresFromMicrometres(s.patchSizeX), kSeparatorSpinMax));
    rowSeparator.setRange(0, std::min(Units::MillimetresFromMicrometres(s.patchSizeY), kSeparatorSpinMax));
    width.setValue(Units::MillimetresFromMicrometres(s.patchSizeX));
    height.setValue(Units::MillimetresFromMicrometres(s.patchSizeY));
    columnSeparator.setValue(std::min(Units::MillimetresFromMicrometres(s.patchMarginX), kSeparatorSpinMax));
    rowSeparator.setValue(std::min(Units::MillimetresFromMicrometres(s.patchMarginY), kSeparatorSpinMax));
    // setMinimum clamps the current value, so a 0.1 mm separator rises to 0.2.
    if (s.autopositioningBorders) {
        columnSeparator.setMinimum(kBorderSeparatorMin);
        rowSeparator.setMinimum(kBorderSeparatorMin);
    }
}

namespace {

// Width 3 with a separator of 5 gives a maximum of 3 and a value of 3. An edge below the
// separator's minimum pulls that minimum down through setMaximum.
void limitSeparator(SpinValue &separator, double edge)
{
    const double value = std::min(separator.value(), edge);
    separator.setMaximum(std::min(edge, TargetLimits::kSeparatorSpinMax));
    separator.setValue(value);
}

} // namespace

// As the dialog does on a changed edge (an unchanged one changes nothing).
void PatchSettingsEdit::setWidth(double millimetres)
{
    // The comparison is made after rounding and clamping, so an entry that clamps back to the
    // current width leaves the separator alone.
    const double before = width.value();
    width.setValue(millimetres);
    if (width.value() != before)
        limitSeparator(columnSeparator, width.value());
}

void PatchSettingsEdit::setHeight(double millimetres)
{
    const double before = height.value();
    height.setValue(millimetres);
    if (height.value() != before)
        limitSeparator(rowSeparator, height.value());
}

// Writes the smallest patch size and the separators, not the patch size itself, converted to whole
// micrometres.
void PatchSettingsEdit::apply(TargetSettings &s) const
{
    using TargetLimits::toMicrometres;
    s.desiredPatchesX = 0;
    s.desiredPatchesY = 0;
    s.minPatchSizeX = toMicrometres(width.value());
    s.minPatchSizeY = toMicrometres(height.value());
    s.patchMarginX = toMicrometres(columnSeparator.value());
    s.patchMarginY = toMicrometres(rowSeparator.value());
}

// Values are clamped into the new range: patchesX 50 with a maximum of 40 gives 40.
PatchCountEdit::PatchCountEdit(const TargetSettings &s) : m_patchCount(s.patchCount)
{
    // Minimum first: a page without room for one patch gives 0 .. 0.
    for (SpinValue *spin : {&columns, &rows})
        spin->setMinimum(1);
    columns.setMaximum(TargetLimits::maxPatchColumns(s));
    rows.setMaximum(TargetLimits::maxPatchRows(s));
    columns.setValue(s.patchesX);
    rows.setValue(s.patchesY);
}

// With patchCount 100, rows 80 and count 30: rows drop to 70. A lowered result of 0 is still
// raised to rows' minimum of 1 by setValue.
void PatchCountEdit::setColumns(int count)
{
    const double before = columns.value();
    columns.setValue(count);
    if (columns.value() != before)
        rows.setValue(TargetLimits::loweredPartner(static_cast<int>(columns.value()), static_cast<int>(rows.value()),
                                                   m_patchCount));
}

void PatchCountEdit::setRows(int count)
{
    const double before = rows.value();
    rows.setValue(count);
    if (rows.value() != before)
        columns.setValue(TargetLimits::loweredPartner(static_cast<int>(rows.value()), static_cast<int>(columns.value()),
                                                      m_patchCount));
}

// The spins have 0 decimals, so the casts drop nothing.
void PatchCountEdit::accept(TargetSettings &s) const
{
    s.desiredPatchesX = static_cast<int>(columns.value());
    s.desiredPatchesY = static_cast<int>(rows.value());
    s.patchesX = s.desiredPatchesX;
    s.patchesY = s.desiredPatchesY;
}
