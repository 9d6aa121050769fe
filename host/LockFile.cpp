#include "host/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "common/files/CommFile.h"
#include "common/files/DataSetRootPath.h"
#include "common/NameHash.h"
#include "host/DataSetRoot.h"
#include "host/FieldText.h"
#include "host/VexaCodes.h"
#include "host/vexa/DataFile.h"

namespace fs = std::filesystem;

namespace tavix::host {
namespace {

constexpr std::size_t maxHexBytes = 100;  // 200 characters, within a file name
// Times a lock file replaced between its opening and its locking is opened again.
constexpr int kLockFileAttempts = 8;

// A database file SQLite may hold POSIX locks on: closing any descriptor of
// it in this process would drop them, so the descriptors taken on such a
// file are kept, by inode, for the next lock of it.
bool isDatabaseFile(int fd) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
    char header[sizeof kHeader] = {};
    return ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
           std::memcmp(header, kHeader, sizeof header) == 0;
}

using Inode = std::pair<dev_t, ino_t>;

struct LockTables {
    std::mutex mutex;
    std::map<int, int> dataOfHandle;         // lock file's descriptor -> data's (or -1)
    std::map<Inode, std::vector<int>> idle;  // database descriptors kept open, unlocked
};

LockTables& tables() {
    static auto* lockTables = new LockTables();  // used by exit hooks: never destroyed
    return *lockTables;
}

// An idle descriptor of the inode, or a new one of `path`; -1 with errno.
int dataDescriptor(const std::string& path, const struct stat& info) {
    LockTables& t = tables();
    {
        const std::lock_guard<std::mutex> hold(t.mutex);
        auto found = t.idle.find({info.st_dev, info.st_ino});
        if (found != t.idle.end() && !found->second.empty()) {
            const int fd = found->second.back();
            found->second.pop_back();
            return fd;
        }
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// Unlocks a data descriptor and closes it, or keeps it when it is a database's.
void giveBackData(int fd) {
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && isDatabaseFile(fd)) {
        ::flock(fd, LOCK_UN);
        LockTables& t = tables();
        const std::lock_guard<std::mutex> hold(t.mutex);
        t.idle[{info.st_dev, info.st_ino}].push_back(fd);
        return;
    }
    ::close(fd);  // closing releases the flock
}

int flockOperation(LockMode mode) { return mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH; }

int lockFailure(int error) { return error == EWOULDBLOCK ? VEXA_ERR_LOCKED : VEXA_ERR_IO; }

// Locks the data object at `path` itself: its descriptor, -1 when there is
// none (yet), or a VEXA_ERR code.
int lockDataObject(const std::string& path, int operation, std::string& failure) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))) return -1;
    const int fd = dataDescriptor(path, info);
    if (fd < 0) {
        failure = path + ": " + std::strerror(errno);
        return VEXA_ERR_IO;
    }
    if (::flock(fd, operation | LOCK_NB) != 0) {
        const int error = errno;
        giveBackData(fd);
        failure = path + ": " + std::strerror(error);
        return lockFailure(error);
    }
    return fd;
}

std::string_view kindPrefix(LockKind kind) {
    switch (kind) {
    case LockKind::Data: return "data-";
    case LockKind::DataSetName: return "name-";
    case LockKind::Resource: return "enq-";
    }
    return "";
}

// Why the lock file at `path` is not used, its open having failed with
// `error`: what is at the name, or the folder's failure when nothing is.
std::string lockFileRefusal(const std::string& folder, const std::string& path, int error) {
    struct stat there {};
    if (::lstat(path.c_str(), &there) != 0) return "lock folder " + folder + ": " + std::strerror(error);
    const std::string kind = S_ISLNK(there.st_mode) ? "a symbolic link" : nonFileKind(path);
    if (kind.empty()) return "lock file " + path + ": " + std::strerror(error);
    return "lock file " + path + " is " + kind + ": not used";
}

