// Addressing-mode and PSW-field instructions, the system instructions that
// have no effect here (no storage keys, access registers or address spaces),
// LAE, TRAP2 and KLMD.
#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"

namespace tavix {

namespace {
// Bits 32-39 of a register: the byte IPM inserts and SPM reads.
constexpr unsigned kPswByteShift = 24;
constexpr uint64_t kPswByteMask = uint64_t{0xFF} << kPswByteShift;
} // namespace

// ---- addressing mode

void Interpreter::executeSAM24(uint64_t pc) {
    traceE(pc, "SAM24 ");
    psw->setAMODE(AMODE_24);
    nextInstruction(pc, 2);
}

void Interpreter::executeSAM31(uint64_t pc) {
    traceE(pc, "SAM31 ");
    psw->setAMODE(AMODE_31);
    nextInstruction(pc, 2);
}

void Interpreter::executeSAM64(uint64_t pc) {
    traceE(pc, "SAM64 ");
    psw->setAMODE(AMODE_64);
    nextInstruction(pc, 2);
}

// Condition code from the addressing mode: 0 24-bit, 1 31-bit, 3 64-bit.
void Interpreter::executeTAM(uint64_t pc) {
    traceE(pc, "TAM   ");
    const AddressModeType mode = psw->getAMODE();
    setCC(mode == AMODE_24 ? 0 : (mode == AMODE_31 ? 1 : 3));
    nextInstruction(pc, 2);
}

// ---- PSW fields

void Interpreter::executeIPM(uint64_t pc, Register& r1, Register& /*r2*/) {
    traceRRE(pc, "IPM   ", r1);
    const uint64_t byte = (static_cast<uint64_t>(getCC() & 3) << 4) | (psw->getProgramMask() & 0x0F);
    r1.setUInt64Value((r1.getUInt64Value() & ~kPswByteMask) | (byte << kPswByteShift));
    nextInstruction(pc, 4);
}

void Interpreter::executeSPM(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "SPM   ", r1, r2);
    const unsigned byte = static_cast<unsigned>((r1.getUInt64Value() & kPswByteMask) >> kPswByteShift);
    setCC(static_cast<int>((byte & 0x30) >> 4));
    psw->setProgramMask(static_cast<uint8_t>(byte & 0x0F));
    nextInstruction(pc, 2);
}

void Interpreter::executeIPK(uint64_t pc) {
    traceS(pc, "IPK   ");
    gpr[2]->setUInt8Value(static_cast<uint8_t>((psw->getKey() & 0x0F) << 4));
    nextInstruction(pc, 4);
}

// ---- without effect

void Interpreter::executeSSK(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "SSK ", r1, r2);
    nextInstruction(pc, 2);
}

void Interpreter::executeSSKE(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "SSKE ", r1, r2);
    nextInstruction(pc, 4);
}

void Interpreter::executeSAC(uint64_t pc, int64_t d2, Register& b2) {
    traceS(pc, "SAC   ", d2, b2);
    nextInstruction(pc, 4);
}

void Interpreter::executeCPYA(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "CPYA  ", r1, r2);
    nextInstruction(pc, 4);
}

void Interpreter::executeLAM(uint64_t pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    traceRS(pc, "LAM    ", r1, d2, b2, r3);
    nextInstruction(pc, 4);
}

// Fetch and store permitted, whatever the operands.
void Interpreter::executeTPROT(uint64_t pc, int64_t d1, Register& b1, int64_t d2, Register& b2) {
    traceSSE(pc, "TPROT ", d1, b1, d2, b2);
    setCC(0);
    nextInstruction(pc, 6);
}

// ---- load address extended: the masked address in the low word, zeros above
// (in 64-bit mode too); the condition code is unchanged.

void Interpreter::executeLAE(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "LAE   ", r1, d2, x2, b2);
    const uint64_t address = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    r1.setUInt64Value(address & 0xFFFFFFFFull);
    nextInstruction(pc, 4);
}

// ---- TRAP2 ends the run; KLMD (no message-digest function here) is an
// operation exception: an exit for code 1 gets control, else message 3004.

void Interpreter::executeTRAP2(uint64_t pc) {
    traceE(pc, "TRAP2 ");
    fatal("TRAP2 occured. Stopping the program");
}

void Interpreter::executeKLMD(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "KLMD  ", r1, r2);
    interruptHandler->interrupt(InterruptHandler::OPERATION);
}

} // namespace tavix
