#pragma once
// Advisory locks, by lock files in the folder locks/ of the data-set root.
// A data lock takes two flocks, never waited for: the lock file <root>/locks/<its lock-file
// name>, and the data object itself (its file, folder or store) when it exists. A lock file
// removed while held so admits no second writer, and a target that does not exist yet is
// still locked by name. ENQ resources, however many are named, share one lock file,
// <root>/locks/enq, that the process opens once: each locks one byte of it, at a hash of
// its name, on that one descriptor (takeResourceLock).
//
// A lock file is used only when it is a regular file with one name, opened without
// following a link. Lock files and the lock folder are made as data sets are (the mode and
// group made in the root, CreationMode.h): a lock file another user of the root's group
// made, that this user may not write, is opened for reading (flock and a shared byte lock
// need no more), never made again.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix {

// Each kind of lock has lock files of its own: two kinds never meet, whatever their names
// spell (ENQ resources have the file enq, no kind's prefix).
enum class LockKind {
    Data,        // data, by lockName
    DataSetName  // a data-set name a define or delete makes or removes
};

enum class LockMode { Shared, Exclusive };

// What a lock call gives instead of a handle (0 or more).
inline constexpr int kNothingToLock = -1; // a device or pipe: nothing held, nothing to release
inline constexpr int kLockBusy = -2;      // another holder has it
inline constexpr int kLockFailed = -3;    // the cause in `failure`

// Makes the lock folder <root>/locks when nothing is at its name (with the mode made in the
// root, CreationMode.h; its lock files get the mode made in it): 0, or
// the errno of the failure. What is there instead is named by the first lock that needs it.
int makeLockFolder(const std::string& root);

// The lock-file name of `name` of `kind`: the kind's prefix ("data-", "name-"),
// then the name's bytes in hexadecimal; a name too long for a file name keeps its first
// bytes and gets a hash of the whole appended.
std::string lockFileName(LockKind kind, std::string_view name);

// The one name every path of a data object locks by, decided on what the path reaches
// (DataSetRootPath.h): a data set's file by any name, a member and anything in a partitioned
// data set's folder, by the data set's name under the root; another file of the root by its
// name there; a file outside the root by its canonical path.
std::string lockName(const std::string& path);

// Locks the data at `path` without waiting: a handle for releaseDataLock, kNothingToLock
// (a device or pipe), kLockBusy, or kLockFailed with the cause in `failure` (the lock folder,
// the lock file or the data named). Exclusive for a writer; readers share.
int takeDataLock(const std::string& path, LockMode mode, std::string& failure);
// Locks the lock file of `name` of `kind` alone (no data object): a handle, or kLockBusy
// (only without `wait`) or kLockFailed. With `wait` it waits for the holders.
int takeNameLock(LockKind kind, const std::string& name, LockMode mode, bool wait, std::string& failure);
// The byte of <root>/locks/enq that locks the ENQ resource `resource` (every byte of its
// QNAME and RNAME): a hash of the name below 2^62. Two names of one byte serialize each
// other, nothing more.
std::uint64_t resourceLockByte(std::string_view resource);
// Locks the ENQ resource `resource`: an open-file-description lock of its byte, shared or
// exclusive, on the one descriptor of the root's lock file that the process keeps open for
// every resource it holds there (opened, the root and the lock folder made, at the first).
// A handle for releaseResourceLock, or kLockBusy (only without `wait`) or kLockFailed (an
// exclusive lock needs write access to the lock file: a user who may only read it is
// refused, the cause saying so). With `wait` it waits for the holders. A forked child holds
// none of its parent's resources.
int takeResourceLock(std::string_view resource, LockMode mode, bool wait, std::string& failure);
// Releases a lock taken by takeResourceLock (nothing for a handle not held): its byte, unless
// another resource this process holds shares it; the other bytes stay locked.
void releaseResourceLock(int handle);
// Releases a lock taken by takeDataLock or takeNameLock (nothing for a negative handle).
void releaseDataLock(int handle);

} // namespace tavix
