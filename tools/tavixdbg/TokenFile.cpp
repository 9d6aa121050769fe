#include "TokenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavix::dbg {

std::optional<std::string> readTokenFile(const std::string& path, std::string& error) {
    // Non-blocking: a FIFO without a writer must not hold the client.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "token file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "token file " + path + ": not a regular file";
        return std::nullopt;
    }
    std::string text;
    char chunk[1024];
    int readError = 0;
    while (text.size() <= kMaxTokenLength + 2) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (readError != 0) {
        error = "token file " + path + ": " + std::strerror(readError);
        return std::nullopt;
    }
    std::string token = text.substr(0, text.find('\n'));
    if (!token.empty() && token.back() == '\r') token.pop_back();
    if (token.empty()) {
        error = "token file " + path + ": no token in its first line";
        return std::nullopt;
    }
    if (token.size() > kMaxTokenLength) {
        error = "token file " + path + ": the token is longer than " + std::to_string(kMaxTokenLength) + " bytes";
        return std::nullopt;
    }
    return token;
}

} // namespace tavix::dbg
