// CgatsReader: reads a CGATS reference file into ReferenceFileData.
//
// The keyword grammar and the data table are tokenised by the lcms2 IT8 parser; this file
// does what comes before (normalising old-style unquoted values, the header pass for the
// suite's own lines, checking the table's structure), around (a second, in-memory parse of
// files whose lines are wrapped in quotes; the parser's messages put in the suite's words)
// and after it (field assignment, flags, channel colours, sets). Numbers of the data table
// are read from the text by this file, without the C locale; a cell of a number field that
// is no number refuses the file with its line and field.
//
// Device values: CMYK and inks are per cent in every file. RGB is 0-255, except in files
// whose identifier line is CTI1, CTI2 or CTI3 (ArgyllCMS charts and measurements), which
// give RGB in per cent too.
//
// Glossary: extra channel = ink beyond CMYK; channel-information line = header line
// "ChannelInfo<n> ... Lab|RGB ..." carrying a channel's display colour; layout name = the
// patch order named by a "QUORVANE_INFO_4"/"QUORVANE_INFO_DOC" line.
#include "FileOperations.h"
#include "FixedText.h"
#include "LcmsSupport.h"
#include "ReferenceFileData.h"
#include "StringUtil.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <system_error>
#include <vector>

namespace
{
constexpr std::size_t kMaxHeaderLine = 1007;
constexpr int kMaxExtraChannels = 11;
const char* const kQuotedKeywords[] = {"CREATED", "DESCRIPTOR", "ORIGINATOR", "MEASUREMENT_SOURCE"};
const char* const kPrimaryNames[4] = {"cyan", "magenta", "yellow", "black"};

// lcms2 hands its parser messages ("file: Line n, text") to the context's log handler. The
// context's user data belongs to the caller, so the load in progress on this thread names
// the text that keeps the first message.
thread_local std::string* tParserMessage = nullptr;

void KeepParserMessage(cmsContext, cmsUInt32Number, const char* text)
{
    if (!tParserMessage || !tParserMessage->empty() || !text)
        return;
    std::string message(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    *tParserMessage = message;
}

struct ParserMessageScope
{
    explicit ParserMessageScope(std::string& sink) : previous(tParserMessage) { tParserMessage = &sink; }
    ~ParserMessageScope() { tParserMessage = previous; }
    ParserMessageScope(const ParserMessageScope&) = delete;
    ParserMessageScope& operator=(const ParserMessageScope&) = delete;
    std::string* previous;
};

struct ParserScope
{
    cmsContext context = nullptr;
    cmsHANDLE it8 = nullptr;
    ~ParserScope()
    {
        if (it8)
            cmsIT8Free(it8);
        if (context)
            cmsDeleteContext(context);
    }
};

using StringUtil::IsBlank;
using StringUtil::IsSpace;
using StringUtil::StartsWith;
using StringUtil::Trim;
using StringUtil::TrimView;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}


// The first blank-separated word of `line`, a view of it.
std::string_view FirstWord(std::string_view line)
{
    std::size_t b = 0;
    while (b < line.size() && IsBlank(line[b]))
        ++b;
    std::size_t e = b;
    while (e < line.size() && !IsSpace(line[e]))
        ++e;
    return line.substr(b, e - b);
}

// Where the lines of a CGATS text stand, followed line by line: in the header, on a
// "BEGIN_DATA" or "END_DATA" line, or inside the data block.
class DataBlockTracker
{
public:
    enum Place { Header, Marker, Data };

    Place next(std::string_view line)
    {
        const std::string_view word = FirstWord(line);
        if (EqualsIgnoreCase(word, "BEGIN_DATA")) {
            m_inData = true;
            return Marker;
        }
        if (EqualsIgnoreCase(word, "END_DATA")) {
            m_inData = false;
            return Marker;
        }
        return m_inData ? Data : Header;
    }

private:
    bool m_inData = false;
};

// Truncation toward zero without the undefined behaviour of an out-of-range cast.
int ToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// A reference is text: NUL and other control characters mean a binary file.
bool LooksBinary(const std::string& text)
{
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1a)
            return true;
    }
    return false;
}

// The lines, each ended by a line feed.
std::string JoinedLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    std::string out;
    out.reserve(size);
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// The file name of `path` without its folder.
std::string BaseName(const char* path)
{
    const std::string p(path ? path : "");
    const std::size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// --- Normalisation of old-style header lines ---------------------------------------------

// Puts the value of a CREATED / DESCRIPTOR / ORIGINATOR / MEASUREMENT_SOURCE line between
// double quotes. True when the line changed. Only lines that begin with the keyword as a
// whole word are touched: rebuilding a line from a keyword found after other text would
// drop that text.
// The keyword of a line QuoteKeywordValue changes, or nullptr.
const char* KeywordToQuote(std::string_view line)
{
    for (const char* k : kQuotedKeywords) {
        const std::size_t n = std::strlen(k);
        if (line.compare(0, n, k) == 0 && (line.size() == n || IsBlank(line[n])))
            return line.find('"', n) == std::string_view::npos ? k : nullptr;
    }
    return nullptr;
}

bool QuoteKeywordValue(std::string& line)
{
    const char* keyword = KeywordToQuote(line);
    if (!keyword)
        return false;
    const std::size_t klen = std::strlen(keyword);

    std::size_t end = line.size();
    while (end > klen && IsBlank(line[end - 1]))
        --end;
    if (end == klen) {
        // No value: an empty quoted text keeps the parser from taking the next line's
        // keyword as this keyword's value.
        const char separator = line.size() > klen ? line[klen] : ' ';
        line = std::string(keyword) + separator + "\"\"";
        return true;
    }
    // The opening quote goes right after the first blank; further blanks stay inside.
    const std::size_t valueStart = klen + 1;
    std::string out = line.substr(0, valueStart);
    out += '"';
    out.append(line, valueStart, end - valueStart);
    out += '"';
    if (end < line.size())
        out.append(line, end + 1, std::string::npos);
    line = std::move(out);
    return true;
}

enum class Normalisation
{
    Unreadable,    // the file cannot be read
    Unchanged,     // nothing to quote; `content` is the file as it is
    Changed,       // `content` holds the quoted copy; the file is not touched yet
    Replaced,      // the quoted copy took the file's place
    InMemoryOnly   // the quoted copy could not be stored; `content` holds it
};

// Reads the file and quotes old-style values in its header lines (data rows are never
// keyword lines and stay as they are), in memory only.
Normalisation NormaliseOldCgatsText(const char* path, std::string& content)
{
    std::string original;
    if (!FileOperations::ReadWholeFile(path, original))
        return Normalisation::Unreadable;
    // A binary file is never rewritten, whatever its bytes look like.
    if (LooksBinary(original)) {
        content = std::move(original);
        return Normalisation::Unchanged;
    }

    // Most files have nothing to quote: a look at the lines first, without copying them.
    bool toQuote = false;
    DataBlockTracker probe;
    for (const std::string_view line : FileOperations::SplitLineViews(original)) {
        if (probe.next(line) == DataBlockTracker::Header && KeywordToQuote(line)) {
            toQuote = true;
            break;
        }
    }
    if (!toQuote) {
        content = std::move(original);
        return Normalisation::Unchanged;
    }

    std::vector<std::string> lines = FileOperations::SplitLines(original);
    bool changed = false;
    DataBlockTracker block;
    for (std::string& line : lines) {
        if (block.next(line) == DataBlockTracker::Header && QuoteKeywordValue(line))
            changed = true;
    }
    if (!changed) {
        content = std::move(original);
        return Normalisation::Unchanged;
    }
    content.clear();
    content.reserve(original.size() + 64);
    for (const std::string& line : lines) {
        content += line;
        content += '\n';
    }
    return Normalisation::Changed;
}

// Stores a quoted copy in the file's place through a unique sibling file and one
// rename(), so the user's file is either the old or the new complete text, never missing
// or partial.
Normalisation StoreNormalised(const char* path, const std::string& content)
{
    return FileOperations::WriteFileReplacing(path, content) ? Normalisation::Replaced : Normalisation::InMemoryOnly;
}

// The normalisation step on its own: the file is rewritten when something changed.
Normalisation NormaliseOldCgats(const char* path, std::string& content)
{
    const Normalisation result = NormaliseOldCgatsText(path, content);
    return result == Normalisation::Changed ? StoreNormalised(path, content) : result;
}

// --- Header pass ---------------------------------------------------------------------------

// Layout name of a "QUORVANE_INFO_4 File_Format=<name>,Patches_X=..." line.
bool LayoutFromInfo4(const std::string& line, std::string& name)
{
    const std::size_t key = line.find("File_Format=");
    if (key == std::string::npos)
        return false;
    const std::size_t start = key + std::strlen("File_Format=");
    std::size_t end;
    const std::size_t patches = line.find("Patches_X=", start);
    if (patches != std::string::npos && patches > start) {
        end = patches - 1;
    } else {
        const std::size_t comma = line.rfind(',');
        if (comma == std::string::npos || comma < start)
            return false;
        end = comma;
    }
    name = line.substr(start, end - start);
    return true;
}

// Layout name of a QUORVANE_INFO_DOC line: the rest after "File_Format=" less its last
// character (the closing quote).
bool LayoutFromInfoDoc(const std::string& line, std::string& name)
{
    const std::size_t key = line.find("File_Format=");
    if (key == std::string::npos)
        return false;
    const std::size_t start = key + std::strlen("File_Format=");
    if (start >= line.size())
        return false;
    name = line.substr(start, line.size() - start - 1);
    return true;
}

std::string FileSuffix(const char* path)
{
    std::string base(path ? path : "");
    const std::size_t slash = base.rfind('/');
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    const std::size_t dot = base.find('.');
    return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

bool HeaderPass(ReferenceFileData& d, FILE* file, const std::string& suffix)
{
    d.headerLines.clear();
    std::string line;
    while (FileOperations::readLine(file, line, kMaxHeaderLine)) {
        if (line.empty())
            continue;
        const std::string_view word = FirstWord(line);
        if (EqualsIgnoreCase(word, "BEGIN_DATA"))
            return true;
        d.headerLines.push_back(line);
        std::string layout;
        bool found = false;
        if (suffix == "lab.txt" && EqualsIgnoreCase(word, "QUORVANE_INFO_4"))
            found = LayoutFromInfo4(line, layout);
        else if (suffix == "desk.ref" && EqualsIgnoreCase(word, "QUORVANE_INFO_DOC"))
            found = LayoutFromInfoDoc(line, layout);
        if (found) {
            CopyFixedText(d.fileFormat, layout.c_str());
            d.hasFileFormat = true;
        }
    }
    return false;
}

// The header pass over text in memory (the converted or unwrapped file).
bool HeaderPassFromText(ReferenceFileData& d, const std::string& text, const char* path)
{
    if (text.empty()) {
        d.headerLines.clear();
        return false;
    }
    FILE* f = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!f)
        return false;
    const bool ok = HeaderPass(d, f, FileSuffix(path));
    std::fclose(f);
    return ok;
}

// --- In-memory second parse ----------------------------------------------------------------

// A line a spreadsheet wrapped in double quotes: quoted as a whole, the quotes inside
// doubled. A row whose first and last cells are quoted ("A1" 10 "Red") is none.
bool IsWrappedLine(std::string_view line)
{
    if (line.size() < 3 || line.front() != '"' || line.back() != '"')
        return false;
    const std::string_view inner = line.substr(1, line.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '"')
            continue;
        if (i + 1 >= inner.size() || inner[i + 1] != '"')
            return false;
        ++i;
    }
    return true;
}

