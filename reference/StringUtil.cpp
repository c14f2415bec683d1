// StringUtil: locale-independent number parsing, splitting, whole-file I/O and the UTF-8
// clean-up that the XML readers run before parsing.
#include "StringUtil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace StringUtil
{
// The prefix is cut to at most the text's length first, so a text shorter than `prefix` compares
// unequal: "ab" against "abc" is false, and an empty prefix is always true.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view TrimView(std::string_view text)
{
    const char* ws = " \t\r\n\f\v";
    // A text of only white space returns an empty view here, so the `substr` below never sees
    // npos.
    const std::size_t b = text.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return std::string_view();
    const std::size_t e = text.find_last_not_of(ws);
    // A non-space exists at this point, so `e >= b`; for "  ab \n", b = 2 and e = 3 give "ab".
    return text.substr(b, e - b + 1);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

namespace
{
// The same white-space set as TrimView; then one leading '+' is dropped only when a digit or other
// non-sign follows, so "+5" reads as 5 while "+", "++5" and "+-5" are left for from_chars to
// refuse.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    // from_chars takes no sign of its own other than '-'.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// Whether the whole of `text` (blanks around it aside) is one finite number; it is then in
// `value`, which stays untouched otherwise.
template <typename T>
bool TryParseWhole(std::string_view text, T& value)
{
    // `general` takes fixed and exponent forms ("1e3") but no hex. "inf" and "nan" parse, then
    // fail `isfinite`. Out-of-range input sets `ec`, and leftover characters leave `ptr` short of
    // `end`.
    text = Trimmed(text);
    T parsed = T(0);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::general);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Because TryParseWhole leaves `value` alone on failure, any rejected text yields the 0 it starts
// from.
template <typename T>
T ParseWhole(std::string_view text)
{
    T value = T(0);
    TryParseWhole(text, value);
    return value;
}

// Length of the valid UTF-8 sequence at `p` (1..4), or 0 when it is malformed.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t avail)
{
    // Lead bytes 0x80..0xC1 (continuation bytes and overlong two-byte leads) and 0xF5..0xFF fall
    // into the final else and read as malformed.
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t len;
    unsigned int cp;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; for example, E2 82 as the last two
    // bytes gives 0.
    if (avail < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    // These reject what the lead byte cannot: E0 80 80 decodes to 0 (< 0x800, overlong), ED A0 80
    // to 0xD800 (a surrogate), F4 90 80 80 to 0x110000 (too large).
    if ((len == 3 && cp < 0x800u) || (len == 4 && cp < 0x10000u) || cp > 0x10FFFFu
        || (cp >= 0xD800u && cp <= 0xDFFFu))
        return 0;
    return len;
}
}   // namespace

std::vector<std::string> Split(std::string_view text, char sep)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, pos - start));
        // A trailing separator leaves `start` at the end, so the next turn adds an empty last
        // piece: "a," gives "a", "".
        start = pos + 1;
    }
}

double ParseDouble(std::string_view text) { return ParseWhole<double>(text); }

bool ParseNumber(std::string_view text, double& value) { return TryParseWhole(text, value); }

float ParseFloat(std::string_view text) { return ParseWhole<float>(text); }

bool ReadFile(const char* path, std::string& out)
{
    out.clear();
    if (!path)
        return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        out.append(buffer, n);
        // A short read ends the loop at end of file or on an error; `ferror` tells the two apart,
        // and on error `out` is emptied so no partial content is returned.
        if (n < sizeof buffer) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok)
        out.clear();
    return ok;
}

bool WriteFile(const char* path, std::string_view data)
{
    if (!path)
        return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Buffered bytes can still fail to reach the file at `fclose`, so its result counts; a failed
    // write removes the partial file.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::remove(path);
    return ok;
}

void RepairUtf8(std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // The first pass only looks for the first bad byte, so valid text returns without a copy.
        std::size_t len = Utf8SequenceLength(bytes + i, size - i);
        if (len == 0)
            break;
        i += len;
    }
    if (i == size)
        return;

    std::string repaired;
    repaired.reserve(size + 16);
    repaired.append(text, 0, i);
    while (i < size) {
        std::size_t len = Utf8SequenceLength(bytes + i, size - i);
        // A malformed sequence is replaced one byte at a time: a truncated E2 82 at the end
        // becomes two U+FFFD, since the lone 82 is then malformed on its own.
        if (len == 0) {
            repaired += "\xEF\xBF\xBD";
            ++i;
        } else {
            repaired.append(text, i, len);
            i += len;
        }
    }
    text.swap(repaired);
}

bool HasForbiddenXmlControl(std::string_view text)
{
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // Only bytes below 0x20 count, so DEL (0x7F) and every byte of a multibyte sequence pass.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return true;
    }
    return false;
}
}   // namespace StringUtil
