#include "common/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr const char* marker = ".tavix-";
constexpr int maxAttempts = 100;

// The registered temporaries, each with the process that made it (a child made by fork
// leaves its parent's alone). A signal handler only reads the table.
struct Registered {
    pid_t owner;
    std::string path;
};
std::atomic<Registered*> slots[256];

void onStopSignal(int signal)
{
    const int saved = errno;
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
        for (const int signal : stopSignals) {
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

// Blocks the stop signals while a temporary is made and registered.
class StopSignalsBlocked {
public:
    StopSignalsBlocked()
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : stopSignals) {
            sigaddset(&blocked, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~StopSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

std::string temporaryStem(const fs::path& target)
{
    return "." + target.filename().string() + marker;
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

} // namespace

void registerTemporary(const std::string& path)
{
    installStopHandlers();
    auto* entry = new Registered{::getpid(), path};
    for (std::atomic<Registered*>& slot : slots) {
        Registered* empty = nullptr;
        if (slot.compare_exchange_strong(empty, entry)) {
            return;
        }
    }
    delete entry; // table full: removed only when abandoned
}

std::string folderOf(const std::string& path)
{
    const fs::path name(path);
    return name.has_parent_path() ? name.parent_path().string() : ".";
}

int createTemporaryBeside(const std::string& target, std::string& path)
{
    static std::atomic<unsigned> counter{0};
    const std::string stem =
        (fs::path(folderOf(target)) / temporaryStem(target)).string() + std::to_string(::getpid()) + "-";
    const StopSignalsBlocked blocked;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        path = stem + std::to_string(counter++);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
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
    for (std::atomic<Registered*>& slot : slots) {
        Registered* entry = slot.load();
        if (entry != nullptr && entry->path == path && slot.compare_exchange_strong(entry, nullptr)) {
            delete entry;
            return;
        }
    }
}

void removeTemporary(const std::string& path)
{
    ::unlink(path.c_str());
    forgetTemporary(path);
}

void removeTemporaryFiles() noexcept
{
    const pid_t self = ::getpid();
    for (const std::atomic<Registered*>& slot : slots) {
        const Registered* entry = slot.load();
        if (entry != nullptr && entry->owner == self) {
            ::unlink(entry->path.c_str());
        }
    }
}

int removeLeftoverTemporaries(const std::string& target)
{
    const fs::path folder = folderOf(target);
    const std::string stem = temporaryStem(target);
    int removed = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const pid_t owner = ownerOf(entry.path().filename().string(), stem);
        if (owner != 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH &&
            fs::remove(entry.path(), error)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace tavix
