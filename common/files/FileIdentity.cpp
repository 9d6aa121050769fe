#include "common/files/FileIdentity.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tavix {

FileKey keyOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino};
}

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_mode, keyOf(info), info.st_nlink, info.st_uid, std::nullopt};
}

std::string pathOfDescriptor(int fd)
{
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof path) || path[0] != '/') {
        return "";
    }
    return std::string(path, static_cast<std::size_t>(length));
}

FolderEntry::FolderEntry(const std::string& path) : path_(path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty()) {
        error_ = ENOENT;
        return;
    }
    const std::size_t slash = folder.rfind('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (folder == "/" || last == "." || last == "..") {
        name_ = ".";
    } else {
        name_ = last;
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    }
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (folder_ < 0 || ::fstat(folder_, &info) != 0) {
        error_ = errno;
        close();
        return;
    }
    folderKey_ = keyOf(info);
}

FolderEntry::FolderEntry(int folder, std::string name, std::string path)
    : path_(std::move(path)), name_(std::move(name)), folder_(folder), error_(folder < 0 ? errno : 0)
{
    struct stat info {};
    if (folder_ >= 0 && ::fstat(folder_, &info) != 0) {
        error_ = errno;
        close();
        return;
    }
    folderKey_ = keyOf(info);
}

FolderEntry::~FolderEntry()
{
    close();
}

FolderEntry::FolderEntry(FolderEntry&& other) noexcept
    : path_(std::move(other.path_)), name_(std::move(other.name_)), folder_(std::exchange(other.folder_, -1)),
      error_(other.error_), folderKey_(other.folderKey_)
{
}

FolderEntry& FolderEntry::operator=(FolderEntry&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        name_ = std::move(other.name_);
        folder_ = std::exchange(other.folder_, -1);
        error_ = other.error_;
        folderKey_ = other.folderKey_;
    }
    return *this;
}

void FolderEntry::close()
{
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
    }
}

std::optional<FileIdentity> FolderEntry::identity() const
{
    struct stat info {};
    if (!opened()) {
        errno = error_;
        return std::nullopt;
    }
    if (::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_mode, keyOf(info), info.st_nlink, info.st_uid, folderKey_};
}

int FolderEntry::open(int flags, mode_t mode) const
{
    if (!opened()) {
        errno = error_;
        return -1;
    }
    return ::openat(folder_, name_.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
}

std::optional<FileIdentity> FolderEntry::identityOf(int fd) const
{
    std::optional<FileIdentity> identity = tavix::identityOf(fd);
    if (identity) {
        identity->folder = folderKey_;
    }
    return identity;
}

FolderEntry FolderEntry::sibling(const std::string& name, const std::string& path) const
{
    FolderEntry entry;
    entry.path_ = path;
    entry.name_ = name;
    entry.folderKey_ = folderKey_;
    entry.folder_ = opened() ? ::fcntl(folder_, F_DUPFD_CLOEXEC, 0) : -1;
    entry.error_ = entry.folder_ >= 0 ? 0 : opened() ? errno : error_;
    return entry;
}

FolderEntry entryOfDescriptor(int fd)
{
    const std::string path = pathOfDescriptor(fd);
    if (path.empty()) {
        return {};
    }
    FolderEntry entry(path);
    const std::optional<FileIdentity> named = entry.identity();
    const std::optional<FileIdentity> opened = identityOf(fd);
    if (!named || !opened || !(named->key == opened->key)) {
        return {};
    }
    return entry;
}

} // namespace tavix
