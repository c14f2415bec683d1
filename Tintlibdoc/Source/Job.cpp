// Job: reading version-3 and version-4 job files and the embedded measurement.
#include "Job.h"

#include "ErrorHandler.h"
#include "FileOperations.h"
#include "TemporaryFile.h"
#include "XmlLimits.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <sys/stat.h>

const char* const Job::sJobTagRotate180 = "Rotate180";
const char* const Job::sMsgJobMissing = "The jobfile passed as parameter does not exist.";
const char* const Job::sMsgJobInvalid = "The jobfile passed as parameter has an invalid format";

namespace
{
// Set by ReadTintoraTargetValues when the scratch file for the library cannot be created.
const char* const kMsgTemporaryFile = "The measurement of the jobfile could not be written to a temporary file.";
// Set when any read inside Load runs out of memory, so the report names that cause instead of a
// format error.
const char* const kMsgOutOfMemory = "Not enough memory to load the jobfile.";

// Each char is passed to `std::tolower` through `unsigned char`, which keeps bytes above 127 out
// of its undefined negative range.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// What a measurement text says of its patches, read line by line: the cells of its PATCH
// lines in file order and the patch count of its GRID line. The instrument library parses
// the text in full; this keeps what its record does not (the order of the PATCH lines) and
// explains a rejection the library gives no reason for.
struct PatchLines
{
    long gridCount = -1;   // -1 without a GRID line
    long long gridPositions = 0; // W * H * S of the GRID line
    // The GRID line rebuilt from its keyword and first four tokens with single spaces, for quoting
    // in a rejection message.
    std::string gridLine;
    // One entry per PATCH line whose first three tokens are integers, in file order.
    std::vector<GFileFormatTool::GridCell> cells;
};

// Accepts only a token that is a whole base-10 integer: "12" passes, while "12x" and "" fail.
// `value` may be written even when it fails.
bool ReadLong(const std::string& token, long& value)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(token.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

// Splits on CR and LF alike, so a CRLF pair produces an empty line between, which matches no
// keyword. The `<=` bound also reads a last line that has no line break.
PatchLines ReadPatchLines(const std::string& text)
{
    PatchLines found;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::istringstream line(text.substr(start, end - start));
        start = end + 1;
        std::string keyword;
        line >> keyword;
        long v[4] = {0, 0, 0, 0};
        std::string token[4];
        // Tokens a short line lacks stay empty, so ReadLong rejects them.
        line >> token[0] >> token[1] >> token[2] >> token[3];
        // The count comes from the third token alone. The position product needs the other three
        // as well: "GRID 6 4 24 1" gives a count of 24 and 6 * 4 * 1 = 24 positions. A later GRID
        // line overwrites an earlier one.
        if (keyword == "GRID" && ReadLong(token[2], v[2])) {
            found.gridCount = v[2];
            found.gridLine = keyword + ' ' + token[0] + ' ' + token[1] + ' ' + token[2] + ' ' + token[3];
            if (ReadLong(token[0], v[0]) && ReadLong(token[1], v[1]) && ReadLong(token[3], v[3])) {
                // A product past the range asks for more positions than any target holds.
                long long positions = 0;
                if (__builtin_mul_overflow(static_cast<long long>(v[0]), static_cast<long long>(v[1]), &positions) ||
                    __builtin_mul_overflow(positions, static_cast<long long>(v[3]), &positions))
                    positions = std::numeric_limits<long long>::max();
                found.gridPositions = positions;
            }
        }
        else if (keyword == "PATCH" && ReadLong(token[0], v[0]) && ReadLong(token[1], v[1]) && ReadLong(token[2], v[2]))
            found.cells.push_back({static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1])});
        // Lines after END are not read.
        if (keyword == "END")
            break;
    }
    return found;
}

std::string ElementText(const tinyxml2::XMLElement* e)
{
    const char* text = e->GetText();
    return text ? text : "";
}

// A CRLF pair becomes two line feeds.
void CarriageReturnsToLineFeeds(std::string& s) { std::replace(s.begin(), s.end(), '\r', '\n'); }
}

// A null pointer is ignored. Otherwise the library frees the record's buffers first, then the
// record itself is deleted.
void TintoraTargetDeleter::operator()(Tintora_target* target) const
{
    if (target) {
        Tintora_FreeTarget(target);
        delete target;
    }
}

TintoraTargetPtr NewTintoraTarget() { return TintoraTargetPtr(new Tintora_target{}); }

Job::Job() = default;
Job::~Job() = default;

// `errorHandler` is copied as a pointer; the copy and the original share the same handler.
Job::Job(const Job& other)
    : commandList(other.commandList), jobName(other.jobName), measuringMode(other.measuringMode),
      extraTags(other.extraTags), errorHandler(other.errorHandler), readFailure(other.readFailure),
      patchCells(other.patchCells)
{
    if (other.target) {
        // The copy shares no buffer with the original: its buffer references are empty.
        target = NewTintoraTarget();
        std::memcpy(static_cast<void*>(target.get()), other.target.get(), sizeof(Tintora_target));
        target->rows = nullptr;
        target->rowTableSize = 0;
        target->stripStatus = nullptr;
        target->stripStatusSize = 0;
    }
}

