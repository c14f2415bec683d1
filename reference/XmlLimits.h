// XmlLimits: bounds on the shape of an XML text, checked in one pass before a parser sees it.
//
// The XML parsers we use take time that grows with the square of an element's attribute
// count (each new attribute is compared with every earlier one) and, for the DOM of the
// target definitions, of the nesting depth. No file of ours comes near these limits; a
// hostile or broken one is refused at once, with its line.
#pragma once

#include <string>
#include <string_view>

namespace XmlLimits
{
// Deepest element nesting taken (tinyxml2 refuses from 100 on itself, without saying where).
constexpr int kMaxDepth = 64;
// Most attributes (namespace declarations included) on one element.
constexpr int kMaxAttributes = 256;

// Empty when `text` stays within the limits, otherwise where and why it does not
// ("line 7: elements nested deeper than 100"). Text that is not well-formed is left to the
// parser: this only looks at the markup it can recognise.
std::string Check(std::string_view text);
}
