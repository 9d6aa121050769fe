/*
 * Carries one simulated instruction from its address to its handler and supplies the pieces a
 * handler works with. interpretInst reads the first byte and jumps through dispatchTable; the
 * decoders fetch the instruction at its full length and split it into register pointers,
 * displacements, lengths and immediates. resolveAddress adds base, index and displacement and cuts
 * the sum to the PSW's address mask, while branchToTargetAddress puts a new instruction address in
 * the PSW, where the next step picks it up. The trace helpers hand decoded operands to the logger
 * when its slow path is on.
 */
#pragma once
// Inline bodies of the interpreter's hot path: the instruction loop step, the
// operand decoders, the address rule and the trace helpers. Included at the end
// of vm/Interpreter.h.
#include <array>
#include <cstdint>
#include <cstring>

#include "vm/Interpreter.h"
#include "vm/Loader.h"

namespace tavix::vm {

// Runs the instruction at `pc`; returns the PSW's instruction address after it
// (read where the execute routine stored it, so an inlined routine hands it over
// in a register).
using InsnHandler = uint64_t (*)(Interpreter&, uint64_t pc);
// Indexed by the first byte of an instruction (vm/InstructionTable.cpp): the
// handlers that write trace lines when the logger wants them (the fast ones
// are a switch in Interpreter::runFast).
extern const std::array<InsnHandler, 256> dispatchTable;

// Runs one instruction and returns true once the PSW asks the loop to stop. The address the
// handler returns is dropped here, because the PSW already holds it.
inline bool Interpreter::interpretInst() {
    const uint64_t pc = static_cast<uint64_t>(psw->getPC());
    // One byte is enough to pick the handler; the decoders check the full length themselves.
    const uint8_t firstByte = *fetch(pc, 1);
    // Counted before the handler runs, so an instruction that ends in a program check is included
    // in the count endByProgramCheck prints.
    logger->addInstCount();
    // Inside an instruction of a run (EX, a step of OPEN/CLOSE): that run's count moved.
    psw->requestReload();
    if (__builtin_expect(logger->isSlowPath(), 0)) beforeInstruction(pc);
    dispatchTable[firstByte](*this, pc);
    return psw->IsVmExit();
}

// One compare: `length` (1 to 6) bytes at `pc` lie in the image.
inline const uint8_t* Interpreter::fetch(uint64_t pc, uint64_t length) {
    // Subtracting on the right keeps the test free of wraparound: with pc at 2^64 - 1 and length
    // 2, pc + length would be 1 and look valid. For length 4 the highest address accepted is kSize
    // - 4.
    if (__builtin_expect(pc > Memory::kSize - length, 0)) Memory::protectionFault(pc);
    return image + pc;
}

namespace insn_detail {
// Register fields are half bytes: 0x5C splits into 5 and 12.
inline unsigned hi(uint8_t b) { return b >> 4; }
inline unsigned lo(uint8_t b) { return b & 0x0F; }
// Bytes n, n+1 as a big-endian halfword (one load).
inline uint16_t halfword(const uint8_t* p, unsigned n) {
    uint16_t v;
    // memcpy allows any alignment, which a direct 16-bit load would not; the swap turns storage
    // order into host order.
    std::memcpy(&v, p + n, sizeof v);
    return __builtin_bswap16(v);
}
// 12-bit displacement of bytes n, n+1.
inline int64_t disp12(const uint8_t* p, unsigned n) { return halfword(p, n) & 0x0FFFu; }
// 20-bit signed displacement: DL in bytes 2-3, DH in byte 4.
inline int64_t disp20(const uint8_t* p) {
    // disp12 masks off the base register's half byte, and only DH carries the sign. DL 0xFFF with
    // DH 0xFF gives -1 * 4096 + 4095 = -1; the range is -524288 to 524287. Multiplying avoids
    // shifting a negative number.
    const int32_t v = static_cast<int32_t>(static_cast<int8_t>(p[4])) * 4096 + static_cast<int32_t>(disp12(p, 2));
    return v;
}
// Signed view of the halfword: bytes FF FE give -2.
inline int16_t half(const uint8_t* p, unsigned n) { return static_cast<int16_t>(halfword(p, n)); }
inline int32_t word(const uint8_t* p, unsigned n) {
    uint32_t v;
    std::memcpy(&v, p + n, sizeof v);
    return static_cast<int32_t>(__builtin_bswap32(v));
}
} // namespace insn_detail

// The immediate comes back signed, so byte 0xF0 arrives as -16; a caller that wants 240 has to
// cast it to uint8_t.
inline void Interpreter::resolveOperandI(uint64_t pc, int8_t& i1) {
    const uint8_t* p = fetch(pc, 2);
    i1 = static_cast<int8_t>(p[1]);
}

// Operands come back as pointers into the register array, so a handler writes results through
// them. Both may point to the same register, so a handler that writes r1 before it has read r2 can
// lose the second operand.
inline void Interpreter::resolveOperandRR(uint64_t pc, Register*& r1, Register*& r2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 2);
    r1 = reg(hi(p[1]));
    r2 = reg(lo(p[1]));
}

