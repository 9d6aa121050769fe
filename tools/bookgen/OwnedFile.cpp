#include "OwnedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const std::string& content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool OwnedFile::create(const std::string& content)
{
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            std::fprintf(stderr, "[BOOKGEN:ERROR] File already exists: %s\n", path_.c_str());
        else
            std::fprintf(stderr, "[BOOKGEN:ERROR] Cannot create file: %s (%s)\n", path_.c_str(), std::strerror(errno));
        return false;
    }
    owned_ = true;
    const bool written = writeAll(fd, content);
    if (::close(fd) != 0 || !written) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] Cannot write file: %s\n", path_.c_str());
        remove();
        return false;
    }
    return true;
}

void OwnedFile::remove()
{
    if (owned_)
        ::unlink(path_.c_str());
    owned_ = false;
}
