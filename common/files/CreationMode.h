#pragma once
// The permissions of what the data-set layer makes in a folder, decided by that folder.
//
// A folder shared by a group (setgid, so that what is made in it takes its group, and
// writable by that group) gives a file made in it the folder's read and write bits for
// group and others, and a folder made in it also their execute bits, setgid and the sticky
// bit, whatever the umask of the process that makes it: a 2770 folder makes files 0660 and
// folders 2770, a 2775 one 0664 and 2775, a 3770 one 0660 and 3770; the owner always reads
// and writes (and searches). Any other folder leaves it to the umask (or its default ACL):
// 0666 (0777) less it.
//
// In a shared folder nothing is ever wider than its final mode, nor found at its name
// before it has it: a file is made without a name (or under a temporary one) private to its
// maker, given its mode, and then linked at its name; a folder is made under a temporary
// name, given its mode and renamed to its own; neither ever replaces what is at the name.
// Since every folder made in a shared folder is shared alike, and is found only once it
// is, the folder a file is made in speaks for the data-set root's. A file system that keeps
// no permissions is no failure.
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

// Makes an empty file at the entry's name with `mode`, private to its maker until it has
// it and only then found at its name, never over what is there: 0, or the errno of the
// failure (EEXIST when something is at the name).
int makeFileWithMode(const FolderEntry& entry, mode_t mode);

// Makes an empty file at the entry's name with the mode made in its folder, never over
// what is there: 0, or the errno of the failure (EEXIST when something is at the name).
int makeFileIn(const FolderEntry& entry);

// The same, the file carrying the mark of the data at `markedAs` (DataSetMark.h) from before
// it is found at its name.
int makeMarkedFileIn(const FolderEntry& entry, const std::string& markedAs);

// Opens the entry's file with `flags` (never through a link), making it when it is missing
// with the mode made in its folder: a descriptor, or -1 with errno.
int openMakingIn(const FolderEntry& entry, int flags);

// Makes the folder at `path` with the mode made in its folder: 0, or the errno of the
// failure (EEXIST when something is at the name).
int makeFolder(const std::string& path);

// The same, the folder made under a temporary name beside it, carrying the mark of the data at
// `markedAs` (DataSetMark.h) before it is renamed to its own; on a file system without a rename
// that keeps what is at the name, the errno of that.
int makeMarkedFolder(const std::string& path, const std::string& markedAs);

// Makes the folder at `path` and those missing above it, each with the mode made in its
// own folder: 0 (also when it is there), or the errno of the failure.
int makeFolders(const std::string& path);

} // namespace tavix
