// DecimalText: numbers in fixed notation with a given count of decimals, the one formatter
// of the written reference values, the report (limits, statistics, Lab, ΔE, spectra) and
// its HTML view.
//
// The text is the one std::to_chars(fixed, decimals) writes: the exact value of the double
// rounded half to even, "-" for every negative value (also when it rounds to zero). Small
// numbers with up to six decimals are written by integer arithmetic on the double's exact
// value; to_chars's general algorithm costs about ten times as much per number, which
// counted in a report of thousands of spectral values.
#pragma once

#include <string>

namespace DecimalText
{
// Writes `value` into [first, last); returns the end of the text, or null when it does not fit.
char* WriteFixed(char* first, char* last, double value, int decimals);
// `value` as a string; "" when the text would be longer than 127 characters.
std::string Fixed(double value, int decimals);
}  // namespace DecimalText
