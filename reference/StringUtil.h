// StringUtil: small text helpers of the reference readers and writers.
//
// Numbers are parsed independently of the C locale (a German desktop reads "12.5" as
// 12.5); a text that is not a number reads as 0, as every reader of the model expects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace StringUtil
{
// A blank: the field separators of a CGATS line, space and tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// ASCII white space: blank, tab, CR, LF, FF, VT.
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// XML white space (XML 1.0 production S): blank, tab, CR, LF.
inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(std::string_view text, std::string_view prefix);
// Without leading and trailing ASCII white space (blank, tab, CR, LF, FF, VT).
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);

// Splits at every occurrence of `sep`; empty pieces are kept ("a  b" at ' ' gives
// "a", "", "b"; an empty text gives one empty piece).
std::vector<std::string> Split(std::string_view text, char sep);

// Whole-text decimal number, surrounding ASCII white space ignored, an optional leading
// '+' accepted. Anything else (empty, trailing garbage, out of range, inf, nan) gives 0.
double ParseDouble(std::string_view text);
// The same rule, rounded to single precision by the parser itself.
float ParseFloat(std::string_view text);
// The same rule, telling a number from anything else: false, and `value` untouched, when
// `text` is no finite number.
bool ParseNumber(std::string_view text, double& value);

// Reads a whole file as bytes. False when it cannot be opened or read.
bool ReadFile(const char* path, std::string& out);
// Writes `data` to `path`, replacing the file. False (and no file left behind) when the
// file cannot be created or written completely.
bool WriteFile(const char* path, std::string_view data);

// UTF-8 decoding as a lenient decoder does it: every malformed or overlong sequence,
// surrogate and code point above U+10FFFF becomes U+FFFD. Valid text is left unchanged.
void RepairUtf8(std::string& text);
// True when the text holds a character that XML 1.0 never allows: NUL or a C0 control
// other than tab, line feed and carriage return. Binary input is caught by this.
bool HasForbiddenXmlControl(std::string_view text);
}
