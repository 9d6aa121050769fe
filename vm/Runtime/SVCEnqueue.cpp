// ENQ (SVC 56) and DEQ (SVC 48): each entry of the list at register 1 becomes
// a brim lock record owned by this process.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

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

// Copies at most `length` bytes from `addr`, stopping at a NUL.
void copyUpToNul(const Memory& memory, char* dest, uint64_t addr, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<char>(memory.getUInt8Value(addr + i));
        if (byte == '\0') return;
        dest[i] = byte;
    }
}

// The lock records of the list at `list`, in list order; empty (after a line
// naming `request`) when an RNAME does not fit the lock name.
std::vector<brim_lock_record> lockRecords(const Memory& memory, uint64_t list, const char* request) {
    std::vector<brim_lock_record> records;
    for (uint64_t entry = list;; entry += kEntrySize) {
        const uint8_t flags = memory.getUInt8Value(entry);
        const std::size_t rnameLength = memory.getUInt8Value(entry + 1);
        if (rnameLength > kMaxRname) {
            std::printf("%s: RNAME LENGTH %zu LONGER THAN %zu, REQUEST REFUSED\n", request, rnameLength, kMaxRname);
            std::fflush(stdout);
            return {};
        }
        brim_lock_record record{};
        record.lock_type = (memory.getUInt8Value(entry + 2) & 0x80) != 0 ? BRIM_SHARED : BRIM_EXCLUSIVE;
        copyUpToNul(memory, record.lock_name, memory.getAddressValue(entry + 4, AMODE_31), kQnameSize);
        copyUpToNul(memory, record.lock_name + kQnameSize, memory.getAddressValue(entry + 8, AMODE_31), rnameLength);
        records.push_back(record);
        if ((flags & 0x80) != 0) return records;
    }
}
} // namespace

void SVCRuntime::SVC56() {
    const auto records = lockRecords(*memory, gpr[1]->getUInt64Value(), "ENQ");
    if (records.empty()) return;
    TAVIX_HOST_CALL(brim_lock_all)(getpid(), static_cast<int>(records.size()), records.data(), -2, 0);
}

void SVCRuntime::SVC48() {
    for (const auto& record : lockRecords(*memory, gpr[1]->getUInt64Value(), "DEQ"))
        TAVIX_HOST_CALL(brim_unlock)(&record, getpid(), record.lock_type);
}

} // namespace tavix::vm
