/* A preloaded library that makes a folder behave like a full disk, for the fault tests of
 * the save: once VANTREL_FULL_AFTER bytes have been written to files below the folder
 * VANTREL_FULL_DIR, every further write there fails with ENOSPC (the write that crosses the
 * limit writes what still fits). Writes elsewhere, and writes through the C library's own
 * buffered streams, pass untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long long used;

/* Whether `fd` is a file below VANTREL_FULL_DIR. */
static int below_full_dir(int fd)
{
    const char *dir = getenv("VANTREL_FULL_DIR");
    if (!dir || !*dir)
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    const size_t length = strlen(dir);
    return strncmp(path, dir, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

ssize_t write(int fd, const void *buffer, size_t count)
{
    static ssize_t (*real_write)(int, const void *, size_t);
    if (!real_write)
        real_write = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    const char *limit_text = getenv("VANTREL_FULL_AFTER");
    if (count == 0 || !limit_text || !below_full_dir(fd))
        return real_write(fd, buffer, count);
    const long long limit = atoll(limit_text);
    const long long so_far = __atomic_load_n(&used, __ATOMIC_SEQ_CST);
    if (so_far >= limit) {
        errno = ENOSPC;
        return -1;
    }
    if (so_far + (long long)count > limit)
        count = (size_t)(limit - so_far);
    const ssize_t n = real_write(fd, buffer, count);
    if (n > 0)
        __atomic_add_fetch(&used, (long long)n, __ATOMIC_SEQ_CST);
    return n;
}