// The whole copy is built before any member changes, so a copy that throws leaves `*this` as it
// was.
Job& Job::operator=(const Job& other)
{
    if (this != &other) {
        Job copy(other);
        target = std::move(copy.target);
        commandList = std::move(copy.commandList);
        jobName = std::move(copy.jobName);
        measuringMode = copy.measuringMode;
        extraTags = std::move(copy.extraTags);
        errorHandler = copy.errorHandler;
        readFailure = std::move(copy.readFailure);
        patchCells = std::move(copy.patchCells);
    }
    return *this;
}

// Only `readFailure` and `patchCells` are reset here. `extraTags` is cleared by ReadVersion4Job,
// and `commandList` is only appended to.
bool Job::Load(const char* path)
{
    readFailure.clear();
    patchCells.clear();
    // Only a regular file, checked before it is opened: a pipe would block the open.
    struct stat st;
    FILE* f = path ? FileOperations::OpenRegularFile(path, static_cast<std::size_t>(kMaxJobFileBytes) + 1) : nullptr;
    // A null path, a file that cannot be opened or a failed fstat all lead to the "does not exist"
    // message.
    const bool readable = f && ::fstat(::fileno(f), &st) == 0;
    if (f)
        std::fclose(f);
    if (!readable) {
        ReportError(errorHandler, sMsgJobMissing);
        return false;
    }

    bool ok = false;
    try {
        // The extension is sought anywhere in the lowercased path, and ".txt" wins over ".xml":
        // "a.txt.xml" is read as version 3. A path with neither extension, or a file over the size
        // limit, fails with the generic format message.
        std::string lowered = Lower(path);
        if (st.st_size > kMaxJobFileBytes)
            ok = false;
        else if (lowered.find(".txt") != std::string::npos)
            ok = ReadVersion3Job(path);
        else if (lowered.find(".xml") != std::string::npos)
            ok = ReadVersion4Job(path);
    } catch (const std::bad_alloc&) {
        ok = false;
        readFailure = kMsgOutOfMemory;
    }
    // The measuring mode is taken from the library after every load attempt, successful or not.
    measuringMode = Tintora_Get_MeasuringMode();
    if (ok)
        PrepareLoadedTarget();
    else
        ReportError(errorHandler, readFailure.empty() ? std::string(sMsgJobInvalid) : readFailure);
    return ok;
}

void Job::PrepareLoadedTarget()
{
    // After the library frees the buffers, the two pointers are cleared so the record refers to no
    // released memory.
    Tintora_FreeTarget(target.get());
    target->rows = nullptr;
    target->stripStatus = nullptr;
    // In scan modes 4 and 5 the target is marked complete. A next strip past the last wraps to 1:
    // with 3 strips, a next strip of 4 becomes 1.
    if (target->scanMode == 4 || target->scanMode == 5) {
        target->complete = 1;
        if (target->nextStrip > target->stripCount)
            target->nextStrip = 1;
    }
}

bool Job::ReadVersion3Job(const char* path)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    std::fclose(f);
    std::string name = path;
    // Everything from the last double quote on is dropped before the name is taken:
    // `dir/job.txt"x` gives the name "job".
    std::string::size_type quote = name.rfind('"');
    if (quote != std::string::npos)
        name.erase(quote);
    jobName = GetJobName(name);
    try {
        TintoraTargetPtr parsed = NewTintoraTarget();
        // A nonzero status means the library accepted the file. The file is then read again as
        // plain text for its PATCH lines.
        const int status = Tintora_ParseFile(parsed.get(), path);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!KeepPatchLines(text.str(), status != 0))
            return false;
        // The loaded target replaces the previous one only when both the parse and the PATCH check
        // succeed.
        target = std::move(parsed);
    } catch (const std::bad_alloc&) {
        readFailure = kMsgOutOfMemory;
        return false;
    }
    return true;
}

bool Job::ReadVersion4Job(const char* path)
{
    extraTags.clear();
    std::string bytes;
    if (!path || !FileOperations::ReadWholeFile(path, bytes, static_cast<std::size_t>(kMaxJobFileBytes)))
        return false;
    // A non-empty answer from XmlLimits::Check names the shape rule the file breaks, and it is
    // appended to the message.
    if (const std::string shape = XmlLimits::Check(bytes); !shape.empty()) {
        readFailure = std::string(sMsgJobInvalid) + ": " + shape;
        return false;
    }
    // Whitespace is preserved so the embedded measurement keeps its line breaks.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return false;
    jobName = GetJobName(path);

    TintoraTargetPtr parsed;
    for (const tinyxml2::XMLElement* job = doc.FirstChildElement("Job"); job; job = job->NextSiblingElement("Job")) {
        for (const tinyxml2::XMLElement* e = job->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string name = e->Name();
            const std::string text = ElementText(e);
            // Any Type other than "eDOCJob" rejects the whole file. SetExtraTagValue keeps a
            // repeated Type from adding a second entry.
            if (name == "Type") {
                if (text != "eDOCJob")
                    return false;
                SetExtraTagValue(name, text);
            } else if (name == "CommandList") {
                // Command lists of several elements are appended in file order.
                LoadCommandList(text);
            } else if (name == "TintoraTarget") {
                if (text.empty())
                    return false;
                // Only the elements read before TintoraTarget are in `extraTags` at this point, so
                // later ones never reach the header. A second TintoraTarget replaces the first.
                parsed = ReadTintoraTargetValues(text, extraTags);
                if (!parsed)
                    return false;
            } else {
                // Other elements are kept in file order, and repeated names are all kept.
                extraTags.push_back({name, text});
            }
        }
    }
    if (!parsed)
        return false;
    // A tag named pos1 in any letter case sets the first position, wherever it stood in the file.
    for (const ExtraTag& t : extraTags)
        if (Lower(t.tag) == "pos1")
            parsed->firstPosition = 1;
    target = std::move(parsed);
    return true;
}

