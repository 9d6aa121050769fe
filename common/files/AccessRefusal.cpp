#include "common/files/AccessRefusal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/ProcessStatus.h"
#include "common/files/AccountName.h"
#include "common/files/CommFile.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/FileIdentity.h"
#include "common/files/TemporaryFiles.h"

namespace tavix {

namespace {

constexpr int kCapabilityFowner = 3;

// True when the process holds the capability numbered `bit` (linux/capability.h).
bool holdsCapability(int bit)
{
    const std::optional<std::string> effective = processStatusField("CapEff");
    return effective && ((std::strtoull(effective->c_str(), nullptr, 16) >> bit) & 1U) != 0;
}

// The data-set root `path` lies under when that root's folder is shared by its group
// (setgid, and writable by the group), with that group; empty else.
struct SharedRoot {
    std::string path;
    gid_t group = 0;
};
SharedRoot sharedRootAbove(const std::string& path)
{
    const std::string root = dataSetRootPath();
    if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/') {
        return {};
    }
    struct stat info {};
    if (::stat(root.c_str(), &info) != 0 || (info.st_mode & S_ISGID) == 0 || (info.st_mode & S_IWGRP) == 0) {
        return {};
    }
    return {root, info.st_gid};
}

} // namespace

std::string accessRefusal(const std::string& path, int error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::strerror(error);
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    std::string said = std::string(std::strerror(error)) + " (owner " + accountName(info.st_uid, false) +
                       ", group " + accountName(info.st_gid, true) + ", mode " + mode + ")";
    if (const SharedRoot shared = sharedRootAbove(path); !shared.path.empty() && (error == EACCES || error == EPERM)) {
        const std::string& root = shared.path;
        said += "; the root " + root +
                " is shared by its group: what was made in it before is shared when its owner gives it the group "
                "(chgrp -R " + accountName(shared.group, true) + " " + root + "; chmod -R g+rwX " + root +
                ") and makes every folder of it setgid (find " + root + " -type d -exec chmod g+s {} +)";
    }
    return said;
}

std::string stickyFolderRefusal(const struct stat& file, int folder, const std::string& folderName, const char* act,
                                bool folderOwnerMay)
{
    const uid_t self = ::geteuid();
    struct stat place {};
    if (file.st_uid != self && ::fstat(folder, &place) == 0 && (place.st_mode & S_ISVTX) != 0 &&
        (place.st_uid != self || !folderOwnerMay) && !holdsCapability(kCapabilityFowner)) {
        return "it belongs to user " + accountName(file.st_uid, false) + " and its folder " + folderName +
               " has the sticky bit, so only its owner may " + act + " it";
    }
    return "";
}

std::string stickyFolderRefusal(const std::string& path, const char* act)
{
    const FolderEntry entry(path);
    struct stat there {};
    if (!entry.opened() || ::fstatat(entry.folder(), entry.name().c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        return "";
    }
    return stickyFolderRefusal(there, entry.folder(), folderOf(path), act, true);
}

std::string notUsedAt(const std::string& path, const struct stat& there)
{
    const std::string said =
        path + " is " + kindOfFile(there.st_mode) + " of user " + accountName(there.st_uid, false) +
        ", not this layer's: not used; ";
    const FolderEntry entry(path);
    struct stat folder {};
    if (!entry.opened() || ::fstat(entry.folder(), &folder) != 0 ||
        stickyFolderRefusal(there, entry.folder(), "", "remove", true).empty()) {
        return said + "remove it or move it away";
    }
    const std::string owner = accountName(there.st_uid, false);
    return said + "its folder " + folderOf(path) + " has the sticky bit, so only user " + owner +
           (folder.st_uid == there.st_uid ? ", its owner and the folder's,"
                                          : ", its owner, or user " + accountName(folder.st_uid, false) +
                                                ", the folder's owner,") +
           " may remove it";
}

} // namespace tavix
