#include "common/files/CreationMode.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ProcessStatus.h"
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
    return sharedFolderMode(folder, shared) ? S_ISGID | 0700 | (shared & 0077) : 0777 & ~umaskOfProcess();
}

void giveModeMadeIn(int fd, int folder)
{
    mode_t shared = 0;
    if (!sharedFolderMode(folder, shared)) {
        return; // the umask (or the folder's default ACL) gave it its mode
    }
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        return;
    }
    const mode_t wanted = S_ISDIR(made.st_mode) ? folderModeIn(folder) : fileModeIn(folder);
    if ((made.st_mode & 07777) != wanted) {
        ::fchmod(fd, wanted);
    }
}

int openMakingIn(const FolderEntry& entry, int flags)
{
    const int existing = flags & ~(O_CREAT | O_EXCL);
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        const int fd = entry.open(existing);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        const int made = entry.open(existing | O_CREAT | O_EXCL, 0666);
        if (made >= 0) {
            giveModeMadeIn(made, entry.folder());
            return made;
        }
        if (errno != EEXIST) {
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
    if (::mkdirat(entry.folder(), entry.name().c_str(), 0777) != 0) {
        return errno;
    }
    const int fd = entry.open(O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        giveModeMadeIn(fd, entry.folder());
        ::close(fd);
    }
    return 0;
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
