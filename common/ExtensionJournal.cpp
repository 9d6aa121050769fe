#include "common/ExtensionJournal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/CommittedFile.h"
#include "common/TemporaryFiles.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr const char* journalSuffix = ".tavix-extension";
// A journal whose owner has ended may be held a moment by a process undoing it.
constexpr int lockPolls = 500;
constexpr useconds_t lockPollMicroseconds = 10000;
constexpr int maxAttempts = 100;

struct JournalRecord {
    long long length = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long born = 0; // the file's birth time in ns; 0 when the file system keeps none
    long owner = 0;
};

// The birth time of the file open on `fd` in ns; 0 when unknown.
unsigned long long birthOf(int fd)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0) {
        return 0;
    }
    return static_cast<unsigned long long>(info.stx_btime.tv_sec) * 1000000000ULL + info.stx_btime.tv_nsec;
}

std::string journalPath(const std::string& target)
{
    return (fs::path(folderOf(target)) / ("." + fs::path(target).filename().string() + journalSuffix)).string();
}

std::string recordText(const JournalRecord& record)
{
    char text[160];
    std::snprintf(text, sizeof text, "tavix extension\nlength %lld\ndevice %llu\ninode %llu\nborn %llu\nowner %ld\n",
                  record.length, record.device, record.inode, record.born, record.owner);
    return text;
}

// The record of the journal open on `fd`; length -1 when it holds none.
JournalRecord readRecord(int fd)
{
    char text[256];
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    JournalRecord record;
    if (got <= 0) {
        return {};
    }
    text[got] = '\0';
    int used = 0;
    const int fields =
        std::sscanf(text, "tavix extension\nlength %lld\ndevice %llu\ninode %llu\nborn %llu\nowner %ld\n%n",
                    &record.length, &record.device, &record.inode, &record.born, &record.owner, &used);
    return fields == 5 && used == got && record.length >= 0 ? record : JournalRecord{};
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

// The journal at `journal` opened with its record, and flocked unless `live` (its owner
// extends): the descriptor, or -1 when there is none.
int holdJournal(const std::string& journal, JournalRecord& record, bool& live)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        record = readRecord(fd);
        if (!lockJournal(fd, record.owner)) {
            live = true;
            return fd;
        }
        // Held: still the journal of that name, not one undone and removed meanwhile?
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(journal.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            live = false;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// Whether the file open on `fd` is the journal's: a file made since may have its inode.
bool sameFile(int fd, const struct stat& info, const JournalRecord& record)
{
    const unsigned long long born = birthOf(fd);
    return static_cast<unsigned long long>(info.st_dev) == record.device &&
           static_cast<unsigned long long>(info.st_ino) == record.inode &&
           (born == 0 || record.born == 0 || born == record.born);
}

// Cuts `target` back to the journal's length (unless the journal names another file, or
// a shorter one, or what is there is no regular file) and removes the journal.
UnfinishedExtension undo(const std::string& target, const std::string& journal, const JournalRecord& record)
{
    const auto failure = [&](int error) {
        return UnfinishedExtension{static_cast<long>(record.length),
                                   "cannot undo its unfinished extension: " + std::string(std::strerror(error))};
    };
    struct stat named {};
    if (record.length >= 0 && ::stat(target.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return failure(errno);
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && sameFile(fd, info, record) &&
            info.st_size >= record.length &&
            (::ftruncate(fd, static_cast<off_t>(record.length)) != 0 || ::fsync(fd) != 0)) {
            const int error = errno;
            ::close(fd);
            return failure(error);
        }
        ::close(fd);
    }
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) {
        return failure(errno);
    }
    syncFolder(folderOf(journal));
    return {};
}

} // namespace

UnfinishedExtension recoverExtension(const std::string& path)
{
    const std::string target = outputTarget(path);
    const std::string journal = journalPath(target);
    JournalRecord record;
    bool live = false;
    const int fd = holdJournal(journal, record, live);
    if (fd < 0) {
        return {};
    }
    UnfinishedExtension result;
    if (live) {
        result = {static_cast<long>(record.length), "it is being extended by process " + std::to_string(record.owner)};
    } else {
        result = undo(target, journal, record);
    }
    ::close(fd);
    return result;
}

ExtensionJournal::~ExtensionJournal()
{
    rollBack();
}

std::string ExtensionJournal::begin(const std::string& path, int fd)
{
    rollBack();
    const UnfinishedExtension pending = recoverExtension(path);
    if (pending.oldLength >= 0) {
        return pending.why;
    }
    const std::string target = outputTarget(path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::strerror(errno);
    }
    const JournalRecord record{static_cast<long long>(info.st_size), static_cast<unsigned long long>(info.st_dev),
                               static_cast<unsigned long long>(info.st_ino), birthOf(fd), static_cast<long>(::getpid())};
    const int file = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (file < 0) {
        return std::strerror(errno);
    }
    // The journal is written whole under its flock, then linked into place.
    std::string temporary;
    const int lock = createTemporaryBeside(target, temporary);
    int error = lock < 0 ? errno : 0;
    if (error == 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
    }
    const std::string text = recordText(record);
    if (error == 0) {
        error = writeAll(lock, text.data(), text.size());
    }
    if (error == 0 && ::fsync(lock) != 0) {
        error = errno;
    }
    const std::string journal = journalPath(target);
    if (error == 0 && ::link(temporary.c_str(), journal.c_str()) != 0) {
        error = errno;
        // A file system without hard links: no journal is there (undone above).
        if ((error == EPERM || error == EOPNOTSUPP) && ::rename(temporary.c_str(), journal.c_str()) == 0) {
            error = 0;
        }
    }
    if (!temporary.empty()) {
        removeTemporary(temporary);
    }
    if (error != 0) {
        ::close(file);
        if (lock >= 0) {
            ::close(lock);
        }
        return error == EEXIST ? "it is being extended by another process" : std::strerror(error);
    }
    syncFolder(folderOf(journal));
    journal_ = journal;
    fd_ = file;
    lockFd_ = lock;
    oldLength_ = info.st_size;
    return {};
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
    ::close(fd_);
    ::close(lockFd_);
    fd_ = -1;
    lockFd_ = -1;
    journal_.clear();
}

} // namespace tavix