TintoraTargetPtr Job::ReadTintoraTargetValues(const std::string& text, const std::vector<ExtraTag>& tags)
{
    std::string header;
    for (const ExtraTag& t : tags)
        header += "<" + t.tag + ">" + t.value + "</" + t.tag + ">\n";
    std::string body = text;
    // Tabs are removed from the measurement text only. Carriage returns become line feeds in both
    // the header and the body.
    body.erase(std::remove(body.begin(), body.end(), '\t'), body.end());
    CarriageReturnsToLineFeeds(header);
    CarriageReturnsToLineFeeds(body);

    TemporaryFile file;
    if (!file.Create(header + body)) {
        readFailure = kMsgTemporaryFile;
        return nullptr;
    }
    TintoraTargetPtr parsed = NewTintoraTarget();
    int status = Tintora_ParseFile(parsed.get(), file.Path().c_str());
    // The scratch file is removed right after the parse, whatever the parse returned.
    file.Remove();
    // A measurement the instrument library rejects makes the job invalid instead of
    // leaving an empty target to fail later under another name.
    if (!KeepPatchLines(body, status != 0))
        return nullptr;
    return parsed;
}

bool Job::KeepPatchLines(const std::string& text, bool parsed)
{
    const PatchLines lines = ReadPatchLines(text);
    if (!parsed) {
        // Both the GRID count and the position product are tested. For "GRID 100 100 1 100" the
        // count is 1 but the positions are 1,000,000.
        const long long largest = std::max<long long>(lines.gridCount, lines.gridPositions);
        if (largest > TINTORA_MAX_PATCHES)
            readFailure = std::string(sMsgJobInvalid) + ": its line \"" + lines.gridLine + "\" asks for " +
                          std::to_string(largest) + " patch positions; a target holds at most " +
                          std::to_string(int(TINTORA_MAX_PATCHES));
        else if (lines.gridCount >= 0 && !lines.cells.empty() && static_cast<long>(lines.cells.size()) != lines.gridCount)
            readFailure = std::string(sMsgJobInvalid) + ": its TintoraTarget holds " +
                          std::to_string(lines.cells.size()) + " PATCH lines for the " +
                          std::to_string(lines.gridCount) + " patches of its GRID line";
        return false;
    }
    // The kept cells are replaced only on success.
    patchCells = lines.cells;
    return true;
}

// Splits on CR and LF, drops empty lines and appends to the existing list: "a\r\n\r\nb" adds "a"
// and "b".
void Job::LoadCommandList(const std::string& text)
{
    if (text.empty())
        return;
    std::string piece;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!piece.empty())
                commandList.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        commandList.push_back(piece);
}

void Job::ReplaceTintoraTarget(Tintora_target* newTarget)
{
    // Passing the record already held is a no-op rather than deleting it. Passing null releases
    // the current record.
    if (newTarget != target.get())
        target.reset(newTarget);
}

// Only '/' separates directories, so a backslash path keeps its directories. Only the last
// extension is dropped: "/x/job.v4.xml" gives "job.v4".
std::string Job::GetJobName(const std::string& path)
{
    std::string name = path;
    std::string::size_type slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// The first entry with this tag is updated; a tag not yet present is appended.
void Job::SetExtraTagValue(const std::string& tag, const std::string& value)
{
    for (ExtraTag& t : extraTags)
        if (t.tag == tag) {
            t.value = value;
            return;
        }
    extraTags.push_back({tag, value});
}

bool Job::GetExtraTagValue(const std::string& tag, std::string& value) const
{
    for (const ExtraTag& t : extraTags)
        if (t.tag == tag) {
            value = t.value;
            return true;
        }
    return false;
}

// The alternative tag is looked up only when the first tag is absent.
bool Job::GetExtraTagValue(const std::string& tag, const std::string& alternativeTag, std::string& value) const
{
    return GetExtraTagValue(tag, value) || GetExtraTagValue(alternativeTag, value);
}

// False without a target, and false when the output file name is empty.
bool Job::HasOutputFileName() const { return target && target->outputFileName[0] != '\0'; }
