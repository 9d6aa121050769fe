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
// (named `folderName`): it is another user's in a folder with the sticky bit that is not
// this user's either. Empty when it may.
std::string stickyFolderRefusal(const struct stat& file, int folder, const std::string& folderName,
                                const char* act);

// The same for what is at `path` now.
std::string stickyFolderRefusal(const std::string& path, const char* act);

} // namespace tavix
