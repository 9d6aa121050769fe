#include "common/files/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "common/NameHash.h"
#include "common/files/Extension.h"
#include "common/files/StopSignals.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view marker = ".tavix-";
constexpr int maxAttempts = 100;
constexpr std::size_t maxNameBytes = 255;
// What follows the marker: "<pid>-<n>", each at most 10 digits.
constexpr std::size_t numberBytes = 21;
// What a long name keeps of itself before its hash.
constexpr std::size_t keptNameBytes = 64;
// The mark a temporary carries on itself: "<pid>/<name>", the process that made it and the
// name it was made under.
constexpr const char* markAttribute = "user.tavix.temporary";

// The registered temporaries, each with the process that made it (a child made by fork
// leaves its parent's alone), in chunks of slots chained as they fill. A chunk is never
// freed, so a signal handler can walk the chain while another chunk is appended; the
// handler only reads it.
struct Registered {
    pid_t owner;
    std::string path;
};
struct Chunk {
    std::atomic<Registered*> slots[64]{};
    std::atomic<Chunk*> next{nullptr};
};
Chunk firstChunk;
// Serialises the registry's changes and lookups between threads (never taken by the handler).
std::mutex registryChanges;

// Calls `visit` with each slot, in every chunk appended so far, until it returns true:
// true then. Async-signal-safe.
template <typename Visit>
bool anySlot(Visit visit)
{
    for (Chunk* chunk = &firstChunk; chunk != nullptr; chunk = chunk->next.load()) {
        for (std::atomic<Registered*>& slot : chunk->slots) {
            if (visit(slot)) {
                return true;
            }
        }
    }
    return false;
}

// The chunk after `chunk`, appended when there is none yet.
Chunk* nextChunk(Chunk* chunk)
{
    Chunk* next = chunk->next.load();
    if (next == nullptr) {
        auto* appended = new Chunk;
        if (chunk->next.compare_exchange_strong(next, appended)) {
            return appended;
        }
        delete appended; // another thread appended one first: `next` is that one
    }
    return next;
}

void onStopSignal(int signal)
{
    const int saved = errno;
    cutBackActiveExtensions();
    removeTemporaryFiles();
    errno = saved;
    // The action is the default again (SA_RESETHAND): the signal ends the process once
    // this handler returns.
    ::raise(signal);
}

} // namespace

void installStopSignalHandlers()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : kStopSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
                current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = onStopSignal;
            action.sa_flags = SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

namespace {

// ".<name>.tavix-"; for a name too long to be followed by the marker and the numbers
// within one file name, ".<its first bytes>-<hash of it>.tavix-".
std::string temporaryStem(const fs::path& target)
{
    const std::string name = target.filename().string();
    if (1 + name.size() + marker.size() + numberBytes <= maxNameBytes) {
        return "." + name + std::string(marker);
    }
    std::size_t kept = keptNameBytes;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
        --kept; // whole UTF-8 characters
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(nameHash(name)));
    return "." + name.substr(0, kept) + "-" + hash + std::string(marker);
}

// A name of the temporary form ".<name>.tavix-<pid>-<n>": its process id and the length of
// its stem (".<name>.tavix-"); a pid of 0 for any other name. Read from the end.
struct TemporaryName {
    pid_t owner = 0;
    std::size_t stemLength = 0;
};

TemporaryName temporaryName(std::string_view name)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The start of the 1 to 10 digits that end at `end`; npos for none or more.
    const auto digitsBefore = [&](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && isDigit(name[start - 1])) {
            --start;
        }
        return start == end || end - start > 10 ? std::string_view::npos : start;
    };
    const std::size_t counter = digitsBefore(name.size());
    if (counter == std::string_view::npos || counter == 0 || name[counter - 1] != '-') {
        return {};
    }
    const std::size_t pid = digitsBefore(counter - 1);
    // At least ".x" before the marker.
    if (pid == std::string_view::npos || pid < marker.size() + 2 || name[0] != '.' ||
        name.substr(pid - marker.size(), marker.size()) != marker) {
        return {};
    }
    long long number = 0;
    for (std::size_t at = pid; at < counter - 1; ++at) {
        number = number * 10 + (name[at] - '0');
    }
    if (number <= 0 || number > INT32_MAX) {
        return {};
    }
    return {static_cast<pid_t>(number), pid};
}

