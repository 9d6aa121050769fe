#include "common/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ExtensionJournal.h"
#include "common/NameHash.h"
#include "common/StopSignals.h"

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

void installStopHandlers()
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

// The process id of a temporary name of `stem` ("<stem><pid>-<n>"); 0 for another name.
pid_t ownerOf(const std::string& name, const std::string& stem)
{
    if (name.compare(0, stem.size(), stem) != 0) {
        return 0;
    }
    const std::string rest = name.substr(stem.size());
    const std::size_t dash = rest.find('-');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) {
        return 0;
    }
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

bool isRegistered(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(registryChanges);
    return anySlot([&](std::atomic<Registered*>& slot) {
        const Registered* entry = slot.load();
        return entry != nullptr && entry->owner == ::getpid() && entry->path == path;
    });
}

// Removes the temporary at `path` when no process holds its lock any more.
bool removeIfAbandoned(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool removed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

// True when the process `owner` may still run: it answers, or its id is this process's
// and the temporary is registered here.
bool mayBeLive(pid_t owner, const std::string& path)
{
    if (owner == ::getpid()) {
        return isRegistered(path);
    }
    return ::kill(owner, 0) == 0 || errno != ESRCH;
}

} // namespace

void registerTemporary(const std::string& path)
{
    installStopHandlers();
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
    static std::atomic<unsigned> counter{0};
    const std::string stem =
        (fs::path(folderOf(target)) / temporaryStem(target)).string() + std::to_string(::getpid()) + "-";
    const StopSignalsHeld held; // while the temporary is made and registered
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        path = stem + std::to_string(counter++);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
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

void removeTemporary(const std::string& path)
{
    ::unlink(path.c_str());
    forgetTemporary(path);
}

void removeTemporaryFiles() noexcept
{
    const pid_t self = ::getpid();
    anySlot([self](std::atomic<Registered*>& slot) {
        const Registered* entry = slot.load();
        if (entry != nullptr && entry->owner == self) {
            ::unlink(entry->path.c_str());
        }
        return false;
    });
}

int removeLeftoverTemporaries(const std::string& target)
{
    const fs::path folder = folderOf(target);
    const std::string stem = temporaryStem(target);
    int removed = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const pid_t owner = ownerOf(entry.path().filename().string(), stem);
        if (owner != 0 && !mayBeLive(owner, entry.path().string()) && removeIfAbandoned(entry.path())) {
            ++removed;
        }
    }
    return removed;
}

} // namespace tavix
