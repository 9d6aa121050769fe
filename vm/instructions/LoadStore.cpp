// Loads and stores of one register, move immediate, load address and the
// load- and insert-immediate instructions. Storage is reached only through the
// checked Memory accessors; no instruction here sets the condition code but LT.
#include "vm/Interpreter.h"

namespace tavix::vm {

namespace {
// The 32-bit forms of LAY and LARL write the low word only below 64-bit mode.
inline bool lowWordOnly(AddressModeType mode) {
    // Lets LAY and LARL share one test; in 64-bit mode they write the full register.
    return mode == AMODE_24 || mode == AMODE_31;
}
} // namespace

// ---- loads of one register

void Interpreter::executeL(InsnAt<I_INSTR_L> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Goes through the 32-bit setter, so bits 0-31 of R1 keep their value. The address is resolved
    // first, so R1 may be its own base or index, as when following a chain of pointers.
    r1.setUInt32Value(memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLY(InsnAt<I_INSTR_LY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setUInt32Value(memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLH(InsnAt<I_INSTR_LH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The signed halfword fills the whole low word: X'8000' loads as X'FFFF8000'.
    r1.setInt32Value(memory->getInt16Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLHY(InsnAt<I_INSTR_LHY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setInt32Value(memory->getInt16Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLLH(InsnAt<I_INSTR_LLH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The unsigned counterpart of LH: X'8000' loads as X'00008000'.
    r1.setUInt32Value(memory->getUInt16Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLLC(InsnAt<I_INSTR_LLC> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The byte is zero-extended to 32 bits, so bits 32-55 of R1 are cleared.
    r1.setUInt32Value(memory->getUInt8Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeIC(InsnAt<I_INSTR_IC> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Uses the 8-bit setter to insert a single byte, where LLC writes a whole zero-extended word.
    // Replacing one by the other would change the rest of the register.
    r1.setUInt8Value(memory->getUInt8Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLT(InsnAt<I_INSTR_LT> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The value is held in a local so that the register and the condition code come from one
    // storage read.
    const int32_t value = memory->getInt32Value(resolveAddress(x2, b2, d2));
    r1.setInt32Value(value);
    setCCSigned(value);
    nextInstruction(pc);
}

void Interpreter::executeLG(InsnAt<I_INSTR_LG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setUInt64Value(memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLGF(InsnAt<I_INSTR_LGF> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The signed read makes the widening to 64 bits copy the sign: X'80000000' loads as
    // X'FFFFFFFF80000000'. LLGF reads the same word unsigned and clears the high half.
    r1.setInt64Value(memory->getInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLGH(InsnAt<I_INSTR_LGH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setInt64Value(memory->getInt16Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLGB(InsnAt<I_INSTR_LGB> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Sign extension from a single byte: X'80' loads as -128 over all 64 bits.
    r1.setInt64Value(memory->getInt8Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLLGF(InsnAt<I_INSTR_LLGF> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The unsigned read matters: the value is zero-extended, so no part of the old register
    // contents remains.
    r1.setUInt64Value(memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLLGH(InsnAt<I_INSTR_LLGH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setUInt64Value(memory->getUInt16Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLLGC(InsnAt<I_INSTR_LLGC> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    r1.setUInt64Value(memory->getUInt8Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLLGT(InsnAt<I_INSTR_LLGT> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Drops the top bit of the word and clears the high half, leaving a 31-bit address:
    // X'80001000' loads as X'0000000000001000'.
    r1.setUInt64Value(memory->getUInt32Value(resolveAddress(x2, b2, d2)) & 0x7FFFFFFFu);
    nextInstruction(pc);
}

void Interpreter::executeLRVG(InsnAt<I_INSTR_LRVG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Reverses the eight bytes of the loaded value: X'0102030405060708' becomes
    // X'0807060504030201'.
    r1.setUInt64Value(__builtin_bswap64(memory->getUInt64Value(resolveAddress(x2, b2, d2))));
    nextInstruction(pc);
}

// ---- stores of one register

void Interpreter::executeST(InsnAt<I_INSTR_ST> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Stores the low word; the high half of R1 plays no part, and neither register nor condition
    // code changes.
    memory->setUInt32Value(resolveAddress(x2, b2, d2), r1.getUInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeSTY(InsnAt<I_INSTR_STY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    memory->setUInt32Value(resolveAddress(x2, b2, d2), r1.getUInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeSTH(InsnAt<I_INSTR_STH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Stores the low 16 bits without a range check on the rest: X'00012345' stores X'2345'.
    memory->setUInt16Value(resolveAddress(x2, b2, d2), r1.getUInt16Value());
    nextInstruction(pc);
}

void Interpreter::executeSTHY(InsnAt<I_INSTR_STHY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    memory->setUInt16Value(resolveAddress(x2, b2, d2), r1.getUInt16Value());
    nextInstruction(pc);
}

void Interpreter::executeSTC(InsnAt<I_INSTR_STC> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    memory->setUInt8Value(resolveAddress(x2, b2, d2), r1.getUInt8Value());
    nextInstruction(pc);
}

void Interpreter::executeSTG(InsnAt<I_INSTR_STG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    memory->setUInt64Value(resolveAddress(x2, b2, d2), r1.getUInt64Value());
    nextInstruction(pc);
}

// ---- floating-point registers, moved as 64 uninterpreted bits

void Interpreter::executeLD(InsnAt<I_INSTR_LD> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // R1 gives just the register number here; the general register of that number is not touched.
    // Moving the bits as an integer avoids any conversion or normalization.
    dataArea->getFloatingPointRegister(r1.getRegNo())
        ->setUInt64Value(memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeSTD(InsnAt<I_INSTR_STD> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    memory->setUInt64Value(resolveAddress(x2, b2, d2),
                           dataArea->getFloatingPointRegister(r1.getRegNo())->getUInt64Value());
    nextInstruction(pc);
}

// ---- register to register

void Interpreter::executeLGR(InsnAt<I_INSTR_LGR> pc, Register& r1, Register& r2) {
    r1.setUInt64Value(r2.getUInt64Value());
    nextInstruction(pc);
}

void Interpreter::executeLLGFR(InsnAt<I_INSTR_LLGFR> pc, Register& r1, Register& r2) {
    // Zero-extends the low word of R2. With R1 and R2 the same register it clears the high half in
    // place.
    r1.setUInt64Value(r2.getUInt32Value());
    nextInstruction(pc);
}

// ---- move immediate

void Interpreter::executeMVI(InsnAt<I_INSTR_MVI> pc, int64_t d1, Register& b1, int8_t i2) {
    // The immediate is decoded as a signed byte, so X'C1' arrives as -63; the cast gives the
    // original bit pattern back.
    memory->setUInt8Value(resolveAddress(b1, d1), static_cast<uint8_t>(i2));
    nextInstruction(pc);
}

void Interpreter::executeMVIY(InsnAt<I_INSTR_MVIY> pc, int64_t d1, Register& b1, int8_t i2) {
    memory->setUInt8Value(resolveAddress(b1, d1), static_cast<uint8_t>(i2));
    nextInstruction(pc);
}

// ---- load address

void Interpreter::executeLA(InsnAt<I_INSTR_LA> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Already masked to the mode: bits 0-39 (24-bit) or 0-32 (31-bit) become zero.
    r1.setUInt64Value(static_cast<uint64_t>(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeLAY(InsnAt<I_INSTR_LAY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Resolved before R1 is written, so LAY may step a register by using it as its own base.
    const uint64_t address = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    // Below 64-bit mode the high half of R1 is kept, so a program can hold other data there across
    // address arithmetic.
    if (lowWordOnly(psw->getAMODE()))
        r1.setUInt32Value(static_cast<uint32_t>(address));
    else
        r1.setUInt64Value(address);
    nextInstruction(pc);
}

void Interpreter::executeLARL(InsnAt<I_INSTR_LARL> pc, Register& r1, int32_t i2) {
    // The halfword count is doubled in 32 bits; the sum is not masked.
    const int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(i2) << 1);
    // The offset is relative to this instruction, not to the next one. Widening it as signed first
    // lets the unsigned sum step backwards: an i2 of -3 gives an offset of -6 and the address pc -
    // 6.
    const uint64_t address = pc + static_cast<uint64_t>(static_cast<int64_t>(offset));
    if (lowWordOnly(psw->getAMODE()))
        r1.setUInt32Value(static_cast<uint32_t>(address));
    else
        r1.setUInt64Value(address);
    nextInstruction(pc);
}

// ---- load and insert immediate (logical forms take i2 as a bit pattern)

void Interpreter::executeLHI(InsnAt<I_INSTR_LHI> pc, Register& r1, int16_t i2) {
    // Sign-extends the immediate to 32 bits and leaves the high half alone; LGHI extends it over
    // the whole register.
    r1.setInt32Value(i2);
    nextInstruction(pc);
}

void Interpreter::executeLGHI(InsnAt<I_INSTR_LGHI> pc, Register& r1, int16_t i2) {
    r1.setInt64Value(i2);
    nextInstruction(pc);
}

void Interpreter::executeLLILH(InsnAt<I_INSTR_LLILH> pc, Register& r1, int16_t i2) {
    // The cast to uint16_t keeps the sign from spreading: X'8001' gives X'0000000080010000'. The
    // bits outside the inserted halfword become zero, unlike with IILH, which keeps them.
    r1.setUInt64Value(uint64_t{static_cast<uint16_t>(i2)} << 16);
    nextInstruction(pc);
}

void Interpreter::executeLLILL(InsnAt<I_INSTR_LLILL> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(static_cast<uint16_t>(i2));
    nextInstruction(pc);
}

void Interpreter::executeLLILF(InsnAt<I_INSTR_LLILF> pc, Register& r1, int32_t i2) {
    // The cast to unsigned makes the widening fill the high half with zeros, also when the top bit
    // of i2 is set.
    r1.setUInt64Value(static_cast<uint32_t>(i2));
    nextInstruction(pc);
}

namespace {
// Replaces the 16 bits of `value` that start `shift` bits from the right.
inline uint64_t insertHalf(uint64_t value, int16_t half, unsigned shift) {
    // Clears the 16-bit slot, then ORs the new bits in. With value X'1111222233334444', half
    // X'ABCD' and shift 16 the result is X'11112222ABCD4444'. Without the cast to uint16_t a
    // negative half would overwrite the bits to its left as well.
    return (value & ~(uint64_t{0xFFFF} << shift)) | (uint64_t{static_cast<uint16_t>(half)} << shift);
}
} // namespace

void Interpreter::executeIIHH(InsnAt<I_INSTR_IIHH> pc, Register& r1, int16_t i2) {
    // Shift 48 is the leftmost halfword, bits 0-15; the other three inserts step down by 16 to
    // shift 0, bits 48-63.
    r1.setUInt64Value(insertHalf(r1.getUInt64Value(), i2, 48));
    nextInstruction(pc);
}

void Interpreter::executeIIHL(InsnAt<I_INSTR_IIHL> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(insertHalf(r1.getUInt64Value(), i2, 32));
    nextInstruction(pc);
}

void Interpreter::executeIILH(InsnAt<I_INSTR_IILH> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(insertHalf(r1.getUInt64Value(), i2, 16));
    nextInstruction(pc);
}

void Interpreter::executeIILL(InsnAt<I_INSTR_IILL> pc, Register& r1, int16_t i2) {
    r1.setUInt64Value(insertHalf(r1.getUInt64Value(), i2, 0));
    nextInstruction(pc);
}

void Interpreter::executeIIHF(InsnAt<I_INSTR_IIHF> pc, Register& r1, int32_t i2) {
    // Replaces the high word and keeps the low one. The immediate is made unsigned before it is
    // widened and shifted into place.
    r1.setUInt64Value((r1.getUInt64Value() & 0xFFFFFFFFull) | (uint64_t{static_cast<uint32_t>(i2)} << 32));
    nextInstruction(pc);
}

void Interpreter::executeIILF(InsnAt<I_INSTR_IILF> pc, Register& r1, int32_t i2) {
    // The 32-bit setter does the insertion by itself, as it leaves bits 0-31 in place; LLILF is
    // the form that clears them.
    r1.setUInt32Value(static_cast<uint32_t>(i2));
    nextInstruction(pc);
}

} // namespace tavix::vm
