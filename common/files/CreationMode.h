#pragma once
// The permissions of what the data-set layer makes in a folder, decided by that folder.
//
// A folder shared by a group (setgid, so that what is made in it takes its group, and
// writable by that group) gives a file made in it the folder's read and write bits for
// group and others, and a folder made in it also their execute bits and setgid, whatever
// the umask of the process that makes it: a 2770 folder makes files 0660 and folders 2770,
// a 2775 one 0664 and 2775; the owner always reads and writes (and searches). Any other
// folder leaves it to the umask: 0666 (0777) less it. Since every folder made in a shared
// folder is shared alike, the folder a file is made in speaks for the data-set root's.
//
// The umask cannot be bypassed at creation, so the mode is given after it (fchmod); a file
// system that keeps no permissions is no failure.
#include <string>
#include <sys/types.h>

#include "common/files/FileIdentity.h"

namespace tavix {

// 0666 less the process's umask.
mode_t umaskFileMode();

// The mode of a file, and of a folder, made in the open folder `folder` (an O_PATH
// descriptor serves; one that cannot be read leaves it to the umask).
mode_t fileModeIn(int folder);
mode_t folderModeIn(int folder);

// Gives the file or folder open on `fd`, just made in `folder`, the mode made there.
void giveModeMadeIn(int fd, int folder);

// Opens the entry's file with `flags` (never through a link), making it when it is missing
// with the mode made in its folder: a descriptor, or -1 with errno.
int openMakingIn(const FolderEntry& entry, int flags);

// Makes the folder at `path` with the mode made in its folder: 0, or the errno of the
// failure (EEXIST when something is at the name).
int makeFolder(const std::string& path);

// Makes the folder at `path` and those missing above it, each with the mode made in its
// own folder: 0 (also when it is there), or the errno of the failure.
int makeFolders(const std::string& path);

} // namespace tavix