// Undoes a spreadsheet's quoting: lines wrapped in double quotes lose them and doubled
// quotes inside become single ones. An empty data block ("BEGIN_DATA" directly followed by
// "END_DATA") is dropped, because the parser counts it as one row and rejects a file that
// declares zero sets.
std::string UnwrapQuotedLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& raw : FileOperations::SplitLines(text)) {
        std::string line = Trim(raw);
        if (line.empty())
            continue;
        if (IsWrappedLine(line)) {
            line = line.substr(1, line.size() - 2);
            std::string out;
            out.reserve(line.size());
            for (std::size_t i = 0; i < line.size(); ++i) {
                out += line[i];
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
            }
            line = std::move(out);
        }
        lines.push_back(std::move(line));
    }
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size() && EqualsIgnoreCase(FirstWord(lines[i]), "BEGIN_DATA") &&
            EqualsIgnoreCase(FirstWord(lines[i + 1]), "END_DATA")) {
            ++i;
            continue;
        }
        joined += lines[i];
        joined += '\n';
    }
    return joined;
}

cmsHANDLE LoadFromText(cmsContext context, const std::string& text)
{
    if (text.empty() || text.size() > FileOperations::kMaxFileBytes)
        return nullptr;
    return cmsIT8LoadFromMem(context, text.data(), static_cast<cmsUInt32Number>(text.size()));
}

// --- Working around the parser's tokeniser ---------------------------------------------
//
// The IT8 tokeniser of lcms2 2.14 glues an identifier that starts with a digit ("6CLR_1",
// a sample name "1A1") to the text of the identifier read before it, and keeps growing
// that text row by row (upstream issue mm2/Little-CMS#397). Field names are therefore taken
// from the data format block of the text itself, and such data cells are quoted before the
// text reaches the parser while the loaded library misreads them (LoadedIt8TokeniserFaults).

// A whole number token as the parser reads it: sign, digits, fraction, exponent.
bool IsNumberToken(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == t.size();
}

// Power of ten of the first significant digit of a number token, exponent included
// ("0.05e3" gives 1). Only asked of tokens that are not zero.
long DecimalExponent(std::string_view t)
{
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    long integerDigits = 0;
    long lead = 0;
    bool found = false;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
        if (found || t[i] != '0') {
            found = true;
            ++integerDigits;
        }
    }
    if (found)
        lead = integerDigits - 1;
    if (i < t.size() && t[i] == '.') {
        long place = 0;
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
            --place;
            if (!found && t[i] != '0') {
                found = true;
                lead = place;
            }
        }
    }
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
            exponent = std::min(exponent * 10 + (t[i] - '0'), 1000000000L);
        if (negative)
            exponent = -exponent;
    }
    return lead + exponent;
}

enum class NumberRead
{
    Number,
    NotNumber,
    OutOfRange   // beyond the largest double
};

// A decimal number as strtod reads it in the C locale (sign, digits with or without a
// point, exponent), whatever the locale of the process. Hexadecimal, inf and nan are no
// numbers here. A value too small for a double reads as zero, as strtod gives it.
NumberRead ReadNumber(std::string_view t, double& value)
{
    if (!IsNumberToken(t))
        return NumberRead::NotNumber;
    if (t.front() == '+')
        t.remove_prefix(1);   // from_chars takes no '+'
    const char* end = t.data() + t.size();
    double v = 0.0;
    const auto result = std::from_chars(t.data(), end, v, std::chars_format::general);
    if (result.ec == std::errc() && result.ptr == end) {
        value = v;
        return NumberRead::Number;
    }
    if (result.ec == std::errc::result_out_of_range && DecimalExponent(t) < 0) {
        value = t.front() == '-' ? -0.0 : 0.0;
        return NumberRead::Number;
    }
    return NumberRead::OutOfRange;
}

bool StartsLikeNumber(std::string_view t)
{
    if (t.empty())
        return false;
    const char c = t[0];
    if (t.size() > 1 && c == '0' && (t[1] == 'x' || t[1] == 'X' || t[1] == 'b' || t[1] == 'B'))
        return false;   // hexadecimal and binary numbers are the parser's own
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Blank-separated tokens of a line, quoted tokens kept whole with their quotes, appended
// to `tokens` as views of `line`; a '#' outside quotes starts a comment that ends the line
// (kept in `comment` when asked for). True when the line has a comment.
bool TokenViews(std::string_view line, std::vector<std::string_view>& tokens, std::string_view* comment = nullptr)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == '#') {
            if (comment)
                *comment = line.substr(i);
            return true;
        }
        const std::size_t start = i;
        if (line[i] == '"' || line[i] == '\'') {
            const char q = line[i++];
            while (i < line.size() && line[i] != q)
                ++i;
            if (i < line.size())
                ++i;
        } else {
            while (i < line.size() && !IsSpace(line[i]))
                ++i;
        }
        tokens.push_back(line.substr(start, i - start));
    }
    return false;
}

// The tokens of TokenViews as texts of their own.
std::vector<std::string> Tokens(std::string_view line, std::string* comment = nullptr)
{
    std::vector<std::string_view> views;
    std::string_view text;
    if (TokenViews(line, views, &text) && comment)
        *comment = std::string(text);
    return std::vector<std::string>(views.begin(), views.end());
}

// The tokeniser also hands back the previous text for an empty quoted cell (""); such cells
// are replaced by this one-character text, read back as empty.
const char kEmptyCell[] = "\x1f";

// A data cell the loaded library's tokeniser would misread: an empty quoted cell, one that
// starts like a number but is none, or a number with an exponent and no point ("7e1":
// digits followed by a letter are an identifier to the tokeniser).
bool CellToQuote(std::string_view cell)
{
    const It8TokeniserFaults& faults = LoadedIt8TokeniserFaults();
    if (cell == "\"\"" || cell == "''")
        return faults.emptyQuotedCells;
    if (!faults.digitLedIdentifiers || !StartsLikeNumber(cell))
        return false;
    if (!IsNumberToken(cell))
        return true;
    return cell.find('.') == std::string_view::npos && cell.find_first_of("eE") != std::string_view::npos;
}

// True when a data cell of `text` is one QuoteDigitLedCells changes.
bool HasCellsToQuote(std::string_view text)
{
    std::vector<std::string_view> cells;
    DataBlockTracker block;
    for (const std::string_view line : FileOperations::SplitLineViews(text)) {
        if (block.next(line) != DataBlockTracker::Data)
            continue;
        cells.clear();
        TokenViews(line, cells);
        if (std::any_of(cells.begin(), cells.end(), CellToQuote))
            return true;
    }
    return false;
}

