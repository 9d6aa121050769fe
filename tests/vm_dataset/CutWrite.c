/* Preloaded into a step: the CUT_WRITE_AT-th write() of a regular file whose path starts
 * with CUT_WRITE_UNDER, among those that cross the end of a page, writes only up to the
 * end of the page nearest its middle and then kills the process with SIGKILL: what the
 * kernel does to a write under way when SIGKILL arrives. Every other write goes through.
 * With CUT_PWRITE set, pwrite() is counted and cut the same way, at its offset.
 * Writes that the C library makes inside itself (stdio's) are not seen. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kPage = 4096 };

/* The writes that could be cut so far. */
static long cutSeen;

/* The bytes of a write of `size` bytes to `fd` to let through before the kill: 0 when the
 * write is not one to cut (another file, or within one page). */
static size_t cutOf(int fd, size_t size, const char* folder, long long offset)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    char self[64];
    char path[4096];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(self, path, sizeof path - 1);
    if (length <= 0 || strncmp(path, folder, strlen(folder)) != 0) {
        return 0;
    }
    const long long start = (fcntl(fd, F_GETFL) & O_APPEND) != 0 ? (long long)info.st_size
                            : offset >= 0                        ? offset
                                                                 : lseek(fd, 0, SEEK_CUR);
    const long long first = (start / kPage + 1) * kPage;
    const long long last = (start + (long long)size - 1) / kPage * kPage;
    if (start < 0 || first > last) {
        return 0;
    }
    long long cut = (start + (long long)size / 2 + kPage / 2) / kPage * kPage;
    cut = cut < first ? first : cut > last ? last : cut;
    return (size_t)(cut - start);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (real == NULL) {
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    }
    const char* folder = getenv("CUT_WRITE_UNDER");
    const char* at = getenv("CUT_WRITE_AT");
    const size_t cut = folder != NULL && at != NULL ? cutOf(fd, size, folder, -1) : 0;
    if (cut > 0 && ++cutSeen == atol(at)) {
        real(fd, data, cut);
        kill(getpid(), SIGKILL);
    }
    return real(fd, data, size);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
{
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (real == NULL) {
        real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    }
    const char* folder = getenv("CUT_WRITE_UNDER");
    const char* at = getenv("CUT_WRITE_AT");
    const size_t cut =
        folder != NULL && at != NULL && getenv("CUT_PWRITE") != NULL ? cutOf(fd, size, folder, (long long)offset) : 0;
    if (cut > 0 && ++cutSeen == atol(at)) {
        real(fd, data, cut, offset);
        kill(getpid(), SIGKILL);
    }
    return real(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    return pwrite64(fd, data, size, offset);
}