// True when this process registered a temporary named `name` (in any folder: the counter
// in the name is the process's own).
bool isRegistered(std::string_view name)
{
    const std::lock_guard<std::mutex> lock(registryChanges);
    return anySlot([&](std::atomic<Registered*>& slot) {
        const Registered* entry = slot.load();
        if (entry == nullptr || entry->owner != ::getpid()) {
            return false;
        }
        const std::string_view path = entry->path;
        return path.size() >= name.size() && path.substr(path.size() - name.size()) == name &&
               (path.size() == name.size() || path[path.size() - name.size() - 1] == '/');
    });
}

// True when the process `owner` of the temporary `name` may still run: it answers, or its
// id is this process's and the temporary is registered here.
bool mayBeLive(pid_t owner, std::string_view name)
{
    if (owner == ::getpid()) {
        return isRegistered(name);
    }
    return ::kill(owner, 0) == 0 || errno != ESRCH;
}

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::string markOf(pid_t owner, std::string_view name)
{
    return std::to_string(owner) + "/" + std::string(name);
}

// True when the file open on `fd` carries the mark of the temporary `name` made by `owner`.
bool carriesMark(int fd, pid_t owner, std::string_view name)
{
    char mark[maxNameBytes + 16];
    const ssize_t length = ::fgetxattr(fd, markAttribute, mark, sizeof mark);
    return length > 0 && std::string_view(mark, static_cast<std::size_t>(length)) == markOf(owner, name);
}

// True when the file system of the file open on `fd` keeps no user extended attributes: no
// file there carries a mark.
bool keepsNoMarks(int fd)
{
    return ::fgetxattr(fd, markAttribute, nullptr, 0) < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP);
}

// What became of a file at a temporary's name.
enum class Leftover {
    Removed,
    Kept,
    Unproved // on a file system without marks, one that only its own target's writer removes
};

// Removes `name`, in the folder open on `folder`, when what is opened there proves it the
// temporary of the dead process `owner`: a regular file of this user (or of another, in a
// folder others write), with one name unless
// `ofTarget` (a temporary of the target being written, `name` of its stem) allows more, that
// carries the mark of that name and process, or, on a file system that keeps no marks, is of
// the target being written (this user's); that no process holds locked any more, and is
// still the file at that name. Anything else is kept: unproved, when only its own target's
// writer may remove it.
Leftover removeIfAbandoned(int folder, const char* name, pid_t owner, bool ofTarget)
{
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        return Leftover::Kept;
    }
    // Only a regular file is opened (never a device or a link).
    if (!S_ISREG(named.st_mode)) {
        return Leftover::Kept;
    }
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return Leftover::Kept;
    }
    struct stat opened {};
    Leftover left = Leftover::Kept;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        // Another user's only in a folder others write, by its mark, which only a writer of
        // the file sets.
        const bool own = opened.st_uid == ::geteuid();
        struct stat place {};
        const bool shared = ::fstat(folder, &place) == 0 && (place.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool markless = own && keepsNoMarks(fd);
        const bool proved = ((own || shared) && carriesMark(fd, owner, name)) || (ofTarget && markless);
        struct stat now {};
        if (proved && (opened.st_nlink == 1 || ofTarget)) {
            left = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                           sameFile(now, opened) && ::unlinkat(folder, name, 0) == 0
                       ? Leftover::Removed
                       : Leftover::Kept;
        } else if (!ofTarget && markless && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            left = Leftover::Unproved;
        }
    }
    ::close(fd);
    return left;
}

// Says on standard error (standard output may be a tool's output) that `name` in `folder`,
// left by the dead process `owner`, is kept for want of a mark.
void nameUnproved(const std::string& folder, std::string_view name, pid_t owner)
{
    std::fflush(stdout);
    std::fprintf(stderr,
                 "TAVIX: %s, left by process %d that has ended, is kept: this file system keeps no mark that "
                 "proves it a temporary; the next write of its own file removes it\n",
                 (fs::path(folder) / std::string(name)).c_str(), static_cast<int>(owner));
    std::fflush(stderr);
}

// The folders this process has looked through, each kept open so that no other folder
// takes its device and inode meanwhile, with the dead writers' temporaries kept there that
// only their own target's writer removes (twins, and on a file system without marks every
// one): a later OPEN looks among them, never through the folder again. The oldest is
// forgotten beyond a few.
struct Folder {
    int fd = -1;
    struct stat info {};
    std::vector<std::string> kept;
};
struct LookedThrough {
    std::mutex changes;
    pid_t process = 0; // a child made by fork looks for itself
    std::deque<Folder> folders;
};
constexpr std::size_t rememberedFolders = 64;