// Quotes the data cells the tokeniser would misread. Returns `text` unchanged (and
// `changed` false) when it has none.
std::string QuoteDigitLedCells(const std::string& text, bool& changed)
{
    changed = false;
    if (!HasCellsToQuote(text))
        return text;
    std::vector<std::string> lines = FileOperations::SplitLines(text);
    DataBlockTracker block;
    for (std::string& line : lines) {
        if (block.next(line) != DataBlockTracker::Data)
            continue;
        std::string comment;
        std::vector<std::string> cells = Tokens(line, &comment);
        bool lineChanged = false;
        for (std::string& cell : cells) {
            if (!CellToQuote(cell))
                continue;
            cell = cell == "\"\"" || cell == "''" ? std::string("\"") + kEmptyCell + "\"" : "\"" + cell + "\"";
            lineChanged = true;
        }
        if (!lineChanged)
            continue;
        std::string rebuilt;
        for (const std::string& cell : cells)
            rebuilt += (rebuilt.empty() ? "" : "\t") + cell;
        if (!comment.empty())
            rebuilt += " " + comment;
        line = std::move(rebuilt);
        changed = true;
    }
    if (!changed)
        return text;
    return JoinedLines(lines);
}

// Field names of the first data format block of `text`, quotes removed.
std::vector<std::string> DataFormatNames(const std::string& text)
{
    std::vector<std::string> names;
    bool inFormat = false;
    std::vector<std::string_view> tokens;
    for (const std::string_view line : FileOperations::SplitLineViews(text)) {
        tokens.clear();
        TokenViews(line, tokens);
        std::size_t k = 0;
        if (!inFormat) {
            if (tokens.empty() || !EqualsIgnoreCase(tokens[0], "BEGIN_DATA_FORMAT"))
                continue;
            inFormat = true;
            k = 1;
        }
        for (; k < tokens.size(); ++k) {
            if (EqualsIgnoreCase(tokens[k], "END_DATA_FORMAT"))
                return names;
            std::string_view t = tokens[k];
            if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
                t = t.substr(1, t.size() - 2);
            names.emplace_back(t);
        }
    }
    return names;
}

// A property's text. A value written as "" in the header reads as empty (the tokeniser
// would hand back the text read before it).
const char* PropertyText(cmsHANDLE it8, const std::vector<std::string>& headerLines, const char* key)
{
    const char* value = cmsIT8GetProperty(it8, key);
    if (!value)
        return nullptr;
    for (auto it = headerLines.rbegin(); it != headerLines.rend(); ++it) {
        const std::vector<std::string> tokens = Tokens(*it);
        if (tokens.size() >= 1 && tokens[0] == key)
            return (tokens.size() >= 2 && (tokens[1] == "\"\"" || tokens[1] == "''")) ? "" : value;
    }
    return value;
}

// --- Plain CGATS as common tools write it ----------------------------------------------------

// What the IT8 parser refuses but common tools read: a UTF-8 byte-order mark, an identifier
// line with more words or a comment ("IT8.7/4 CMYK data", "CGATS.17<TAB># note"), and a
// NUMBER_OF_FIELDS that disagrees with the data format (the format line holds). Used only
// for the second parse, so a file the parser takes as it is reads exactly as before.
std::string RepairPlainCgats(const std::string& text)
{
    std::string body = StartsWith(text, "\xEF\xBB\xBF") ? text.substr(3) : text;
    std::vector<std::string> lines = FileOperations::SplitLines(body);
    // Only a text with a whole data format and a data block is a CGATS file to mend.
    const std::size_t fields = DataFormatNames(body).size();
    const auto hasLine = [&lines](const char* word) {
        return std::any_of(lines.begin(), lines.end(),
                           [word](const std::string& l) { return EqualsIgnoreCase(FirstWord(l), word); });
    };
    if (fields == 0 || !hasLine("END_DATA_FORMAT") || !hasLine("BEGIN_DATA"))
        return body;
    // Comment lines before the identifier go: the parser takes the first line as the type.
    while (!lines.empty() && (Trim(lines.front()).empty() || Trim(lines.front())[0] == '#'))
        lines.erase(lines.begin());
    for (std::string& line : lines) {
        const std::string trimmed = Trim(line);
        std::string comment;
        const std::vector<std::string> tokens = Tokens(trimmed, &comment);
        const bool moreWords = tokens.size() > 1 && tokens[1][0] != '"' && tokens[1][0] != '\'' && !IsNumberToken(tokens[1]);
        if (!tokens.empty() && (moreWords || !comment.empty()))
            line = tokens[0];
        break;
    }
    {
        const std::string declared = "NUMBER_OF_FIELDS " + std::to_string(fields);
        bool found = false;
        for (std::string& line : lines) {
            if (EqualsIgnoreCase(FirstWord(line), "NUMBER_OF_FIELDS")) {
                line = declared;
                found = true;
            }
        }
        if (!found) {
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (EqualsIgnoreCase(FirstWord(lines[i]), "BEGIN_DATA_FORMAT")) {
                    lines.insert(lines.begin() + static_cast<long>(i), declared);
                    break;
                }
            }
        }
    }
    return JoinedLines(lines);
}

// --- Checking the data table ------------------------------------------------------------------

bool IsDecimalComma(const std::string& cell)
{
    const std::size_t comma = cell.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 >= cell.size())
        return false;
    std::string dotted = cell;
    dotted[comma] = '.';
    return IsNumberToken(dotted);
}

std::string_view Unquoted(std::string_view t)
{
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        return t.substr(1, t.size() - 2);
    return t;
}

// The cells of the first data block as the text holds them, in table order: each cell
// unquoted, the line of the text it stands on, and its value where it reads as a number
// (NaN otherwise). Values come from here, not from the parser, which loses exponents
// ("7e1"), digits beyond the tenth and, under a locale with a decimal comma, fractions.
struct DataTable
{
    std::vector<std::string_view> text;   // views of the text read
    std::vector<std::size_t> line;
    std::vector<double> number;
};

// Reads the cells of the data table line by line, so a fault names the line of the file: a
// row with a missing cell, and a cell of a number field that is no number ("10,5" would
// otherwise read as 10), empty, or beyond the range of a double. Rows wrapped over several
// lines are taken when the table holds every cell. Empty when the table is sound.
std::string ReadDataCells(const std::string& text, const std::vector<std::string>& names, const std::vector<bool>& numeric,
                          int rowCount, DataTable& table)
{
    table = DataTable();
    const std::size_t fieldCount = names.size();
    if (fieldCount == 0)
        return std::string();
    struct Row
    {
        std::size_t line;
        std::size_t first;   // index of the row's first cell in `cells`
        std::size_t count;
    };
    std::vector<Row> rows;
    std::vector<std::string_view> cells;   // views of `text`
    const std::vector<std::string_view> lines = FileOperations::SplitLineViews(text);
    bool inData = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = TrimView(lines[n]);
        if (IsWrappedLine(line))
            line = line.substr(1, line.size() - 2);
        const std::string_view word = FirstWord(line);
        if (EqualsIgnoreCase(word, "BEGIN_DATA")) {
            inData = true;
            continue;
        }
        if (EqualsIgnoreCase(word, "END_DATA"))
            break;
        if (!inData)
            continue;
        const std::size_t first = cells.size();
        TokenViews(line, cells);
        if (cells.size() == first)
            continue;
        rows.push_back({n + 1, first, cells.size() - first});
    }
    const std::size_t cellTotal = cells.size();
    const bool wrapped = rowCount >= 0 && cellTotal == static_cast<std::size_t>(rowCount) * fieldCount;
    if (!wrapped) {
        for (const Row& row : rows) {
            if (row.count < fieldCount)
                return "line " + std::to_string(row.line) + ", missing cell: the row has " +
                       std::to_string(row.count) + " of " + std::to_string(fieldCount) + " fields";
            if (row.count > fieldCount)
                return "line " + std::to_string(row.line) + ", the row has " + std::to_string(row.count) +
                       " cells for " + std::to_string(fieldCount) + " fields";
        }
    }
    table.text.reserve(cellTotal);
    table.line.reserve(cellTotal);
    table.number.reserve(cellTotal);
    std::size_t column = 0;
    for (const Row& row : rows) {
        for (std::size_t k = row.first; k < row.first + row.count; ++k) {
            const std::size_t c = column++ % fieldCount;
            const std::string_view cell = TrimView(Unquoted(cells[k]));
            double value = std::nan("");
            const NumberRead read = ReadNumber(cell, value);
            table.text.push_back(cell);
            table.line.push_back(row.line);
            table.number.push_back(read == NumberRead::Number ? value : std::nan(""));
            if (!numeric[c] || read == NumberRead::Number)
                continue;
            const std::string where = "line " + std::to_string(row.line) + ", ";
            if (cell.empty())
                return where + "empty cell in field " + names[c];
            if (read == NumberRead::OutOfRange)
                return where + "\"" + std::string(cell) + "\" in field " + names[c] + " is beyond the range of a number";
            if (IsDecimalComma(std::string(cell)))
                return where + "decimal comma in \"" + std::string(cell) + "\" (field " + names[c] + ")";
            return where + "\"" + std::string(cell) + "\" in field " + names[c] + " is not a number";
        }
    }
    return std::string();
}