// The register pair sits in byte 3 here, not in byte 1 as in RR; byte 2 is not looked at.
inline void Interpreter::resolveOperandRRE(uint64_t pc, Register*& r1, Register*& r2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 4);
    r1 = reg(hi(p[3]));
    r2 = reg(lo(p[3]));
}

// Byte 2 is shared: its high half names the base, its low half starts the displacement. Bytes 58
// 12 C0 10 give r1 = 1, x2 = 2, b2 = 12 and d2 = 0x010. A field of 0 still yields a register
// pointer; addressPart later makes it count as zero.
inline void Interpreter::resolveOperandRX(uint64_t pc, Register*& r1, int64_t& d2, Register*& x2, Register*& b2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 4);
    r1 = reg(hi(p[1]));
    d2 = disp12(p, 2);
    x2 = reg(lo(p[1]));
    b2 = reg(hi(p[2]));
}

// Same register fields as RX, but the displacement is signed and takes in byte 4, so d2 can be
// negative.
inline void Interpreter::resolveOperandRXY(uint64_t pc, Register*& r1, int64_t& d2, Register*& x2, Register*& b2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    r1 = reg(hi(p[1]));
    d2 = disp20(p);
    x2 = reg(lo(p[1]));
    b2 = reg(hi(p[2]));
}

// The half byte that names the index in RX names r3 here, so the address has a base and a
// displacement but no index.
inline void Interpreter::resolveOperandRSa(uint64_t pc, Register*& r1, int64_t& d2, Register*& b2, Register*& r3) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 4);
    r1 = reg(hi(p[1]));
    d2 = disp12(p, 2);
    b2 = reg(hi(p[2]));
    r3 = reg(lo(p[1]));
}

// RSa's fields with the signed 20-bit displacement, hence the six-byte fetch.
inline void Interpreter::resolveOperandRSY(uint64_t pc, Register*& r1, int64_t& d2, Register*& b2, Register*& r3) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    r1 = reg(hi(p[1]));
    d2 = disp20(p);
    b2 = reg(hi(p[2]));
    r3 = reg(lo(p[1]));
}

// i2 is the raw signed field, with no scaling: bytes FF FC give -4, and a handler that treats it
// as a count of halfwords must double it.
inline void Interpreter::resolveOperandRSI(uint64_t pc, Register*& r1, Register*& r3, int16_t& i2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 4);
    r1 = reg(hi(p[1]));
    r3 = reg(lo(p[1]));
    i2 = half(p, 2);
}

// The length field holds one less than the byte count, so a high half of 7 in byte 1 means 8 bytes
// and the range is 1 to 16.
inline void Interpreter::resolveOperandRSLa(uint64_t pc, int64_t& d1, uint32_t& l1, Register*& b1) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp12(p, 2);
    l1 = hi(p[1]) + 1;
    b1 = reg(hi(p[2]));
}

// The low half of byte 1 is not an operand in this format and is left out.
inline void Interpreter::resolveOperandRI(uint64_t pc, Register*& r1, int16_t& i2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 4);
    r1 = reg(hi(p[1]));
    i2 = half(p, 2);
}

// The 32-bit immediate starts at offset 2 and is signed, like the 16-bit one of RI.
inline void Interpreter::resolveOperandRIL(uint64_t pc, Register*& r1, int32_t& i2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    r1 = reg(hi(p[1]));
    i2 = word(p, 2);
}

// Byte 1 is not decoded; the one operand is a storage address in bytes 2 and 3.
inline void Interpreter::resolveOperandS(uint64_t pc, int64_t& d2, Register*& b2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 4);
    d2 = disp12(p, 2);
    b2 = reg(hi(p[2]));
}

// Byte 1 is entirely immediate, so there is no register operand besides the base; i2 is
// sign-extended when widened.
inline void Interpreter::resolveOperandSI(uint64_t pc, int64_t& d1, Register*& b1, int8_t& i2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 4);
    d1 = disp12(p, 2);
    b1 = reg(hi(p[2]));
    i2 = static_cast<int8_t>(p[1]);
}

