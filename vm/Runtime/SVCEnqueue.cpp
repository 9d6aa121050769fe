// ENQ (SVC 56) and DEQ (SVC 48): each entry of the list at register 1 becomes
// a brim lock record owned by this process. An ENQ returns only holding its
// resources: one the system cannot grant ends the step by a system ABEND.
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/RunTimeMessage.h"
#include "host/Brim.h"
#include "host/HostCall.h"
#include "vm/Memory.h"
#include "vm/Register.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kEntrySize = 12;
constexpr std::size_t kQnameSize = 8;
// The lock name holds the QNAME, the RNAME and its ending NUL.
constexpr std::size_t kMaxRname = sizeof(brim_lock_record::lock_name) - kQnameSize - 1;
// The system completion code of an ENQ the system cannot grant (X'738': the
// serialization service failed to process the request).
constexpr uint32_t kEnqNotGranted = 0x738;

// At most `length` bytes from `addr`, up to a NUL.
std::string bytesUpToNul(const Memory& memory, uint64_t addr, std::size_t length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<char>(memory.getUInt8Value(addr + i));
        if (byte == '\0') break;
        bytes += byte;
    }
    return bytes;
}

// The resources of a list, as lock records in list order, or the first one
// that cannot be named in a lock record.
struct Resources {
    std::vector<brim_lock_record> records;
    std::string refusal;   // not empty: why that resource is refused
    std::string resource;  // that resource's lock name
};

Resources listedResources(const Memory& memory, uint64_t list) {
    Resources resources;
    for (uint64_t entry = list;; entry += kEntrySize) {
        const uint8_t flags = memory.getUInt8Value(entry);
        const std::size_t rnameLength = memory.getUInt8Value(entry + 1);
        std::string name = bytesUpToNul(memory, memory.getAddressValue(entry + 4, AMODE_31), kQnameSize);
        name.resize(kQnameSize, '\0');
        name += bytesUpToNul(memory, memory.getAddressValue(entry + 8, AMODE_31), rnameLength);
        if (rnameLength > kMaxRname) {
            resources.refusal = "RNAME LENGTH " + std::to_string(rnameLength) + " LONGER THAN " +
                                std::to_string(kMaxRname) + ", REQUEST REFUSED";
            resources.resource = name;
            return resources;
        }
        brim_lock_record record{};
        record.lock_type = (memory.getUInt8Value(entry + 2) & 0x80) != 0 ? BRIM_SHARED : BRIM_EXCLUSIVE;
        std::memcpy(record.lock_name, name.data(), name.size());
        resources.records.push_back(record);
        if ((flags & 0x80) != 0) return resources;
    }
}
} // namespace

void SVCRuntime::SVC56() {
    const Resources resources = listedResources(*memory, gpr[1]->getUInt64Value());
    if (!resources.refusal.empty()) {
        host::tellEnqRefused(resources.resource, resources.refusal);
        systemAbend(kEnqNotGranted);
    }
    // brim names the resource and the cause of a refusal.
    if (TAVIX_HOST_CALL(brim_lock_all)(getpid(), static_cast<int>(resources.records.size()),
                                       resources.records.data(), -2, 0) < 0)
        systemAbend(kEnqNotGranted);
}

void SVCRuntime::SVC48() {
    const Resources resources = listedResources(*memory, gpr[1]->getUInt64Value());
    if (!resources.refusal.empty()) {
        runTimeMessage("DEQ: " + resources.refusal);
        return;
    }
    for (const auto& record : resources.records)
        TAVIX_HOST_CALL(brim_unlock)(&record, getpid(), record.lock_type);
}

} // namespace tavix::vm