// --- Before and after the parser ---------------------------------------------------------------

// A line without the quotes a spreadsheet wraps it in.
std::string_view LineText(std::string_view line)
{
    line = TrimView(line);
    return IsWrappedLine(line) ? line.substr(1, line.size() - 2) : line;
}

// The word that starts a line.
std::string_view LineWord(std::string_view line) { return FirstWord(LineText(line)); }

// Every data block needs a data format before it, and a data format its end. Empty when
// the text has both; else the reason, with the line.
std::string CheckTableStructure(const std::string& text)
{
    const std::vector<std::string_view> lines = FileOperations::SplitLineViews(text);
    bool haveFormat = false;
    bool inFormat = false;
    bool inData = false;
    std::size_t formatLine = 0;
    std::size_t formatFields = 0;
    std::vector<std::string_view> tokens;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view word = LineWord(lines[n]);
        if (inData) {
            if (EqualsIgnoreCase(word, "END_DATA")) {
                inData = false;
                haveFormat = false;
            }
            continue;
        }
        // The parser would open the file named, whatever it is (a device, a pipe).
        if (EqualsIgnoreCase(word, ".INCLUDE"))
            return "line " + std::to_string(n + 1) + ", .INCLUDE of another file: a reference is read alone";
        if (EqualsIgnoreCase(word, "BEGIN_DATA_FORMAT")) {
            inFormat = true;
            formatLine = n + 1;
            formatFields = 0;
        }
        if (inFormat) {
            if (EqualsIgnoreCase(word, "BEGIN_DATA"))
                break;
            tokens.clear();
            TokenViews(LineText(lines[n]), tokens);
            for (const std::string_view t : tokens) {
                if (EqualsIgnoreCase(t, "END_DATA_FORMAT")) {
                    if (formatFields == 0)
                        return "line " + std::to_string(formatLine) + ", the data format names no fields";
                    inFormat = false;
                    haveFormat = true;
                    break;
                }
                if (!EqualsIgnoreCase(t, "BEGIN_DATA_FORMAT"))
                    ++formatFields;
            }
            continue;
        }
        if (EqualsIgnoreCase(word, "BEGIN_DATA")) {
            if (!haveFormat)
                return "line " + std::to_string(n + 1) +
                       ", BEGIN_DATA without a data format (BEGIN_DATA_FORMAT ... END_DATA_FORMAT) before it";
            inData = true;
        }
    }
    if (inFormat)
        return "line " + std::to_string(formatLine) + ", BEGIN_DATA_FORMAT without END_DATA_FORMAT";
    return std::string();
}

// The parser takes a byte 0xFF outside quoted texts and comments for the end of a text in
// memory, and drops the rest unread; read from the file it refuses it. Refused here, so
// both read the same. Empty when the text has none; else the reason, with the line.
std::string CheckEndOfTextBytes(const std::string& text)
{
    if (text.find('\xFF') == std::string::npos)
        return std::string();
    std::size_t line = 1;
    char quote = 0;
    bool comment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            // CR LF, LF and CR each end a line.
            line += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 0 : 1;
            quote = 0;
            comment = false;
        } else if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (!comment && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == '#') {
            comment = true;
        } else if (!comment && c == '\xFF') {
            return "line " + std::to_string(line) + ", unexpected character (byte 0xFF)";
        }
    }
    return std::string();
}

// Header values the parser or the reader takes as whole numbers: the size of the table and
// the row length of the layout.
struct WholeNumberKey
{
    const char* key;
    bool negativeAllowed;
};
const WholeNumberKey kWholeNumberKeys[] = {{"NUMBER_OF_FIELDS", false}, {"NUMBER_OF_SETS", false}, {"LGOROWLENGTH", true}};

// Writes every form of a whole number in those header lines ("2e1", "20.0") as plain
// digits, which is all the parser reads right. `reason` names the line of a value that is
// no whole number; the text is then returned as it is.
std::string WholeHeaderNumbers(const std::string& text, bool& changed, std::string& reason)
{
    changed = false;
    std::vector<std::string> lines = FileOperations::SplitLines(text);
    DataBlockTracker block;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string& line = lines[n];
        if (block.next(line) != DataBlockTracker::Header)
            continue;
        std::string comment;
        const std::vector<std::string> tokens = Tokens(line, &comment);
        if (tokens.size() < 2)
            continue;
        const WholeNumberKey* key = nullptr;
        for (const WholeNumberKey& k : kWholeNumberKeys) {
            if (EqualsIgnoreCase(tokens[0], k.key))
                key = &k;
        }
        if (!key)
            continue;
        const std::string value = Trim(Unquoted(tokens[1]));
        double v = 0.0;
        const double lowest = key->negativeAllowed ? static_cast<double>(INT_MIN) : 0.0;
        if (ReadNumber(value, v) != NumberRead::Number || std::floor(v) != v || v < lowest ||
            v > static_cast<double>(INT_MAX)) {
            reason = "line " + std::to_string(n + 1) + ", " + key->key + " \"" + value + "\" is not a whole number" +
                     (key->negativeAllowed ? std::string() : " of 0 or more");
            return text;
        }
        const std::string digits = std::to_string(static_cast<long>(v));
        if (tokens[1] == digits)
            continue;
        std::string rebuilt = tokens[0] + " " + digits;
        for (std::size_t t = 2; t < tokens.size(); ++t)
            rebuilt += " " + tokens[t];
        if (!comment.empty())
            rebuilt += " " + comment;
        line = std::move(rebuilt);
        changed = true;
    }
    if (!changed)
        return text;
    return JoinedLines(lines);
}

// The text the parser is given: whole header numbers in digits, misread cells quoted.
// `changed` tells whether it differs from `text`; `reason` is set when it cannot be read.
std::string PrepareForParser(const std::string& text, bool& changed, std::string& reason)
{
    bool numbers = false;
    const std::string counted = WholeHeaderNumbers(text, numbers, reason);
    if (!reason.empty())
        return text;
    bool cells = false;
    std::string out = QuoteDigitLedCells(counted, cells);
    changed = numbers || cells;
    return out;
}

// The parser's messages that carry numbers (lcms2 2.14), in the suite's words; the
// fallback for any other message.
std::string NumberedParserReason(const std::string& rest)
{
    int a = 0;
    int b = 0;
    unsigned code = 0;
    const auto rows = [](int n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); };
    const auto fields = [](int n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); };
    if (std::sscanf(rest.c_str(), "Count mismatch. NUMBER_OF_FIELDS was %d, found %d", &a, &b) == 2)
        return "the data format names " + fields(b) + ", NUMBER_OF_FIELDS says " + std::to_string(a);
    if (std::sscanf(rest.c_str(), "Count mismatch. NUMBER_OF_SETS was %d, found %d", &a, &b) == 2)
        return a == 0 ? "the data block holds " + rows(b) + " but there is no NUMBER_OF_SETS, or it is 0"
                      : "the data block holds " + rows(b) + ", NUMBER_OF_SETS says " + std::to_string(a);
    if (std::sscanf(rest.c_str(), "Patch %d out of range, there are %d patches", &a, &b) == 2)
        return b == 0 ? std::string("data rows but no NUMBER_OF_SETS, or it is 0")
                      : "the data block holds more rows than NUMBER_OF_SETS says (" + std::to_string(b) + ")";
    if (std::sscanf(rest.c_str(), "Sample %d out of range", &a) == 1)
        return "a data row has more cells than the data format has fields";
    if (std::sscanf(rest.c_str(), "Unrecognized character: 0x%x", &code) == 1) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%02X", code & 0xFFu);
        return std::string("unexpected character (byte ") + hex + ")";
    }
    if (rest.find("memory") != std::string::npos || rest.find("allocate") != std::string::npos)
        return "too large to be read";
    return "not a CGATS file that can be read";
}

