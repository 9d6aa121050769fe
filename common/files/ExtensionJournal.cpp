#include "common/files/ExtensionJournal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/files/CommFile.h"
#include "common/files/CommittedFile.h"
#include "common/files/TemporaryFiles.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr const char* journalSuffix = ".tavix-extension";
// A journal whose owner has ended may be held a moment by a process undoing it.
constexpr int lockPolls = 500;
constexpr useconds_t lockPollMicroseconds = 10000;
constexpr int maxAttempts = 100;
// Extensions that begin while another finds the journal's name taken look again this often.
constexpr int beginAttempts = 3;

struct JournalRecord {
    long long length = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long born = 0; // the file's birth time in ns; 0 when the file system keeps none
    long owner = 0;
    // What the file looked like after the extender's last write, and the bytes a write
    // under way may add; size -1 when the journal records none.
    long long size = -1;
    long long modified = 0; // ns
    long long pending = 0;
};

// The file's birth time in ns (statx on `dirfd`, `path`, `flags`); 0 when unknown.
unsigned long long birthOf(int dirfd, const char* path, int flags)
{
    struct statx info {};
    if (::statx(dirfd, path, flags, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0) {
        return 0;
    }
    return static_cast<unsigned long long>(info.stx_btime.tv_sec) * 1000000000ULL + info.stx_btime.tv_nsec;
}

long long nanoseconds(const struct timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

std::string journalPath(const std::string& target)
{
    return (fs::path(folderOf(target)) / ("." + fs::path(target).filename().string() + journalSuffix)).string();
}

std::string headerText(const JournalRecord& record)
{
    char text[160];
    std::snprintf(text, sizeof text, "tavix extension\nlength %lld\ndevice %llu\ninode %llu\nborn %llu\nowner %ld\n",
                  record.length, record.device, record.inode, record.born, record.owner);
    return text;
}

// Of fixed width: rewritten in place after the header.
std::string stateText(long long size, long long modified, long long pending)
{
    char text[96];
    std::snprintf(text, sizeof text, "size %020lld\nmtime %020lld\npending %020lld\n", size, modified, pending);
    return text;
}

// The record of the journal open on `fd`; length -1 when it holds none, size -1 when it
// records no state of the file.
JournalRecord readRecord(int fd)
{
    char text[512];
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) {
        return {};
    }
    text[got] = '\0';
    JournalRecord record;
    int used = 0;
    const int fields =
        std::sscanf(text, "tavix extension\nlength %lld\ndevice %llu\ninode %llu\nborn %llu\nowner %ld\n%n",
                    &record.length, &record.device, &record.inode, &record.born, &record.owner, &used);
    if (fields != 5 || record.length < 0) {
        return {};
    }
    int stateUsed = 0;
    if (used == got ||
        std::sscanf(text + used, "size %lld\nmtime %lld\npending %lld\n%n", &record.size, &record.modified,
                    &record.pending, &stateUsed) != 3 ||
        used + stateUsed != got || record.size < 0 || record.pending < 0) {
        record.size = -1;
    }
    return record;
}

bool processRuns(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Takes the journal's flock: true; false while its owner extends (or someone holds it
// for longer than an undo takes).
bool lockJournal(int fd, long owner)
{
    for (int poll = 0; poll <= lockPolls; ++poll) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK || processRuns(owner)) {
            return false;
        }
        ::usleep(lockPollMicroseconds);
    }
    return false;
}

