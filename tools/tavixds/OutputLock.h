#pragma once
// The data lock a program's OPEN for output takes, held by tavixds while it
// changes a data set's records or removes its data (exclusive), or while it
// unloads them (shared: readers together, never beside a writer).
#include <string>

#include "ToolError.h"
#include "host/LockFile.h"
#include "host/Vexa.h"

namespace tavix::ds {

class OutputLock {
public:
    OutputLock(const std::string& dsname, const std::string& dataPath,
               host::LockMode mode = host::LockMode::Exclusive) {
        std::string failure;
        fd = host::lockData(dataPath, mode, failure);
        if (fd == VEXA_ERR_LOCKED) throw ToolError(dsname + " is locked: in use by another process");
        if (fd < -1) throw ToolError(dsname + ": cannot take its lock: " + failure);
    }
    ~OutputLock() { host::releaseDataLock(fd); }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    int fd = -1;
};

} // namespace tavix::ds
