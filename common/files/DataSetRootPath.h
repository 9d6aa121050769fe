#pragma once
// The folder of the cataloged data sets, as the environment names it: TAVIX_DSROOT, else
// $XDG_DATA_HOME/tavix/datasets, else $HOME/.local/share/tavix/datasets. Only the data-set
// layer writes under it.
//
// Whether a file lies under the root is decided on what was opened (FileIdentity.h): the
// folder it lies in, or would be made in, is one of the root's folders or lies below one
// (by device and inode, so that a folder linked to another disk, or reached by a bind
// mount, is that folder), or the file is a data set's file that a data set's symbolic link
// leads to, or, written in place, another name of a data set's file (a hard link): a data
// set's data elsewhere is known by the mark it carries (DataSetMark.h); a mark of no data
// set of this root (another root's, whatever root this process has) keeps the file from
// every output but that root's data-set layer's too. Names are spelled
// from the root's resolved path: <root>/volumes/<volser>/.... The process reads the root's
// folders once (DataSetRootIndex.h), again when the variables name another root.
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/DataSetRootIndex.h"
#include "common/files/FileIdentity.h"

namespace tavix {

// The root's path, nothing created; empty when none of the variables is set.
std::string dataSetRootPath();
// Why there is no root path, and what to set.
inline constexpr const char* kNoDataSetRoot =
    "no data-set root: set TAVIX_DSROOT to the folder of the data sets (or HOME or XDG_DATA_HOME)";

// Creates the root (and the folders above it) when missing, each with the mode made in its
// folder (CreationMode.h): its path, or empty with the cause in `failure`
// ("data-set root <root>: Not a directory"; a root this user cannot make is said not to exist,
// with the folder that refused it and how it is made).
std::string makeDataSetRoot(std::string& failure);

// What a writer changes: the name (a new file takes its place, so the folder decides, and a
// data set's link that ends there) or the file itself, in place (so every other name of it
// counts too).
enum class RootMatch { ByName, ByIdentity };

// Where `entry` (and `file`, what is at it, when there is something) lies under the root.
RootName whereUnderDataSetRoot(const FolderEntry* entry, const FileIdentity* file, RootMatch match);
// Where the file the open descriptor `fd` writes lies: by what it is, and the folder the
// kernel names it in.
RootName whereUnderDataSetRoot(int fd);
// Where the file an output at `path` writes lies (its chain of links followed, OutputPath.h).
RootName whereUnderDataSetRoot(const std::string& path, RootMatch match);

// True when `file` is the root or lies under it. A root that does not exist has nothing
// under it.
bool liesUnderDataSetRoot(const std::string& file, RootMatch match = RootMatch::ByName);

// True when `name` is a name under the root as the layer spells one: relative, its parts
// neither empty, "." nor "..".
bool isPlainRootName(std::string_view name);

// True when `name`, where a catalog entry says a data set's data lie (relative to the root
// `root`), lies under the root, decided on what is opened there, part by part from the
// root's descriptor: a plain name (above) that passes no symbolic link, or passes only links
// the user or the system made, each followed by what the link that was looked at holds;
// through a link another user made (the root's owner too: a volume or a data set kept on
// another disk), only to what carries the mark of the data at `name` of this very root
// (DataSetMark.h), never an earlier version's mark, which names no root. Where nothing is
// there yet, the nearest folder above it that is there decides; a link that leads nowhere
// leads out. The root itself may be reached through any links.
bool liesBeneathDataSetRoot(const std::string& root, const std::string& name);
// The device and inode of what is at `name` when it lies beneath the root `root`, proved as
// above, a file or a folder; none, with errno (EXDEV: it leads out of the root; ENOENT: nothing
// is there; kNotData), when it cannot be proved. What is opened by the name afterwards is the
// data only when it is this file.
std::optional<FileKey> provedDataSetData(const std::string& root, const std::string& name);
// The same proof, giving a descriptor (O_PATH) of what is at `name`: -1 with errno as above.
int openProvedDataSetData(const std::string& root, const std::string& name);
// The errno of a proof that found at a data set's name (or at its folder's) neither a file nor
// a folder (a FIFO, a device, a socket), which is never opened: provedDataSetData,
// openProvedFolderOf, openProvedFile and, for a name below it, openProvedDataSetData.
inline constexpr int kNotData = EMEDIUMTYPE;
// Why a name under the root was not proved, from the errno the proof left: for EXDEV and
// kNotData, what this thread's last proof met (the link another user made, where it leads and
// the mark found there; what is at the name and its owner).
std::string notProvedCause(int error);
// What this thread's last proof refused (as above); empty when it refused nothing.
std::string lastProofRefusal();
// The same for the file at `path` that was to be opened: a permission refused is told with
// the file's owner and mode, and under a shared root the way to share it (accessRefusal).
std::string notProvedCause(const std::string& path, int error);

// What the data-set layer opens at `path`, a name under the root as it spells one
// (dataSetRootPath() + "/" + name), it opens as the root's descriptor proves it, so that a
// folder or file swapped for a link since the catalog was read is never followed out of the
// root. A path elsewhere (a host file) is opened as it is.
// The name under the root that `path` spells as the layer spells one; empty for a path elsewhere.
std::string dataSetRootName(const std::string& path);
// The folder `path` lies in, opened (O_PATH) as proved: -1 with errno (EXDEV: it leads out of
// the root).
int openProvedFolderOf(const std::string& path);
// The same held with the last name of `path`: not opened(), with error(), when not proved.
FolderEntry provedFolderEntry(const std::string& path);
// Opens the very file proved at `path` with `flags` (no O_CREAT), by its descriptor, never by
// the name again: -1 with errno as above.
int openProvedFile(const std::string& path, int flags);

// Why a file is no output but the data-set layer's, `where` it lies found: "it lies under
// the data-set root <root>", and " as <name>" when `shown` (the path that reached it) is not
// its name there; or that it (or its folder) carries the mark of a data set of a root; empty
// when it is neither.
std::string underDataSetRootCause(const RootName& where, const std::string& shown);

} // namespace tavix