bool sameInode(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the user `uid` belongs to the group `gid`, as its primary group or a listed member.
bool inGroup(uid_t uid, gid_t gid)
{
    std::vector<char> buffer(1 << 16);
    struct passwd user {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &user, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    if (user.pw_gid == gid) {
        return true;
    }
    const std::string name = user.pw_name;
    struct group members {};
    struct group* listed = nullptr;
    if (::getgrgid_r(gid, &members, buffer.data(), buffer.size(), &listed) != 0 || listed == nullptr) {
        return false;
    }
    for (char** member = members.gr_mem; *member != nullptr; ++member) {
        if (name == *member) {
            return true;
        }
    }
    return false;
}

// Whether the owner of the journal (`journal`, its status) may write the file (`file`,
// null when there is none): its owner, the user running, root, or one the file's group or
// other write permission admits.
bool ownerMayWrite(const struct stat& journal, const struct stat* file)
{
    const uid_t owner = journal.st_uid;
    return owner == 0 || owner == ::geteuid() ||
           (file != nullptr &&
            (owner == file->st_uid || (file->st_mode & S_IWOTH) != 0 ||
             ((file->st_mode & S_IWGRP) != 0 && journal.st_gid == file->st_gid && inGroup(owner, file->st_gid))));
}

// What is found at the journal's name: the length readers keep to, why no extension may
// begin, and what the user is told.
struct Found {
    long oldLength = -1;
    std::string why;
    std::string notice;
};

// A thing at the journal's name left alone: `what` follows the journal's name.
Found leftAlone(const std::string& journal, const std::string& what)
{
    return {-1, journal + " " + what + ", left alone where its journal goes", "ignoring " + journal + ": it " + what};
}

// Tells `line` on standard error, once in the process.
void tell(const std::string& line)
{
    static std::mutex telling;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> lock(telling);
    if (line.empty() || !told.insert(line).second) {
        return;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "TAVIX: %s\n", line.c_str());
    std::fflush(stderr);
}

// Whether the file (`info`) is as its extender last left it: as recorded, or grown by
// at most the write under way since.
bool unchangedSince(const struct stat& info, const JournalRecord& record)
{
    const long long size = info.st_size;
    const long long modified = nanoseconds(info.st_mtim);
    if (record.size < 0) {
        return false;
    }
    return (size == record.size && modified == record.modified) ||
           (record.pending > 0 && size >= record.size && size <= record.size + record.pending &&
            modified >= record.modified);
}

Found removeJournal(const std::string& journal, Found found)
{
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) {
        const std::string cause = std::strerror(errno);
        found.why = "cannot remove its extension journal " + journal + ": " + cause;
        if (!found.notice.empty()) {
            found.notice += ", but it cannot be removed: " + cause;
        }
        return found;
    }
    syncFolder(folderOf(journal));
    return found;
}

// Cuts `target` back to the journal's length and removes the journal, held and trusted.
// A journal naming another file, or none, or what is no regular file, is removed; one
// whose file changed since is removed and the file kept whole.
Found undo(const std::string& target, const std::string& journal, const JournalRecord& record)
{
    struct stat named {};
    if (record.length < 0 || ::stat(target.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        static_cast<unsigned long long>(named.st_dev) != record.device ||
        static_cast<unsigned long long>(named.st_ino) != record.inode) {
        return removeJournal(journal, {});
    }
    const unsigned long long born = birthOf(AT_FDCWD, target.c_str(), 0);
    if (born != 0 && record.born != 0 && born != record.born) {
        return removeJournal(journal, {}); // a file made since, with the inode of the old one
    }
    if (!unchangedSince(named, record)) {
        return removeJournal(journal, {-1, "",
                                       target + " was changed after an extension by process " +
                                           std::to_string(record.owner) +
                                           " ended unfinished: it is kept whole and its journal " + journal +
                                           " dropped"});
    }
    if (named.st_size > record.length) {
        const auto failure = [&](int error) {
            return Found{static_cast<long>(record.length),
                         "cannot undo its unfinished extension: " + std::string(std::strerror(error)), ""};
        };
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return failure(errno);
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !sameInode(info, named)) {
            ::close(fd);
            return {}; // replaced meanwhile: the file there now is left as it is
        }
        if (::ftruncate(fd, static_cast<off_t>(record.length)) != 0 || ::fsync(fd) != 0) {
            const int error = errno;
            ::close(fd);
            return failure(error);
        }
        ::close(fd);
    }
    return removeJournal(journal, {});
}

// The journal open on `fd` (`named` at its name) examined: nullopt when the name took
// another file meanwhile.
std::optional<Found> examine(const std::string& target, const std::string& journal, int fd,
                             const struct stat& named)
{
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !sameInode(held, named)) {
        return std::nullopt;
    }
    struct stat file {};
    if (!ownerMayWrite(held, ::stat(target.c_str(), &file) == 0 ? &file : nullptr)) {
        return leftAlone(journal, "is owned by uid " + std::to_string(held.st_uid) + ", who may not write " + target);
    }
    const JournalRecord record = readRecord(fd);
    if (!lockJournal(fd, record.owner)) {
        return Found{static_cast<long>(record.length), "it is being extended by process " + std::to_string(record.owner),
                     ""};
    }
    // Held: still the journal of that name, not one undone and removed meanwhile?
    struct stat now {};
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0 || ::lstat(journal.c_str(), &now) != 0 ||
        !sameInode(now, held)) {
        return std::nullopt;
    }
    if (held.st_nlink != 1) {
        return leftAlone(journal, "has " + std::to_string(held.st_nlink) + " names (hard links)");
    }
    return undo(target, journal, record);
}