// The parser's messages in the suite's words. `message` is "<file>: Line <n>, <text>" (the
// file empty for a text in memory); the line is kept, brought within the `lineCount` lines
// of the file (the parser counts the end of the last line as a line of its own).
std::string ParserRefusal(const std::string& message, const char* path, std::size_t lineCount)
{
    const std::string file = BaseName(path);
    if (message.empty())
        return file + ": not a CGATS file that can be read";
    // The parser keeps a long path cut short: the file part ends at the first ": Line ".
    std::string rest = message;
    const std::string fullPath(path ? path : "");
    const std::size_t lineAt = rest.find(": Line ");
    if (!fullPath.empty() && StartsWith(rest, fullPath))
        rest.erase(0, fullPath.size());
    else if (lineAt != std::string::npos)
        rest.erase(0, lineAt);
    if (StartsWith(rest, ":"))
        rest.erase(0, 1);
    rest = Trim(rest);
    long line = 0;
    if (StartsWith(rest, "Line ")) {
        std::size_t i = 5;
        while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && line < 100000000)
            line = line * 10 + (rest[i++] - '0');
        if (i < rest.size() && rest[i] == ',')
            ++i;
        rest = Trim(rest.substr(i));
    }
    // The parser's messages that carry no numbers, by how they start (lcms2 2.14).
    static const struct
    {
        const char* start;
        const char* reason;
    } kFixed[] = {
        {"AllocateDataFormat: Unknown NUMBER_OF_FIELDS", "no NUMBER_OF_FIELDS of 1 or more before the data format"},
        {"Sample type expected", "the data format holds something other than field names, or END_DATA_FORMAT is missing"},
        {"Sample data expected", "a data cell cannot be read"},
        {"More than NUMBER_OF_FIELDS", "a data row has more cells than the data format has fields"},
        {"AllocateDataSet: too much data", "NUMBER_OF_SETS and NUMBER_OF_FIELDS declare a larger table than can be read"},
        {"Undefined DATA_FORMAT", "data without a data format (BEGIN_DATA_FORMAT ... END_DATA_FORMAT) before it"},
        {"Keyword expected", "a keyword is expected at the start of the line"},
        {"expected keyword or identifier", "a keyword is expected at the start of the line"},
        {"Property data expected", "a keyword without a value"},
        {"Invalid value", "a keyword value that cannot be read"},
        {"String expected", "a quoted text is expected"},
        {"Filename expected", "a quoted text is expected"},
        {"Expected separator", "the line goes on where it should end"},
        {"Invalid hexadecimal number", "a hexadecimal or binary number too large to be read"},
        {"Invalid binary number", "a hexadecimal or binary number too large to be read"},
        {"Table ", "its tables are out of order"},
        {"Couldn't add more patches", "too large to be read"},
    };
    std::string reason;
    for (const auto& fixed : kFixed)
        if (reason.empty() && StartsWith(rest, fixed.start))
            reason = fixed.reason;
    if (reason.empty())
        reason = NumberedParserReason(rest);
    if (line <= 0)
        return file + ": " + reason;
    if (lineCount > 0 && static_cast<std::size_t>(line) > lineCount)
        line = static_cast<long>(lineCount);
    return file + ": line " + std::to_string(line) + ", " + reason;
}

// The line of the data format that names `field`; 0 when none does.
std::size_t FormatLineOf(const std::string& text, std::string_view field)
{
    const std::vector<std::string_view> lines = FileOperations::SplitLineViews(text);
    bool inFormat = false;
    std::vector<std::string_view> tokens;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        tokens.clear();
        TokenViews(lines[n], tokens);
        for (const std::string_view t : tokens) {
            if (EqualsIgnoreCase(t, "BEGIN_DATA_FORMAT"))
                inFormat = true;
            else if (EqualsIgnoreCase(t, "END_DATA_FORMAT"))
                return 0;
            else if (inFormat && Unquoted(t) == field)
                return n + 1;
        }
    }
    return 0;
}

// ArgyllCMS chart and measurement files (identifier CTI1, CTI2 or CTI3) give every device
// value in per cent, RGB too.
bool IsPercentRgbFile(const std::string& text)
{
    std::string_view first(text);
    first = first.substr(0, first.find_first_of("\r\n"));
    if (StartsWith(first, "\xEF\xBB\xBF"))
        first.remove_prefix(3);
    first = TrimView(first);
    return first == "CTI1" || first == "CTI2" || first == "CTI3";
}

// Wavelength of a spectral field ("SPECTRAL_NM400", "SPECTRAL_400", "SPECTRAL_NM_400"), or
// -1 when the name carries none.
int SpectralWavelength(const std::string& name)
{
    std::size_t i = std::strlen("SPECTRAL_");
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    if (i >= name.size())
        return -1;
    int wl = 0;
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || wl > 100000)
            return -1;
        wl = wl * 10 + (name[i] - '0');
    }
    return wl;
}

// --- Field assignment ----------------------------------------------------------------------

struct FieldMap
{
    int rgb[3] = {-1, -1, -1};
    int cmyk[4] = {-1, -1, -1, -1};
    int lab[3] = {-1, -1, -1};
    int xyz[3] = {-1, -1, -1};
    int gray = -1;
    int id = -1;
    int name = -1;
    int locX = -1;
    int locY = -1;
    int page = -1;
    int spectral = -1;
    std::vector<int> extra;   // field index of each extra channel, in channel order
    std::vector<std::string> extraNames;   // name of each extra channel
};

// Fields that take their slot by name. True when `name` is one of them.
bool TakeNamedField(FieldMap& m, const std::string& name, int i)
{
    struct Slot
    {
        const char* name;
        int* slot;
    };
    const Slot slots[] = {
        {"RGB_R", &m.rgb[0]},      {"RGB_G", &m.rgb[1]},        {"RGB_B", &m.rgb[2]},       {"CMYK_C", &m.cmyk[0]},
        {"CMYK_M", &m.cmyk[1]},    {"CMYK_Y", &m.cmyk[2]},      {"CMYK_K", &m.cmyk[3]},     {"LAB_L", &m.lab[0]},
        {"LAB_A", &m.lab[1]},      {"LAB_B", &m.lab[2]},        {"XYZ_X", &m.xyz[0]},       {"XYZ_Y", &m.xyz[1]},
        {"XYZ_Z", &m.xyz[2]},      {"GRAY", &m.gray},           {"SAMPLE_ID", &m.id},       {"SampleID", &m.id},
        {"Sample_Id", &m.id},      {"SAMPLE_NAME", &m.name},    {"Sample_Name", &m.name},   {"SAMPLE_LOC", &m.name},
        {"LOC_X", &m.locX},        {"LOC_Y", &m.locY},          {"PAGE", &m.page},
    };
    for (const Slot& s : slots) {
        if (name == s.name) {
            *s.slot = i;
            return true;
        }
    }
    if (StartsWith(name, "SPECTRAL_")) {
        if (m.spectral < 0)
            m.spectral = i;
        return true;
    }
    return false;
}

void AddExtra(FieldMap& m, int i, const std::string& name)
{
    if (static_cast<int>(m.extra.size()) < kMaxExtraChannels) {
        m.extra.push_back(i);
        m.extraNames.push_back(name);
    }
}

// Measurement fields of CGATS files that are no inks: colour values in other spaces,
// differences, deviations, densities, and the known fields spelt in another case.
bool IsMeasurementField(const std::string& name)
{
    const std::string upper = [&name] {
        std::string u = name;
        for (char& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }();
    static const char* const prefixes[] = {"LAB_", "LCH_", "XYZ_", "XYY_", "LUV_", "RGB_", "CMYK_", "STDEV_",
                                           "STD_", "DE_", "DE*", "DELTA", "MEAN_", "D_", "SPECTRAL", "HUNLAB",
                                           "CHI_", "NORM_", "SAMPLE", "DENSITY", "DOT_", "TV_",
                                           "SPEC_"};
    for (const char* p : prefixes) {
        if (StartsWith(upper, p))
            return true;
    }
    static const char* const exact[] = {"DE", "DE76", "DE94", "DE2000", "DE00", "DECMC", "DEHUE", "STRING", "GRAY",
                                        "PAGE", "LOC_X", "LOC_Y"};
    for (const char* e : exact) {
        if (upper == e)
            return true;
    }
    return false;
}

// Multi-ink naming "<COLOR_REP>_<ink>" (CMYKOG_C ... CMYKOG_G): the ink letter, or 0 when
// `name` is not of that form. The representation starts with CMYK and holds the letter.
char MultiInkLetter(const std::string& name, std::string& representation)
{
    const std::size_t us = name.find('_');
    if (us == std::string::npos || us < 5 || us + 2 != name.size() || !StartsWith(name, "CMYK"))
        return 0;
    for (std::size_t i = 0; i < us; ++i) {
        if (!std::isupper(static_cast<unsigned char>(name[i])))
            return 0;
    }
    const char letter = name[us + 1];
    if (name.find(letter) >= us)
        return 0;
    representation = name.substr(0, us);
    return letter;
}

std::string InkNameOfLetter(char letter, const std::string& fieldName)
{
    switch (letter) {
    case 'O': return "Orange";
    case 'G': return "Green";
    case 'R': return "Red";
    case 'B': return "Blue";
    case 'V': return "Violet";
    case 'W': return "White";
    default: return fieldName;
    }
}

// Takes a multi-ink field: C, M, Y, K into the CMYK slots, other letters as named extra
// channels. True when the field was one.
bool TakeMultiInkField(FieldMap& m, const std::string& name, int i)
{
    std::string representation;
    const char letter = MultiInkLetter(name, representation);
    if (!letter)
        return false;
    const char* cmyk = "CMYK";
    if (const char* p = std::strchr(cmyk, letter)) {
        m.cmyk[p - cmyk] = i;
        return true;
    }
    AddExtra(m, i, InkNameOfLetter(letter, name));
    return true;
}

// The application takes four consecutive fields as CMYK when the header says the file is
// CMYK plus extra inks: its first four channel-information lines name the primaries in
// order, or it has a "PLUS_" line.
bool HeaderImpliesCmyk(const std::vector<std::string>& headerLines)
{
    int matched = 0;
    bool primariesInOrder = false;
    for (const std::string& line : headerLines) {
        if (StartsWith(line, "PLUS_"))
            return true;
        if (matched < 4 && IsChannelInfoLine(line)) {
            // By the exact name: a "Light Cyan" line does not name Cyan.
            if (Lower(Trim(ChannelInfoName(line))) != kPrimaryNames[matched]) {
                matched = 5;   // out of order: rule (a) cannot hold any more
                continue;
            }
            ++matched;
            primariesInOrder = matched == 4;
        }
    }
    return primariesInOrder;
}

void AssignApplicationRule(FieldMap& m, const std::vector<std::string>& names, ReferenceFileData& d)
{
    const bool assumeCmyk = HeaderImpliesCmyk(d.headerLines);
    int start = 0;
    if (assumeCmyk) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i].find('1') != std::string::npos || names[i].find("CMYK_C") != std::string::npos) {
                start = static_cast<int>(i);
                break;
            }
        }
    }
    int assumed[4] = {-1, -1, -1, -1};
    for (std::size_t f = 0; f < names.size(); ++f) {
        const int i = static_cast<int>(f);
        const std::string& name = names[f];
        if (name.find("CLR_") != std::string::npos)
            d.nColorFieldPattern = "%1CLR_";
        if (name.find("PC") != std::string::npos)
            d.nColorFieldPattern = "PC%1_";
        if (TakeNamedField(m, name, i) || TakeMultiInkField(m, name, i))
            continue;
        if (IsMeasurementField(name))
            continue;
        if (assumeCmyk) {
            if (i < start)
                continue;
            if (i < start + 4) {
                assumed[i - start] = i;
                continue;
            }
        }
        AddExtra(m, i, name);
    }
    // Named CMYK_ fields win over the assumed positions.
    for (int k = 0; k < 4; ++k) {
        if (m.cmyk[k] < 0)
            m.cmyk[k] = assumed[k];
    }
}