inline void Interpreter::resolveOperandSIY(uint64_t pc, int64_t& d1, Register*& b1, int8_t& i2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp20(p);
    b1 = reg(hi(p[2]));
    i2 = static_cast<int8_t>(p[1]);
}

// The immediate follows the displacement, in bytes 4 and 5, and is a signed halfword, not the
// single byte of SI.
inline void Interpreter::resolveOperandSIL(uint64_t pc, int64_t& d1, Register*& b1, int16_t& i2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp12(p, 2);
    b1 = reg(hi(p[2]));
    i2 = half(p, 4);
}

// One length serves both operands and uses all of byte 1: 0x00 means 1 byte and 0xFF means 256,
// which is why l is wider than a byte.
inline void Interpreter::resolveOperandSSa(uint64_t pc, int64_t& d1, uint32_t& l, Register*& b1, int64_t& d2,
                                           Register*& b2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp12(p, 2);
    l = uint32_t{p[1]} + 1;
    b1 = reg(hi(p[2]));
    d2 = disp12(p, 4);
    b2 = reg(hi(p[4]));
}

// Byte 1 is split into two lengths, each stored less one: 0x73 gives l1 = 8 and l2 = 4.
inline void Interpreter::resolveOperandSSb(uint64_t pc, int64_t& d1, uint32_t& l1, Register*& b1, int64_t& d2,
                                           uint32_t& l2, Register*& b2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp12(p, 2);
    l1 = hi(p[1]) + 1;
    b1 = reg(hi(p[2]));
    d2 = disp12(p, 4);
    l2 = lo(p[1]) + 1;
    b2 = reg(hi(p[4]));
}

// The low half of byte 1 is i3, taken as it stands from 0 to 15; only l1 gets the added one.
inline void Interpreter::resolveOperandSSc(uint64_t pc, int64_t& d1, uint32_t& l1, Register*& b1, int64_t& d2,
                                           Register*& b2, uint8_t& i3) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp12(p, 2);
    l1 = hi(p[1]) + 1;
    b1 = reg(hi(p[2]));
    d2 = disp12(p, 4);
    b2 = reg(hi(p[4]));
    i3 = static_cast<uint8_t>(lo(p[1]));
}

// Byte 1 names two registers and carries no length; each of the two storage operands has its own
// base and displacement.
inline void Interpreter::resolveOperandSSe(uint64_t pc, Register*& r1, int64_t& d2, Register*& b2, Register*& r3,
                                           int64_t& d4, Register*& b4) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    r1 = reg(hi(p[1]));
    d2 = disp12(p, 2);
    b2 = reg(hi(p[2]));
    r3 = reg(lo(p[1]));
    d4 = disp12(p, 4);
    b4 = reg(hi(p[4]));
}

// Here the full-byte length, 1 to 256, belongs to the second operand; the first has none.
inline void Interpreter::resolveOperandSSf(uint64_t pc, int64_t& d1, Register*& b1, int64_t& d2, uint32_t& l2,
                                           Register*& b2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp12(p, 2);
    b1 = reg(hi(p[2]));
    d2 = disp12(p, 4);
    l2 = uint32_t{p[1]} + 1;
    b2 = reg(hi(p[4]));
}

// Two storage addresses and nothing else; byte 1 is not read as a length or register.
inline void Interpreter::resolveOperandSSE(uint64_t pc, int64_t& d1, Register*& b1, int64_t& d2, Register*& b2) {
    using namespace insn_detail;
    const uint8_t* p = fetch(pc, 6);
    d1 = disp12(p, 2);
    b1 = reg(hi(p[2]));
    d2 = disp12(p, 4);
    b2 = reg(hi(p[4]));
}

// The mask is read from the PSW at each call, so the result follows the current addressing mode.
inline uint64_t Interpreter::maskAddress(uint64_t addr) const {
    return addr & psw->getAddressMask();
}

// Outside EX, a target above the loader's plain-branch floor is just the next
// instruction address; anything else goes through takeBranch.
template <InstructionType Type>
inline void Interpreter::branchToTargetAddress(InsnAt<Type> pc, uint64_t addr) {
    // The floor is compared with the masked target, since high-order bits left in addr could lift
    // a low address above it. A target equal to the floor counts as special.
    const uint64_t target = maskAddress(addr);
    if (__builtin_expect(!m_exFlag && target > loader->getPlainBranchFloor(), 1)) {
        psw->setPC(static_cast<int64_t>(target));
        return;
    }
    // Passes addr before masking, together with the branch's own length.
    takeBranch(pc, addr, pc.length);
}

