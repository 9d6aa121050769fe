#include "common/files/LockFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "common/HexText.h"
#include "common/NameHash.h"
#include "common/files/AccessRefusal.h"
#include "common/files/CommFile.h"
#include "common/files/CreationMode.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/FileIdentity.h"
#include "common/files/OutputPath.h"
#include "common/files/TemporaryFiles.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t maxHexBytes = 100; // 200 characters, within a file name
// Times a lock file replaced between its opening and its locking is opened again.
constexpr int lockFileAttempts = 8;

// A database file SQLite may hold POSIX locks on: closing any descriptor of it in this
// process would drop them, so the descriptors taken on such a file are kept, by inode, for
// the next lock of it.
bool isDatabaseFile(int fd)
{
    static constexpr char header[] = "SQLite format 3"; // with its NUL: 16 bytes
    char read[sizeof header] = {};
    return ::pread(fd, read, sizeof read, 0) == static_cast<ssize_t>(sizeof read) &&
           std::memcmp(read, header, sizeof header) == 0;
}

struct LockTables {
    std::mutex mutex;
    std::map<int, int> dataOfHandle;           // lock file's descriptor -> data's (or -1)
    std::map<FileKey, std::vector<int>> idle; // database descriptors kept open, unlocked
    std::map<int, int> resourceOfHandle;       // a handle locking by a byte -> its resource lock
};

LockTables& tables()
{
    static auto* lockTables = new LockTables(); // used by exit hooks: never destroyed
    return *lockTables;
}

// An idle descriptor of the inode, or a new one of `path`; -1 with errno.
int dataDescriptor(const std::string& path, const struct stat& info)
{
    LockTables& t = tables();
    {
        const std::lock_guard<std::mutex> hold(t.mutex);
        auto found = t.idle.find(keyOf(info));
        if (found != t.idle.end() && !found->second.empty()) {
            const int fd = found->second.back();
            found->second.pop_back();
            return fd;
        }
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// Unlocks a data descriptor and closes it, or keeps it when it is a database's.
void giveBackData(int fd)
{
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && isDatabaseFile(fd)) {
        ::flock(fd, LOCK_UN);
        LockTables& t = tables();
        const std::lock_guard<std::mutex> hold(t.mutex);
        t.idle[keyOf(info)].push_back(fd);
        return;
    }
    ::close(fd); // closing releases the flock
}

int flockOperation(LockMode mode)
{
    return mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH;
}

int lockFailure(int error)
{
    return error == EWOULDBLOCK ? kLockBusy : kLockFailed;
}

// Locks the data object at `path` itself: its descriptor, kNothingToLock when there is none
// (yet), or kLockBusy or kLockFailed.
int lockDataObject(const std::string& path, int operation, std::string& failure)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))) {
        return kNothingToLock;
    }
    const int fd = dataDescriptor(path, info);
    if (fd < 0) {
        failure = path + ": " + accessRefusal(path, errno);
        return kLockFailed;
    }
    if (::flock(fd, operation | LOCK_NB) != 0) {
        const int error = errno;
        giveBackData(fd);
        failure = path + ": " + std::strerror(error);
        return lockFailure(error);
    }
    return fd;
}

std::string_view kindPrefix(LockKind kind)
{
    switch (kind) {
    case LockKind::Data:
        return "data-";
    case LockKind::DataSetName:
        return "name-";
    }
    return "";
}

// What is at the lock folder's path `folder` that could not be opened (with `error`) as a
// folder: "<folder> is a regular file", "<folder> is a symbolic link to <target>, which does
// not exist" ...
std::string lockFolderRefusal(const std::string& folder, int error)
{
    struct stat there {};
    if (::lstat(folder.c_str(), &there) != 0 || S_ISDIR(there.st_mode)) {
        return folder + ": " + std::strerror(error);
    }
    if (!S_ISLNK(there.st_mode)) {
        return folder + " is " + kindOfFile(there.st_mode);
    }
    struct stat end {};
    const bool leads = ::stat(folder.c_str(), &end) == 0;
    const int endError = errno;
    std::error_code ignored;
    const std::string link = folder + " is a symbolic link to " + fs::read_symlink(folder, ignored).string();
    if (leads) {
        return link + ", " + kindOfFile(end.st_mode);
    }
    return link + (endError == ENOENT ? ", which does not exist" : std::string(": ") + std::strerror(endError));
}

