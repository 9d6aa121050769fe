#pragma once
// The place beside a data set's data where a define makes them before its catalog entry is
// committed, and where a delete puts them before the entry's removal is committed:
// ".<name>.tavix-aside" in the data's folder. Defines and deletes of one name take turns,
// so what lies there while one of them runs was left by one that ended before it settled
// the name; the catalog decides what it was: with the entry, the data set's data (put back
// in place), without it, nothing (removed).
#include <string>

namespace tavix::host {

// The aside of the data at `path`.
std::string asidePath(const std::string& path);

// Marks the file or folder at `at` (never through a link) as the data set's data at
// `path`: false, with errno, when nothing can be opened there.
bool markAside(const std::string& at, const std::string& path);

// What lies at the aside of `path`.
enum class Aside {
    None,     // nothing
    Proved,   // a file or folder marked as the data at `path`, or of this user and unmarked
              // (or on a file system that keeps no marks, any file or folder)
    Unproved  // anything else: never moved nor removed
};
Aside asideOf(const std::string& path);

} // namespace tavix::host
