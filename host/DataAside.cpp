#include "host/DataAside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/TemporaryFiles.h"

namespace tavix::host {

namespace {

// `path`'s name under the root, as its mark spells it; empty elsewhere.
std::string markName(const std::string& path) {
    const std::string root = dataSetRootPath();
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return "";
    return path.substr(root.size() + 1);
}

} // namespace

std::string asidePath(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return folder + "/." + name + ".tavix-aside";
}

bool markAside(const std::string& at, const std::string& path) {
    const int fd = ::open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    markDataSetData(fd, path);
    ::close(fd);
    return true;
}

Aside asideOf(const std::string& path) {
    const std::string aside = asidePath(path);
    const int fd = ::open(aside.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Aside::None : Aside::Unproved;
    struct stat info {};
    const bool plain = ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
    const DataSetMark mark = dataSetMarkOf(fd);
    ::close(fd);
    // A store is linked in whole before it is marked: unmarked and this user's, it is the
    // layer's own at that name.
    const bool marked = (mark.state == DataSetMark::State::Marked && mark.name == markName(path)) ||
                        mark.state == DataSetMark::State::Unreadable ||
                        (mark.state == DataSetMark::State::Unmarked && info.st_uid == ::geteuid());
    return plain && marked ? Aside::Proved : Aside::Unproved;
}

} // namespace tavix::host
