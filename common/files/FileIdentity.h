#pragma once
// What a file is, read from an open descriptor, never from a name checked and opened
// again: its type and permissions, device and inode, link count, owner, and the device and
// inode of the folder it was opened through.
//
// A FolderEntry opens the folder of a path first (O_PATH, links in the folder part
// followed) and finds the last name in that folder without following a link, so that the
// folder that is checked is the folder the file is opened, made or looked at in.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace tavix {

// A file system object: device and inode.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileKey& other) const { return device == other.device && inode == other.inode; }
    bool operator<(const FileKey& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

struct FileKeyHash {
    std::size_t operator()(const FileKey& key) const
    {
        return std::hash<unsigned long long>()((static_cast<unsigned long long>(key.device) << 32) ^ key.inode);
    }
};

FileKey keyOf(const struct stat& info);

struct FileIdentity {
    mode_t mode = 0; // type and permissions
    FileKey key;
    nlink_t links = 0;
    uid_t owner = 0;
    std::optional<FileKey> folder; // when opened through a folder descriptor

    bool isRegular() const { return S_ISREG(mode); }
    bool isFolder() const { return S_ISDIR(mode); }
};

// What the open descriptor `fd` is; none (errno set) when it cannot be read.
std::optional<FileIdentity> identityOf(int fd);

// The path the kernel gives an open descriptor (/proc/self/fd/N); empty when it has none
// that names a file (a pipe, a socket) or the file was removed.
std::string pathOfDescriptor(int fd);

// A name in a folder that is held open. Move-only; the folder is closed with it.
class FolderEntry {
public:
    FolderEntry() = default;
    // Opens the folder of `path` (a trailing "/", "." or ".." names the folder itself, whose
    // name in it is then "."). opened() is false, with error(), when the folder cannot be.
    explicit FolderEntry(const std::string& path);
    // The name `name` (`path` as shown) in the folder open on `folder` (any descriptor of it,
    // O_PATH too), taken over; -1 (errno set) gives one not opened().
    FolderEntry(int folder, std::string name, std::string path);
    ~FolderEntry();
    FolderEntry(FolderEntry&& other) noexcept;
    FolderEntry& operator=(FolderEntry&& other) noexcept;
    FolderEntry(const FolderEntry&) = delete;
    FolderEntry& operator=(const FolderEntry&) = delete;

    bool opened() const { return folder_ >= 0; }
    int error() const { return error_; }
    int folder() const { return folder_; }
    const FileKey& folderKey() const { return folderKey_; }
    const std::string& path() const { return path_; } // as given
    const std::string& name() const { return name_; }

    // What is at the name now, a link not followed; none with errno (ENOENT: nothing).
    std::optional<FileIdentity> identity() const;
    // Opens the name in the folder, never through a link (O_NOFOLLOW, O_CLOEXEC and
    // O_NOCTTY added): a descriptor, or -1 with errno.
    int open(int flags, mode_t mode = 0) const;
    // What the descriptor `fd`, opened by open(), is, with this folder.
    std::optional<FileIdentity> identityOf(int fd) const;
    // Another name in the same open folder (not opened() when the folder cannot be held).
    FolderEntry sibling(const std::string& name, const std::string& path) const;

private:
    void close();

    std::string path_;
    std::string name_;
    int folder_ = -1;
    int error_ = 0;
    FileKey folderKey_;
};

// The entry by which the kernel names the file the descriptor `fd` is; not opened() when it
// has no such name, or the name now leads to another file.
FolderEntry entryOfDescriptor(int fd);

} // namespace tavix