// The entry `fileName` of the lock folder <root>/locks, the folder (and the root) made when
// missing and opened; not opened, with the cause in `failure`, when it cannot be.
FolderEntry lockFileEntry(const std::string& fileName, std::string& failure)
{
    const std::string root = makeDataSetRoot(failure);
    if (root.empty()) {
        failure = "no lock folder: " + failure;
        return {};
    }
    const std::string folder = root + "/locks";
    if (const int error = makeLockFolder(root); error != 0) {
        failure = "no lock folder: " + folder + ": " + std::strerror(error);
        return {};
    }
    FolderEntry entry(folder + "/" + fileName);
    if (!entry.opened()) {
        failure = "no lock folder: " + lockFolderRefusal(folder, entry.error());
    }
    return entry;
}

// Why the lock file `entry` names is not used, its open having failed with `error`: what is
// at the name, or the folder's failure when nothing is.
std::string lockFileRefusal(const FolderEntry& entry, int error)
{
    const std::optional<FileIdentity> there = entry.identity();
    if (!there) {
        return "lock folder " + folderOf(entry.path()) + ": " + std::strerror(error);
    }
    if (there->isRegular()) {
        return "lock file " + entry.path() + ": " + accessRefusal(entry.path(), error);
    }
    return "lock file " + entry.path() + " is " + kindOfFile(there->mode) + ": not used";
}

