// SpeedMechanisms: the switch that turns a speed mechanism off for a measurement. Each
// mechanism is described with its figures in bench/MECHANISMS.md, and
// bench/compare_mechanisms.sh runs the program with and without it.
//
//   VANTREL_PLAIN=memfd,deflate-thread,lzw   (any of them, comma-separated)
#pragma once

#include <cstdlib>
#include <cstring>

namespace SpeedMechanisms {

// Whether the mechanism `name` is turned off through VANTREL_PLAIN. Read on each call:
// the callers ask once per page, file or block.
inline bool Off(const char* name)
{
    const char* list = std::getenv("VANTREL_PLAIN");
    if (!list || !name || !*name)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ',');
        const std::size_t item = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (item == length && std::strncmp(p, name, length) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

}  // namespace SpeedMechanisms
