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

void release(const std::string& name) {
    auto& held = heldLocks();
    const auto lock = held.find(name);
    if (lock == held.end()) return;
    tavix::host::releaseDataLock(lock->second.fd);
    held.erase(lock);
}

// Makes the shared control this process holds exclusive: 0, or a VEXA_ERR
// code with the cause in `failure`.
int makeExclusive(HeldLock& lock, bool wait, std::string& failure) {
    int locked;
    while ((locked = flock(lock.fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int error = errno;
        failure = std::string("held under shared control, not made exclusive: ") + std::strerror(error);
        return error == EWOULDBLOCK ? VEXA_ERR_LOCKED : VEXA_ERR_IO;
    }
    lock.type = BRIM_EXCLUSIVE;
    return 0;
}

// Locks `name` for this process: 0, or a VEXA_ERR code with the cause in `failure`.
int lockOne(const std::string& name, int type, bool wait, std::string& failure) {
    auto& held = heldLocks();
    const auto existing = held.find(name);
    if (existing != held.end()) {
        // Exclusive control serves a shared request too: never given back here.
        if (existing->second.type == type || existing->second.type == BRIM_EXCLUSIVE) return 0;
        return makeExclusive(existing->second, wait, failure);
    }
    using tavix::host::LockMode;
    const int fd = tavix::host::lockNameAlone(tavix::host::LockKind::Resource, name,
                                              type == BRIM_SHARED ? LockMode::Shared : LockMode::Exclusive, wait,
                                              failure);
    if (fd < 0) return fd;
    held[name] = HeldLock{fd, type};
    return 0;
}

} // namespace

void tavix::host::tellEnqRefused(std::string_view lockName, const std::string& cause) {
    const std::string_view qname = lockName.substr(0, brimQnameSize);
    const std::string_view rname = lockName.size() > brimQnameSize ? lockName.substr(brimQnameSize) : "";
    const std::size_t last = qname.find_last_not_of(std::string_view(" \0", 2));
    runTimeMessage("TAVIX: ENQ " + printableText(qname.substr(0, last + 1)) + " " + printableText(rname) + ": " +
                   cause);
}

extern "C" {

int brim_lock_all(pid_t /*owner: this process*/, int count, const brim_lock_record* records, int wait, int /*flags*/) {
    if (count < 0 || (count > 0 && records == nullptr)) return VEXA_ERR_BAD_REQUEST;
    // Names in one order in every process, so that two waiting lockers cannot
    // each hold what the other waits for.
    std::vector<std::pair<std::string, int>> wanted;
    for (int i = 0; i < count; ++i) {
        const std::string name = lockName(records[i]);
        if (records[i].lock_type != BRIM_EXCLUSIVE && records[i].lock_type != BRIM_SHARED) {
            tavix::host::tellEnqRefused(
                name, "lock type " + std::to_string(records[i].lock_type) + " is neither exclusive nor shared");
            return VEXA_ERR_BAD_REQUEST;
        }
        wanted.emplace_back(name, records[i].lock_type);
    }
    std::sort(wanted.begin(), wanted.end());
    const bool waits = wait == waitForever;
    std::vector<std::string> taken;
    for (const auto& [name, type] : wanted) {
        const bool heldBefore = heldLocks().count(name) != 0;
        std::string failure;
        const int result = lockOne(name, type, waits, failure);
        if (result < 0) {
            // "Held by another" is the answer a caller that does not wait asks for.
            if (result != VEXA_ERR_LOCKED || waits) tavix::host::tellEnqRefused(name, failure);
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
