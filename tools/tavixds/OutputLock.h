#pragma once
// The output lock a program's OPEN takes, held by tavixds while it changes a
// data set's records or removes its data.
#include <string>

#include "ToolError.h"
#include "host/LockFile.h"
#include "host/Vexa.h"

namespace tavix::ds {

class OutputLock {
public:
    OutputLock(const std::string& dsname, const std::string& dataPath) : fd(host::lockDataForOutput(dataPath)) {
        if (fd == VEXA_ERR_LOCKED) throw ToolError(dsname + " is locked: in use by another process");
        if (fd < -1) throw ToolError(dsname + ": cannot take its lock");
    }
    ~OutputLock() { host::releaseDataLock(fd); }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    int fd;
};

} // namespace tavix::ds