// Register 0 as base or index contributes zero, whatever it holds. It is recognised by its place
// in regs, not by its number, so a copy of register 0 would add its contents.
inline uint64_t Interpreter::addressPart(const Register& r) const { return &r == regs ? 0 : r.getUInt64Value(); }

// For formats that may lack an index or base: a null pointer adds nothing. The sum is unsigned, so
// a negative displacement wraps correctly, -1 plus base 0x1000 giving 0xFFF. Masking comes last:
// under a 24-bit mask, 0xFFFFFF plus 1 becomes 0.
inline int64_t Interpreter::resolveAddress(const Register* indexReg, const Register* baseReg,
                                           int64_t displacement) const {
    uint64_t sum = static_cast<uint64_t>(displacement);
    if (indexReg != nullptr) sum += addressPart(*indexReg);
    if (baseReg != nullptr) sum += addressPart(*baseReg);
    return static_cast<int64_t>(maskAddress(sum));
}

// Same rule without the null tests, for formats whose decoder supplies both registers.
inline int64_t Interpreter::resolveAddress(const Register& indexReg, const Register& baseReg,
                                           int64_t displacement) const {
    return static_cast<int64_t>(
        maskAddress(static_cast<uint64_t>(displacement) + addressPart(indexReg) + addressPart(baseReg)));
}

inline int64_t Interpreter::resolveAddress(const Register& baseReg, int64_t displacement) const {
    return static_cast<int64_t>(maskAddress(static_cast<uint64_t>(displacement) + addressPart(baseReg)));
}

// Only a first byte of 0x01 counts as a two-byte opcode. Bytes 01 01 therefore give resolveOpcode
// 0x0101, while B2 04 gives just 0xB2.
inline uint64_t Interpreter::resolveOpcodeSize(uint64_t addr) { return memory->getUInt8Value(addr) == 0x01 ? 2 : 1; }

inline uint64_t Interpreter::resolveOpcode(uint64_t addr) {
    return resolveOpcodeSize(addr) == 2 ? memory->getUInt16Value(addr) : memory->getUInt8Value(addr);
}

// Trace helpers: one test of the logger's flag, the line only when wanted.
#define TAVIX_TRACE(CALL) \
    if (__builtin_expect(logger->isSlowPath(), 0)) logger->CALL
// Relies on a parameter named pc in the function that uses it. These macros are undefined again
// below, so they do not leak into files that include this header.
#define TAVIX_PC static_cast<int64_t>(pc)
#define TAVIX_LEVEL Logger::LEVEL_INSTRUCTION

