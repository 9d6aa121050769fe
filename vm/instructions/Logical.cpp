// AND, OR and exclusive OR. The condition code is 0 when the stored result is
// zero at the instruction's width, 1 otherwise; for the halfword-immediate
// forms the width is the whole 64-bit register, not the 16-bit field.
#include "vm/Interpreter.h"

namespace tavix::vm {

namespace {

// The 16-bit immediate in the field that starts `shift` bits from the right.
inline uint64_t field(int16_t i2, unsigned shift) {
    // The cast to uint16_t must come before the widening, or a negative immediate would bring its
    // sign bits along: i2 = -1 with shift 16 has to give 0xFFFF0000, not 0xFFFFFFFFFFFF0000.
    return uint64_t{static_cast<uint16_t>(i2)} << shift;
}

// AND mask: the immediate in the field, ones everywhere else.
inline uint64_t andMask(int16_t i2, unsigned shift) {
    // The ones outside the field keep the other 48 bits of the register through the AND. For i2 =
    // 0x00F0 and shift 16 the mask is 0xFFFFFFFF00F0FFFF.
    return field(i2, shift) | ~(uint64_t{0xFFFF} << shift);
}

} // namespace

// ---- registers and storage, 32 bits (low word only) and 64 bits

void Interpreter::executeNR(InsnAt<I_INSTR_NR> pc, Register& r1, Register& r2) {
    // Both words are read before the store, so r1 and r2 may be the same register; the word then
    // stays as it is and is merely tested.
    r1.setUInt32Value(r1.getUInt32Value() & r2.getUInt32Value());
    // Tested on the 32-bit value read back from r1, so bits in the high word have no influence.
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc);
}

void Interpreter::executeOR(InsnAt<I_INSTR_OR> pc, Register& r1, Register& r2) {
    r1.setUInt32Value(r1.getUInt32Value() | r2.getUInt32Value());
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc);
}

// With r1 and r2 the same register, every bit cancels: the low word becomes 0 and the condition
// code 0.
void Interpreter::executeXR(InsnAt<I_INSTR_XR> pc, Register& r1, Register& r2) {
    r1.setUInt32Value(r1.getUInt32Value() ^ r2.getUInt32Value());
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc);
}

void Interpreter::executeN(InsnAt<I_INSTR_N> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The address is resolved and the word fetched before r1 is written, so r1 may also be the
    // index or base register.
    r1.setUInt32Value(r1.getUInt32Value() & memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc);
}

void Interpreter::executeO(InsnAt<I_INSTR_O> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setUInt32Value(r1.getUInt32Value() | memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc);
}

// A storage word equal to the low word of r1 leaves 0 there and condition code 0; a single
// differing bit gives 1.
void Interpreter::executeX(InsnAt<I_INSTR_X> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setUInt32Value(r1.getUInt32Value() ^ memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc);
}

// Unlike executeNR, a result with bits in the high word alone, such as 0x0000000100000000, counts
// as nonzero here.
void Interpreter::executeNGR(InsnAt<I_INSTR_NGR> pc, Register& r1, Register& r2) {
    r1.setUInt64Value(r1.getUInt64Value() & r2.getUInt64Value());
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

// Naming one register twice clears all 64 bits, where executeXR clears the low word.
void Interpreter::executeXGR(InsnAt<I_INSTR_XGR> pc, Register& r1, Register& r2) {
    r1.setUInt64Value(r1.getUInt64Value() ^ r2.getUInt64Value());
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

void Interpreter::executeNG(InsnAt<I_INSTR_NG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The doubleword is fetched before r1 changes, so r1 may take part in its own operand address.
    r1.setUInt64Value(r1.getUInt64Value() & memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

void Interpreter::executeXG(InsnAt<I_INSTR_XG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setUInt64Value(r1.getUInt64Value() ^ memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

// ---- storage byte with an immediate byte

void Interpreter::executeNI(InsnAt<I_INSTR_NI> pc, int64_t d1, Register& b1, int8_t i2) {
    // Resolved once, so that the fetch and the store below are sure to use the same byte.
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) & static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    // The code comes from the local result, so storage is not read a second time.
    setCC(result != 0);
    nextInstruction(pc);
}

// A zero immediate stores the byte back unchanged and sets the condition code from it.
void Interpreter::executeOI(InsnAt<I_INSTR_OI> pc, int64_t d1, Register& b1, int8_t i2) {
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) | static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    setCC(result != 0);
    nextInstruction(pc);
}

// An immediate of 0xFF inverts the byte: 0x5A becomes 0xA5. Applying the same immediate twice
// restores the old value.
void Interpreter::executeXI(InsnAt<I_INSTR_XI> pc, int64_t d1, Register& b1, int8_t i2) {
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) ^ static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    setCC(result != 0);
    nextInstruction(pc);
}

// Works step for step like executeOI; what differs is the instruction type passed on to
// nextInstruction.
void Interpreter::executeOIY(InsnAt<I_INSTR_OIY> pc, int64_t d1, Register& b1, int8_t i2) {
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) | static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    setCC(result != 0);
    nextInstruction(pc);
}

// ---- halfword immediate into a 16-bit field (condition code of all 64 bits)

void Interpreter::executeNIHH(InsnAt<I_INSTR_NIHH> pc, Register& r1, int16_t i2) {
    // Shift 48 puts the immediate over the leftmost 16 bits; the low 48 bits meet ones in the mask
    // and survive.
    r1.setUInt64Value(r1.getUInt64Value() & andMask(i2, 48));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

void Interpreter::executeNILH(InsnAt<I_INSTR_NILH> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(r1.getUInt64Value() & andMask(i2, 16));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

// With shift 0, i2 = -16 (0xFFF0) clears the low four bits and nothing else.
void Interpreter::executeNILL(InsnAt<I_INSTR_NILL> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(r1.getUInt64Value() & andMask(i2, 0));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

// The OR forms need no counterpart to andMask: field() is zero outside its 16 bits, and OR with
// zero keeps a bit.
void Interpreter::executeOIHH(InsnAt<I_INSTR_OIHH> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 48));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

// Shift 32 reaches the lower half of the high word: i2 = 1 sets 0x0000000100000000.
void Interpreter::executeOIHL(InsnAt<I_INSTR_OIHL> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 32));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

void Interpreter::executeOILH(InsnAt<I_INSTR_OILH> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 16));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

// A negative immediate stays within the field: i2 = -1 sets the low 16 bits and not the whole
// register.
void Interpreter::executeOILL(InsnAt<I_INSTR_OILL> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 0));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc);
}

} // namespace tavix::vm