void AssignReportLibraryRule(FieldMap& m, const std::vector<std::string>& names, const std::vector<std::string>& headerLines)
{
    // Channel-information lines that do not begin with the four primaries (a reference the
    // application wrote for inks without CMYK) make every nCLR_ field an ink.
    const bool inksOnly = std::any_of(headerLines.begin(), headerLines.end(), IsChannelInfoLine) &&
                          !HeaderImpliesCmyk(headerLines);
    for (std::size_t f = 0; f < names.size(); ++f) {
        const int i = static_cast<int>(f);
        const std::string& name = names[f];
        if (TakeNamedField(m, name, i) || TakeMultiInkField(m, name, i))
            continue;
        // nCLR_1 ... nCLR_4 are CMYK only in a file of at least four inks; the inks of a
        // 3CLR_ file are extra channels, so their values are kept.
        if (!inksOnly && name.size() >= 6 && name[0] >= '4' && name[0] <= '9' && name.compare(1, 4, "CLR_") == 0 &&
            name[5] >= '1' && name[5] <= '4') {
            m.cmyk[name[5] - '1'] = i;
            continue;
        }
        if (IsMeasurementField(name))
            continue;
        AddExtra(m, i, name);
    }
}

bool AllFound(const int* slots, int n)
{
    for (int i = 0; i < n; ++i) {
        if (slots[i] < 0)
            return false;
    }
    return true;
}

// True when channel-information `line` is the one of device channel `key`
// ("ChannelInfo1" must not pick up the line of "ChannelInfo12").
bool LineHasKey(const std::string& line, const std::string& key)
{
    return StartsWith(line, key.c_str()) &&
           (line.size() == key.size() || !std::isdigit(static_cast<unsigned char>(line[key.size()])));
}
}   // namespace

bool ReferenceFileData::loadReferenceFileData(void* userData, const char* path, bool arrange)
{
    arrangeByLayout = arrange;
    CopyFixedText(fileName, path);
    loadError.clear();
    if (!path)
        return false;
    // A device or a pipe would never end or never open: only regular files are read.
    std::string why;
    FILE* f = FileOperations::OpenRegularFile(path, FileOperations::kMaxFileBytes, &why);
    if (!f) {
        loadError = BaseName(path) + ": " + why;
        return false;
    }
    std::string first;
    const bool haveLine = FileOperations::readLine(f, first, 4096);
    std::fclose(f);

    if (IsApplication() && haveLine) {
        if (StartsWith(first, "\xEF\xBB\xBF"))
            first.erase(0, 3);
        const std::string probe = Lower(Trim(first));
        if (!probe.empty() && probe[0] == '<')
            return loadCXFFileData(path, nullptr);
    }
    return loadCgatsFileData(userData, path);
}

bool ReferenceFileData::convertOldCgatsFormat(const char* path)
{
    std::string content;
    const Normalisation result = NormaliseOldCgats(path, content);
    return result == Normalisation::Unchanged || result == Normalisation::Replaced;
}

bool ReferenceFileData::loadCgatsHeaderData(const char* path)
{
    headerLines.clear();
    FILE* f = FileOperations::OpenRegularFile(path);
    if (!f)
        return false;
    const bool ok = HeaderPass(*this, f, FileSuffix(path));
    std::fclose(f);
    return ok;
}

namespace
{

// A CGATS file parsed: its text (old-style files normalised in memory), the text the parser
// was given, and the parser's handle.
struct ParsedCgats
{
    std::string content;
    std::string parsedText;
    bool fromMemory = false;   // content differs from the file and replaces it once loaded
    ParserScope parser;
};

// Reads `path` into `parsed`, header lines included. Empty when it was parsed; else the
// load error, the file's name in front.
std::string ParseCgatsFile(ReferenceFileData& data, void* userData, const char* path, ParsedCgats& parsed)
{
    const auto failure = [path](const std::string& reason) { return BaseName(path) + ": " + reason; };
    // An old-style file is read from its quoted copy in memory. The copy replaces the file
    // only once the load has succeeded, so a file that fails to load stays as it was; when
    // the copy cannot be stored (read-only folder) the file stays as it was too.
    std::string& content = parsed.content;
    const Normalisation normalised = NormaliseOldCgatsText(path, content);
    if (normalised == Normalisation::Unreadable)
        return failure("the file cannot be read");
    parsed.fromMemory = normalised == Normalisation::Changed;
    if (parsed.fromMemory)
        HeaderPassFromText(data, content, path);
    else
        data.loadCgatsHeaderData(path);

    if (LooksBinary(content))
        return failure("binary data, not a text file");
    std::string structure = CheckEndOfTextBytes(content);
    if (structure.empty())
        structure = CheckTableStructure(content);
    if (!structure.empty())
        return failure(structure);
    const std::size_t lineCount = FileOperations::SplitLineViews(content).size();

    ParserScope& parser = parsed.parser;
    parser.context = CreateLcmsContext(userData);
    if (!parser.context)
        return failure("no parser context");
    std::string parserMessage;
    const ParserMessageScope keepMessage(parserMessage);
    cmsSetLogErrorHandlerTHR(parser.context, KeepParserMessage);
    bool prepared = false;
    std::string unreadable;
    parsed.parsedText = PrepareForParser(content, prepared, unreadable);
    if (!unreadable.empty())
        return failure(unreadable);
    if (parsed.fromMemory || prepared)
        parser.it8 = LoadFromText(parser.context, parsed.parsedText);
    else
        parser.it8 = cmsIT8LoadFromFile(parser.context, path);
    if (!parser.it8) {
        // The first parse's message names the line of the file itself.
        const std::string firstMessage = parserMessage;
        parserMessage.clear();
        const std::string unwrapped = RepairPlainCgats(UnwrapQuotedLines(content));
        parsed.parsedText = PrepareForParser(unwrapped, prepared, unreadable);
        if (!unreadable.empty())
            return failure(unreadable);
        parser.it8 = LoadFromText(parser.context, parsed.parsedText);
        if (!parser.it8)
            return ParserRefusal(firstMessage.empty() ? parserMessage : firstMessage, path, lineCount);
        // The header lines of a quoted file are its unwrapped lines.
        HeaderPassFromText(data, unwrapped, path);
    }
    // A message from a parse that went through means the parser left something out.
    if (!parserMessage.empty())
        return ParserRefusal(parserMessage, path, lineCount);
    return std::string();
}

// Which fields hold numbers: device values, colorimetry, grey, location, page, spectra.
std::vector<bool> NumberFields(const FieldMap& m, const std::vector<std::string>& names)
{
    std::vector<bool> numeric(names.size(), false);
    auto mark = [&numeric](const int* slots, int n) {
        for (int k = 0; k < n; ++k)
            if (slots[k] >= 0)
                numeric[static_cast<std::size_t>(slots[k])] = true;
    };
    mark(m.rgb, 3);
    mark(m.cmyk, 4);
    mark(m.lab, 3);
    mark(m.xyz, 3);
    mark(&m.gray, 1);
    mark(&m.locX, 1);
    mark(&m.locY, 1);
    mark(&m.page, 1);
    mark(m.extra.data(), static_cast<int>(m.extra.size()));
    for (std::size_t c = 0; c < names.size(); ++c)
        if (StartsWith(names[c], "SPECTRAL_"))
            numeric[c] = true;
    return numeric;
}

// The sets of a read data table, one per row, from the fields `m` assigns.
class SetRows
{
public:
    SetRows(const ReferenceFileData& data, const FieldMap& m, const std::vector<std::string>& names,
            const DataTable& table, cmsHANDLE it8, bool percentRgb)
        : m_data(data), m_m(m), m_names(names), m_table(table), m_it8(it8), m_percentRgb(percentRgb),
          m_fieldCount(static_cast<int>(names.size()))
    {}

