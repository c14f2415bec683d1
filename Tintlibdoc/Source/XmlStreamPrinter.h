// XmlStreamPrinter: writes indented XML to a file in 64 KiB blocks, byte for byte as
// tinyxml2's XMLPrinter prints it (non-compact, entities escaped): four blanks per level,
// an element without content closed as "<name/>", text kept on its element's line.
//
// The report is printed through this instead of XMLPrinter because XMLPrinter hands every
// bracket, name and text piece to its output on its own, and that cost as much as
// collecting the report's values. Glossary: sealed = the ">" of an open start tag written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class XmlStreamPrinter
{
public:
    explicit XmlStreamPrinter(FILE* file);

    void PushDeclaration(std::string_view value);
    void OpenElement(std::string_view name);
    // Only right after OpenElement or another attribute, as with XMLPrinter.
    void PushAttribute(std::string_view name, std::string_view value);
    void PushText(std::string_view text);
    void CloseElement();
    // Writes what is left; false when any write failed.
    bool Finish();

private:
    void Seal();
    void NewLine();
    void Escaped(std::string_view text, bool attribute);
    void Write(std::string_view text);
    void Put(char c);
    void Flush();

    FILE* file;
    std::string block;
    std::vector<std::string> open;   // names of the open elements
    int textDepth = -1;              // depth whose element holds text, -1 when none
    bool justOpened = false;
    bool first = true;
    bool ok = true;
};
