// Store clock: the host's wall clock in microseconds since 1970 (not 1900),
// shifted left 12 bits so that bit 51 counts microseconds.
#include <ctime>

#include "vm/Interpreter.h"

namespace tavix::vm {

namespace {
// False when the host clock cannot be read.
bool readClock(uint64_t& value) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0) return false;
    const uint64_t micros =
        static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
    value = micros << 12;
    return true;
}
} // namespace

void Interpreter::executeSTCK(InsnAt<I_INSTR_STCK> pc, int64_t d2, Register& b2) {
    const uint64_t address = static_cast<uint64_t>(resolveAddress(b2, d2));
    uint64_t value = 0;
    const bool ok = readClock(value);
    memory->setUInt64Value(address, ok ? value : 0);
    setCC(ok ? 0 : 2);
    nextInstruction(pc);
}

// Byte 0 (epoch index) and bytes 9-15 zero, the STCK value in bytes 1-8.
void Interpreter::executeSTCKE(InsnAt<I_INSTR_STCKE> pc, int64_t d2, Register& b2) {
    const uint64_t address = static_cast<uint64_t>(resolveAddress(b2, d2));
    memory->set(address, 0, 16);
    uint64_t value = 0;
    const bool ok = readClock(value);
    if (ok) memory->setUInt64Value(address + 1, value);
    setCC(ok ? 0 : 2);
    nextInstruction(pc);
}

} // namespace tavix::vm
