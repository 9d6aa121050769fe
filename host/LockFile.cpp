#include "host/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/DataSetRoot.h"
#include "host/FieldText.h"
#include "host/Vexa.h"
#include "host/vexa/DataFile.h"

namespace tavix::host {
namespace {

constexpr std::size_t maxHexBytes = 100;  // 200 characters, within a file name

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ULL;
    return hash;
}

} // namespace

std::string lockFileName(std::string_view name) {
    if (name.size() <= maxHexBytes) return hexText(name);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(fnv1a(name)));
    return hexText(name.substr(0, maxHexBytes - 8)) + "-" + hash;
}

int openLockFile(std::string_view name) {
    std::string path;
    try {
        path = dataSetRoot() + "/locks/" + lockFileName(name);
    } catch (...) {
        return -1;
    }
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

int lockDataForOutput(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty() || isSpecialFile(path)) return -1;
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    if (error) canonical = fs::absolute(path).lexically_normal();
    const int fd = openLockFile(canonical.string());
    if (fd < 0) return VEXA_ERR_IO;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int saved = errno;
        ::close(fd);
        return saved == EWOULDBLOCK ? VEXA_ERR_LOCKED : VEXA_ERR_IO;
    }
    return fd;
}

void releaseDataLock(int fd) {
    if (fd >= 0) ::close(fd);  // closing the lock file releases the flock
}

} // namespace tavix::host