    // Identities that are not numbers ("A1", "B12") would all read as 0: the sets are
    // numbered in file order instead, and the identity text becomes the name when the file
    // has no name field. Spectral fields that name their wavelengths are placed at them (380
    // nm, 10 nm steps); without wavelengths the spectrum runs over consecutive fields from
    // 380 nm.
    void decide(int rowCount)
    {
        for (int r = 0; m_m.id >= 0 && r < rowCount && !m_textIds; ++r) {
            const std::string_view id = m_table.text[cellAt(r, m_m.id)];
            m_textIds = !id.empty() && !IsNumberToken(id);
        }
        m_spectralByWavelength = m_m.spectral >= 0;
        for (int c = 0; c < m_fieldCount && m_spectralByWavelength; ++c) {
            const std::string& name = m_names[static_cast<std::size_t>(c)];
            if (StartsWith(name, "SPECTRAL_") && SpectralWavelength(name) < 0)
                m_spectralByWavelength = false;
        }
    }
    bool idAsName() const { return m_textIds && m_m.name < 0; }
    bool textIds() const { return m_textIds; }
    // The wavelengths (nm) of the first and last slot the spectra fill when they fill every
    // slot between; {0, 0} without spectra or with a gap.
    std::pair<int, int> spectralRange(int spectralCount) const
    {
        if (m_m.spectral < 0)
            return {0, 0};
        std::vector<bool> filled(static_cast<std::size_t>(spectralCount), false);
        for (int c = 0; c < m_fieldCount; ++c) {
            const std::string& name = m_names[static_cast<std::size_t>(c)];
            if (!StartsWith(name, "SPECTRAL_"))
                continue;
            const int slot = m_spectralByWavelength ? (SpectralWavelength(name) - 380) / 10 : c - m_m.spectral;
            const bool onGrid = !m_spectralByWavelength || (SpectralWavelength(name) - 380) % 10 == 0;
            if (slot >= 0 && slot < spectralCount && onGrid)
                filled[static_cast<std::size_t>(slot)] = true;
        }
        const auto first = std::find(filled.begin(), filled.end(), true);
        if (first == filled.end())
            return {0, 0};
        const auto last = std::find(first, filled.end(), false);
        if (std::find(last, filled.end(), true) != filled.end())
            return {0, 0};
        return {380 + 10 * static_cast<int>(first - filled.begin()), 380 + 10 * static_cast<int>(last - filled.begin() - 1)};
    }

    // A device value far outside its range (CMYK 1e30) is no value a printer takes, and the
    // device scaling would turn it into 0 or a wrapped number: refused with its line and
    // field. A small overshoot (CMYK 150, -5) is kept, as the drawing clamps it. Empty when
    // every value in use lies within.
    std::string deviceValueProblem(int rowCount) const
    {
        constexpr double kLargestDeviceValue = 1000.0;
        std::vector<int> deviceFields(m_m.rgb, m_m.rgb + 3);
        deviceFields.insert(deviceFields.end(), m_m.cmyk, m_m.cmyk + 4);
        deviceFields.insert(deviceFields.end(), m_m.extra.begin(), m_m.extra.end());
        const bool deviceUsed[3] = {m_data.isRGB, m_data.isCMYK, m_data.extraChannelCount > 0};
        for (int r = 0; r < rowCount; ++r) {
            for (std::size_t k = 0; k < deviceFields.size(); ++k) {
                const int c = deviceFields[k];
                if (c < 0 || !deviceUsed[k < 3 ? 0 : k < 7 ? 1 : 2] || std::fabs(value(r, c)) <= kLargestDeviceValue)
                    continue;
                char number[64];
                std::snprintf(number, sizeof number, "%g", value(r, c));
                return "line " + std::to_string(m_table.line[cellAt(r, c)]) + ", field " +
                       m_names[static_cast<std::size_t>(c)] + ": " + number + " lies far outside the device range";
            }
        }
        return std::string();
    }

    // Fills `set` from row `r`; the reason when a value cannot be taken.
    std::string read(int r, ReferenceFileSet& set, int spectralCount) const
    {
        const FieldMap& m = m_m;
        if (m_textIds)
            set.SetOldID(r + 1);
        else if (m.id >= 0)
            set.SetOldID(ToInt(value(r, m.id)));
        if (idAsName())
            set.SetOldName(text(r, m.id).c_str());
        if (m.name >= 0)
            set.SetOldName(text(r, m.name).c_str());
        if (m_data.hasLocation) {
            const int xy[2] = {ToInt(value(r, m.locX)), ToInt(value(r, m.locY))};
            set.SetLocation(xy);
        }
        if (m.page >= 0)
            set.SetPage(ToInt(value(r, m.page)));
        if (m_data.isRGB) {
            double v[3] = {value(r, m.rgb[0]), value(r, m.rgb[1]), value(r, m.rgb[2])};
            // RGB of a per-cent file on the suite's 0-255 scale (100 gives 255 exactly).
            for (int k = 0; m_percentRgb && k < 3; ++k) {
                v[k] = v[k] * 255.0 / 100.0;
                if (!std::isfinite(v[k]))
                    return "line " + std::to_string(m_table.line[cellAt(r, m.rgb[k])]) + ", field " +
                           m_names[static_cast<std::size_t>(m.rgb[k])] + " is beyond the range of a number";
            }
            set.SetRGB(v);
        }
        if (m_data.isCMYK) {
            const double v[4] = {value(r, m.cmyk[0]), value(r, m.cmyk[1]), value(r, m.cmyk[2]), value(r, m.cmyk[3])};
            set.SetCMYK(v);
        }
        if (m_data.hasLab) {
            const double v[3] = {value(r, m.lab[0]), value(r, m.lab[1]), value(r, m.lab[2])};
            set.SetLAB(v);
        }
        if (m_data.hasXYZ) {
            const double v[3] = {value(r, m.xyz[0]), value(r, m.xyz[1]), value(r, m.xyz[2])};
            set.SetXYZ(v);
        }
        if (m_data.hasGray)
            set.SetGray(value(r, m.gray));
        if (m_data.extraChannelCount > 0) {
            double v[ReferenceFileData::kMaxChannels] = {};
            for (std::size_t k = 0; k < m.extra.size(); ++k)
                v[k] = value(r, m.extra[k]);
            set.SetNColor(v);
        }
        if (m.spectral >= 0)
            readSpectrum(r, set, spectralCount);
        return std::string();
    }

private:
    std::size_t cellAt(int row, int col) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_fieldCount) + static_cast<std::size_t>(col);
    }
    double value(int row, int col) const { return m_table.number[cellAt(row, col)]; }
    // A text cell as the file holds it; the parser rewrites numbers ("1.10" would become
    // "1.1") and takes other cells right.
    std::string text(int row, int col) const
    {
        const std::string_view cell = m_table.text[cellAt(row, col)];
        if (IsNumberToken(cell))
            return std::string(cell);
        const char* parsed = cmsIT8GetDataRowCol(m_it8, row, col);
        return parsed && std::strcmp(parsed, kEmptyCell) != 0 ? parsed : "";
    }
    // The spectrum runs over consecutive SPECTRAL_ fields; slots the file does not fill (a
    // 36-value file read by the application) stay 0 instead of taking the values of
    // whatever fields follow.
    void readSpectrum(int r, ReferenceFileSet& set, int spectralCount) const
    {
        double v[ReferenceFileSet::kMaxSpectral] = {};
        for (int c = 0; m_spectralByWavelength && c < m_fieldCount; ++c) {
            const std::string& field = m_names[static_cast<std::size_t>(c)];
            if (!StartsWith(field, "SPECTRAL_"))
                continue;
            const int wl = SpectralWavelength(field);
            const int slot = (wl - 380) / 10;
            if (wl >= 380 && (wl - 380) % 10 == 0 && slot < spectralCount)
                v[slot] = value(r, c);
        }
        for (int j = 0; !m_spectralByWavelength && j < spectralCount; ++j) {
            const int col = m_m.spectral + j;
            if (col >= m_fieldCount || !StartsWith(m_names[static_cast<std::size_t>(col)], "SPECTRAL_"))
                break;
            v[j] = value(r, col);
        }
        set.SetSpectral(v);
    }

    const ReferenceFileData& m_data;
    const FieldMap& m_m;
    const std::vector<std::string>& m_names;
    const DataTable& m_table;
    cmsHANDLE m_it8;
    bool m_percentRgb;
    int m_fieldCount;
    bool m_textIds = false;
    bool m_spectralByWavelength = false;
};

}   // namespace

