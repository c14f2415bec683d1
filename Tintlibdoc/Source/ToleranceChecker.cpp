// ToleranceChecker: the shared helpers of all checkers.
#include "ToleranceChecker.h"

#include "DecimalText.h"
#include "PatchComparer.h"

// Neither pointer is owned here. A null comparer makes PatchDeltaE and PatchCompared answer false
// rather than fail.
ToleranceChecker::ToleranceChecker(PatchComparer* comparer_, TolerancesData* tolerances_)
    : comparer(comparer_), tolerances(tolerances_)
{
}

// Any colour other than green, yellow or red, such as a "none" value, yields an empty string.
std::string ToleranceChecker::colorString(DOCReport::eToleranceColourQtRpt colour) const
{
    switch (colour)
    {
    case DOCReport::eGreen: return "GREEN";
    case DOCReport::eYellow: return "YELLOW";
    case DOCReport::eRed: return "RED";
    default: return "";
    }
}

// Every limit is printed with one fractional digit through DecimalText::Fixed.
std::string ToleranceChecker::LimitText(float limit) { return DecimalText::Fixed(static_cast<double>(limit), 1); }

bool ToleranceChecker::PatchDeltaE(int index, double& dE) const
{
    return comparer != nullptr && comparer->PatchDeltaE(index, dE);
}

bool ToleranceChecker::PatchCompared(int index) const
{
    // A patch counts as compared when the comparer gives it a non-negative list position.
    return comparer != nullptr && comparer->ListPosition(index) >= 0;
}