// What lies at the journal's name of `target`, and what comes of it.
Found recover(const std::string& target, const std::string& journal)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        struct stat named {};
        if (::lstat(journal.c_str(), &named) != 0) {
            return {};
        }
        if (!S_ISREG(named.st_mode)) {
            return leftAlone(journal, "is " + (S_ISLNK(named.st_mode) ? std::string("a symbolic link")
                                                                      : nonFileKind(journal)));
        }
        const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ELOOP) {
                continue; // replaced meanwhile: look again
            }
            const std::string cause = std::strerror(errno);
            return {-1, "cannot read its extension journal " + journal + ": " + cause,
                    "cannot read the extension journal " + journal + ": " + cause + "; " + target +
                        " is read as it is, with what an unfinished extension may have appended"};
        }
        const std::optional<Found> found = examine(target, journal, fd, named);
        ::close(fd);
        if (found) {
            return *found;
        }
    }
    return {};
}

// Makes the journal `journal` of `target` (`info`) holding `text`: written whole under
// its flock, readable by whoever may read the file and of its group, then linked into
// place. 0 with its descriptor in `lock` (holding the flock), or the errno of the failure.
int makeJournal(const std::string& target, const std::string& journal, const struct stat& info,
                const std::string& text, int& lock)
{
    std::string temporary;
    lock = createTemporaryBeside(target, temporary);
    if (lock < 0) {
        return errno;
    }
    (void)!::fchown(lock, static_cast<uid_t>(-1), info.st_gid); // refused unless a member of the group
    ::fchmod(lock, 0600 | (info.st_mode & 0044));
    int error = ::flock(lock, LOCK_EX | LOCK_NB) != 0 ? errno : writeAll(lock, text.data(), text.size());
    if (error == 0 && ::fsync(lock) != 0) {
        error = errno;
    }
    if (error == 0 && ::link(temporary.c_str(), journal.c_str()) != 0) {
        error = errno;
        // A file system without hard links: no journal is there (undone before).
        if ((error == EPERM || error == EOPNOTSUPP) && ::rename(temporary.c_str(), journal.c_str()) == 0) {
            error = 0;
        }
    }
    removeTemporary(temporary);
    if (error != 0) {
        ::close(lock);
        lock = -1;
    }
    return error;
}

// The extensions this process has active, for a stop signal's handler: only read there.
struct ActiveExtension {
    pid_t owner;
    int fd;
    off_t oldLength;
    std::string journal;
};
std::atomic<ActiveExtension*> activeExtensions[256];

int publishActive(ActiveExtension* extension)
{
    for (std::size_t slot = 0; slot < std::size(activeExtensions); ++slot) {
        ActiveExtension* empty = nullptr;
        if (activeExtensions[slot].compare_exchange_strong(empty, extension)) {
            return static_cast<int>(slot);
        }
    }
    delete extension; // more than fit: a second stop signal leaves it to the next user
    return -1;
}

int seekThrough(void* journal, off64_t* offset, int whence)
{
    const off64_t at = ::lseek64(static_cast<ExtensionJournal*>(journal)->descriptor(), *offset, whence);
    if (at < 0) {
        return -1;
    }
    *offset = at;
    return 0;
}

int closeThrough(void*)
{
    return 0; // the descriptor is the journal's
}

} // namespace

UnfinishedExtension recoverExtension(const std::string& path)
{
    const std::string target = outputTarget(path);
    const Found found = recover(target, journalPath(target));
    tell(found.notice);
    return {found.oldLength, found.why};
}

void cutBackActiveExtensions() noexcept
{
    const pid_t self = ::getpid();
    for (std::atomic<ActiveExtension*>& slot : activeExtensions) {
        const ActiveExtension* extension = slot.load();
        if (extension != nullptr && extension->owner == self && ::ftruncate(extension->fd, extension->oldLength) == 0 &&
            ::fsync(extension->fd) == 0) {
            ::unlink(extension->journal.c_str());
        }
    }
}

