// Defaults, factory papers and shared geometry of the target record.
#include "TargetSettings.h"

#include <QFileInfo>

#include "TargetDefinitionWriter.h"
#include "TargetLimits.h"
#include "UserSettingsFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Page furniture (um).
constexpr double kLeftMargin = 8000;
// Each margin is always subtracted in availableTargetSize. The left and top margins also start
// headerOffset. The right and bottom margins only shrink the available area.
constexpr double kRightMargin = 7000;
constexpr double kTopMargin = 7000;
constexpr double kBottomMargin = 7000;
constexpr double kDeskStartingLinesWidth = 2000;
constexpr double kLeftHeaderWidth = 42000; // left header or reference area, counted once
constexpr double kRightHeaderWidth = 22000;
constexpr double kDeskExtraWidth = 19000;
constexpr double kDeskExtraHeight = 8000;
constexpr double kDeskHeaderExtraWidth = 13000;
// Taken from both the width and the height in availableTargetSize. patchAreaOrigin moves both x
// and y by it, so the first patch sits past the band on two sides.
constexpr double kAutopositioningBand = 9000;

} // namespace

using TargetLimits::truncToInt;

// The body runs after every factory paper member is built, so restoreFactoryPapers copies finished
// papers into the list.
TargetSettings::TargetSettings()
    : paperA4(QStringLiteral("A4"), 297000, 210000),
      paperTintoraDesk(QStringLiteral("Tintoradesk"), 500000, 235000),
      paperTintoraDeskFlatbed(QStringLiteral("Tintoradesk Flatbed"), 500000, 410000),
      paperVestrazq(QStringLiteral("Tintora Vestra zq"), 305000, 230000),
      paperVestrazqTextile(QStringLiteral("Tintora Vestra zq textile"), 405000, 330000,
                           50000, 50000, 50000, 50000),
      paperVestraWrn(QStringLiteral("Tintora Vestra wrn model"), 330000, 255000,
                     0, 45000, 10000, 45000),
      paperPendrazq(QStringLiteral("Tintora Pendra zq"), 750000, 220000)
{
    restoreFactoryPapers();
}

QList<PaperSize> TargetSettings::factoryPapers() const
{
    return {paperA4, paperTintoraDesk, paperTintoraDeskFlatbed, paperVestrazq,
            paperVestrazqTextile, paperVestraWrn, paperPendrazq};
}

void TargetSettings::restoreFactoryPapers()
{
    // Replaces the whole list, so papers the operator added or changed are dropped.
    papers = factoryPapers();
}

// Example with no border, the left header shown and no desk: x = 0 + 8000 + 42000 = 50000 um, y =
// borderTop + 7000. Fractions are truncated to whole um.
QPoint TargetSettings::headerOffset() const
{
    double x = borderLeft + kLeftMargin;
    if (showLeftHeader || showReferenceArea)
        x += kLeftHeaderWidth;
    if (deviceDesk)
        x += kDeskHeaderExtraWidth;
    return QPoint(truncToInt(x), truncToInt(borderTop + kTopMargin));
}

double TargetSettings::minimumLeftBorder() const
{
    if (!devicePendra)
        return 0;
    // The header offset less the border is the furniture left of the header. With the left header
    // shown that is 50000, so the least border is 60000 − 50000 = 10000. With no left header it is
    // 8000, giving 52000.
    const double furniture = headerOffset().x() - borderLeft;
    return std::max(kPendraMinHeaderOffset - furniture, 0.0);
}

QPoint TargetSettings::patchAreaOrigin() const
{
    const QPoint origin = headerOffset();
    if (!autopositioning)
        return origin;
    return QPoint(truncToInt(origin.x() + kAutopositioningBand),
                  truncToInt(origin.y() + kAutopositioningBand));
}

QPointF TargetSettings::borderOrigin() const
{
    return QPointF(borderLeft, borderTop);
}

QSizeF TargetSettings::printableSize() const
{
    return QSizeF(pageSize.width() - borderLeft - borderRight,
                  pageSize.height() - borderTop - borderBottom);
}

QSizeF TargetSettings::availableTargetSize() const
{
    // Default A4 record: 297000 − 15000 − 42000 − 9000 = 231000 wide and 210000 − 14000 − 9000 =
    // 187000 high.
    double w = pageSize.width() - borderLeft - borderRight - kLeftMargin - kRightMargin;
    double h = pageSize.height() - borderTop - borderBottom - kTopMargin - kBottomMargin;
    if (startingLinesTintoraDesk)
        w -= kDeskStartingLinesWidth;
    if (showLeftHeader || showReferenceArea)
        w -= kLeftHeaderWidth;
    if (showRightHeader)
        w -= kRightHeaderWidth;
    if (deviceDesk) {
        w -= kDeskExtraWidth;
        h -= kDeskExtraHeight;
    }
    if (autopositioning) {
        w -= kAutopositioningBand;
        h -= kAutopositioningBand;
    }

    // The Vestra heads reach only so far, whatever the paper.
    if ((deviceVestra || deviceVestrazq) && !deviceDesk && !devicePendra) {
        double capW = 0;
        double capH = 0;
        // The branches are checked in order, so a shown header or reference area sets the cap even
        // with autopositioning on. The default record stays 231000 x 187000 under the 250000 x
        // 230000 cap.
        if (showLeftHeader || showReferenceArea) {
            capW = 250000;
            capH = 230000;
        } else if (autopositioning) {
            capW = 300000;
            capH = 230000;
        } else if (deviceVestrazq) {
            capW = 305000;
            capH = 230000;
        } else {
            capW = 295000;
            capH = 209000;
        }
        w = std::min(w, capW);
        h = std::min(h, capH);
        // Added after the cap, so a textile target may be higher than the cap.
        if (deviceVestrazqTextile)
            h += autopositioning ? 23000 : 11000;
    }
    return QSizeF(w, h);
}

QSizeF TargetSettings::selectedPaperSize() const
{
    // The first selected paper wins. When none is selected, the page size is used.
    for (const PaperSize &paper : papers)
        if (paper.selected)
            return QSizeF(paper.width, paper.height);
    return pageSize;
}

bool TargetSettings::hasVerificationFrame() const
{
    return verificationPatches && patchesX >= 3 && patchesY >= 3;
}

int TargetSettings::verificationPatchCount() const
{
    // The frame is the grid's outer ring, with each corner counted once. For the default 45 x 33
    // grid that is 90 + 66 − 4 = 152 patches.
    return hasVerificationFrame() ? 2 * patchesX + 2 * patchesY - 4 : 0;
}

QString TargetSettings::pageReferenceName() const
{
    if (!pageReferenceOverride.isEmpty())
        return pageReferenceOverride;
    // A working copy (channel colours previewed) is named after the user's file.
    QString name = QFileInfo(referenceFile).fileName();
    if (name.endsWith(QLatin1String(".temp")))
        name.chop(5);
    return name;
}

bool TargetSettings::writeTargetDefinition(const QString &path, int numberOfPatches, QString *reason) const
{
    return TargetDefinitionWriter::write(*this, path, numberOfPatches, reason);
}

void TargetSettings::writeToStream(QDataStream &out) const
{
    UserSettingsFile::writeRecord(out, *this);
}

bool TargetSettings::readFromStream(QDataStream &in)
{
    // Only eReadOk counts as success. Every other read status returns false.
    return UserSettingsFile::readRecord(in, *this) == UserSettingsFile::eReadOk;
}