// Removes the leftovers of dead writers in `folder` (named `folderName`): of any target when
// the leftover has one name and its mark, of `stem`'s target whatever its names (a twin: a
// second name of its target's file) and, on a file system without marks, without one. The
// others are remembered, those that only lack a mark named. The folder is read raw: only the
// names of the temporary form are opened; the number removed.
int removeLeftoversIn(Folder& folder, const std::string& folderName, std::string_view stem)
{
    struct DirectoryEntry { // the kernel's linux_dirent64
        ino64_t inode;
        off64_t offset;
        unsigned short length;
        unsigned char type;
        char name[];
    };
    constexpr std::size_t bufferSize = 1 << 16;
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);
    int removed = 0;
    for (;;) {
        const long got = ::syscall(SYS_getdents64, folder.fd, buffer.get(), bufferSize);
        if (got <= 0) {
            return removed;
        }
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer.get() + at);
            at += entry->length;
            if (entry->name[0] != '.' ||
                (entry->type != DT_REG && entry->type != DT_DIR && entry->type != DT_UNKNOWN)) {
                continue;
            }
            const std::string_view name = entry->name;
            const TemporaryName temporary = temporaryName(name);
            if (temporary.owner == 0 || mayBeLive(temporary.owner, name)) {
                continue;
            }
            const bool ofStem = name.substr(0, temporary.stemLength) == stem;
            switch (removeIfAbandoned(folder.fd, entry->name, temporary.owner, ofStem)) {
            case Leftover::Removed:
                ++removed;
                break;
            case Leftover::Unproved:
                nameUnproved(folderName, name, temporary.owner);
                folder.kept.emplace_back(name);
                break;
            case Leftover::Kept:
                folder.kept.emplace_back(name);
                break;
            }
        }
    }
}

// Removes the leftovers of `stem`'s target among those a look through `folder` kept: what an
// OPEN costs does not grow with the folder.
int removeKeptOf(Folder& folder, std::string_view stem)
{
    int removed = 0;
    std::erase_if(folder.kept, [&](const std::string& name) {
        const TemporaryName temporary = temporaryName(name);
        if (name.compare(0, temporary.stemLength, stem) != 0 || mayBeLive(temporary.owner, name)) {
            return false;
        }
        const bool gone = removeIfAbandoned(folder.fd, name.c_str(), temporary.owner, true) == Leftover::Removed;
        removed += gone ? 1 : 0;
        return gone;
    });
    return removed;
}

LookedThrough& lookedThrough()
{
    static LookedThrough* folders = new LookedThrough; // outlives every static that writes a file
    return *folders;
}

// The folder open on `fd` as looked through before (`fd` is then not kept), else null and
// remembered as looked through (the descriptor kept) in `now`.
Folder* lookedThroughBefore(LookedThrough& done, int fd, const struct stat& folder, Folder*& now)
{
    if (done.process != ::getpid()) {
        for (const Folder& kept : done.folders) {
            ::close(kept.fd);
        }
        done.folders.clear();
        done.process = ::getpid();
    }
    for (Folder& kept : done.folders) {
        if (sameFile(kept.info, folder)) {
            return &kept;
        }
    }
    if (done.folders.size() == rememberedFolders) {
        ::close(done.folders.front().fd);
        done.folders.pop_front();
    }
    done.folders.push_back(Folder{fd, folder, {}});
    now = &done.folders.back();
    return nullptr;
}

} // namespace

void registerTemporary(const std::string& path)
{
    installStopSignalHandlers();
    auto* entry = new Registered{::getpid(), path};
    const std::lock_guard<std::mutex> lock(registryChanges);
    for (Chunk* chunk = &firstChunk;; chunk = nextChunk(chunk)) {
        for (std::atomic<Registered*>& slot : chunk->slots) {
            Registered* empty = nullptr;
            if (slot.compare_exchange_strong(empty, entry)) {
                return;
            }
        }
    }
}

std::string folderOf(const std::string& path)
{
    const fs::path name(path);
    return name.has_parent_path() ? name.parent_path().string() : ".";
}

int createTemporaryBeside(const std::string& target, std::string& path, mode_t mode)
{
    const int folder = ::open(folderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return -1;
    }
    const int fd = createTemporaryIn(folder, target, path, mode);
    const int error = errno;
    ::close(folder);
    errno = error;
    return fd;
}

