#pragma once
// The data lock a program's OPEN for output takes, held by tavixds while it
// changes a data set's records or removes its data. Reading them takes none
// (DataSetInput.h).
#include <string>

#include "ToolError.h"
#include "host/LockFile.h"
#include "host/Vexa.h"

namespace tavix::ds {

class OutputLock {
public:
    OutputLock(const std::string& dsname, const std::string& dataPath) {
        std::string failure;
        fd = host::lockData(dataPath, host::LockMode::Exclusive, failure);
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
