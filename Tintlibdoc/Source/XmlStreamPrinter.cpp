// XmlStreamPrinter: the layout rules of tinyxml2's XMLPrinter, on a block buffer.
#include "XmlStreamPrinter.h"

#include <utility>

namespace
{
// Output collects in `block` and is written once a closed element leaves it at this size or more
// (64 KiB). The extra 4096 reserved absorbs the overshoot.
constexpr std::size_t kBlockSize = 1 << 16;
}

// The FILE is not owned and is never closed here.
XmlStreamPrinter::XmlStreamPrinter(FILE* file) : file(file) { block.reserve(kBlockSize + 4096); }

void XmlStreamPrinter::PushDeclaration(std::string_view value)
{
    Seal();
    // A negative textDepth means no element is holding text. `first` keeps the document from
    // starting with a newline.
    if (textDepth < 0 && !first)
        NewLine();
    first = false;
    Write("<?");
    Write(value);
    Write("?>");
}

void XmlStreamPrinter::OpenElement(std::string_view name)
{
    Seal();
    // The name is kept on the stack for the closing tag and for the depth. A third-level element
    // is indented by 8 spaces.
    open.emplace_back(name);
    // Inside an element that holds text no newline is added, so the mixed content stays on one
    // line.
    if (textDepth < 0 && !first) {
        Put('\n');
        for (std::size_t level = 1; level < open.size(); ++level)
            Write("    ");
    }
    Put('<');
    Write(name);
    justOpened = true;
    first = false;
}

void XmlStreamPrinter::PushAttribute(std::string_view name, std::string_view value)
{
    // This must follow OpenElement before any text or child, while the start tag is still
    // unsealed.
    Put(' ');
    Write(name);
    Write("=\"");
    Escaped(value, true);
    Put('"');
}

void XmlStreamPrinter::PushText(std::string_view text)
{
    // Marks the enclosing element as holding text, so its children and its end tag stay inline
    // until it closes.
    textDepth = static_cast<int>(open.size()) - 1;
    Seal();
    Escaped(text, false);
}

void XmlStreamPrinter::CloseElement()
{
    if (open.empty()) {
        ok = false;
        return;
    }
    const std::string name = std::move(open.back());
    open.pop_back();
    const int depth = static_cast<int>(open.size());
    if (justOpened) {
        // An element with no content closes as "<name/>".
        Write("/>");
    } else {
        if (textDepth < 0)
            NewLine();
        Write("</");
        Write(name);
        Put('>');
    }
    // Closing the element that held text brings back indented layout.
    if (textDepth == depth)
        textDepth = -1;
    // A newline follows each top-level element.
    if (depth == 0)
        Put('\n');
    justOpened = false;
    // Flushing happens only at element ends, so `block` can pass kBlockSize by one element's
    // content.
    if (block.size() >= kBlockSize)
        Flush();
}

bool XmlStreamPrinter::Finish()
{
    Flush();
    // True only when every write succeeded and every opened element was closed; a stray
    // CloseElement also fails.
    return ok && open.empty();
}

void XmlStreamPrinter::Seal()
{
    if (justOpened) {
        justOpened = false;
        Put('>');
    }
}

// A line break and the indentation of the current depth (the open elements).
void XmlStreamPrinter::NewLine()
{
    Put('\n');
    for (std::size_t level = 0; level < open.size(); ++level)
        Write("    ");
}

// The entities XMLPrinter writes: &, < and > in text; also " and ' in attribute values.
// Like XMLPrinter (which takes C strings) the text ends at a NUL.
void XmlStreamPrinter::Escaped(std::string_view text, bool attribute)
{
    // 1: escaped everywhere, 2: only in attribute values, 3: NUL.
    static const struct Table
    {
        unsigned char kind[256] = {};
        Table()
        {
            kind[static_cast<unsigned char>('&')] = kind[static_cast<unsigned char>('<')] =
                kind[static_cast<unsigned char>('>')] = 1;
            kind[static_cast<unsigned char>('"')] = kind[static_cast<unsigned char>('\'')] = 2;
            kind[0] = 3;
        }
    } table;
    // In text only kind 1 is escaped; in attribute values kinds 1 and 2 are.
    const unsigned char stop = attribute ? 2 : 1;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char kind = table.kind[static_cast<unsigned char>(text[i])];
        // Quotes in text are written literally.
        if (kind == 0 || (kind == 2 && stop == 1))
            continue;
        Write(text.substr(from, i - from));
        from = i + 1;
        // A NUL ends the output: the part before it is written and the rest is dropped.
        if (kind == 3)
            return;
        switch (text[i]) {
        case '&': Write("&amp;"); break;
        case '<': Write("&lt;"); break;
        case '>': Write("&gt;"); break;
        case '"': Write("&quot;"); break;
        default: Write("&apos;"); break;
        }
    }
    Write(text.substr(from));
}

void XmlStreamPrinter::Write(std::string_view text) { block.append(text.data(), text.size()); }

void XmlStreamPrinter::Put(char c) { block.push_back(c); }

void XmlStreamPrinter::Flush()
{
    // A short write marks failure. The block is cleared anyway, so printing continues, but Finish
    // returns false.
    if (!block.empty() && std::fwrite(block.data(), 1, block.size(), file) != block.size())
        ok = false;
    block.clear();
}
