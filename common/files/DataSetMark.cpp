#include "common/files/DataSetMark.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/files/DataSetRootPath.h"

namespace tavix {

namespace {

// What parts a mark's name from the identity of its root.
constexpr std::string_view kInRoot = " in root ";

// True for what rootIdentity gives: "<16 hex digits>:<inode>" or "dev<hex>:<inode>".
bool isRootIdentity(std::string_view text)
{
    return !text.empty() && text.size() <= 48 &&
           text.find_first_not_of("0123456789abcdefv:") == std::string_view::npos;
}

// The identity of a root of fstat `info` on the file system `system` (none: unknown).
std::string identityFrom(const struct stat& info, const struct statfs* system)
{
    unsigned words[2] = {0, 0};
    if (system != nullptr) {
        std::memcpy(words, &system->f_fsid, std::min(sizeof words, sizeof system->f_fsid));
    }
    char text[64];
    if (words[0] != 0 || words[1] != 0) {
        std::snprintf(text, sizeof text, "%08x%08x:%llu", words[0], words[1],
                      static_cast<unsigned long long>(info.st_ino));
    } else {
        std::snprintf(text, sizeof text, "dev%llx:%llu", static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino));
    }
    return text;
}

// The identity of the root the process named last, as it was then.
struct RootSeen {
    std::mutex mutex;
    std::string path;
    FileKey key;
    std::string identity;
};
RootSeen& rootSeen()
{
    static RootSeen* seen = new RootSeen; // kept for exit hooks
    return *seen;
}

// The identity of the root the process names now, read again only when another folder is
// there: empty when there is none.
std::string currentRootIdentity()
{
    const std::string path = dataSetRootPath();
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return "";
    }
    RootSeen& seen = rootSeen();
    const std::lock_guard<std::mutex> hold(seen.mutex);
    if (path != seen.path || !(keyOf(info) == seen.key)) {
        struct statfs system {};
        seen.identity = identityFrom(info, ::statfs(path.c_str(), &system) == 0 ? &system : nullptr);
        seen.path = path;
        seen.key = keyOf(info);
    }
    return seen.identity;
}

// The identity currentRootIdentity gave last for the root the process names, looked at no
// more; empty when it gave none.
std::string lastRootIdentity()
{
    const std::string path = dataSetRootPath();
    RootSeen& seen = rootSeen();
    const std::lock_guard<std::mutex> hold(seen.mutex);
    return path == seen.path ? seen.identity : "";
}

// The descriptor's own path in /proc, which leads to the open file itself: the attribute
// calls take no O_PATH descriptor (EBADF).
std::string procPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

ssize_t readMark(int fd, char* value, std::size_t size)
{
    const ssize_t length = ::fgetxattr(fd, kDataSetMarkAttribute, value, size);
    return length >= 0 || errno != EBADF ? length
                                         : ::getxattr(procPath(fd).c_str(), kDataSetMarkAttribute, value, size);
}

void writeMark(int fd, const std::string& name)
{
    if (::fsetxattr(fd, kDataSetMarkAttribute, name.data(), name.size(), 0) != 0 && errno == EBADF) {
        ::setxattr(procPath(fd).c_str(), kDataSetMarkAttribute, name.data(), name.size(), 0);
    }
}

// `path`'s name under the root; empty when it lies elsewhere.
std::string nameUnderRoot(const std::string& path)
{
    const std::string root = dataSetRootPath();
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/') {
        return "";
    }
    std::string name = path.substr(root.size() + 1);
    return isPlainRootName(name) ? name : "";
}

} // namespace

std::string rootIdentity(int fd, const struct stat& info)
{
    struct statfs system {};
    return identityFrom(info, ::fstatfs(fd, &system) == 0 ? &system : nullptr);
}

void markDataSetData(int fd, const std::string& path)
{
    const std::string name = nameUnderRoot(path);
    if (name.empty()) {
        return;
    }
    const DataSetMark mark = dataSetMarkOf(fd);
    // The mark of the root this process marked for last, looked at no more: nothing to write.
    if (mark.state == DataSetMark::State::Marked && mark.name == name && !mark.root.empty() &&
        mark.root == lastRootIdentity()) {
        return;
    }
    const std::string root = currentRootIdentity();
    if (mark.state == DataSetMark::State::Unmarked ||
        (mark.state == DataSetMark::State::Marked && (mark.name != name || mark.root != root))) {
        writeMark(fd, root.empty() ? name : name + std::string(kInRoot) + root);
    }
}

void markDataSetData(const std::string& path)
{
    const std::string name = nameUnderRoot(path);
    if (name.empty()) {
        return;
    }
    // What the root's descriptor proves lies at the name, never what another user's link leads to.
    const int fd = openProvedDataSetData(dataSetRootPath(), name);
    if (fd >= 0) {
        markDataSetData(fd, path);
        ::close(fd);
    }
}

DataSetMark dataSetMarkOf(int fd)
{
    char value[PATH_MAX];
    const ssize_t length = readMark(fd, value, sizeof value);
    if (length < 0) {
        // No mark, or one too long to be a name; any other failure (a file system without
        // extended attributes, no /proc) leaves it unknown.
        const int error = errno;
        return {error == ENODATA || error == ERANGE ? DataSetMark::State::Unmarked : DataSetMark::State::Unreadable,
                "", error};
    }
    std::string name(value, static_cast<std::size_t>(length));
    std::string root;
    if (const std::size_t at = name.rfind(kInRoot); at != std::string::npos) {
        root = name.substr(at + kInRoot.size());
        name.resize(at);
        if (!isRootIdentity(root)) {
            return {};
        }
    }
    if (!isPlainRootName(name)) {
        return {};
    }
    return {DataSetMark::State::Marked, std::move(name), 0, std::move(root)};
}

std::string markedData(const std::string& name)
{
    if (name == "catalog.db") {
        return "the catalog";
    }
    // volumes/<volser>/<dsname>[/<member>]
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= name.size() && parts.size() <= 4;) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        parts.push_back(std::string_view(name).substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() < 3 || parts.size() > 4 || parts[0] != "volumes") {
        return "";
    }
    return "data set " + std::string(parts[2]) + (parts.size() == 4 ? "(" + std::string(parts[3]) + ")" : "");
}

} // namespace tavix
