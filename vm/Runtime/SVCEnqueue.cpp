// ENQ (SVC 56) and DEQ (SVC 48): each entry of the list at register 1 becomes
// a brim lock record held by the running task until its DEQ or the task's end.
// An ENQ returns only holding its resources: one the system cannot grant ends
// the step by a system ABEND, as do a list asking for what the system does not
// serve and a DEQ of a resource the task does not hold.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/RunTimeMessage.h"
#include "host/Brim.h"
#include "host/HostCall.h"
#include "host/VexaCodes.h"
#include "vm/Memory.h"
#include "vm/Register.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kEntrySize = 12;
// The system completion codes: X'738', the serialization service failed to
// process the request; X'138', an ENQ of a resource the task holds already;
// X'130', a DEQ of a resource the task does not hold.
constexpr uint32_t kRequestNotServed = 0x738;
constexpr uint32_t kHeldAlready = 0x138;
constexpr uint32_t kNotHeld = 0x130;

// Bits of a list entry that ask for what the system does not serve.
struct UnservedBits {
    uint64_t offset;
    uint8_t mask;
    const char* asks;
};
constexpr UnservedBits kUnserved[] = {
    {0, 0x01, "TCB="},
    {0, 0x08, "MASID="},
    {2, 0x07, "RET="},
    {2, 0x10, "ECB="},
    {2, 0x20, "SMC=STEP"},
};

// What the RET bits of the options byte ask for.
std::string retText(uint8_t bits) {
    switch (bits) {
    case 1: return "RET=HAVE";
    case 2: return "RET=CHNG";
    case 3: return "RET=USE";
    case 7: return "RET=TEST";
    default: return "RET=";
    }
}

std::string bytesAt(const Memory& memory, uint64_t addr, std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(memory.getUInt8Value(addr + i));
    return bytes;
}

// What the entry at `entry` asks for that the system does not serve; empty when nothing.
std::string unservedRequest(const Memory& memory, uint64_t entry) {
    for (const UnservedBits& bits : kUnserved) {
        const uint8_t byte = memory.getUInt8Value(entry + bits.offset);
        if ((byte & bits.mask) == 0) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "X'%02X'", byte);
        const std::string asks = bits.mask == 0x07 ? retText(byte & 0x07) : bits.asks;
        return asks + " (BYTE " + std::to_string(bits.offset) + " " + hex + ") IS NOT SERVED, REQUEST REFUSED";
    }
    return "";
}

// The resources of a list, as lock records in list order, or the first entry
// the system does not serve.
struct Resources {
    std::vector<brim_lock_record> records;
    std::string refusal;   // not empty: why that entry is refused
    std::string resource;  // that entry's resource name
};

Resources listedResources(const Memory& memory, uint64_t list) {
    Resources resources;
    for (uint64_t entry = list;; entry += kEntrySize) {
        const uint8_t flags = memory.getUInt8Value(entry);
        brim_lock_record record{};
        record.lock_type = (memory.getUInt8Value(entry + 2) & 0x80) != 0 ? BRIM_SHARED : BRIM_EXCLUSIVE;
        const std::string qname = bytesAt(memory, memory.getAddressValue(entry + 4, AMODE_31), BRIM_QNAME_SIZE);
        uint64_t rname = memory.getAddressValue(entry + 8, AMODE_31);
        std::size_t rnameLength = memory.getUInt8Value(entry + 1);
        if (rnameLength == 0) rnameLength = memory.getUInt8Value(rname++);  // the length leads the RNAME
        std::memcpy(record.qname, qname.data(), BRIM_QNAME_SIZE);
        record.rname_length = static_cast<unsigned char>(rnameLength);
        const std::string rnameBytes = bytesAt(memory, rname, rnameLength);
        std::memcpy(record.rname, rnameBytes.data(), rnameLength);
        resources.refusal = rnameLength == 0 ? "RNAME LENGTH 0, REQUEST REFUSED" : unservedRequest(memory, entry);
        if (!resources.refusal.empty()) {
            resources.resource = host::brimResourceName(record);
            return resources;
        }
        resources.records.push_back(record);
        if ((flags & 0x80) != 0) return resources;
    }
}
} // namespace

void SVCRuntime::SVC56() {
    const Resources resources = listedResources(*memory, gpr[1]->getUInt64Value());
    if (!resources.refusal.empty()) {
        host::tellResourceRefused("ENQ", resources.resource, resources.refusal);
        systemAbend(kRequestNotServed);
    }
    // brim names the resource and the cause of a refusal.
    const int locked = TAVIX_HOST_CALL(brim_lock_all)(getpid(), static_cast<int>(resources.records.size()),
                                                      resources.records.data(), -2, 0);
    if (locked == VEXA_ERR_DUPLICATE) systemAbend(kHeldAlready);
    if (locked < 0) systemAbend(kRequestNotServed);
}

void SVCRuntime::SVC48() {
    const Resources resources = listedResources(*memory, gpr[1]->getUInt64Value());
    if (!resources.refusal.empty()) {
        host::tellResourceRefused("DEQ", resources.resource, resources.refusal);
        systemAbend(kRequestNotServed);
    }
    for (const auto& record : resources.records) {
        if (TAVIX_HOST_CALL(brim_unlock)(&record, getpid(), record.lock_type) == VEXA_ERR_NOT_FOUND) {
            host::tellResourceRefused("DEQ", host::brimResourceName(record), "not held by this task");
            systemAbend(kNotHeld);
        }
    }
}

} // namespace tavix::vm
