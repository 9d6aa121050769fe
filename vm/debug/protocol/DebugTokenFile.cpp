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

// True when `dir` is this user's own directory that no one else can enter.
bool isPrivateDirectory(const char* dir) {
    struct stat st{};
    return ::lstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The folder under which a run makes its own: $TMPDIR when it names one, else /tmp.
std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

// A new folder of this run, 0700 and this user's (mkdtemp: no one can have made it
// before), registered for removal on a stop signal; empty after printing why there is none.
std::string newPrivateFolder() {
    std::string name = temporaryFolder() + "/tavix-debug-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        printLine("cannot make a private folder for the debugger token in " + temporaryFolder() + ": " +
                  std::strerror(errno) +
                  " (set TMPDIR or XDG_RUNTIME_DIR to a folder of yours, or TAVIX_DEBUG_TOKEN to a token of yours)");
        return "";
    }
    registerTemporary(name);
    return name;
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
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool inRuntime = runtime != nullptr && runtime[0] == '/' && isPrivateDirectory(runtime);
    const std::string folder = inRuntime ? "" : newPrivateFolder();
    if (!inRuntime && folder.empty())
        return nullptr;
    const std::string dir = inRuntime ? runtime : folder;
    const std::string path = dir + "/tavix-debug-" + std::to_string(::getpid()) + "-" + *suffix + ".token";
    // Registered first, so that a stop signal while it is written removes it too.
    registerTemporary(path);
    std::unique_ptr<DebugTokenFile> file(new DebugTokenFile(*token, path, folder));
    if (!writeNewPrivateFile(path, *token + "\n"))
        return nullptr;
    return file;
}

DebugTokenFile::DebugTokenFile(std::string token_text, std::string file_path, std::string own_folder)
    : token(std::move(token_text)), path(std::move(file_path)), folder(std::move(own_folder)) {}

DebugTokenFile::~DebugTokenFile() {
    removeTemporary(path);
    if (!folder.empty())
        removeTemporary(folder);
}

} // namespace tavix::vm
