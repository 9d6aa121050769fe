#include "host/Brim.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/RunTimeMessage.h"
#include "host/FieldText.h"
#include "host/LockFile.h"
#include "host/VexaCodes.h"

namespace {

constexpr int brimQnameSize = 8;
constexpr int waitForever = -2;

struct HeldLock {
    int fd = -1;
    int type = 0;
};

// Locks this process holds, by lock name; flock conflicts between two
// descriptors of one process, so a name is locked once.
std::map<std::string, HeldLock>& heldLocks() {
    static auto* held = new std::map<std::string, HeldLock>();
    return *held;
}

// The 8 QNAME bytes (NUL-padded) and the RNAME of a record.
std::string lockName(const brim_lock_record& record) {
    const char* rname = record.lock_name + brimQnameSize;
    return std::string(record.lock_name, brimQnameSize) +
           std::string(rname, strnlen(rname, sizeof record.lock_name - brimQnameSize));
}

int flockOperation(int type) { return type == BRIM_SHARED ? LOCK_SH : LOCK_EX; }

void release(const std::string& name) {
    auto& held = heldLocks();
    const auto lock = held.find(name);
    if (lock == held.end()) return;
    tavix::host::releaseDataLock(lock->second.fd);
    held.erase(lock);
}

// The resource a lock name names, as a line shows it: QNAME RNAME.
std::string shownName(const std::string& name) {
    std::string qname = name.substr(0, brimQnameSize);
    qname.erase(qname.find_last_not_of(std::string(" \0", 2)) + 1);
    return tavix::host::printableText(qname) + " " + tavix::host::printableText(name.substr(brimQnameSize));
}

int lockOne(const std::string& name, int type, bool wait) {
    auto& held = heldLocks();
    const auto existing = held.find(name);
    if (existing != held.end()) {
        if (existing->second.type == type) return 0;
        if (flock(existing->second.fd, flockOperation(type) | (wait ? 0 : LOCK_NB)) != 0) return VEXA_ERR_LOCKED;
        existing->second.type = type;
        return 0;
    }
    using tavix::host::LockMode;
    std::string failure;
    const int fd = tavix::host::lockNameAlone(tavix::host::LockKind::Resource, name,
                                              type == BRIM_SHARED ? LockMode::Shared : LockMode::Exclusive, wait,
                                              failure);
    if (fd == VEXA_ERR_IO) tavix::runTimeMessage("TAVIX: ENQ " + shownName(name) + ": " + failure);
    if (fd < 0) return fd;
    held[name] = HeldLock{fd, type};
    return 0;
}

} // namespace

extern "C" {

int brim_lock_all(pid_t /*owner: this process*/, int count, const brim_lock_record* records, int wait, int /*flags*/) {
    if (count < 0 || (count > 0 && records == nullptr)) return VEXA_ERR_BAD_REQUEST;
    // Names in one order in every process, so that two waiting lockers cannot
    // each hold what the other waits for.
    std::vector<std::pair<std::string, int>> wanted;
    for (int i = 0; i < count; ++i) {
        if (records[i].lock_type != BRIM_EXCLUSIVE && records[i].lock_type != BRIM_SHARED) return VEXA_ERR_BAD_REQUEST;
        wanted.emplace_back(lockName(records[i]), records[i].lock_type);
    }
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::string> taken;
    for (const auto& [name, type] : wanted) {
        const bool heldBefore = heldLocks().count(name) != 0;
        const int result = lockOne(name, type, wait == waitForever);
        if (result < 0) {
            for (const std::string& done : taken) release(done);
            return result;
        }
        if (!heldBefore) taken.push_back(name);
    }
    return 0;
}

int brim_unlock(const brim_lock_record* record, pid_t /*owner*/, int /*lockType*/) {
    if (record == nullptr) return VEXA_ERR_BAD_REQUEST;
    const std::string name = lockName(*record);
    if (heldLocks().count(name) == 0) return VEXA_ERR_NOT_FOUND;
    release(name);
    return 0;
}
}
