#include "common/files/DataSetRootPath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "common/files/AccountName.h"
#include "common/files/AccessRefusal.h"
#include "common/files/CommFile.h"
#include "common/files/CreationMode.h"
#include "common/files/DataSetMark.h"
#include "common/files/OutputPath.h"
#include "common/files/TemporaryFiles.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string dataSetRootPath()
{
    if (std::string root = environment("TAVIX_DSROOT"); !root.empty()) {
        return root;
    }
    if (std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty()) {
        return xdg + "/tavix/datasets";
    }
    if (std::string home = environment("HOME"); !home.empty()) {
        return home + "/.local/share/tavix/datasets";
    }
    return "";
}

namespace {

// Why the root `root`, not there, could not be made (`error`), and how it is made: by whoever may
// write the nearest folder above it that is there.
std::string missingRootRefusal(const std::string& root, int error)
{
    std::string above = folderOf(root);
    for (struct stat there {}; above.size() > 1 && ::lstat(above.c_str(), &there) != 0;) {
        above = folderOf(above);
    }
    const std::string said = "data-set root " + root + " does not exist, and this user cannot make it: ";
    if (error != EACCES && error != EPERM) {
        return said + std::strerror(error);
    }
    return said + "folder " + above + ": " + accessRefusal(above, error) + "; whoever may write " + above +
           " makes it (mkdir -p " + root + "), for a team a folder of its group (chgrp <team> " + root +
           "; chmod 2770 " + root + "), or TAVIX_DSROOT names another folder";
}

} // namespace

std::string makeDataSetRoot(std::string& failure)
{
    const std::string root = dataSetRootPath();
    if (root.empty()) {
        failure = kNoDataSetRoot;
        return "";
    }
    if (const int error = makeFolders(root); error != 0) {
        struct stat there {};
        failure = ::lstat(root.c_str(), &there) != 0 && errno == ENOENT ? missingRootRefusal(root, error)
                                                                        : "data-set root " + root + ": " +
                                                                              std::strerror(error);
        return "";
    }
    return root;
}

namespace {

// Where `entry` and `file` (open on `opened`, or -1) lie, by the process's index of the root.
RootName whereInRoot(const FolderEntry* entry, const FileIdentity* file, RootMatch match, int opened)
{
    const std::string root = dataSetRootPath();
    // The process's index, kept for exit hooks: never destroyed.
    static std::mutex mutex;
    static DataSetRootIndex* index = nullptr;
    const std::lock_guard<std::mutex> hold(mutex);
    if (index == nullptr || index->root() != root || !index->current()) {
        delete index;
        index = new DataSetRootIndex(root);
    }
    return index->find(entry, file, match == RootMatch::ByIdentity, opened);
}

} // namespace

RootName whereUnderDataSetRoot(const FolderEntry* entry, const FileIdentity* file, RootMatch match)
{
    return whereInRoot(entry, file, match, -1);
}

RootName whereUnderDataSetRoot(int fd)
{
    const std::optional<FileIdentity> file = identityOf(fd);
    if (!file) {
        return {};
    }
    const FolderEntry entry = entryOfDescriptor(fd);
    return whereInRoot(&entry, &*file, RootMatch::ByIdentity, fd);
}

RootName whereUnderDataSetRoot(const std::string& path, RootMatch match)
{
    const OutputPlace place = outputPlace(path);
    if (place.kind != OutputPlace::Kind::File) {
        const int fd = ::open(place.path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            return {};
        }
        const RootName where = whereUnderDataSetRoot(fd);
        ::close(fd);
        return where;
    }
    const FolderEntry entry(place.path);
    const std::optional<FileIdentity> file = entry.identity();
    return whereUnderDataSetRoot(&entry, file ? &*file : nullptr, match);
}

