// Addressing-mode and PSW-field instructions, the system instructions that
// have no effect here (no storage keys, access registers or address spaces),
// LAE, TRAP2 and KLMD.
#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"

namespace tavix::vm {

namespace {
// Bits 32-39 of a register: the byte IPM inserts and SPM reads.
constexpr unsigned kPswByteShift = 24;
constexpr uint64_t kPswByteMask = uint64_t{0xFF} << kPswByteShift;
} // namespace

// ---- addressing mode

void Interpreter::executeSAM24(InsnAt<I_INSTR_SAM24> pc) {
    psw->setAMODE(AMODE_24);
    nextInstruction(pc);
}

void Interpreter::executeSAM31(InsnAt<I_INSTR_SAM31> pc) {
    psw->setAMODE(AMODE_31);
    nextInstruction(pc);
}

void Interpreter::executeSAM64(InsnAt<I_INSTR_SAM64> pc) {
    psw->setAMODE(AMODE_64);
    nextInstruction(pc);
}

// Condition code from the addressing mode: 0 24-bit, 1 31-bit, 3 64-bit.
void Interpreter::executeTAM(InsnAt<I_INSTR_TAM> pc) {
    const AddressModeType mode = psw->getAMODE();
    setCC(mode == AMODE_24 ? 0 : (mode == AMODE_31 ? 1 : 3));
    nextInstruction(pc);
}

// ---- PSW fields

void Interpreter::executeIPM(InsnAt<I_INSTR_IPM> pc, Register& r1) {
    const uint64_t byte = (static_cast<uint64_t>(getCC() & 3) << 4) | (psw->getProgramMask() & 0x0F);
    r1.setUInt64Value((r1.getUInt64Value() & ~kPswByteMask) | (byte << kPswByteShift));
    nextInstruction(pc);
}

void Interpreter::executeSPM(InsnAt<I_INSTR_SPM> pc, Register& r1, Register& /*r2*/) {
    const unsigned byte = static_cast<unsigned>((r1.getUInt64Value() & kPswByteMask) >> kPswByteShift);
    setCC(static_cast<int>((byte & 0x30) >> 4));
    psw->setProgramMask(static_cast<uint8_t>(byte & 0x0F));
    nextInstruction(pc);
}

void Interpreter::executeIPK(InsnAt<I_INSTR_IPK> pc) {
    gpr[2]->setUInt8Value(static_cast<uint8_t>((psw->getKey() & 0x0F) << 4));
    nextInstruction(pc);
}

// ---- without effect

void Interpreter::executeSSK(InsnAt<I_INSTR_SSK> pc, Register& /*r1*/, Register& /*r2*/) {
    nextInstruction(pc);
}

void Interpreter::executeSSKE(InsnAt<I_INSTR_SSKE> pc, Register& /*r1*/, Register& /*r2*/) {
    nextInstruction(pc);
}

void Interpreter::executeSAC(InsnAt<I_INSTR_SAC> pc, int64_t /*d2*/, Register& /*b2*/) {
    nextInstruction(pc);
}

void Interpreter::executeCPYA(InsnAt<I_INSTR_CPYA> pc, Register& /*r1*/, Register& /*r2*/) {
    nextInstruction(pc);
}

void Interpreter::executeLAM(InsnAt<I_INSTR_LAM> pc, Register& /*r1*/, int64_t /*d2*/, Register& /*b2*/,
                             Register& /*r3*/) {
    nextInstruction(pc);
}

// Fetch and store permitted, whatever the operands.
void Interpreter::executeTPROT(InsnAt<I_INSTR_TPROT> pc, int64_t /*d1*/, Register& /*b1*/, int64_t /*d2*/,
                               Register& /*b2*/) {
    setCC(0);
    nextInstruction(pc);
}

// ---- load address extended: the masked address in the low word, zeros above
// (in 64-bit mode too); the condition code is unchanged.

void Interpreter::executeLAE(InsnAt<I_INSTR_LAE> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint64_t address = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    r1.setUInt64Value(address & 0xFFFFFFFFull);
    nextInstruction(pc);
}

// ---- TRAP2 ends the run; KLMD (no message-digest function here) is an
// operation exception: an exit for code 1 gets control, else ABEND S0C1.

void Interpreter::executeTRAP2(InsnAt<I_INSTR_TRAP2> /*pc*/) {
    fatal("TRAP2 occured. Stopping the program");
}

void Interpreter::executeKLMD(InsnAt<I_INSTR_KLMD> /*pc*/, Register& /*r1*/, Register& /*r2*/) {
    interruptHandler->interrupt(InterruptHandler::OPERATION, "KLMD NOT SUPPORTED");
}

} // namespace tavix::vm