inline void Interpreter::traceE(uint64_t pc, const char* text) { TAVIX_TRACE(printInstructionE(TAVIX_PC, text, TAVIX_LEVEL)); }
// i is widened from what the caller passes, so an immediate decoded as signed 0xF0 is logged as
// -16.
inline void Interpreter::traceI(uint64_t pc, const char* text, int64_t i) {
    TAVIX_TRACE(printInstructionI(TAVIX_PC, text, i, TAVIX_LEVEL));
}
// Register numbers are logged, not contents; a Register whose number was never set reports 255.
inline void Interpreter::traceRR(uint64_t pc, const char* text, const Register& r1, const Register& r2) {
    TAVIX_TRACE(printInstructionRR(TAVIX_PC, text, r1.getRegNo(), r2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRRE(uint64_t pc, const char* text, const Register& r1) {
    TAVIX_TRACE(printInstructionRRE(TAVIX_PC, text, r1.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRRE(uint64_t pc, const char* text, const Register& r1, const Register& r2) {
    TAVIX_TRACE(printInstructionRRE(TAVIX_PC, text, r1.getRegNo(), r2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRI(uint64_t pc, const char* text, const Register& r1, int64_t i2) {
    TAVIX_TRACE(printInstructionRI(TAVIX_PC, text, r1.getRegNo(), i2, TAVIX_LEVEL));
}
inline void Interpreter::traceRIL(uint64_t pc, const char* text, const Register& r1, int64_t i2) {
    TAVIX_TRACE(printInstructionRIL(TAVIX_PC, text, r1.getRegNo(), i2, TAVIX_LEVEL));
}
// b2 comes before r3 here, while traceRSY takes r3 first. Both are plain Register references, so
// swapped arguments would compile and log the wrong numbers.
inline void Interpreter::traceRS(uint64_t pc, const char* text, const Register& r1, int64_t d2, const Register& b2,
                                 const Register& r3) {
    TAVIX_TRACE(printInstructionRS(TAVIX_PC, text, r1.getRegNo(), d2, b2.getRegNo(), r3.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRSY(uint64_t pc, const char* text, const Register& r1, const Register& r3, int64_t d2,
                                  const Register& b2) {
    TAVIX_TRACE(printInstructionRSY(TAVIX_PC, text, r1.getRegNo(), r3.getRegNo(), d2, b2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRSL(uint64_t pc, const char* text, int64_t d1, int64_t l1, const Register& b1) {
    TAVIX_TRACE(printInstructionRSL(TAVIX_PC, text, d1, l1, b1.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRSI(uint64_t pc, const char* text, const Register& r1, int64_t i2, const Register& r3) {
    TAVIX_TRACE(printInstructionRSI(TAVIX_PC, text, r1.getRegNo(), i2, r3.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRX(uint64_t pc, const char* text, const Register& r1, int64_t d2, const Register& x2,
                                 const Register& b2) {
    TAVIX_TRACE(printInstructionRX(TAVIX_PC, text, r1.getRegNo(), d2, x2.getRegNo(), b2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceRXY(uint64_t pc, const char* text, const Register& r1, int64_t d2, const Register& x2,
                                  const Register& b2) {
    TAVIX_TRACE(printInstructionRXY(TAVIX_PC, text, r1.getRegNo(), d2, x2.getRegNo(), b2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceS(uint64_t pc, const char* text) { TAVIX_TRACE(printInstructionS(TAVIX_PC, text, TAVIX_LEVEL)); }
inline void Interpreter::traceS(uint64_t pc, const char* text, int64_t d2, const Register& b2) {
    TAVIX_TRACE(printInstructionS(TAVIX_PC, text, d2, b2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceSI(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t i2) {
    TAVIX_TRACE(printInstructionSI(TAVIX_PC, text, d1, b1.getRegNo(), i2, TAVIX_LEVEL));
}
inline void Interpreter::traceSIL(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t i2) {
    TAVIX_TRACE(printInstructionSIL(TAVIX_PC, text, d1, b1.getRegNo(), i2, TAVIX_LEVEL));
}
inline void Interpreter::traceSIY(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t i2) {
    TAVIX_TRACE(printInstructionSIY(TAVIX_PC, text, d1, b1.getRegNo(), i2, TAVIX_LEVEL));
}
// One length for both operands, as resolveOperandSSa yields it; the overload with l2 suits SSb.
// Lengths are passed on as given, with no adjustment for the stored-less-one form.
inline void Interpreter::traceSS(uint64_t pc, const char* text, int64_t d1, int64_t l, const Register& b1, int64_t d2,
                                 const Register& b2) {
    TAVIX_TRACE(printInstructionSS(TAVIX_PC, text, d1, l, b1.getRegNo(), d2, b2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceSS(uint64_t pc, const char* text, int64_t d1, int64_t l1, const Register& b1,
                                 int64_t d2, int64_t l2, const Register& b2) {
    TAVIX_TRACE(printInstructionSS(TAVIX_PC, text, d1, l1, b1.getRegNo(), d2, l2, b2.getRegNo(), TAVIX_LEVEL));
}
inline void Interpreter::traceSSc(uint64_t pc, const char* text, int64_t d1, int64_t l1, const Register& b1,
                                  int64_t d2, const Register& b2, int64_t i3) {
    TAVIX_TRACE(printInstructionSSc(TAVIX_PC, text, d1, l1, b1.getRegNo(), d2, b2.getRegNo(), i3, TAVIX_LEVEL));
}
// Takes r1, r3, b2, d2, b4, d4, which is not the order resolveOperandSSe fills them in.
inline void Interpreter::traceSSe(uint64_t pc, const char* text, const Register& r1, const Register& r3,
                                  const Register& b2, int64_t d2, const Register& b4, int64_t d4) {
    TAVIX_TRACE(printInstructionSSe(TAVIX_PC, text, r1.getRegNo(), r3.getRegNo(), b2.getRegNo(), d2, b4.getRegNo(), d4,
                                    TAVIX_LEVEL));
}
// Differs from traceSSe only in the case of the last letter; this one has no register operands
// besides the bases.
inline void Interpreter::traceSSE(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t d2,
                                  const Register& b2) {
    TAVIX_TRACE(printInstructionSSE(TAVIX_PC, text, d1, b1.getRegNo(), d2, b2.getRegNo(), TAVIX_LEVEL));
}

#undef TAVIX_TRACE
#undef TAVIX_PC
#undef TAVIX_LEVEL

} // namespace tavix::vm
