// FileOperations: line reading and safe file replacement for the reference readers and
// writers.
//
// Lines end in LF, CR or CR LF. Files are replaced through a uniquely named sibling
// ("<target>.tmp.<pid>.<n>", created with O_EXCL) that is renamed over the target in one
// step, so a failed write never leaves a half-written or missing file under the final name.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace FileOperations
{
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
// Largest reference file the readers take into memory (bytes).
constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;

// Reads one line into `line` without its terminator. False at once when the stream is at
// end of file. Characters beyond `maxLength` are consumed and dropped, so an endless line
// cannot grow the text without bound.
bool readLine(FILE* file, std::string& line, std::size_t maxLength = kNoLimit);
// The same for a caller's fixed buffer of `capacity` bytes (zero-terminated, cut to fit).
bool readLine(FILE* file, char* buffer, std::size_t capacity);

// Splits a text into lines exactly as readLine reads a file (LF, CR, CR LF; no final
// empty line after a terminator).
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views of `text`.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// Opens `path` for reading when it is a regular file of at most `maxBytes` bytes: a device
// (/dev/zero), a pipe or a folder is refused without being opened for long (a pipe would
// block the open, a device never end). Null, with the reason in `reason` when given
// ("not a regular file", "larger than ... bytes", the system's text), otherwise.
FILE* OpenRegularFile(const char* path, std::size_t maxBytes = kMaxFileBytes, std::string* reason = nullptr);

// Reads a whole file. False when it cannot be opened or read, is no regular file, or is
// larger than `maxBytes`.
bool ReadWholeFile(const char* path, std::string& out, std::size_t maxBytes = kMaxFileBytes);

// Writes all `size` bytes to `fd`, going on after short writes and interruptions. False
// when a write fails (errno tells why).
bool WriteAll(int fd, const void* data, std::size_t size);

// The file a replacement must land on: the target of a symbolic link, else `path` itself.
std::string ReplacementTarget(const char* path);

// Creates a new, uniquely named file next to `target` (mode 0666 less the umask, or the
// mode of an existing `target`). Returns its descriptor (>= 0) and name, or -1.
int CreateSiblingTemp(const std::string& target, std::string& tempPath);

// Flushes `tempPath` to disk and renames it over `target`. On failure the temporary file
// is removed and `target` is left as it was.
bool CommitTemp(const std::string& tempPath, const std::string& target);

// What a replacement does with a symbolic link at its path: a file the user keeps (a
// reference rewritten in place) follows the link to the file it names; an output of ours
// (a report) replaces the link itself and never writes through it.
enum class LinkAtPath
{
    Follow,
    Replace
};

// Writes `data` to `path` through a sibling temporary file and one rename(). On failure
// `error`, when given, says which step failed and why ("cannot write <path>: <reason>").
bool WriteFileReplacing(const char* path, std::string_view data, std::string* error = nullptr,
                        LinkAtPath link = LinkAtPath::Follow);

// Makes the folder `path` and its parents. Empty when the folder is there, otherwise why
// not, naming the part that failed ("<part> is a file, not a folder", "<part>: <system
// text>").
std::string MakeFolder(const std::string& path);
}
