/*
 * Serves ENQ and DEQ by mapping each resource name to a byte lock and recording what the running
 * task holds in one process-wide table. A lock request is checked record by record, sorted,
 * compared with the table and only then locked one resource at a time, so bad or duplicate
 * requests fail before a lock is taken. Each lock obtained enters the table at once, where later
 * records of the same request and later calls see it. Releasing goes the other way, from the name
 * through the table to the lock's handle.
 */
#include "host/Brim.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/RunTimeMessage.h"
#include "host/FieldText.h"
#include "host/LockFile.h"
#include "host/VexaCodes.h"

namespace {

constexpr int waitForever = -2;

// The byte is kept beside the handle so that release can find the entry in the byte index without
// working it out again from the name.
struct HeldLock {
    int handle = -1;
    int type = 0;
    std::uint64_t byte = 0;
};

// Resources the running task holds, by name, and their names by lock byte.
struct Held {
    std::map<std::string, HeldLock> byName;
    // A multimap, because different names can share a lock byte and be held together when all of
    // them are shared.
    std::multimap<std::uint64_t, std::string> byByte;
};

Held& held() {
    // Allocated once and not destroyed, so the table can still be used while the process runs its
    // exit handlers.
    static auto* resources = new Held();
    return *resources;
}

std::map<std::string, HeldLock>& heldLocks() { return held().byName; }

// "<QNAME> <RNAME>": the QNAME's trailing blanks and NULs dropped, a byte that
// does not print shown as '.'.
std::string resourceText(std::string_view resource) {
    const std::string_view qname = resource.substr(0, BRIM_QNAME_SIZE);
    const std::string_view rname = resource.size() > BRIM_QNAME_SIZE ? resource.substr(BRIM_QNAME_SIZE) : "";
    // The length 2 is given because the NUL would otherwise end the set of characters. For
    // "SYSDSN" and two blanks, last is 5 and six bytes are kept; for a QNAME of blanks alone, last
    // is npos and last + 1 wraps to 0, giving empty text.
    const std::size_t last = qname.find_last_not_of(std::string_view(" \0", 2));
    return tavix::host::printableText(qname.substr(0, last + 1)) + " " + tavix::host::printableText(rname);
}

const char* controlText(int type) { return type == BRIM_SHARED ? "shared" : "exclusive"; }

// Both indexes must change together: heldAtByte looks up names from byByte in byName with at(),
// which throws if one is absent.
void keep(const std::string& name, const HeldLock& lock) {
    held().byName[name] = lock;
    held().byByte.emplace(lock.byte, name);
}

// Unlocks the resource and removes it from both indexes; a name not held is ignored. The name
// passed may be the map's own key, as in brim_unlock_all, so the byName entry has to be erased
// last.
void release(const std::string& name) {
    Held& resources = held();
    const auto lock = resources.byName.find(name);
    if (lock == resources.byName.end()) return;
    tavix::host::releaseResourceLock(lock->second.handle);
    const auto [first, last] = resources.byByte.equal_range(lock->second.byte);
    for (auto named = first; named != last; ++named) {
        if (named->second == name) {
            resources.byByte.erase(named);
            break;
        }
    }
    resources.byName.erase(lock);
}

// A resource this process holds at `byte` under another name, that a lock of
// `type` there would wait for: this process would wait for itself.
const std::string* heldAtByte(std::uint64_t byte, const std::string& name, int type) {
    const auto [first, last] = held().byByte.equal_range(byte);
    for (auto named = first; named != last; ++named) {
        const std::string& other = named->second;
        // Two shared locks can stand on one byte, but an exclusive one on either side conflicts.
        if (other != name && (type == BRIM_EXCLUSIVE || heldLocks().at(other).type == BRIM_EXCLUSIVE)) return &other;
    }
    return nullptr;
}

struct Wanted {
    std::uint64_t byte;
    std::string name;
    int type;
    // Equal names have equal bytes and so become neighbours after sorting, which the duplicate
    // check relies on. The type is left out, so a name wanted both shared and exclusive still
    // counts as a duplicate.
    bool operator<(const Wanted& other) const {
        return std::tie(byte, name) < std::tie(other.byte, other.name);
    }
};

} // namespace

