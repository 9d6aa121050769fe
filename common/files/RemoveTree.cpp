#include "common/files/RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavix {

namespace {

// Removes everything in the folder open on `fd` (closed here): 0 or the first errno.
int emptyFolder(int fd)
{
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            names.emplace_back(item->d_name);
        }
    }
    int error = 0;
    for (const std::string& name : names) {
        if (const int failed = removeTreeAt(::dirfd(dir), name); failed != 0 && error == 0) {
            error = failed;
        }
    }
    ::closedir(dir);
    return error;
}

} // namespace

int removeTreeAt(int folder, const std::string& name)
{
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) {
        return 0;
    }
    const int unlinked = errno;
    if (unlinked != EISDIR && unlinked != EPERM) {
        return unlinked;
    }
    // A folder: opened as it is at the name now, never through a link.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // No folder there: the unlink's own refusal (EPERM of a sticky folder) is the cause.
        return errno == ENOENT ? 0 : errno == ENOTDIR || errno == ELOOP ? unlinked : errno;
    }
    if (const int error = emptyFolder(fd); error != 0) {
        return error;
    }
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

} // namespace tavix
