#pragma once
// The place beside a data set's data where a define makes them before its catalog entry is
// committed, and where a delete puts them before the entry's removal is committed:
// ".<name>.tavix-aside" in the data's folder, or, while something the layer did not leave
// lies there, ".<name>.tavix-aside-<16 hex digits>", a name no one foresees. Defines and
// deletes of one name take turns, so what lies at an aside while one of them runs was left
// by one that ended before it settled the name; the catalog decides what it was: with the
// entry, the data set's data (put back in place), without it, nothing (removed).
//
// What the layer leaves there proves itself from its first instant, whoever made it: a file,
// folder or store carries the mark of the data (DataSetMark.h) before it has the aside's name,
// and the temporaries it is made under carry theirs (TemporaryFiles.h). Anything else found
// there is kept and named, never moved nor removed.
#include <sys/types.h>

#include <string>
#include <vector>

namespace tavix::host {

// The usual aside of the data at `path`.
std::string asidePath(const std::string& path);
// An aside of the data at `path` no one foresees, for when the usual one is taken.
std::string unforeseenAsidePath(const std::string& path);

// Marks the file or folder at `at` (never through a link) as the data set's data at `path`:
// true when it carries that mark now (or the file system keeps none), else false with errno.
bool markAside(const std::string& at, const std::string& path);
// The same for the file or folder open on `fd` (O_PATH will do).
bool markAside(int fd, const std::string& path);

// What lies at an aside.
struct Aside {
    enum class Kind {
        None,    // nothing
        Proved,  // a file or folder marked as the data at the path (or on a file system that
                 // keeps no marks, any file or folder)
        Foreign  // anything else: never moved nor removed
    } kind = Kind::None;
    std::string at;
    uid_t owner = 0;
    bool hidden = false;    // Foreign for want of leave to read its mark
    long long changed = 0;  // its status change, in nanoseconds
};
// What lies at the aside `at` of the data at `path`.
Aside asideAt(const std::string& at, const std::string& path);

// The asides of the data at `path` holding something: the usual one, and each other one found
// in the folder when the usual one is taken or `everywhere`; the latest changed first.
std::vector<Aside> asidesOf(const std::string& path, bool everywhere);

// The names of the data in `folder` that something lies aside of, or a temporary of one of
// their asides.
std::vector<std::string> namesAsideIn(const std::string& folder);

// The foreign thing `aside` named, kept, with who may remove it: "<at>, a file of user carol, is
// not data a define or delete of it left: kept; remove it by hand or move it away", or where
// its folder's sticky bit forbids this user that, its owner alone.
std::string foreignAside(const Aside& aside);

// A proved aside `aside` this user may not remove, its folder's sticky bit keeping it to its
// owner: "<at>, a file of user carol marked as the data a define or delete of it left, is kept:
// <the sticky bit's refusal>; user carol's next use of the name settles it".
std::string keptByStickyBit(const Aside& aside);

} // namespace tavix::host
