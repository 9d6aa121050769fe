#pragma once
// Advisory locks, held with flock. A data lock takes two, never waited for:
// the lock file <data-set root>/locks/<its lock-file name>, and the data
// object itself (its file, folder or store) when it exists. A lock file
// removed while held so admits no second writer, and a target that does not
// exist yet is still locked by name. A lock file is used only when it is a
// regular file with one name, opened without following a link.
#include <string>
#include <string_view>

namespace tavix::host {

// Each kind of lock has lock files of its own: two kinds never meet, whatever
// their names spell.
enum class LockKind {
    Data,         // data, by lockName
    DataSetName,  // a data-set name a define or delete makes or removes
    Resource      // an ENQ resource: its QNAME and RNAME
};

// The lock-file name of `name` of `kind`: the kind's prefix ("data-",
// "name-", "enq-"), then the name's bytes in hexadecimal; a name too long for
// a file name keeps its first bytes and gets a hash of the whole appended.
std::string lockFileName(LockKind kind, std::string_view name);

// The one name all the paths of a data object lock by: the canonical path
// (links resolved as far as they exist); a file under the data-set root, by
// any path or by another name (a hard link), is named from the root's
// resolved path, and one inside a data set under <root>/volumes/<volume>/
// (a member) names that data set.
std::string lockName(const std::string& path);

enum class LockMode { Shared, Exclusive };

// Locks the data at `path` without waiting: a handle for releaseDataLock, -1
// when there is nothing to lock (a device or pipe), VEXA_ERR_LOCKED when
// another holder has it, or VEXA_ERR_IO with the cause in `failure` (the
// lock folder, the lock file or the data named). Exclusive for a writer;
// readers share.
int lockData(const std::string& path, LockMode mode, std::string& failure);
// Locks the lock file of `name` of `kind` alone (no data object): a handle
// for releaseDataLock, or VEXA_ERR_LOCKED (only without `wait`) or
// VEXA_ERR_IO as lockData gives them. With `wait` it waits for the holders.
int lockNameAlone(LockKind kind, const std::string& name, LockMode mode, bool wait, std::string& failure);
// The exclusive lock of a writer, the cause of a failure dropped.
int lockDataForOutput(const std::string& path);
// Releases a lock taken by lockData or lockNameAlone (nothing for -1).
void releaseDataLock(int handle);

} // namespace tavix::host
