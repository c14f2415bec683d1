/*
 * Check makes one pass over the text with Scanner, which keeps a position and a line count that
 * every advance updates. Text, comments, CDATA, processing instructions and declarations are
 * skipped without being inspected. Each start tag counts its '=' signs outside quoted values as
 * attributes and, unless it ends in "/>", adds one to the depth; each end tag takes one off. The
 * first limit that is passed returns a message with the tag's line, and reaching the end returns
 * an empty string.
 */
#include "XmlLimits.h"

#include <algorithm>

namespace XmlLimits
{
namespace
{
// Scans markup from a position, keeping the line count.
class Scanner
{
public:
    explicit Scanner(std::string_view text)
        : text_(text)
    {
    }

    bool atEnd() const { return at_ >= text_.size(); }
    int line() const { return line_; }
    bool startsWith(std::string_view s) const { return text_.substr(at_, s.size()) == s; }
    char peek() const { return text_[at_]; }
    void advance(std::size_t n = 1)
    {
        const std::size_t to = std::min(text_.size(), at_ + n);
        // Counting the newlines inside every skipped range keeps `line()` right whatever the jump
        // size; `min` stops an advance at the end of the text.
        line_ += static_cast<int>(std::count(text_.begin() + at_, text_.begin() + to, '\n'));
        at_ = to;
    }
    // Moves past the next `end`, or to the end of the text.
    void skipPast(std::string_view end)
    {
        const std::size_t found = text_.find(end, at_);
        // An unterminated comment, quote or tag moves to the end, so Check returns empty and
        // leaves the fault to the parser.
        advance(found == std::string_view::npos ? text_.size() - at_ : found - at_ + end.size());
    }
    // Moves to the next '<' (text between elements).
    void skipText()
    {
        const std::size_t found = text_.find('<', at_);
        advance(found == std::string_view::npos ? text_.size() - at_ : found - at_);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// Skips a declaration such as DOCTYPE with its internal subset; past its closing '>'.
void SkipDeclaration(Scanner& s)
{
    // Counting '[' and ']' keeps a '>' inside the internal subset, such as the end of an ELEMENT
    // declaration, from ending the DOCTYPE.
    int brackets = 0;
    while (!s.atEnd()) {
        const char c = s.peek();
        // A quoted literal is skipped whole, so a '[' or '>' inside it does not count.
        if (c == '"' || c == '\'') {
            s.advance();
            s.skipPast(std::string_view(&c, 1));
            continue;
        }
        s.advance();
        if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if (c == '>' && brackets == 0)
            return;
    }
}
}

std::string Check(std::string_view text)
{
    Scanner s(text);
    int depth = 0;
    while (true) {
        s.skipText();
        if (s.atEnd())
            return std::string();
        if (s.startsWith("<!--")) {
            s.skipPast("-->");
        } else if (s.startsWith("<![CDATA[")) {
            s.skipPast("]]>");
        } else if (s.startsWith("<?")) {
            s.skipPast("?>");
        } else if (s.startsWith("<!")) {
            SkipDeclaration(s);
        } else if (s.startsWith("</")) {
            s.skipPast(">");
            // Kept at zero or more, so stray end tags cannot lend depth to later nesting.
            depth = std::max(0, depth - 1);
        } else {
            // A start tag: its attributes are its '=' signs outside quoted values.
            const int line = s.line();
            s.advance();
            int attributes = 0;
            bool empty = false;
            while (!s.atEnd()) {
                const char c = s.peek();
                s.advance();
                if (c == '"' || c == '\'') {
                    s.skipPast(std::string_view(&c, 1));
                } else if (c == '=') {
                    if (++attributes > kMaxAttributes)
                        return "line " + std::to_string(line) + ": an element with more than " +
                               std::to_string(kMaxAttributes) + " attributes";
                } else if (c == '>') {
                    break;
                } else if (c == '/' && !s.atEnd() && s.peek() == '>') {
                    empty = true;
                }
            }
            // Example: the 65th non-empty start tag nested inside the others makes depth 65 > 64
            // and is refused.
            if (!empty && ++depth > kMaxDepth)
                return "line " + std::to_string(line) + ": elements nested deeper than " + std::to_string(kMaxDepth);
        }
    }
}
}
