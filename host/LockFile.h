#pragma once
// Advisory locks of the process: files under <data-set root>/locks whose
// names are the hexadecimal of the locked name, held with flock.
#include <string>
#include <string_view>

namespace tavix::host {

// The lock-file name of `name`: its bytes in hexadecimal; a name too long for
// a file name keeps its first bytes and gets a hash of the whole appended.
std::string lockFileName(std::string_view name);

// Opens (creating) <root>/locks/<lockFileName(name)>; the descriptor or -1.
int openLockFile(std::string_view name);

// Takes the exclusive output lock of the data at `path` without waiting: the
// lock file's descriptor, -1 when there is nothing to lock (a device or pipe),
// VEXA_ERR_LOCKED when another holder has it, or VEXA_ERR_IO. One lock however
// the path is written (links resolved as far as they exist).
int lockDataForOutput(const std::string& path);
// Releases a lock taken by lockDataForOutput (nothing for -1).
void releaseDataLock(int fd);

} // namespace tavix::host