int createTemporaryIn(int folder, const std::string& target, std::string& path, mode_t mode)
{
    static std::atomic<unsigned> counter{0};
    const std::string stem = temporaryStem(target) + std::to_string(::getpid()) + "-";
    const fs::path in(folderOf(target));
    std::string name;
    // The next name to try, `path` its path.
    const auto next = [&] {
        name = stem + std::to_string(counter++);
        path = (in / name).string();
    };
    const StopSignalsHeld held; // while the temporary is made and registered
    // Marked before it has a name, where the file system makes files without one: no kill
    // leaves a temporary without its mark.
    const int unnamed = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (unnamed >= 0) {
        ::fchmod(unnamed, mode); // `mode` whatever the umask, before it is found
        ::flock(unnamed, LOCK_EX | LOCK_NB);
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        for (int attempt = 0; attempt < maxAttempts; ++attempt) {
            next();
            markTemporary(unnamed, path);
            if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                registerTemporary(path);
                return unnamed;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        ::close(unnamed); // made by name below, or failing as it fails there
    }
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        next();
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            markTemporary(fd, path);
            registerTemporary(path);
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int error = errno;
    path.clear();
    errno = error;
    return -1;
}

void markTemporary(int fd, const std::string& path)
{
    const std::string mark = markOf(::getpid(), fs::path(path).filename().string());
    ::fsetxattr(fd, markAttribute, mark.data(), mark.size(), 0);
}

void unmarkTemporary(int fd)
{
    ::fremovexattr(fd, markAttribute);
}

void forgetTemporary(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(registryChanges);
    anySlot([&](std::atomic<Registered*>& slot) {
        Registered* entry = slot.load();
        if (entry == nullptr || entry->path != path || !slot.compare_exchange_strong(entry, nullptr)) {
            return false;
        }
        delete entry;
        return true;
    });
}

namespace {

// What removeLeftoverTemporaries does, in the folder open at `fd` (taken; -1: nothing there).
int removeLeftoversOf(int fd, const std::string& target)
{
    struct stat folder {};
    if (fd < 0 || ::fstat(fd, &folder) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return 0;
    }
    // A target's own leftovers that only its writer removes (a twin: one of its names; one
    // without a mark) are looked for each time, among those the one look through kept.
    const std::string stem = temporaryStem(target);
    LookedThrough& done = lookedThrough();
    const std::lock_guard<std::mutex> lock(done.changes);
    Folder* now = nullptr;
    Folder* before = lookedThroughBefore(done, fd, folder, now);
    if (before == nullptr) {
        return removeLeftoversIn(*now, folderOf(target), stem);
    }
    ::close(fd);
    return removeKeptOf(*before, stem);
}

} // namespace

void removeTemporary(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno == EISDIR) {
        ::rmdir(path.c_str());
    }
    forgetTemporary(path);
}

void removeTemporaryFiles() noexcept
{
    const pid_t self = ::getpid();
    bool folders = false;
    anySlot([self, &folders](std::atomic<Registered*>& slot) {
        const Registered* entry = slot.load();
        if (entry != nullptr && entry->owner == self && ::unlink(entry->path.c_str()) != 0 && errno == EISDIR) {
            folders = true;
        }
        return false;
    });
    if (!folders) {
        return;
    }
    // The folders once the files in them are gone.
    anySlot([self](std::atomic<Registered*>& slot) {
        const Registered* entry = slot.load();
        if (entry != nullptr && entry->owner == self) {
            ::rmdir(entry->path.c_str());
        }
        return false;
    });
}

int removeLeftoverFoldersAt(int fd, const std::string& target)
{
    removeLeftoverTemporariesAt(fd, target); // the folder looked through, its dead writers' names kept
    const std::string stem = temporaryStem(target);
    LookedThrough& done = lookedThrough();
    const std::lock_guard<std::mutex> lock(done.changes);
    struct stat folder {};
    const bool opened = fd >= 0 && ::fstat(fd, &folder) == 0;
    int removed = 0;
    for (Folder& kept : done.folders) {
        if (!opened || !sameFile(kept.info, folder)) {
            continue;
        }
        std::erase_if(kept.kept, [&](const std::string& name) {
            const TemporaryName temporary = temporaryName(name);
            struct stat there {};
            // Only an empty folder goes: nothing was put in one that never had its name.
            const bool gone = name.compare(0, temporary.stemLength, stem) == 0 && !mayBeLive(temporary.owner, name) &&
                              ::fstatat(kept.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISDIR(there.st_mode) && ::unlinkat(kept.fd, name.c_str(), AT_REMOVEDIR) == 0;
            removed += gone ? 1 : 0;
            return gone;
        });
    }
    return removed;
}

int removeLeftoverTemporaries(const std::string& target)
{
    return removeLeftoversOf(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), target);
}

int removeLeftoverTemporariesAt(int folder, const std::string& target)
{
    return removeLeftoversOf(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), target);
}

} // namespace tavix
