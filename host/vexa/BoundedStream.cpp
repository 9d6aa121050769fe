/*
 * Gives a descriptor a read-only stdio stream that ends after a set number of bytes, even when the
 * file is longer; the read, seek and close callbacks share one heap-held Bounds, freed on close.
 */
#include "host/vexa/BoundedStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sys/types.h>

namespace tavix::host {

namespace {

struct Bounds {
    int fd;
    off64_t length;
    off64_t position = 0;
};

ssize_t readBounded(void* cookie, char* buffer, std::size_t size) {
    auto& bounds = *static_cast<Bounds*>(cookie);
    const off64_t left = bounds.length - bounds.position;
    if (left <= 0) return 0;
    // With length 100 and position 90, a request for 4096 bytes is cut to 10.
    size = std::min(size, static_cast<std::size_t>(left));
    for (;;) {
        // Reads at the stream's own position, so the descriptor's file offset is neither used nor
        // moved.
        const ssize_t got = ::pread(bounds.fd, buffer, size, bounds.position);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) bounds.position += got;
        return got;
    }
}

int seekBounded(void* cookie, off64_t* offset, int whence) {
    auto& bounds = *static_cast<Bounds*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? bounds.position : bounds.length;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
        errno = EINVAL;
        return -1;
    }
    // Only a negative target is refused; past the length, the next read reports end of file.
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    bounds.position = base + *offset;
    *offset = bounds.position;
    return 0;
}

int closeBounded(void* cookie) {
    auto* bounds = static_cast<Bounds*>(cookie);
    const int result = ::close(bounds->fd);
    delete bounds;
    return result;
}

} // namespace

// Takes over `fd`: closed with the stream, or here on failure, keeping the errno of fopencookie.
std::FILE* openBoundedStream(int fd, long length) {
    auto* bounds = new Bounds{fd, length};
    std::FILE* stream = ::fopencookie(bounds, "rb", {readBounded, nullptr, seekBounded, closeBounded});
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        delete bounds;
        errno = error;
    }
    return stream;
}

bool isRegularFileStream(std::FILE* file) {
    const int fd = fileno(file);
    struct stat status {};
    // A cookie stream has no descriptor (fileno gives -1) and counts as regular.
    return fd < 0 || (fstat(fd, &status) == 0 && S_ISREG(status.st_mode));
}

} // namespace tavix::host