std::string tavix::host::brimResourceName(const brim_lock_record& record) {
    return std::string(record.qname, BRIM_QNAME_SIZE) + std::string(record.rname, record.rname_length);
}

void tavix::host::tellResourceRefused(std::string_view request, std::string_view resource, const std::string& cause) {
    runTimeMessage("TAVIX: " + std::string(request) + " " + resourceText(resource) + ": " + cause);
}

extern "C" {

// All or nothing: the result is 0 with every record locked, or negative with this call's locks
// undone. A count of 0 succeeds without locking.
int brim_lock_all(pid_t /*owner: this process*/, int count, const brim_lock_record* records, int wait, int /*flags*/) {
    if (count < 0 || (count > 0 && records == nullptr)) return VEXA_ERR_BAD_REQUEST;
    std::vector<Wanted> wanted;
    for (int i = 0; i < count; ++i) {
        const brim_lock_record& record = records[i];
        const std::string name = tavix::host::brimResourceName(record);
        std::string fault;
        if (record.lock_type != BRIM_EXCLUSIVE && record.lock_type != BRIM_SHARED)
            fault = "lock type " + std::to_string(record.lock_type) + " is neither exclusive nor shared";
        else if (record.rname_length == 0)
            fault = "RNAME length 0";
        if (!fault.empty()) {
            tavix::host::tellResourceRefused("ENQ", name, fault);
            return VEXA_ERR_BAD_REQUEST;
        }
        wanted.push_back({tavix::host::resourceLockByte(name), name, record.lock_type});
    }
    // Bytes locked in one order in every process, so that two waiting lockers
    // cannot each hold what the other waits for.
    std::sort(wanted.begin(), wanted.end());
    // A task holds a resource once.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto holding = heldLocks().find(wanted[i].name);
        std::string cause;
        if (holding != heldLocks().end())
            cause = std::string("held already by this task under ") + controlText(holding->second.type) + " control";
        else if (i > 0 && wanted[i - 1].name == wanted[i].name)
            cause = "named twice in one request";
        if (!cause.empty()) {
            tavix::host::tellResourceRefused("ENQ", wanted[i].name, cause);
            return VEXA_ERR_DUPLICATE;
        }
    }
    const bool waits = wait == waitForever;
    std::vector<std::string> taken;
    for (const auto& [byte, name, type] : wanted) {
        std::string failure;
        // Stays in force when the byte conflicts with the task's own lock, since lockResource is
        // then not called.
        int result = VEXA_ERR_IO;
        if (const std::string* other = heldAtByte(byte, name, type))
            failure = "its lock byte is that of " + resourceText(*other) + ", held by this task";
        else
            result = tavix::host::lockResource(name, type == BRIM_SHARED ? tavix::host::LockMode::Shared
                                                                         : tavix::host::LockMode::Exclusive,
                                               waits, failure);
        if (result < 0) {
            // "Held by another" is the answer a caller that does not wait asks for.
            if (result != VEXA_ERR_LOCKED || waits) tavix::host::tellResourceRefused("ENQ", name, failure);
            // Undoes only this call's locks; those from earlier calls stay. If A and B share a
            // byte and B is wanted exclusive, A is locked first, B is refused and A is released
            // again.
            for (const std::string& done : taken) release(done);
            return result;
        }
        keep(name, HeldLock{result, type, byte});
        taken.push_back(name);
    }
    return 0;
}

// The mode is not compared: the resource is released whether it was held shared or exclusive.
int brim_unlock(const brim_lock_record* record, pid_t /*owner*/, int /*lockType*/) {
    if (record == nullptr) return VEXA_ERR_BAD_REQUEST;
    const std::string name = tavix::host::brimResourceName(*record);
    if (heldLocks().count(name) == 0) return VEXA_ERR_NOT_FOUND;
    release(name);
    return 0;
}

int brim_unlock_all(pid_t /*owner*/) {
    int released = 0;
    // The first entry is fetched anew each round because release erases it.
    while (!heldLocks().empty()) {
        release(heldLocks().begin()->first);
        ++released;
    }
    return released;
}
}
