// Interlocked updates: one program on one thread, so each is a plain
// read, compare and write. The storage operand is read (and so range-checked)
// before anything is stored; no operand needs alignment.
#include <iostream>

#include "vm/Interpreter.h"
#include "vm/instructions/RegisterPair.h"

namespace tavix::vm {

void Interpreter::executeTS(InsnAt<I_INSTR_TS> pc, int64_t d2, Register& b2) {
    const uint64_t address = static_cast<uint64_t>(resolveAddress(b2, d2));
    const uint8_t old = memory->getUInt8Value(address);
    memory->setUInt8Value(address, 0xFF);
    setCC((old & 0x80) != 0 ? 1 : 0);
    nextInstruction(pc);
}

void Interpreter::executeCS(InsnAt<I_INSTR_CS> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const uint64_t address = static_cast<uint64_t>(resolveAddress(b2, d2));
    const uint32_t current = memory->getUInt32Value(address);
    if (current == r1.getUInt32Value()) {
        memory->setUInt32Value(address, r3.getUInt32Value());
        setCC(0);
    } else {
        r1.setUInt32Value(current);
        setCC(1);
    }
    nextInstruction(pc);
}

// R1 and R3 name even-odd pairs; each pair's low words form one doubleword,
// the even register the left half.
void Interpreter::executeCDS(InsnAt<I_INSTR_CDS> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    if (oddPairRaised(*interruptHandler, r1) || oddPairRaised(*interruptHandler, r3)) return;
    Register& r1Odd = *gpr[r1.getRegNo() + 1];
    Register& r3Odd = *gpr[r3.getRegNo() + 1];
    const uint64_t address = static_cast<uint64_t>(resolveAddress(b2, d2));
    const uint64_t current = memory->getUInt64Value(address);
    const uint64_t compare = (uint64_t{r1.getUInt32Value()} << 32) | r1Odd.getUInt32Value();
    if (current == compare) {
        memory->setUInt64Value(address, (uint64_t{r3.getUInt32Value()} << 32) | r3Odd.getUInt32Value());
        setCC(0);
    } else {
        r1.setUInt32Value(static_cast<uint32_t>(current >> 32));
        r1Odd.setUInt32Value(static_cast<uint32_t>(current));
        setCC(1);
    }
    nextInstruction(pc);
}

void Interpreter::executeCSG(InsnAt<I_INSTR_CSG> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const uint64_t address = static_cast<uint64_t>(resolveAddress(b2, d2));
    const uint64_t current = memory->getUInt64Value(address);
    if (current == r1.getUInt64Value()) {
        memory->setUInt64Value(address, r3.getUInt64Value());
        setCC(0);
    } else {
        r1.setUInt64Value(current);
        setCC(1);
    }
    nextInstruction(pc);
}

} // namespace tavix::vm
