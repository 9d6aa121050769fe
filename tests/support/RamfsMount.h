#pragma once
// A file system that keeps no extended attributes, for the paths taken without them: ramfs
// mounted in a mount namespace of the calling process's own, which the programs it starts
// share. Root only.
#include <sched.h>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace tavix::test {

// Mounts ramfs at the folder `at`: empty, or why no such file system can be had here (to skip).
inline std::string mountRamfs(const std::filesystem::path& at) {
    if (::geteuid() != 0) return "needs root to mount a file system";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make a mount namespace: ") + std::strerror(errno);
    if (::mount("tavix", at.c_str(), "ramfs", 0, nullptr) != 0)
        return std::string("cannot mount ramfs: ") + std::strerror(errno);
    if (::setxattr(at.c_str(), "user.tavix.probe", "x", 1, 0) == 0) {
        ::umount2(at.c_str(), MNT_DETACH);
        return "ramfs keeps extended attributes here";
    }
    return "";
}

// ramfs mounted at a folder (mountRamfs) for as long as this lives.
class RamfsMount {
public:
    explicit RamfsMount(std::filesystem::path at) : at_(std::move(at)), cannot_(mountRamfs(at_)) {}
    ~RamfsMount() {
        if (mounted()) ::umount2(at_.c_str(), MNT_DETACH);
    }
    RamfsMount(RamfsMount&& other) noexcept : at_(std::move(other.at_)), cannot_(std::move(other.cannot_)) {
        other.at_.clear();
    }
    RamfsMount& operator=(RamfsMount&&) = delete;
    RamfsMount(const RamfsMount&) = delete;
    RamfsMount& operator=(const RamfsMount&) = delete;

    bool mounted() const { return !at_.empty() && cannot_.empty(); }
    // Why it is not mounted (to skip); empty when it is.
    const std::string& cannot() const { return cannot_; }

private:
    std::filesystem::path at_;
    std::string cannot_;
};

} // namespace tavix::test
