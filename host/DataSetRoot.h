#pragma once
// The folder under which cataloged data sets live: TAVIX_DSROOT, else
// $XDG_DATA_HOME/tavix/datasets, else $HOME/.local/share/tavix/datasets.
#include <optional>
#include <string>

#include "common/files/FileIdentity.h"

#include "host/store/CatalogStore.h"

namespace tavix::host {

// The root path, created (with its locks/ folder) when missing. Throws
// std::runtime_error saying what to set when no variable names a root, naming
// the folder when it cannot be created; what is at
// locks/ instead of a folder is named by the lock that needs it
// (common/files/LockFile.h).
std::string dataSetRoot();

// The serial of the one volume under the root, given to every new data set.
inline constexpr char kRootVolser[] = "TAVIX1";
// Where the data of a new data set lie, relative to the root:
// "volumes/<volser>/<dsname>" (dsname validated, upper case).
std::string newDataPath(const std::string& dsname);
// The absolute path of an entry's data (a file, or a folder for PO). Throws
// std::runtime_error naming the entry when its data lie outside the root
// (tavix::liesBeneathDataSetRoot): nothing there is opened because it says so.
std::string dataSetPath(const CatalogEntry& entry);
// The same, or none when the entry's data do not lie under the root.
std::optional<std::string> provedDataSetPath(const CatalogEntry& entry);
// True when the entry's data lie under the root (tavix::liesBeneathDataSetRoot).
bool dataLieUnderRoot(const CatalogEntry& entry);
// What the data set's file at `path` (a path dataSetPath gave) is, proved under the root
// now: the file an open by that name must find. None for a path not under the root (a host
// file). Throws std::runtime_error naming `what` and the path when nothing is there or the
// path leads out of the root.
std::optional<FileKey> provedDataSetFile(const std::string& path, const std::string& what);
// Opens the folder at `path` (a PO data set's, as dataSetPath gave it) for reading its names,
// proved under the root (a path not under the root: opened without following a link at its
// end): a descriptor, or -1 with errno (ENOENT, ENOTDIR, EXDEV when it leads out of the root).
int openDataSetFolder(const std::string& path);
// The folder `path` (a name under the root as dataSetPath spells it) lies in, opened (O_PATH)
// as the root's descriptor proves it, so that what is done at the name relative to it stays
// under the root; a path elsewhere: its folder as it is. -1 with errno.
int openFolderOf(const std::string& path);

// The process's catalog over dataSetRoot(), opened on first use.
CatalogStore& processCatalog();
// Forgets the process's catalog (the next use reopens it, e.g. after
// TAVIX_DSROOT changed in tests).
void resetProcessCatalog();

} // namespace tavix::host
