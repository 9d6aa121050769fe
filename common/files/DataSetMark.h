#pragma once
// The mark a data set's data carries on itself: an extended attribute naming it under the
// data-set root ("volumes/<volser>/<dsname>[/<member>]", or "catalog.db"), set by the
// data-set layer on each file and folder it makes, commits or opens. A file kept elsewhere
// (the end of a symbolic link from the root, a second name made by a hard link, a folder
// reached through a bind mount) is known by it as a data set's, without reading the root.
// A mark names a file under the root only where the root's entry of that name is the
// marked file (DataSetRootIndex.h), so that a mark copied or forged onto another file names
// nothing there. Any mark of a data set's data keeps every user's output off the file
// that carries it (or off its folder), whatever root the process has: only the data-set
// layer of the root that holds the data set writes it.
#include <string>
#include <sys/stat.h>

namespace tavix {

inline constexpr const char* kDataSetMarkAttribute = "user.tavix.dataset";

// The identity of the data-set root open on `fd` (`info`: its fstat), as a mark names it: its
// folder's inode and its file system, known by the id statfs gives it (kept across mounts and
// boots), else by its device. No one makes another folder of this identity while the root is
// there, nor changes what the kernel says of it, the root's owner included. Empty when unknown.
std::string rootIdentity(int fd, const struct stat& info);

// Marks the file or folder open on `fd` as the data at `path`, a path under the data-set
// root as the layer spells it (the root's path, then the name there), of that root; nothing
// for a path elsewhere. A mark already there is not written again (one of an earlier version
// or of another root is); a file system that keeps no
// extended attributes, or a file the process may not change, stays unmarked.
void markDataSetData(int fd, const std::string& path);
// The same for what lies at `path`, proved from the root's descriptor (DataSetRootPath.h):
// nothing a link another user made leads to out of the root is marked.
void markDataSetData(const std::string& path);

// What the file open on `fd` (any descriptor, O_PATH too) says of itself: Unreadable where
// no mark can be read (a file system that keeps no extended attributes).
struct DataSetMark {
    enum class State { Marked, Unmarked, Unreadable } state = State::Unmarked;
    std::string name; // under the root, when Marked: no "." or ".." in it, never absolute
    int error = 0;    // Unreadable: why (ENOTSUP: the file system keeps none)
    std::string root{}; // Marked: the identity of the root it names (rootIdentity); empty in an earlier version's
};
DataSetMark dataSetMarkOf(int fd);

// What the mark `name` says the data is, as its user names it: "data set MY.PS", "data set
// MY.PO(MEM)", "the catalog"; empty for a name the data-set layer never marks.
std::string markedData(const std::string& name);

} // namespace tavix
