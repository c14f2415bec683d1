// TemporaryFile: race-free creation and guaranteed removal of a scratch file.
#include "TemporaryFile.h"

#include "FileOperations.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// Any file left by an earlier Create is unlinked first, so one object owns at most one scratch
// file.
bool TemporaryFile::Create(const std::string& content)
{
    Remove();
    const char* dir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkstemp overwrites the six X characters in
    // place, hence the writable null-terminated copy.
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tintlibdoc-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    path = name.data();
    bool ok = FileOperations::WriteAll(fd, content.data(), content.size());
    // The descriptor is closed even after a failed write, and a failed close also fails the call;
    // either way the partial file is then removed.
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        Remove();
    return ok;
}

void TemporaryFile::Remove()
{
    if (!path.empty()) {
        ::unlink(path.c_str());
        path.clear();
    }
}
