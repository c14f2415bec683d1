// FileOperations: line reading and safe file replacement (see FileOperations.h).
#include "FileOperations.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOperations
{
// Returns false only for a null stream or end of file before the first character; a last line
// without a terminator still returns true.
bool readLine(FILE* file, std::string& line, std::size_t maxLength)
{
    line.clear();
    if (!file)
        return false;
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n' && c != '\r') {
        if (line.size() < maxLength)
            line.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    // After a CR, one following LF is eaten so CR LF ends one line; any other character is pushed
    // back to start the next line.
    if (c == '\r') {
        const int next = std::fgetc(file);
        if (next != '\n' && next != EOF)
            std::ungetc(next, file);
    }
    return true;
}

bool readLine(FILE* file, char* buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0)
        return false;
    std::string line;
    // The limit capacity - 1 leaves room for the zero, and the string version still consumes the
    // rest of an overlong line, so the next call starts on the next line.
    const bool ok = readLine(file, line, capacity - 1);
    line.copy(buffer, capacity - 1);
    buffer[line.size()] = '\0';
    return ok;
}

std::vector<std::string_view> SplitLineViews(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        lines.push_back(text.substr(i, end - i));
        i = end;
        // A CR LF pair is skipped as one terminator, any other terminator as one character.
        // "a\n\nb" gives "a", "", "b", and a text ending in a terminator gets no final empty line.
        if (i < text.size()) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++i;
        }
    }
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    const std::vector<std::string_view> views = SplitLineViews(text);
    return std::vector<std::string>(views.begin(), views.end());
}

FILE* OpenRegularFile(const char* path, std::size_t maxBytes, std::string* reason)
{
    auto fail = [reason](const std::string& why) -> FILE* {
        if (reason)
            *reason = why;
        return nullptr;
    };
    if (!path || !*path)
        return fail("no file name given");
    // stat refuses a pipe or device without opening it. fstat on the descriptor then checks again
    // in case the name changed between the two calls.
    struct stat info;
    if (::stat(path, &info) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return fail("not a regular file");
    // Without blocking, in case the name was changed into a pipe since.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(std::strerror(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return fail("larger than " + std::to_string(maxBytes) + " bytes");
    }
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        // errno is saved before close, which may overwrite it.
        const int code = errno;
        ::close(fd);
        return fail(std::strerror(code));
    }
    return file;
}

bool ReadWholeFile(const char* path, std::string& out, std::size_t maxBytes)
{
    out.clear();
    FILE* f = OpenRegularFile(path, maxBytes);
    if (!f)
        return false;
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n > 0) {
            // The size is checked again while reading, so a file that grows after the open still
            // cannot exceed maxBytes.
            if (out.size() + n > maxBytes) {
                ok = false;
                break;
            }
            out.append(chunk, n);
        }
        // A short read means end of file or an error, and ferror tells the two apart. On failure
        // `out` is cleared, so the caller never sees partial content.
        if (n < sizeof chunk) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok)
        out.clear();
    return ok;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as failure, so the loop cannot spin without making
        // progress.
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReplacementTarget(const char* path)
{
    if (!path)
        return std::string();
    struct stat st;
    // realpath resolves the whole chain of links to one path, so the temporary file lands beside
    // the real file. When it fails (a dangling link), `path` itself is returned.
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(path, nullptr);
        if (resolved) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

int CreateSiblingTemp(const std::string& target, std::string& tempPath)
{
    // The process-wide atomic counter gives concurrent calls distinct names, and the pid separates
    // processes. Only EEXIST leads to another name, up to 100 tries.
    static std::atomic<unsigned> counter{0};
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // A replaced file keeps its permissions; a failure here only leaves umask's.
            if (exists)
                (void)::fchmod(fd, st.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    tempPath.clear();
    return -1;
}

bool CommitTemp(const std::string& tempPath, const std::string& target)
{
    bool ok = false;
    // The file is reopened so that data written through any descriptor is synced before the
    // rename. A failed close also counts as failure, and the temporary file is removed on any
    // failure.
    const int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ok = ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
    }
    if (ok)
        ok = std::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

bool WriteFileReplacing(const char* path, std::string_view data, std::string* error, LinkAtPath link)
{
    auto fail = [&](const char* what, int code) {
        if (error)
            *error = std::string(what) + (path ? path : "") + ": " + std::strerror(code);
        return false;
    };
    if (!path || !*path)
        return fail("no file name given", EINVAL);
    // With Replace, the rename puts the new file in place of a link at `path` instead of writing
    // through it.
    const std::string target = link == LinkAtPath::Follow ? ReplacementTarget(path) : std::string(path);
    std::string temp;
    const int fd = CreateSiblingTemp(target, temp);
    if (fd < 0)
        return fail("cannot create a file beside ", errno);
    bool ok = WriteAll(fd, data.data(), data.size());
    ok = ok && ::fsync(fd) == 0;
    // errno is taken before close can change it. When the failing step left no code, the close's
    // errno is used, and EIO when both are zero.
    int code = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        code = code ? code : errno;
        ::unlink(temp.c_str());
        return fail("cannot write ", code ? code : EIO);
    }
    // The rename runs only after the data is synced and closed, so `target` names either the old
    // file or the complete new one.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        code = errno;
        ::unlink(temp.c_str());
        return fail("cannot replace ", code);
    }
    return true;
}

std::string MakeFolder(const std::string& path)
{
    if (path.empty())
        return "no folder named";
    std::size_t end = 0;
    while (end != std::string::npos) {
        // Searching from index 1 keeps a leading '/' from producing an empty first part. "/a/b"
        // checks "/a", then "/a/b", where find returns npos and substr takes the whole path.
        end = path.find('/', end + 1);
        const std::string part = path.substr(0, end);
        struct stat st;
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return part + " is a file, not a folder";
            continue;
        }
        if (errno != ENOENT)
            return part + ": " + std::strerror(errno);
        // EEXIST is accepted in case the folder appeared between the stat and the mkdir.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return part + ": " + std::strerror(errno);
    }
    return std::string();
}
}