// Opens (creating) the lock file `entry` names, never through a link and never waiting on a
// FIFO: its descriptor, or -1 with the cause in `failure`. What is no regular file of one
// name is refused.
int openLockFile(const FolderEntry& entry, std::string& failure)
{
    int fd = openMakingIn(entry, O_RDWR | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) {
        // Another user's, of the root's group: flock needs no write access.
        fd = entry.open(O_RDONLY | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT) {
            errno = EACCES;
        }
    }
    if (fd < 0) {
        failure = lockFileRefusal(entry, errno);
        return -1;
    }
    const std::optional<FileIdentity> opened = identityOf(fd);
    if (!opened) {
        failure = "lock file " + entry.path() + ": " + std::strerror(errno);
    } else if (!opened->isRegular()) {
        failure = "lock file " + entry.path() + " is " + kindOfFile(opened->mode) + ": not used";
    } else if (opened->links > 1) {
        failure = "lock file " + entry.path() + " has " + std::to_string(opened->links) +
                  " names (hard links): not used";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Opens the lock file `entry` names and locks it by `lock(fd, cause)` (0, or the errno of its
// failure, the cause in `cause` when more than the errno's text), opened again when it was
// replaced before it was locked: its descriptor, kLockBusy or kLockFailed.
template <typename Lock>
int lockFileAt(const FolderEntry& entry, const Lock& lock, std::string& failure)
{
    for (int attempt = 0; attempt < lockFileAttempts; ++attempt) {
        const int fd = openLockFile(entry, failure);
        if (fd < 0) {
            return kLockFailed;
        }
        int error;
        std::string cause;
        while ((error = lock(fd, cause)) == EINTR) {
        }
        if (error != 0) {
            ::close(fd);
            failure = cause.empty() ? "lock file " + entry.path() + ": " + std::strerror(error) : cause;
            return lockFailure(error);
        }
        const std::optional<FileIdentity> held = identityOf(fd);
        const std::optional<FileIdentity> named = entry.identity();
        if (held && named && held->key == named->key) {
            return fd;
        }
        ::close(fd); // removed or replaced meanwhile: the file now at the name counts
    }
    failure = "lock file " + entry.path() + ": replaced again and again";
    return kLockFailed;
}

// True when what is at the lock file's name (found unusable) is another user's that this user
// may not remove either, the lock folder's sticky bit keeping it to its owner.
bool keptByItsOwner(const FolderEntry& entry)
{
    struct stat there {};
    return ::fstatat(entry.folder(), entry.name().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           !stickyFolderRefusal(there, entry.folder(), folderOf(entry.path()), "remove", true).empty();
}

int lockInResourceFile(const FolderEntry& entry, int operation, std::string& failure);

// Locks the lock file of `name` by flock `operation` (waiting unless it has LOCK_NB). One that
// another user made unusable (his alone, or a link) and that the sticky bit keeps him, never
// takes the name from the others: they lock its byte of the root's one lock file instead.
int lockNameFile(LockKind kind, const std::string& name, int operation, std::string& failure)
{
    const FolderEntry entry = lockFileEntry(lockFileName(kind, name), failure);
    if (!entry.opened()) {
        return kLockFailed;
    }
    const int fd = lockFileAt(
        entry, [operation](int fd, std::string&) { return ::flock(fd, operation) == 0 ? 0 : errno; }, failure);
    if (fd != kLockFailed || !keptByItsOwner(entry)) {
        return fd;
    }
    std::string instead;
    const int held = lockInResourceFile(entry, operation, instead);
    if (held == kLockFailed) {
        failure += "; nor could its lock be taken instead in the root's lock file: " + instead;
    }
    return held;
}

// Why a descriptor of the lock file `path` opened for reading alone cannot hold an exclusive
// byte lock.
std::string readOnlyLockFile(const std::string& path)
{
    return "lock file " + path + " may not be written by this user: exclusive control needs write access to it: " +
           accessRefusal(path, EACCES);
}

// A device or pipe, or a descriptor of this process that is not open: no file to lock.
bool nothingToLock(const std::string& path)
{
    const OutputPlace place = outputPlace(path);
    struct stat info {};
    if (::stat(place.path.c_str(), &info) != 0) {
        return place.kind != OutputPlace::Kind::File; // a file not made yet is locked by its name
    }
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

} // namespace

int makeLockFolder(const std::string& root)
{
    const int error = makeFolder(root + "/locks");
    return error == EEXIST ? 0 : error;
}

std::string lockFileName(LockKind kind, std::string_view name)
{
    const std::string prefix(kindPrefix(kind));
    if (name.size() <= maxHexBytes) {
        return prefix + hexText(name);
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(nameHash(name)));
    return prefix + hexText(name.substr(0, maxHexBytes - 8)) + "-" + hash;
}

std::string lockName(const std::string& path)
{
    const RootName where = whereUnderDataSetRoot(path, RootMatch::ByIdentity);
    if (where.name.empty()) {
        return canonicalName(path).string(); // no data set to name
    }
    return where.dataSet.empty() ? where.name : where.dataSet;
}

int takeDataLock(const std::string& path, LockMode mode, std::string& failure)
{
    if (path.empty() || nothingToLock(path)) {
        return kNothingToLock;
    }
    const int operation = flockOperation(mode);
    const std::string name = lockName(path);
    const int handle = lockNameFile(LockKind::Data, name, operation | LOCK_NB, failure);
    if (handle < 0) {
        return handle;
    }
    const int data = lockDataObject(name, operation, failure);
    if (data < kNothingToLock) {
        ::close(handle);
        return data;
    }
    LockTables& t = tables();
    const std::lock_guard<std::mutex> hold(t.mutex);
    t.dataOfHandle[handle] = data;
    return handle;
}

int takeNameLock(LockKind kind, const std::string& name, LockMode mode, bool wait, std::string& failure)
{
    return lockNameFile(kind, name, flockOperation(mode) | (wait ? 0 : LOCK_NB), failure);
}

std::uint64_t resourceLockByte(std::string_view resource)
{
    return nameHash(resource) & ((std::uint64_t{1} << 62) - 1);
}

namespace {

// Locks of the ENQ resources: each root's lock file <root>/locks/enq is opened once by the
// process, and every resource it holds there is an open-file-description lock of the
// resource's byte on that one descriptor. Two resources of the process at one byte (both
// shared: the process serializes any other pairing) share its lock, released with the last.
struct ResourceFile {
    std::string root;
    std::string path; // <root>/locks/enq
    int fd = -1;
    FileKey key;
    bool current = true; // false once another file took its name: no more locks taken on it
    struct Holders {
        int count = 0;
        bool exclusive = false;
    };
    std::map<std::uint64_t, Holders> bytes; // the bytes held, by how many resources
};

struct HeldResource {
    ResourceFile* file;
    std::uint64_t byte;
};

struct ResourceTables {
    std::mutex mutex;
    std::list<ResourceFile> files;
    std::map<int, HeldResource> held; // handle -> its byte
    int nextHandle = 0;
    bool forked = false; // in a child: the descriptors are the parent's locks, not its own
};

ResourceTables& resourceTables()
{
    static ResourceTables* tables = [] {
        auto* made = new ResourceTables(); // used by exit hooks: never destroyed
        ::pthread_atfork(nullptr, nullptr, [] { resourceTables().forked = true; });
        return made;
    }();
    return *tables;
}

// A child starts with no resource held and no lock file open: it asks for its own.
void forgetParentsLocks(ResourceTables& t)
{
    if (!t.forked) {
        return;
    }
    for (const ResourceFile& file : t.files) {
        ::close(file.fd); // the parent's description and locks stay with the parent
    }
    t.files.clear();
    t.held.clear();
    t.forked = false;
}

int setByteLock(int fd, std::uint64_t byte, short type, bool wait)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(byte);
    range.l_len = 1;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Closes the lock files that hold nothing and serve no more (replaced, or another root's).
void closeIdleFiles(ResourceTables& t, const std::string& root)
{
    for (auto file = t.files.begin(); file != t.files.end();) {
        if (file->bytes.empty() && (!file->current || file->root != root)) {
            ::close(file->fd);
            file = t.files.erase(file);
        } else {
            ++file;
        }
    }
}

// The root's lock file as the process holds it open, opened (the root and its lock folder
// made) when it is not: null with the cause in `failure`.
ResourceFile* resourceFile(ResourceTables& t, const std::string& root, std::string& failure)
{
    for (ResourceFile& file : t.files) {
        if (file.current && file.root == root) {
            return &file;
        }
    }
    closeIdleFiles(t, root);
    const FolderEntry entry = lockFileEntry("enq", failure);
    if (!entry.opened()) {
        return nullptr;
    }
    const int fd = openLockFile(entry, failure);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failure = "lock file " + entry.path() + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    ResourceFile& file = t.files.emplace_back();
    file.root = root;
    file.path = entry.path();
    file.fd = fd;
    file.key = keyOf(info);
    return &file;
}

// Whether the file is still the one at its name.
bool stillNamed(const ResourceFile& file)
{
    struct stat named {};
    return ::lstat(file.path.c_str(), &named) == 0 && keyOf(named) == file.key;
}

// Gives back one holder of `byte` of `file`: the byte is unlocked with its last holder.
void releaseByte(ResourceTables& t, ResourceFile& file, std::uint64_t byte)
{
    const auto holders = file.bytes.find(byte);
    if (holders == file.bytes.end()) {
        return;
    }
    if (--holders->second.count > 0) {
        return;
    }
    file.bytes.erase(holders);
    setByteLock(file.fd, byte, F_UNLCK, false);
    if (!file.current && file.bytes.empty()) {
        ::close(file.fd);
        t.files.remove_if([&file](const ResourceFile& other) { return &other == &file; });
    }
}

} // namespace

int takeResourceLock(std::string_view resource, LockMode mode, bool wait, std::string& failure)
{
    const std::string root = dataSetRootPath();
    if (root.empty()) {
        failure = std::string("no lock folder: ") + kNoDataSetRoot;
        return kLockFailed;
    }
    const std::uint64_t byte = resourceLockByte(resource);
    const bool exclusive = mode == LockMode::Exclusive;
    ResourceTables& t = resourceTables();
    std::unique_lock<std::mutex> hold(t.mutex);
    forgetParentsLocks(t);
    for (int attempt = 0; attempt < lockFileAttempts; ++attempt) {
        ResourceFile* file = resourceFile(t, root, failure);
        if (file == nullptr) {
            return kLockFailed;
        }
        ResourceFile::Holders& holders = file->bytes[byte];
        if (holders.count > 0 && (exclusive || holders.exclusive)) {
            failure = "lock file " + file->path + ": its lock byte is held by this process";
            return kLockFailed;
        }
        if (holders.count == 0) {
            holders.exclusive = exclusive;
            const int fd = file->fd;
            hold.unlock(); // the table serves the process's other threads meanwhile
            const int error = setByteLock(fd, byte, exclusive ? F_WRLCK : F_RDLCK, wait);
            hold.lock();
            if (error != 0) {
                file->bytes.erase(byte);
                failure = error == EBADF ? readOnlyLockFile(file->path)
                                         : "lock file " + file->path + ": " + std::strerror(error);
                return lockFailure(error == EACCES ? EWOULDBLOCK : error); // a conflict, as F_OFD_SETLK may say it
            }
        }
        ++holders.count;
        if (stillNamed(*file)) {
            const int handle = t.nextHandle++;
            t.held[handle] = HeldResource{file, byte};
            return handle;
        }
        file->current = false; // removed or replaced meanwhile: the file now at the name counts
        releaseByte(t, *file, byte);
    }
    failure = "lock file " + root + "/locks/enq: replaced again and again";
    return kLockFailed;
}

void releaseResourceLock(int handle)
{
    ResourceTables& t = resourceTables();
    const std::lock_guard<std::mutex> hold(t.mutex);
    forgetParentsLocks(t);
    const auto held = t.held.find(handle);
    if (held == t.held.end()) {
        return;
    }
    const HeldResource resource = held->second;
    t.held.erase(held);
    releaseByte(t, *resource.file, resource.byte);
}

namespace {

// The lock of the lock file `entry` names taken as the byte of the name of that lock file in
// the root's one lock file (takeResourceLock): a handle (a descriptor of the lock folder, held
// until released), kLockBusy or kLockFailed.
int lockInResourceFile(const FolderEntry& entry, int operation, std::string& failure)
{
    const int resource = takeResourceLock("lock file " + entry.name(),
                                          (operation & LOCK_EX) != 0 ? LockMode::Exclusive : LockMode::Shared,
                                          (operation & LOCK_NB) == 0, failure);
    if (resource < 0) {
        return resource;
    }
    const int handle = ::fcntl(entry.folder(), F_DUPFD_CLOEXEC, 0);
    if (handle < 0) {
        failure = "lock folder " + folderOf(entry.path()) + ": " + std::strerror(errno);
        releaseResourceLock(resource);
        return kLockFailed;
    }
    LockTables& t = tables();
    const std::lock_guard<std::mutex> hold(t.mutex);
    t.resourceOfHandle[handle] = resource;
    return handle;
}

} // namespace

void releaseDataLock(int handle)
{
    if (handle < 0) {
        return;
    }
    int data = -1;
    std::optional<int> resource;
    {
        LockTables& t = tables();
        const std::lock_guard<std::mutex> hold(t.mutex);
        const auto found = t.dataOfHandle.find(handle);
        if (found != t.dataOfHandle.end()) {
            data = found->second;
            t.dataOfHandle.erase(found);
        }
        if (const auto instead = t.resourceOfHandle.find(handle); instead != t.resourceOfHandle.end()) {
            resource = instead->second;
            t.resourceOfHandle.erase(instead);
        }
    }
    if (resource) {
        releaseResourceLock(*resource);
    }
    giveBackData(data);
    ::close(handle); // closing the lock file releases its flock
}

} // namespace tavix
