// Tests of XmlStreamPrinter: for scripted documents (nesting, attributes, empty elements,
// text beside child elements, every character tinyxml2 escapes) the bytes equal those of
// tinyxml2's own XMLPrinter, which printed the report before; and a failing file is told.
#include "XmlStreamPrinter.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One printer call. a holds the element name, attribute name, text or declaration, and b holds
// only an attribute value.
struct Step
{
    enum Kind { Declaration, Open, Attribute, Text, Close } kind;
    std::string a;
    std::string b;
};

std::string WithTinyxml2(const std::vector<Step>& steps)
{
    // Passing false for compact gives the indented form the report uses. A null file makes
    // tinyxml2 print into memory.
    tinyxml2::XMLPrinter printer(nullptr, false);
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Declaration: printer.PushDeclaration(s.a.c_str()); break;
        case Step::Open: printer.OpenElement(s.a.c_str()); break;
        case Step::Attribute: printer.PushAttribute(s.a.c_str(), s.b.c_str()); break;
        case Step::Text: printer.PushText(s.a.c_str()); break;
        case Step::Close: printer.CloseElement(); break;
        }
    }
    // CStrSize counts the terminating NUL, hence the -1.
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

std::string WithStreamPrinter(const std::vector<Step>& steps)
{
    // tmpfile is deleted automatically when it is closed.
    FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return "";
    XmlStreamPrinter printer(file);
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Declaration: printer.PushDeclaration(s.a); break;
        case Step::Open: printer.OpenElement(s.a); break;
        case Step::Attribute: printer.PushAttribute(s.a, s.b); break;
        case Step::Text: printer.PushText(s.a); break;
        case Step::Close: printer.CloseElement(); break;
        }
    }
    // Finish must report success before the bytes are compared. The file is then rewound to read
    // back from the start.
    EXPECT_TRUE(printer.Finish());
    std::string bytes;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

Step Open(const std::string& name) { return {Step::Open, name, ""}; }
Step Attr(const std::string& name, const std::string& value) { return {Step::Attribute, name, value}; }
Step Text(const std::string& text) { return {Step::Text, text, ""}; }
Step Close() { return {Step::Close, "", ""}; }
// The declaration text leaves out "<?" and "?>", which both printers add themselves.
Step Declaration() { return {Step::Declaration, "xml version=\"1.0\" encoding=\"UTF-8\"", ""}; }

TEST(XmlStreamPrinter, SameBytesAsTinyxml2)
{
    // This string mixes markup characters, both quotes, tab, newline, non-ASCII and control bytes,
    // and an entity-like sequence, so both printers must escape every one of them the same way.
    const std::string special = "a&b<c>d\"e'f\tg\nh \xC3\xA9 \x7F\x01 &amp;";
    const std::vector<std::vector<Step>> documents = {
        {Declaration(), Open("docReport"), Open("GlobalPassed"), Text("Passed , above average"), Close(), Close()},
        // Empty elements, with and without attributes; an element whose text is empty.
        {Declaration(), Open("r"), Open("Empty"), Close(), Open("Attr"), Attr("WithinTolerance", "Not calculated"),
         Close(), Open("EmptyText"), Text(""), Close(), Close()},
        // Three levels, as the patch list of the report.
        {Open("r"), Open("Measurements"), Open("Measurement"), Attr("Name", "A1"), Open("Ref_L"), Text("95.00"),
         Close(), Open("Spectral"), Text("0.903200 0.903200"), Close(), Open("DeltaE"), Close(), Close(),
         Open("Measurement"), Attr("Name", ""), Close(), Close(), Close()},
        // Every escaped character, in text and in attributes; a text cut at a NUL.
        {Open("r"), Attr("x", special), Attr("y", "'"), Text(special), Open("c"), Text(std::string("ab\0cd<", 6)),
         Close(), Close()},
        // Text beside child elements, and a second top-level element.
        {Open("a"), Text("before"), Open("b"), Text("x"), Close(), Open("c"), Close(), Close(), Open("d"), Close()},
    };
    for (std::size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(WithStreamPrinter(documents[i]), WithTinyxml2(documents[i])) << "document " << i;
}

TEST(XmlStreamPrinter, LargeDocumentCrossesBlocks)
{
    std::vector<Step> steps = {Declaration(), Open("docReport")};
    for (int i = 0; i < 5000; ++i) {
        steps.push_back(Open("Measurement"));
        steps.push_back(Attr("Name", "P" + std::to_string(i)));
        steps.push_back(Open("Spectral"));
        steps.push_back(Text(std::string(40, static_cast<char>('a' + i % 26))));
        steps.push_back(Close());
        steps.push_back(Close());
    }
    steps.push_back(Close());
    const std::string expected = WithTinyxml2(steps);
    // Guards the test itself: the output must exceed 2^17 = 131072 bytes so the comparison covers
    // output written in more than one block.
    ASSERT_GT(expected.size(), std::size_t{1} << 17);
    EXPECT_EQ(WithStreamPrinter(steps), expected);
}

TEST(XmlStreamPrinter, FailsOnAnUnbalancedCloseOrAFailedWrite)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    XmlStreamPrinter unbalanced(file);
    // A close with nothing open must show up as a failure from Finish.
    unbalanced.CloseElement();
    EXPECT_FALSE(unbalanced.Finish());
    std::fclose(file);

    // /dev/null opened read-only makes every write fail. The failure must surface in Finish, since
    // the Open and Close calls return nothing.
    FILE* readOnly = std::fopen("/dev/null", "rb");
    ASSERT_NE(readOnly, nullptr);
    XmlStreamPrinter printer(readOnly);
    printer.OpenElement("r");
    printer.CloseElement();
    EXPECT_FALSE(printer.Finish());
    std::fclose(readOnly);
}
}  // namespace