bool isPlainRootName(std::string_view name)
{
    if (name.empty() || name.size() >= PATH_MAX) {
        return false;
    }
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

namespace {

// A link another user made, followed on the way to a name: where it lies (its name under the
// root), who made it and what it holds.
struct ForeignLink {
    std::string at;
    uid_t owner = 0;
    std::string target;
};

// What a name beneath the root leads to: a descriptor for its path, or the error; ELOOP
// for a link that leads nowhere. `foreign`: the first link another user made that was followed.
struct Beneath {
    int fd = -1;
    int error = 0;
    std::optional<ForeignLink> foreign{};
};

// Why the last proof of this thread refused a name: the link it met and what the link leads
// to, or what is at the name when it is no data; empty when it refused none.
thread_local std::string lastRefusal;

// A link the user trusts wherever it leads: his own, the system's. The root's owner is a
// member like any other.
bool trustedLink(const struct stat& link)
{
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

// Opens the plain name `name` beneath the folder `root`, part by part, never through `..`; a
// symbolic link is followed by what the link that was looked at holds.
Beneath openBeneath(int root, const std::string& name)
{
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long opened = ::syscall(SYS_openat2, root, name.c_str(), &how, sizeof how);
    if (opened >= 0) {
        return {.fd = static_cast<int>(opened)};
    }
    if (errno != ELOOP && errno != EXDEV && errno != ENOSYS && errno != EPERM) {
        return {.error = errno};
    }
    // A link on the way (or a kernel without openat2).
    Beneath found;
    int at = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    for (std::size_t start = 0; at >= 0 && start < name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        int next = ::openat(at, name.substr(start, end - start).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        found.error = errno;
        struct stat info {};
        if (next >= 0 && ::fstat(next, &info) == 0 && S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(next, "", target, sizeof target - 1);
            ::close(next);
            next = -1;
            if (length > 0) {
                target[length] = '\0';
                next = ::openat(at, target, O_PATH | O_CLOEXEC);
            }
            if (!found.foreign && !trustedLink(info)) {
                found.foreign = ForeignLink{name.substr(0, end), info.st_uid,
                                            length > 0 ? std::string(target, static_cast<std::size_t>(length)) : ""};
            }
            found.error = ELOOP;
        }
        ::close(at);
        at = next;
        start = end + 1;
    }
    found.fd = at;
    return found;
}

// The folder part of a plain name; empty for a name in the root itself.
std::string folderPart(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

// What `data` (what the link leads to) carries, told against the mark of `name` in this root.
std::string markTold(const DataSetMark& mark, const std::string& name, const std::string& identity)
{
    const std::string own = markedData(name).empty() ? name : markedData(name);
    if (mark.state != DataSetMark::State::Marked) {
        return "which carries no mark of this root's " + own;
    }
    if (mark.name == name && mark.root.empty()) {
        return "which carries the mark of " + own + " of an earlier version, which names no root; the link's maker's "
               "next use of it marks it as this root's";
    }
    const std::string what = markedData(mark.name).empty() ? mark.name : markedData(mark.name);
    return "which carries the mark of " + what + (mark.root == identity ? " of this root" : " of another root") +
           ", not of this root's " + own;
}

// The refusal of what the link `link`, met on the way to `at`, leads to (`data`, -1 when nothing).
std::string linkRefusal(const std::string& root, const ForeignLink& link, const std::string& at, int data,
                        const std::string& identity)
{
    std::string told = "the symbolic link " + root + (root.ends_with('/') ? "" : "/") + link.at + " that " +
                       accountName(link.owner, false) + " made leads to " + link.target;
    if (data >= 0) {
        told += ", " + markTold(dataSetMarkOf(data), at, identity);
    }
    return told;
}

} // namespace

namespace {

// Whether `name` lies beneath `root` (liesBeneathDataSetRoot); `data` gets a descriptor
// (O_PATH) of what is at the name itself when it is there, else `failure` why not.
bool proveBeneath(const std::string& root, const std::string& name, int* data, int* failure = nullptr)
{
    lastRefusal.clear();
    if (!isPlainRootName(name)) {
        return false;
    }
    const int rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (rootFd < 0 || ::fstat(rootFd, &info) != 0) {
        if (rootFd >= 0) {
            ::close(rootFd);
        }
        return true; // no root: nothing under it to open
    }
    bool beneath = true;
    // The data, or else the nearest folder above them that is there.
    for (std::string at = name; !at.empty(); at = folderPart(at)) {
        const Beneath found = openBeneath(rootFd, at);
        if (found.fd >= 0) {
            // Through another user's link only to what carries the mark of the data there, of
            // this very root.
            if (found.foreign) {
                const DataSetMark mark = dataSetMarkOf(found.fd);
                const std::string identity = rootIdentity(rootFd, info);
                beneath = mark.state == DataSetMark::State::Marked && mark.name == at && mark.root == identity;
                if (!beneath) {
                    lastRefusal = linkRefusal(root, *found.foreign, at, found.fd, identity);
                }
            }
            if (beneath && data != nullptr && at == name) {
                *data = found.fd;
            } else {
                ::close(found.fd);
            }
            break;
        }
        if (failure != nullptr && (at == name || found.error != ENOENT)) {
            *failure = found.error;
        }
        if (found.error != ENOENT) {
            // A link that leads nowhere leads out; any other failure meets the user's own
            // open alike.
            beneath = found.error != ELOOP;
            if (!beneath && found.foreign) {
                lastRefusal = linkRefusal(root, *found.foreign, at, -1, "") + ", where nothing is";
            }
            break;
        }
    }
    ::close(rootFd);
    return beneath;
}

} // namespace

bool liesBeneathDataSetRoot(const std::string& root, const std::string& name)
{
    return proveBeneath(root, name, nullptr);
}

namespace {

// True, with errno kNotData and this thread's refusal naming it and its owner, when what is at
// `name` under `root` (`info`) is neither a file nor a folder (a FIFO, whose open would wait).
bool notData(const struct stat& info, const std::string& root, const std::string& name)
{
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return false;
    }
    lastRefusal = root + (root.ends_with('/') ? "" : "/") + name + " is " + kindOfFile(info.st_mode) + " of " +
                  accountName(info.st_uid, false) + ", no data set's file or folder: not opened";
    errno = kNotData;
    return true;
}

} // namespace

std::optional<FileKey> provedDataSetData(const std::string& root, const std::string& name)
{
    const int fd = openProvedDataSetData(root, name);
    struct stat info {};
    const bool found = fd >= 0 && ::fstat(fd, &info) == 0 && !notData(info, root, name);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    errno = error;
    return found ? std::optional<FileKey>(keyOf(info)) : std::nullopt;
}

int openProvedDataSetData(const std::string& root, const std::string& name)
{
    int data = -1;
    int failure = ENOENT;
    if (!proveBeneath(root, name, &data, &failure)) {
        errno = EXDEV;
        return -1;
    }
    if (data < 0) {
        // What is at the folder's name when it is no folder (a FIFO) is named.
        const std::string folder = folderPart(name);
        if (failure == ENOTDIR && !folder.empty()) {
            const int above = openProvedDataSetData(root, folder);
            struct stat info {};
            const bool named = above >= 0 && ::fstat(above, &info) == 0 && notData(info, root, folder);
            if (above >= 0) {
                ::close(above);
            }
            if (named || above < 0) {
                return -1;
            }
        }
        errno = failure != 0 ? failure : ENOENT;
    }
    return data;
}

std::string lastProofRefusal()
{
    return lastRefusal;
}

std::string notProvedCause(int error)
{
    if ((error == EXDEV || error == kNotData) && !lastRefusal.empty()) {
        return error == EXDEV ? "leads out of the data-set root: " + lastRefusal + ": not opened" : lastRefusal;
    }
    if (error == kNotData) {
        return "it is no data set's file or folder: not opened";
    }
    return error == EXDEV ? "leads out of the data-set root (a link another user made): not opened"
                          : std::strerror(error);
}

std::string notProvedCause(const std::string& path, int error)
{
    return error == EACCES || error == EPERM ? accessRefusal(path, error) : notProvedCause(error);
}

std::string dataSetRootName(const std::string& path)
{
    const std::string root = dataSetRootPath() + "/";
    return root.size() > 1 && path.starts_with(root) ? path.substr(root.size()) : "";
}

int openProvedFolderOf(const std::string& path)
{
    const std::string name = dataSetRootName(path);
    const std::size_t slash = name.rfind('/');
    if (name.empty() || slash == std::string::npos) {
        return ::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    const std::string root = dataSetRootPath() + "/";
    const int fd = openProvedDataSetData(root, name.substr(0, slash));
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))) {
        const bool looked = info.st_mode != 0; // fstat failed otherwise
        ::close(fd);
        if (!looked || !notData(info, root, name.substr(0, slash))) {
            errno = ENOTDIR;
        }
        return -1;
    }
    return fd;
}

FolderEntry provedFolderEntry(const std::string& path)
{
    return FolderEntry(openProvedFolderOf(path), path.substr(path.rfind('/') + 1), path);
}

int openProvedFile(const std::string& path, int flags)
{
    const std::string name = dataSetRootName(path);
    if (name.empty()) {
        return ::open(path.c_str(), flags);
    }
    const std::string root = dataSetRootPath() + "/";
    const int proved = openProvedDataSetData(root, name);
    if (proved < 0) {
        return -1;
    }
    // A file or a folder: anything else (a FIFO) is never opened, for its open could wait for ever.
    struct stat info {};
    if (::fstat(proved, &info) == 0 && notData(info, root, name)) {
        ::close(proved);
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(proved);
    const int fd = ::open(self.c_str(), flags & ~O_NOFOLLOW);
    const int error = errno;
    ::close(proved);
    errno = error;
    return fd;
}

bool liesUnderDataSetRoot(const std::string& file, RootMatch match)
{
    return !whereUnderDataSetRoot(file, match).name.empty();
}

std::string underDataSetRootCause(const RootName& where, const std::string& shown)
{
    const std::string& name = where.name;
    if (!where.mark.empty()) {
        const std::string marked = where.markOnFolder ? folderOf(shown) : shown;
        return std::string(where.markOnFolder ? "its folder carries" : "it carries") + " the mark of " +
               markedData(where.mark) + " (" + kDataSetMarkAttribute + " " + where.mark +
               "), which only the data-set layer of a root holding it writes; a copy to be written as a host " +
               (where.markOnFolder ? "folder" : "file") + " loses the mark by setfattr -x " +
               kDataSetMarkAttribute + " " + marked;
    }
    if (name.empty()) {
        return "";
    }
    std::error_code error;
    const bool named = name == canonicalName(shown).string() || name == fs::absolute(shown, error).lexically_normal();
    return "it lies under the data-set root " + dataSetRootPath() + (named ? "" : " as " + name);
}

} // namespace tavix
