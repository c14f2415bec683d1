// Paper record of the paper list.
#include "PaperSize.h"
#include "Units.h"

PaperSize::PaperSize(const QString &name, int width, int height,
                     double borderTop, double borderBottom,
                     double borderLeft, double borderRight, bool selected)
    : name(name), width(width), height(height),
      borderTop(borderTop), borderBottom(borderBottom),
      borderLeft(borderLeft), borderRight(borderRight), selected(selected)
{
}

QString PaperSize::listText() const
{
    // Width then height, each converted to mm with 'g' and 6 significant digits, so whole
    // millimetres show without decimals.
    return name + QStringLiteral(" (") + QString::number(Units::MillimetresFromMicrometres(width), 'g', 6)
           + QLatin1Char('x') + QString::number(Units::MillimetresFromMicrometres(height), 'g', 6) + QLatin1Char(')');
}

bool PaperSize::operator==(const PaperSize &other) const
{
    // The borders are compared exactly as doubles; selected is left out, so a flagged and an
    // unflagged copy are equal, which the catalogue's indexOf and contains rely on.
    return name == other.name && width == other.width && height == other.height
           && borderTop == other.borderTop && borderBottom == other.borderBottom
           && borderLeft == other.borderLeft && borderRight == other.borderRight;
}
