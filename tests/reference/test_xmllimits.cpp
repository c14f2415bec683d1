// Bounds on XML shape: the one-pass check against texts built to sit on each side of a limit,
// and against tinyxml2's own reading of the same texts.
#include "XmlLimits.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <ostream>
#include <string>

namespace
{
// Builds depth opening tags, the inner text, then as many closing tags; Nested(2, "x") gives
// "<e><e>x</e></e>", so the innermost element sits at the given depth.
std::string Nested(int depth, const std::string& inner = std::string())
{
    std::string text;
    for (int k = 0; k < depth; ++k)
        text += "<e>";
    text += inner;
    for (int k = 0; k < depth; ++k)
        text += "</e>";
    return text;
}

std::string WithAttributes(int count, const std::string& before = std::string())
{
    std::string text = before + "<root";
    for (int k = 0; k < count; ++k)
        text += " a" + std::to_string(k) + "=\"" + std::to_string(k) + "\"";
    return text + "/>";
}

struct ShapeCase
{
    const char* name;
    std::string text;
    std::string expected; // empty: within the limits
};

// Google Test finds this overload for the parameter, so failures and test names show the short
// case name rather than texts tens of thousands of characters long.
void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class XmlLimitsTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(XmlLimitsTest, RefusesOnlyPastTheLimitWithTheLine)
{
    const ShapeCase& c = GetParam();
    // Check returns the refusal message with its line, or an empty string when the text stays
    // within the limits.
    EXPECT_EQ(XmlLimits::Check(c.text), c.expected);
    if (c.expected.empty()) {
        // What the check lets through, the parser reads.
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(doc.Parse(c.text.data(), c.text.size()), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
    }
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

INSTANTIATE_TEST_SUITE_P(
    Shapes, XmlLimitsTest,
    ::testing::Values(
        ShapeCase{"Nested64", kDeclaration + Nested(64), ""},
        ShapeCase{"Nested65", kDeclaration + Nested(65), "line 2: elements nested deeper than 64"},
        ShapeCase{"Nested50000", Nested(50000), "line 1: elements nested deeper than 64"},
        ShapeCase{"ManyEmptySiblings", "<r>" + std::string(20000, ' ') + [] {
                      // Five thousand self-closing siblings, after a long run of spaces, must
                      // neither count as nesting nor trip any limit.
                      std::string s;
                      for (int k = 0; k < 5000; ++k)
                          s += "<e a=\"1\"/>\n";
                      return s;
                  }() + "</r>",
                  ""},
        ShapeCase{"ClosedSiblingsDoNotDeepen", "<r>" + [] {
                      // Each element closes before the next opens, so the depth never passes 2
                      // however many pairs follow.
                      std::string s;
                      for (int k = 0; k < 500; ++k)
                          s += "<e></e>";
                      return s;
                  }() + "</r>",
                  ""},
        ShapeCase{"Attributes256", WithAttributes(256), ""},
        ShapeCase{"Attributes257", WithAttributes(257, "<!-- one\ntwo -->\n"),
                  "line 3: an element with more than 256 attributes"},
        ShapeCase{"Attributes50000", WithAttributes(50000), "line 1: an element with more than 256 attributes"},
        ShapeCase{"EqualsInValues", "<r a=\"" + std::string(1000, '=') + "\" b='==&gt;'/>", ""},
        ShapeCase{"TagsInCommentAndCdata",
                  "<r><!--" + Nested(200) + "--><![CDATA[" + WithAttributes(300) + "]]></r>", ""},
        ShapeCase{"DoctypeWithSubset",
                  "<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ATTLIST r a CDATA \"<e>\">\n]>\n<r>" + Nested(64) + "</r>",
                  "line 5: elements nested deeper than 64"},
        ShapeCase{"LinesInsideValues", "<r a=\"1\n2\n3\">\n" + Nested(64) + "</r>",
                  "line 4: elements nested deeper than 64"}));
} // namespace
