#pragma once
// The locks of common/files/LockFile.h with the results the host's calls give back:
// VEXA_ERR_LOCKED for a lock another holder has, VEXA_ERR_IO for a failure.
#include <string>
#include <string_view>

#include "common/files/LockFile.h"

namespace tavix::host {

using tavix::LockKind;
using tavix::LockMode;
using tavix::lockFileName;
using tavix::lockName;
using tavix::releaseDataLock;
using tavix::releaseResourceLock;
using tavix::resourceLockByte;

// takeDataLock with the host's results: a handle, -1 when there is nothing to
// lock (a device or pipe), VEXA_ERR_LOCKED, or VEXA_ERR_IO with the cause in
// `failure`.
int lockData(const std::string& path, LockMode mode, std::string& failure);
// takeNameLock with the host's results: a handle, VEXA_ERR_LOCKED (only
// without `wait`) or VEXA_ERR_IO.
int lockNameAlone(LockKind kind, const std::string& name, LockMode mode, bool wait, std::string& failure);
// takeResourceLock with the host's results: a handle, VEXA_ERR_LOCKED (only
// without `wait`) or VEXA_ERR_IO.
int lockResource(std::string_view resource, LockMode mode, bool wait, std::string& failure);
// The exclusive lock of a writer, the cause of a failure dropped.
int lockDataForOutput(const std::string& path);

} // namespace tavix::host