// Opens (creating) the lock file at `path`, never through a link and never
// waiting on a FIFO: its descriptor, or -1 with the cause in `failure`. What
// is no regular file of one name is refused.
int openLockFile(const std::string& folder, const std::string& path, std::string& failure) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        failure = lockFileRefusal(folder, path, errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failure = "lock file " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        const std::string kind = nonFileKind(path);
        failure = "lock file " + path + " is " + (kind.empty() ? "no regular file" : kind) + ": not used";
    } else if (info.st_nlink > 1) {
        failure = "lock file " + path + " has " + std::to_string(info.st_nlink) + " names (hard links): not used";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Locks the lock file of `name`, opened again when it was replaced before it
// was locked: its descriptor or a VEXA_ERR code. `operation` waits unless it
// has LOCK_NB.
int lockNameFile(LockKind kind, const std::string& name, int operation, std::string& failure) {
    std::string folder;
    try {
        folder = dataSetRoot() + "/locks";
    } catch (const std::exception& error) {
        failure = std::string("no lock folder: ") + error.what();
        return VEXA_ERR_IO;
    }
    const std::string path = folder + "/" + lockFileName(kind, name);
    for (int attempt = 0; attempt < kLockFileAttempts; ++attempt) {
        const int fd = openLockFile(folder, path, failure);
        if (fd < 0) return VEXA_ERR_IO;
        int locked;
        while ((locked = ::flock(fd, operation)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            failure = "lock file " + path + ": " + std::strerror(error);
            return lockFailure(error);
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);  // removed or replaced meanwhile: the file now at the name counts
    }
    failure = "lock file " + path + ": replaced again and again";
    return VEXA_ERR_IO;
}

} // namespace

std::string lockFileName(LockKind kind, std::string_view name) {
    const std::string prefix(kindPrefix(kind));
    if (name.size() <= maxHexBytes) return prefix + hexText(name);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(nameHash(name)));
    return prefix + hexText(name.substr(0, maxHexBytes - 8)) + "-" + hash;
}

std::string lockName(const std::string& path) {
    const std::string under = nameUnderDataSetRoot(path, RootMatch::ByIdentity);
    if (under.empty()) return canonicalName(path).string();  // no data set to name
    const fs::path volumes = canonicalName(tavix::dataSetRootPath()) / "volumes";
    const fs::path inside = fs::path(under).lexically_relative(volumes);
    auto part = inside.begin();
    if (inside.empty() || *part == ".." || *part == "." || ++part == inside.end()) return under;
    return (volumes / *inside.begin() / *part).string();  // the volume's data set
}

int lockData(const std::string& path, LockMode mode, std::string& failure) {
    if (path.empty() || isSpecialFile(path)) return -1;
    const int operation = flockOperation(mode);
    const std::string name = lockName(path);
    const int handle = lockNameFile(LockKind::Data, name, operation | LOCK_NB, failure);
    if (handle < 0) return handle;
    const int data = lockDataObject(name, operation, failure);
    if (data < -1) {
        ::close(handle);
        return data;
    }
    LockTables& t = tables();
    const std::lock_guard<std::mutex> hold(t.mutex);
    t.dataOfHandle[handle] = data;
    return handle;
}

int lockNameAlone(LockKind kind, const std::string& name, LockMode mode, bool wait, std::string& failure) {
    return lockNameFile(kind, name, flockOperation(mode) | (wait ? 0 : LOCK_NB), failure);
}

int lockDataForOutput(const std::string& path) {
    std::string failure;
    return lockData(path, LockMode::Exclusive, failure);
}

void releaseDataLock(int handle) {
    if (handle < 0) return;
    int data = -1;
    {
        LockTables& t = tables();
        const std::lock_guard<std::mutex> hold(t.mutex);
        const auto found = t.dataOfHandle.find(handle);
        if (found != t.dataOfHandle.end()) {
            data = found->second;
            t.dataOfHandle.erase(found);
        }
    }
    giveBackData(data);
    ::close(handle);  // closing the lock file releases its flock
}

} // namespace tavix::host
