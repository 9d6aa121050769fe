#pragma once
// Why this user may not write, replace or delete a file, told with what decides it: the
// file's owner, group and mode, or the sticky bit of its folder.
#include <string>
#include <sys/stat.h>

namespace tavix {

// "<cause> (owner ann, group team, mode 0644)" for the failure `error` of a use of `path`
// (the cause alone when it cannot be looked at). Where `path` lies under a data-set root
// whose folder is shared by its group, a permission refused there also names the way a
// root used privately before is shared.
std::string accessRefusal(const std::string& path, int error);

// Why this user may not `act` ("replace", "delete") `file` in the folder open on `folder`
// (named `folderName`): it is another user's in a folder with the sticky bit. The layer keeps
// such a file to its owner whoever owns the folder (the kernel would let the folder's owner,
// the first member to use a fresh root, replace or remove it); with `folderOwnerMay`, as the
// kernel does, for what this user would do by hand. Empty when it may.
std::string stickyFolderRefusal(const struct stat& file, int folder, const std::string& folderName,
                                const char* act, bool folderOwnerMay = false);

// As the kernel decides it for what is at `path` now.
std::string stickyFolderRefusal(const std::string& path, const char* act);

// What another user left at `path`, a name this user needs and may not use it by, with who may
// remove it: "<path> is a symbolic link of user ann, not this layer's: not used; its folder
// <folder> has the sticky bit, so only user ann, its owner, or user bob, the folder's owner, may
// remove it", or "...: not used; remove it or move it away" where this user may.
std::string notUsedAt(const std::string& path, const struct stat& there);

} // namespace tavix
