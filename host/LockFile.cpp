#include "host/LockFile.h"

#include "host/VexaCodes.h"

namespace tavix::host {
namespace {

int vexaResult(int result) {
    if (result == kLockBusy) return VEXA_ERR_LOCKED;
    if (result == kLockFailed) return VEXA_ERR_IO;
    return result;
}

} // namespace

int lockData(const std::string& path, LockMode mode, std::string& failure) {
    return vexaResult(tavix::takeDataLock(path, mode, failure));
}

int lockNameAlone(LockKind kind, const std::string& name, LockMode mode, bool wait, std::string& failure) {
    return vexaResult(tavix::takeNameLock(kind, name, mode, wait, failure));
}

int lockResource(std::string_view resource, LockMode mode, bool wait, std::string& failure) {
    return vexaResult(tavix::takeResourceLock(resource, mode, wait, failure));
}

int lockDataForOutput(const std::string& path) {
    std::string failure;
    return lockData(path, LockMode::Exclusive, failure);
}

} // namespace tavix::host