bool ReferenceFileData::loadCgatsFileData(void* userData, const char* path)
{
    loadError.clear();
    colourFault.clear();
    if (!path)
        return false;
    auto fail = [this, path](const std::string& reason) {
        loadError = BaseName(path) + ": " + reason;
        return false;
    };
    ParsedCgats parsed;
    loadError = ParseCgatsFile(*this, userData, path, parsed);
    if (!loadError.empty())
        return false;
    const std::string& content = parsed.content;
    cmsHANDLE it8 = parsed.parser.it8;

    // Field assignment.
    char** sampleNames = nullptr;
    const int fieldCount = std::max(cmsIT8EnumDataFormat(it8, &sampleNames), 0);
    std::vector<std::string> names = DataFormatNames(parsed.parsedText);
    if (static_cast<int>(names.size()) != fieldCount) {
        names.clear();
        for (int i = 0; i < fieldCount; ++i)
            names.emplace_back(sampleNames && sampleNames[i] ? sampleNames[i] : "");
    }
    FieldMap m;
    if (IsApplication())
        AssignApplicationRule(m, names, *this);
    else
        AssignReportLibraryRule(m, names, headerLines);

    // Display grey of a per-cent file (100 is white) is no ink: read as one, white would
    // print as a solid.
    const bool percentRgb = IsPercentRgbFile(content);
    const auto displayGrey = std::find(names.begin(), names.end(), "GRAY_W");
    if (percentRgb && displayGrey != names.end())
        return fail("line " + std::to_string(FormatLineOf(content, *displayGrey)) +
                    ", field GRAY_W is display grey (100 is white), not an ink");

    // Flags.
    extraChannelCount = static_cast<int32_t>(m.extra.size());
    for (std::size_t k = 0; k < m.extra.size(); ++k)
        channelNames[k] = m.extraNames[k];
    isRGB = AllFound(m.rgb, 3);
    isCMYK = AllFound(m.cmyk, 4);
    hasLab = AllFound(m.lab, 3);
    hasXYZ = AllFound(m.xyz, 3);
    hasGray = m.gray >= 0;
    hasSampleID = m.id >= 0;
    textSampleIds = false;
    spectralFirstNm = spectralLastNm = 0;
    hasSampleName = m.name >= 0;
    hasPage = m.page >= 0;
    hasLocation = m.locX >= 0 && m.locY >= 0;

    // Channel colours.
    SetCMYKLabDefs();
    if (IsApplication())
        LoadChannelInfoLabValues();
    GetLabValuesExtraChannelsFromCgatsFileData(it8);
    // An ink colour the window would show and the page files name; the report library does
    // not use them.
    if (IsApplication() && !colourFault.empty())
        return fail(colourFault);

    // Properties.
    CopyFixedText(targetText, PropertyText(it8, headerLines, "TARGET"));
    CopyFixedText(created, PropertyText(it8, headerLines, "CREATED"));
    CopyFixedText(descriptor, PropertyText(it8, headerLines, "DESCRIPTOR"));
    CopyFixedText(originator, PropertyText(it8, headerLines, "ORIGINATOR"));
    // What a measurement file says of how it was measured: CGATS.17's keywords and
    // ArgyllCMS's.
    measurementKeywords.clear();
    spectralNorm = 0.0;
    if (const char* norm = PropertyText(it8, headerLines, "SPECTRAL_NORM"); norm && IsNumberToken(Trim(norm)))
        spectralNorm = std::max(0.0, std::strtod(norm, nullptr));
    for (const char* key : {"INSTRUMENTATION", "TARGET_INSTRUMENT", "MEASUREMENT_SOURCE", "MEASUREMENT_CONDITION",
                            "MEASUREMENT_GEOMETRY", "ILLUMINATION", "ILLUMINANT", "OBSERVER", "OBSERVER_ANGLE", "FILTER",
                            "POLARIZATION", "WEIGHTING_FUNCTION", "SAMPLE_BACKING", "PRINT_CONDITIONS"}) {
        const char* value = PropertyText(it8, headerLines, key);
        if (value && *value)
            measurementKeywords.emplace_back(key, value);
    }
    const char* declared = cmsIT8GetProperty(it8, "NUMBER_OF_SETS");
    if (declared && !IsNumberToken(Trim(declared)))
        return fail("NUMBER_OF_SETS \"" + std::string(declared) + "\" is not a number");
    const int rowCount = std::max(ToInt(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS")), 0);
    lgoRowLength = ToInt(cmsIT8GetPropertyDbl(it8, "LGOROWLENGTH"));

    // The data table. One with fewer complete rows than it declares is truncated: rejected
    // as a whole rather than read as rows of zeros. The first missing cell ends the check,
    // so an absurd NUMBER_OF_SETS costs nothing.
    if (rowCount > 0 && fieldCount == 0)
        return fail("data rows without a data format (BEGIN_DATA_FORMAT ... END_DATA_FORMAT)");
    DataTable table;
    const std::string cellProblem = ReadDataCells(content, names, NumberFields(m, names), rowCount, table);
    if (!cellProblem.empty())
        return fail(cellProblem);
    const std::size_t cellCount = static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(fieldCount);
    bool complete = table.number.size() >= cellCount;
    for (int r = 0; r < rowCount && complete; ++r) {
        for (int c = 0; c < fieldCount && complete; ++c)
            complete = cmsIT8GetDataRowCol(it8, r, c) != nullptr;
    }
    if (!complete)
        return fail("the data table holds fewer than the " + std::to_string(rowCount) + " rows NUMBER_OF_SETS declares");

    // Sets.
    SetRows rows(*this, m, names, table, it8, percentRgb);
    rows.decide(rowCount);
    textSampleIds = rows.textIds();
    std::tie(spectralFirstNm, spectralLastNm) = rows.spectralRange(::SpectralCount(GetFlavour()));
    if (rows.idAsName())
        hasSampleName = true;
    const std::string deviceProblem = rows.deviceValueProblem(rowCount);
    if (!deviceProblem.empty()) {
        sets.clear();
        return fail(deviceProblem);
    }
    const int spectralCount = ::SpectralCount(GetFlavour());
    for (int r = 0; r < rowCount; ++r) {
        auto set = std::make_unique<ReferenceFileSet>(this, r, false);
        const std::string problem = rows.read(r, *set, spectralCount);
        if (!problem.empty()) {
            sets.clear();
            return fail(problem);
        }
        sets.push_back(std::move(set));
    }

    if (!isRGB && !isCMYK && extraChannelCount <= 0)
        loadError = BaseName(path) + ": no device value fields (RGB_, CMYK_ or ink fields) in the data format";
    if (parsed.fromMemory)
        StoreNormalised(path, content);
    if (IsApplication() && computeLabOnLoad)
        InitLab();
    return true;
}

void ReferenceFileData::LoadChannelInfoLabValues()
{
    // Keys 0-3 of a CMYK file belong to the primaries (SetCMYKLabDefs). Only keys of
    // channels the file has are read: lines for further channels would invent channels. A
    // line that names its channel without a colour (the writer's form for an ink of unknown
    // colour) gives the name only.
    const int first = isCMYK ? 4 : 0;
    const int channels = std::clamp(extraChannelCount, 0, kMaxChannels);
    for (int n = first; n < first + channels; ++n) {
        const std::string key = "ChannelInfo" + std::to_string(n);
        const std::string* found = nullptr;
        for (const std::string& line : headerLines) {
            if (LineHasKey(line, key) && IsChannelInfoLine(line))
                found = &line;
        }
        // A channel without a line keeps its place: the channels after it still take theirs.
        if (!found)
            continue;
        std::vector<std::string> tokens;
        if (ParseChannelInfoLine(*found, tokens) && AddColorValue(tokens, n - first))
            hasChannelInfo = true;
        else if (IsNameOnlyChannelInfoLine(*found))
            channelNames[n - first] = ChannelInfoName(*found);
    }
}

void ReferenceFileData::GetLabValuesExtraChannelsFromCgatsFileData(void* parsedFile)
{
    cmsHANDLE it8 = static_cast<cmsHANDLE>(parsedFile);
    if (!it8)
        return;
    const int channels = std::clamp(extraChannelCount, 0, kMaxChannels);
    for (int k = 0; k < channels; ++k) {
        const std::string key = "PLUS_" + std::to_string(k + 1) + "_COLOR";
        const char* text = PropertyText(it8, headerLines, key.c_str());
        if (!text || !*text)
            continue;
        std::vector<std::string> tokens;
        std::string part;
        for (const char* p = text;; ++p) {
            if (*p == '|' || *p == '\0') {
                tokens.push_back(Trim(part));
                part.clear();
                if (*p == '\0')
                    break;
            } else {
                part += *p;
            }
        }
        AddColorValue(tokens, k);
    }
}
