#include "vm/debug/protocol/DebugTokenFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "common/files/TemporaryFiles.h"

namespace tavix::vm {

namespace {

constexpr size_t kTokenBytes = 32;
constexpr size_t kNameBytes = 4;

void printLine(const std::string& text) { std::cout << text << std::endl; }

bool readAll(int fd, uint8_t* bytes, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// `size` bytes from the kernel's random source, as lower-case hex.
std::optional<std::string> randomHex(size_t size) {
    std::vector<uint8_t> bytes(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::getrandom(bytes.data() + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got < size) {
        const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        const bool read = fd >= 0 && readAll(fd, bytes.data(), size);
        if (fd >= 0)
            ::close(fd);
        if (!read)
            return std::nullopt;
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Why `dir` may not hold the token file; empty when it is this user's own
// directory that no one else can enter.
std::string privateDirectoryFault(const std::string& dir) {
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "not a directory";
    if (st.st_uid != ::geteuid())
        return "owned by another user";
    if ((st.st_mode & 077) != 0)
        return "open to other users";
    return "";
}

// The directory for the token file; empty after printing why there is none.
std::string tokenDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && privateDirectoryFault(runtime).empty())
        return runtime;
    const std::string own = "/tmp/tavix-" + std::to_string(::geteuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        printLine("cannot create " + own + ": " + std::strerror(errno));
        return "";
    }
    const std::string fault = privateDirectoryFault(own);
    if (!fault.empty()) {
        printLine("unsafe directory for the debugger token: " + own + " (" + fault + ")");
        return "";
    }
    return own;
}

// Writes `text` to a new file of mode 0600; false after printing why not.
bool writeNewPrivateFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        printLine("cannot create the debugger token file " + path + ": " + std::strerror(errno));
        return false;
    }
    bool written = ::fchmod(fd, 0600) == 0;
    for (size_t at = 0; written && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            at += static_cast<size_t>(n);
    }
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written) {
        printLine("cannot write the debugger token file " + path + ": " + std::strerror(error));
        ::unlink(path.c_str());
    }
    return written;
}

} // namespace

std::unique_ptr<DebugTokenFile> DebugTokenFile::Create() {
    const std::optional<std::string> token = randomHex(kTokenBytes);
    const std::optional<std::string> suffix = randomHex(kNameBytes);
    if (!token || !suffix) {
        printLine("cannot generate a debugger access token: no random source");
        return nullptr;
    }
    const std::string dir = tokenDirectory();
    if (dir.empty())
        return nullptr;
    const std::string path = dir + "/tavix-debug-" + std::to_string(::getpid()) + "-" + *suffix + ".token";
    if (!writeNewPrivateFile(path, *token + "\n"))
        return nullptr;
    return std::unique_ptr<DebugTokenFile>(new DebugTokenFile(*token, path));
}

DebugTokenFile::DebugTokenFile(std::string token_text, std::string file_path)
    : token(std::move(token_text)), path(std::move(file_path)) {
    registerTemporary(path);
}

DebugTokenFile::~DebugTokenFile() { removeTemporary(path); }

} // namespace tavix::vm