ExtensionJournal::~ExtensionJournal()
{
    rollBack();
}

std::string ExtensionJournal::begin(const std::string& path, int fd)
{
    rollBack();
    const std::string target = outputTarget(path);
    const std::string journal = journalPath(target);
    for (int attempt = 0; attempt < beginAttempts; ++attempt) {
        const Found found = recover(target, journal);
        if (!found.why.empty()) {
            return found.why;
        }
        tell(found.notice);
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            return std::strerror(errno);
        }
        const JournalRecord record{static_cast<long long>(info.st_size),
                                   static_cast<unsigned long long>(info.st_dev),
                                   static_cast<unsigned long long>(info.st_ino),
                                   birthOf(fd, "", AT_EMPTY_PATH),
                                   static_cast<long>(::getpid())};
        const std::string header = headerText(record);
        const std::string text = header + stateText(info.st_size, nanoseconds(info.st_mtim), 0);
        int lock = -1;
        const int error = makeJournal(target, journal, info, text, lock);
        if (error == EEXIST) {
            continue; // another came first: look again
        }
        if (error != 0) {
            return "cannot create its extension journal in folder " + folderOf(target) + ": " + std::strerror(error);
        }
        const int file = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (file < 0) {
            const int failure = errno;
            ::unlink(journal.c_str());
            ::close(lock);
            return std::strerror(failure);
        }
        syncFolder(folderOf(journal));
        journal_ = journal;
        fd_ = file;
        lockFd_ = lock;
        oldLength_ = info.st_size;
        stateOffset_ = static_cast<long>(header.size());
        // Its record rewritten in memory: no system call for each write.
        void* mapped = ::mmap(nullptr, text.size(), PROT_READ | PROT_WRITE, MAP_SHARED, lock, 0);
        mapped_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
        mappedSize_ = text.size();
        size_ = info.st_size;
        modified_ = nanoseconds(info.st_mtim);
        slot_ = publishActive(new ActiveExtension{::getpid(), fd_, oldLength_, journal_});
        return {};
    }
    return "its extension journal " + journal + " is made by another process again and again";
}

std::FILE* ExtensionJournal::appendStream()
{
    return ::fopencookie(this, "ab", {nullptr, appendThrough, seekThrough, closeThrough});
}

ssize_t ExtensionJournal::appendThrough(void* journal, const char* data, std::size_t size)
{
    auto& self = *static_cast<ExtensionJournal*>(journal);
    self.record(size);
    std::size_t written = 0;
    int error = 0;
    while (written < size) {
        const ssize_t done = ::write(self.fd_, data + written, size - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            error = done < 0 ? errno : EIO;
            break;
        }
        written += static_cast<std::size_t>(done);
    }
    struct stat info {};
    if (::fstat(self.fd_, &info) == 0) {
        self.size_ = info.st_size;
        self.modified_ = nanoseconds(info.st_mtim);
    }
    self.record(0);
    errno = error;
    return written == 0 && error != 0 ? -1 : static_cast<ssize_t>(written);
}

void ExtensionJournal::record(std::size_t pending)
{
    const std::string text = stateText(size_, modified_, static_cast<long long>(pending));
    if (mapped_ != nullptr) {
        std::memcpy(mapped_ + stateOffset_, text.data(), text.size());
    } else {
        (void)!::pwrite(lockFd_, text.data(), text.size(), stateOffset_);
    }
}

void ExtensionJournal::finish()
{
    if (!active()) {
        return;
    }
    ::unlink(journal_.c_str());
    syncFolder(folderOf(journal_));
    close();
}

void ExtensionJournal::rollBack()
{
    if (!active()) {
        return;
    }
    if (::ftruncate(fd_, oldLength_) == 0 && ::fsync(fd_) == 0) {
        ::unlink(journal_.c_str());
        syncFolder(folderOf(journal_));
    }
    close();
}

void ExtensionJournal::close()
{
    if (slot_ >= 0) {
        delete activeExtensions[slot_].exchange(nullptr);
        slot_ = -1;
    }
    if (mapped_ != nullptr) {
        ::munmap(mapped_, mappedSize_);
        mapped_ = nullptr;
    }
    ::close(fd_);
    ::close(lockFd_);
    fd_ = -1;
    lockFd_ = -1;
    journal_.clear();
}

} // namespace tavix
