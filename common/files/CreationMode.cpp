#include "common/files/CreationMode.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ProcessStatus.h"
#include "common/files/CommittedFile.h"
#include "common/files/DataSetMark.h"
#include "common/files/TemporaryFiles.h"

namespace tavix {

namespace {

// Times a file missing at a name, and found there when made, is opened again.
constexpr int openAttempts = 8;

// The process's umask, read without changing it where the kernel tells it (another thread
// may be making a file meanwhile).
mode_t umaskOfProcess()
{
    if (const std::optional<std::string> value = processStatusField("Umask")) {
        char* end = nullptr;
        const unsigned long mask = std::strtoul(value->c_str(), &end, 8);
        if (end != value->c_str()) {
            return static_cast<mode_t>(mask);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The mode of the open folder `folder` when it is shared by a group (setgid and writable
// by its group); none else.
bool sharedFolderMode(int folder, mode_t& mode)
{
    struct stat info {};
    if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    mode = info.st_mode;
    return (mode & S_ISGID) != 0 && (mode & S_IWGRP) != 0;
}

bool sharedFolder(int folder)
{
    mode_t mode = 0;
    return sharedFolderMode(folder, mode);
}

// A name for a folder in the making beside `name`, of the temporaries' form.
std::string temporaryFolderName(const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    return "." + name.substr(0, 200) + ".tavix-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
}

// Gives the name `name` in `folder` to the file open on `fd`, made without one: 0, or the
// errno of the failure (EEXIST when something is at the name).
int linkUnnamed(int fd, int folder, const std::string& name)
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Makes the file at the entry's name under a temporary name beside it, given `mode` (and the
// mark of the data at `markedAs`, when given), then renamed to its own: 0, or the errno of the
// failure.
int makeFileNamedLater(const FolderEntry& entry, mode_t mode, const std::string& markedAs)
{
    std::string temporary;
    const int fd = createTemporaryBeside(entry.path(), temporary, 0600);
    if (fd < 0) {
        return errno;
    }
    ::fchmod(fd, mode);
    if (!markedAs.empty()) {
        markDataSetData(fd, markedAs);
    }
    const std::string name = temporary.substr(temporary.rfind('/') + 1);
    const int error = renameNoReplaceAt(entry.folder(), name.c_str(), entry.folder(), entry.name().c_str());
    if (error == 0) {
        unmarkTemporary(fd);
    }
    ::close(fd);
    if (error == 0) {
        forgetTemporary(temporary);
    } else {
        removeTemporary(temporary);
    }
    return error;
}

// Makes the file at the entry's name without a name first: made with `creation` (less the
// umask), given `mode` unless 0, marked as the data at `markedAs` when given, then linked at
// its name: 0, or the errno of the failure (EEXIST when something is at the name).
int makeFileUnnamed(const FolderEntry& entry, mode_t creation, mode_t mode, const std::string& markedAs)
{
    const int fd = ::openat(entry.folder(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, creation);
    const mode_t named = mode != 0 ? mode : umaskFileMode();
    if (fd < 0) {
        // A file system (or kernel) that makes no file without a name: a temporary name then.
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? makeFileNamedLater(entry, named, markedAs)
                                                                         : errno;
    }
    if (mode != 0) {
        ::fchmod(fd, mode);
    }
    if (!markedAs.empty()) {
        markDataSetData(fd, markedAs);
    }
    const int error = linkUnnamed(fd, entry.folder(), entry.name());
    ::close(fd);
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        return makeFileNamedLater(entry, named, markedAs); // no /proc to name the file by
    }
    return error;
}

// Gives the folder `name`, just made private in the shared folder `folder`, the mode made
// there; a file system that keeps no permissions is no failure.
void giveFolderMode(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, folderModeIn(folder));
        ::close(fd);
    }
}

} // namespace

mode_t umaskFileMode()
{
    return 0666 & ~umaskOfProcess();
}

mode_t fileModeIn(int folder)
{
    mode_t shared = 0;
    return sharedFolderMode(folder, shared) ? 0600 | (shared & 0066) : umaskFileMode();
}

mode_t folderModeIn(int folder)
{
    mode_t shared = 0;
    return sharedFolderMode(folder, shared) ? S_ISGID | 0700 | (shared & (S_ISVTX | 0077))
                                            : 0777 & ~umaskOfProcess();
}

int makeFileWithMode(const FolderEntry& entry, mode_t mode)
{
    return makeFileUnnamed(entry, 0600, mode, "");
}

int makeFileIn(const FolderEntry& entry)
{
    if (sharedFolder(entry.folder())) {
        return makeFileWithMode(entry, fileModeIn(entry.folder()));
    }
    // The umask (or the folder's default ACL) gives its mode as it is made.
    const int fd = entry.open(O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        return errno;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

int makeMarkedFileIn(const FolderEntry& entry, const std::string& markedAs)
{
    // Private until it has the mode of a shared folder; elsewhere the umask (or the folder's
    // default ACL) gives its mode as it is made.
    return sharedFolder(entry.folder()) ? makeFileUnnamed(entry, 0600, fileModeIn(entry.folder()), markedAs)
                                        : makeFileUnnamed(entry, 0666, 0, markedAs);
}

int openMakingIn(const FolderEntry& entry, int flags)
{
    const int existing = flags & ~(O_CREAT | O_EXCL);
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        const int fd = entry.open(existing);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        if (const int error = makeFileIn(entry); error != 0 && error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST; // made and removed by others each time between the two opens
    return -1;
}

int makeFolder(const std::string& path)
{
    const FolderEntry entry(path);
    if (!entry.opened()) {
        return entry.error();
    }
    const int folder = entry.folder();
    const char* name = entry.name().c_str();
    struct stat there {};
    if (::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (!sharedFolder(folder)) {
        return ::mkdirat(folder, name, 0777) == 0 ? 0 : errno;
    }
    const std::string temporary = temporaryFolderName(entry.name());
    if (::mkdirat(folder, temporary.c_str(), 0700) != 0) {
        return errno;
    }
    const std::string temporaryPath = folderOf(path) + "/" + temporary;
    registerTemporary(temporaryPath);
    giveFolderMode(folder, temporary.c_str());
    int error = ::renameat2(folder, temporary.c_str(), folder, name, RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), AT_REMOVEDIR);
    }
    forgetTemporary(temporaryPath);
    if (noRenameWithoutReplace(error)) {
        // No rename that keeps what is at the name: made at it, private until it has its mode.
        if (::mkdirat(folder, name, 0700) != 0) {
            return errno;
        }
        giveFolderMode(folder, name);
        error = 0;
    }
    return error;
}

int makeMarkedFolder(const std::string& path, const std::string& markedAs)
{
    const FolderEntry entry(path);
    if (!entry.opened()) {
        return entry.error();
    }
    const int folder = entry.folder();
    const bool shared = sharedFolder(folder);
    const std::string temporary = temporaryFolderName(entry.name());
    if (::mkdirat(folder, temporary.c_str(), shared ? 0700 : 0777) != 0) {
        return errno;
    }
    const std::string temporaryPath = folderOf(path) + "/" + temporary;
    registerTemporary(temporaryPath);
    if (shared) {
        giveFolderMode(folder, temporary.c_str());
    }
    if (const int made = ::openat(folder, temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        made >= 0) {
        markDataSetData(made, markedAs);
        ::close(made);
    }
    const int error = renameNoReplaceAt(folder, temporary.c_str(), folder, entry.name().c_str());
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), AT_REMOVEDIR);
    }
    forgetTemporary(temporaryPath);
    return error;
}

int makeFolders(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    int error = makeFolder(folder);
    if (error == ENOENT) {
        const std::string above = folderOf(folder);
        if (above != folder && (error = makeFolders(above)) == 0) {
            error = makeFolder(folder);
        }
    }
    if (error != EEXIST) {
        return error;
    }
    struct stat there {};
    if (::stat(folder.c_str(), &there) != 0) {
        return EEXIST; // a link that leads nowhere
    }
    return S_ISDIR(there.st_mode) ? 0 : ENOTDIR;
}

} // namespace tavix
