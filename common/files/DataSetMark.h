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

namespace tavix {

inline constexpr const char* kDataSetMarkAttribute = "user.tavix.dataset";

// Marks the file or folder open on `fd` as the data at `path`, a path under the data-set
// root as the layer spells it (the root's path, then the name there); nothing for a path
// elsewhere. A mark already there is not written again; a file system that keeps no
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
};
DataSetMark dataSetMarkOf(int fd);

// What the mark `name` says the data is, as its user names it: "data set MY.PS", "data set
// MY.PO(MEM)", "the catalog"; empty for a name the data-set layer never marks.
std::string markedData(const std::string& name);

} // namespace tavix
