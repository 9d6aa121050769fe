#pragma once
// Advisory locks on data, held with flock and never waited for. A data lock
// takes two: the lock file <data-set root>/locks/<hex of the data's lock
// name>, and the data object itself (its file, folder or store) when it
// exists. A lock file removed while held so admits no second writer, and a
// target that does not exist yet is still locked by name.
#include <string>
#include <string_view>

namespace tavix::host {

// The lock-file name of `name`: its bytes in hexadecimal; a name too long for
// a file name keeps its first bytes and gets a hash of the whole appended.
std::string lockFileName(std::string_view name);

// Opens (creating) <root>/locks/<lockFileName(name)>; the descriptor or -1.
int openLockFile(std::string_view name);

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
// lock folder or the data named). Exclusive for a writer; readers share.
int lockData(const std::string& path, LockMode mode, std::string& failure);
// Locks the lock file of `name` alone (no data object) exclusively, without
// waiting: a handle for releaseDataLock, or VEXA_ERR_LOCKED or VEXA_ERR_IO as
// lockData gives them.
int lockNameAlone(const std::string& name, std::string& failure);
// The exclusive lock of a writer, the cause of a failure dropped.
int lockDataForOutput(const std::string& path);
// Releases a lock taken by lockData (nothing for -1).
void releaseDataLock(int handle);

} // namespace tavix::host
