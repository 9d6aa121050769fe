// Storage-to-storage instructions: the SS moves, logical operations, compare
// and translations over 1 to 256 bytes, the long move and compare over
// even-odd register pairs, the string instructions ended by the character in
// register 0, and the checksum.
//
// Operand ranges are tested whole before any byte is fetched or stored, so an
// operand that runs past the end of storage ends the run with nothing changed.
// The SS instructions keep the left-to-right byte order: overlapping operands
// give the byte-by-byte results (MVC one byte to the right propagates the
// first byte).
#include <algorithm>
#include <cstring>
#include <iostream>

#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"
#include "vm/instructions/RegisterPair.h"

namespace tavix::vm {

namespace {

// Register update "in the addressing-mode form": the low word below 64-bit
// mode (bits 0-31 kept), all 64 bits otherwise.
inline void setModeAddress(Register& r, uint64_t addr, AddressModeType mode) {
    if (mode == AMODE_24)
        r.setUInt32Value(static_cast<uint32_t>(addr & 0xFFFFFFu));
    else if (mode == AMODE_31)
        r.setUInt32Value(static_cast<uint32_t>(addr & 0x7FFFFFFFu));
    else
        r.setUInt64Value(addr);
}

// Host pointer to a tested range; null for an empty one (nothing is touched,
// so nothing is tested).
inline uint8_t* operandPtr(const Memory* memory, uint64_t addr, uint64_t length) {
    return length == 0 ? nullptr : memory->getCheckedPtr(addr, length);
}

// First position below `length` where the two ranges differ, else `length`.
uint64_t firstDifference(const uint8_t* a, const uint8_t* b, uint64_t length) {
    constexpr uint64_t kChunk = 256;
    uint64_t i = 0;
    while (length - i >= kChunk && std::memcmp(a + i, b + i, kChunk) == 0)
        i += kChunk;
    while (i < length && a[i] == b[i])
        ++i;
    return i;
}

// First position below `length` whose byte is not `pad`, else `length`.
uint64_t firstNotPad(const uint8_t* a, uint8_t pad, uint64_t length) {
    constexpr uint64_t kChunk = 256;
    uint8_t pads[kChunk];
    std::memset(pads, pad, kChunk);
    uint64_t i = 0;
    while (length - i >= kChunk && std::memcmp(a + i, pads, kChunk) == 0)
        i += kChunk;
    while (i < length && a[i] == pad)
        ++i;
    return i;
}

inline uint32_t bigEndianWord(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// MVN, MVZ: the bits of `fromSecond` come from the second operand, the rest
// stay; byte by byte, so overlapping operands see earlier results.
void moveHalves(uint8_t* p1, const uint8_t* p2, uint32_t l, uint8_t fromSecond) {
    for (uint32_t i = 0; i < l; ++i)
        p1[i] = static_cast<uint8_t>((p1[i] & ~fromSecond) | (p2[i] & fromSecond));
}

// NC, OC, XC: byte by byte (XC of an operand with itself clears it); the
// condition code is 1 when any bit of the result is one.
template <typename Combine>
int combineBytes(uint8_t* p1, const uint8_t* p2, uint32_t l, Combine combine) {
    uint8_t any = 0;
    for (uint32_t i = 0; i < l; ++i) {
        const uint8_t result = combine(p1[i], p2[i]);
        p1[i] = result;
        any |= result;
    }
    return any != 0 ? 1 : 0;
}

} // namespace

// ---- SS moves

void Interpreter::executeMVC(InsnAt<I_INSTR_MVC> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    const uint64_t a1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const uint64_t a2 = static_cast<uint64_t>(resolveAddress(b2, d2));
    uint8_t* p1 = memory->getCheckedPtr(a1, l);
    const uint8_t* p2 = memory->getCheckedPtr(a2, l);
    if (a2 < a1 && a1 < a2 + l) {
        // The first operand starts inside the second: bytes already stored
        // are fetched again (a fill pattern repeats through the field).
        for (uint32_t i = 0; i < l; ++i)
            p1[i] = p2[i];
    } else {
        // No byte is fetched after it was stored: one move gives the same bytes.
        std::memmove(p1, p2, l);
    }
    nextInstruction(pc);
}

void Interpreter::executeMVN(InsnAt<I_INSTR_MVN> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    uint8_t* p1 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b1, d1)), l);
    const uint8_t* p2 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), l);
    moveHalves(p1, p2, l, 0x0F);
    nextInstruction(pc);
}

void Interpreter::executeMVZ(InsnAt<I_INSTR_MVZ> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    uint8_t* p1 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b1, d1)), l);
    const uint8_t* p2 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), l);
    moveHalves(p1, p2, l, 0xF0);
    nextInstruction(pc);
}

// ---- SS logical operations and compare

void Interpreter::executeNC(InsnAt<I_INSTR_NC> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    uint8_t* p1 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b1, d1)), l);
    const uint8_t* p2 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), l);
    setCC(combineBytes(p1, p2, l, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a & b); }));
    nextInstruction(pc);
}

void Interpreter::executeOC(InsnAt<I_INSTR_OC> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    uint8_t* p1 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b1, d1)), l);
    const uint8_t* p2 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), l);
    setCC(combineBytes(p1, p2, l, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a | b); }));
    nextInstruction(pc);
}

void Interpreter::executeXC(InsnAt<I_INSTR_XC> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    uint8_t* p1 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b1, d1)), l);
    const uint8_t* p2 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), l);
    setCC(combineBytes(p1, p2, l, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a ^ b); }));
    nextInstruction(pc);
}

void Interpreter::executeCLC(InsnAt<I_INSTR_CLC> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    const uint8_t* p1 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b1, d1)), l);
    const uint8_t* p2 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), l);
    const int order = std::memcmp(p1, p2, l); // unsigned bytes
    setCC(order == 0 ? 0 : (order < 0 ? 1 : 2));
    nextInstruction(pc);
}

// ---- translations (the second operand is a 256-byte table)

void Interpreter::executeTR(InsnAt<I_INSTR_TR> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    uint8_t* p1 = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b1, d1)), l);
    const uint64_t table = static_cast<uint64_t>(resolveAddress(b2, d2));
    if (Memory::inRange(table, 256)) {
        const uint8_t* t = memory->getCheckedPtr(table, 256);
        for (uint32_t i = 0; i < l; ++i)
            p1[i] = t[p1[i]];
    } else {
        // A table at the end of storage: only the entries used are tested.
        for (uint32_t i = 0; i < l; ++i)
            p1[i] = memory->getUInt8Value(table + p1[i]);
    }
    nextInstruction(pc);
}

void Interpreter::executeTRT(InsnAt<I_INSTR_TRT> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    const uint64_t a1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const uint8_t* p1 = memory->getCheckedPtr(a1, l);
    const uint64_t table = static_cast<uint64_t>(resolveAddress(b2, d2));
    const bool wholeTable = Memory::inRange(table, 256);
    const uint8_t* t = wholeTable ? memory->getCheckedPtr(table, 256) : nullptr;
    int cc = 0;
    for (uint32_t i = 0; i < l; ++i) {
        const uint8_t function = wholeTable ? t[p1[i]] : memory->getUInt8Value(table + p1[i]);
        if (function != 0) {
            gpr[1]->setUInt64Value(a1 + i);
            gpr[2]->setUInt64Value(function);
            cc = i + 1 == l ? 2 : 1;
            break;
        }
    }
    setCC(cc);
    nextInstruction(pc);
}

// ---- long move and compare (even-odd pairs: address, 24-bit length)

void Interpreter::executeMVCL(InsnAt<I_INSTR_MVCL> pc, Register& r1, Register& r2) {
    if (oddPairRaised(*interruptHandler, r1) || oddPairRaised(*interruptHandler, r2)) return;
    Register& len1Reg = *reg(r1.getRegNo() + 1u);
    Register& len2Reg = *reg(r2.getRegNo() + 1u);
    const AddressModeType mode = psw->getAMODE();
    const uint64_t addr1 = r1.getAddressValue(mode);
    const uint64_t addr2 = r2.getAddressValue(mode);
    const uint32_t len1 = len1Reg.getUInt32Value() & 0xFFFFFFu;
    const uint32_t len2 = len2Reg.getUInt32Value() & 0xFFFFFFu;
    const uint8_t pad = static_cast<uint8_t>(len2Reg.getUInt32Value() >> 24);
    setCC(len1 == len2 ? 0 : (len1 < len2 ? 1 : 2));
    if (len1 == 0) {
        nextInstruction(pc);
        return;
    }
    const uint32_t moved = std::min(len1, len2);
    if (addr2 < addr1 && addr2 + moved > addr1) {
        // Destructive overlap (a source byte that moves is stored into first):
        // nothing moves, the registers stay.
        setCC(3);
        nextInstruction(pc);
        return;
    }
    uint8_t* dest = memory->getCheckedPtr(addr1, len1);
    const uint8_t* src = operandPtr(memory, addr2, moved);
    // Without destructive overlap a left-to-right copy equals one move.
    if (moved != 0) std::memmove(dest, src, moved);
    if (len1 > moved) std::memset(dest + moved, pad, len1 - moved);
    setModeAddress(r1, addr1 + len1, mode);
    setModeAddress(r2, addr2 + moved, mode);
    len1Reg.setUInt32Value(len1Reg.getUInt32Value() & 0xFF000000u);
    len2Reg.setUInt32Value((len2Reg.getUInt32Value() & 0xFF000000u) | (len2 - moved));
    nextInstruction(pc);
}

void Interpreter::executeCLCL(InsnAt<I_INSTR_CLCL> pc, Register& r1, Register& r2) {
    if (oddPairRaised(*interruptHandler, r1) || oddPairRaised(*interruptHandler, r2)) return;
    Register& len1Reg = *reg(r1.getRegNo() + 1u);
    Register& len2Reg = *reg(r2.getRegNo() + 1u);
    const AddressModeType mode = psw->getAMODE();
    const uint64_t addr1 = r1.getAddressValue(mode);
    const uint64_t addr2 = r2.getAddressValue(mode);
    const uint64_t len1 = len1Reg.getUInt32Value() & 0xFFFFFFu;
    const uint64_t len2 = len2Reg.getUInt32Value() & 0xFFFFFFu;
    const uint8_t pad = static_cast<uint8_t>(len2Reg.getUInt32Value() >> 24);
    const uint8_t* p1 = operandPtr(memory, addr1, len1);
    const uint8_t* p2 = operandPtr(memory, addr2, len2);
    // The shorter operand extended with pad bytes to the longer one.
    const uint64_t common = std::min(len1, len2);
    const uint64_t longer = std::max(len1, len2);
    uint64_t i = firstDifference(p1, p2, common);
    if (i == common && len1 > common) i = common + firstNotPad(p1 + common, pad, len1 - common);
    if (i == common && len2 > common) i = common + firstNotPad(p2 + common, pad, len2 - common);
    if (i < longer) {
        const uint8_t byte1 = i < len1 ? p1[i] : pad;
        const uint8_t byte2 = i < len2 ? p2[i] : pad;
        setCC(byte1 < byte2 ? 1 : 2);
    } else {
        setCC(0);
    }
    const uint64_t done1 = std::min(i, len1);
    const uint64_t done2 = std::min(i, len2);
    r1.setUInt64Value(addr1 + done1);
    r2.setUInt64Value(addr2 + done2);
    len1Reg.setUInt64Value(len1 - done1);
    len2Reg.setUInt64Value(len2 - done2);
    nextInstruction(pc);
}

// ---- string instructions (ending character in bits 56-63 of register 0)

void Interpreter::executeMVST(InsnAt<I_INSTR_MVST> pc, Register& r1, Register& r2) {
    const uint8_t ending = gpr[0]->getUInt8Value();
    const AddressModeType mode = psw->getAMODE();
    const uint64_t dest = r1.getAddressValue(mode);
    const uint64_t src = r2.getAddressValue(mode);
    // No byte limit: a string without its ending character runs into the
    // storage limit test, which ends the run.
    uint64_t i = 0;
    for (;; ++i) {
        const uint8_t byte = memory->getUInt8Value(src + i);
        memory->setUInt8Value(dest + i, byte);
        if (byte == ending) break;
    }
    setModeAddress(r1, dest + i, mode);
    setCC(1);
    nextInstruction(pc);
}

void Interpreter::executeCLST(InsnAt<I_INSTR_CLST> pc, Register& r1, Register& r2) {
    const uint8_t ending = gpr[0]->getUInt8Value();
    const AddressModeType mode = psw->getAMODE();
    const uint64_t addr1 = r1.getAddressValue(mode);
    const uint64_t addr2 = r2.getAddressValue(mode);
    for (uint64_t i = 0; i < 256; ++i) {
        const uint8_t byte1 = memory->getUInt8Value(addr1 + i);
        const uint8_t byte2 = memory->getUInt8Value(addr2 + i);
        if (byte1 == byte2) {
            if (byte1 != ending) continue;
            setCC(0);
            nextInstruction(pc);
            return;
        }
        // The string that ends first is the low one.
        setCC(byte1 == ending ? 1 : byte2 == ending ? 2 : byte1 < byte2 ? 1 : 2);
        if (i > 0) {
            r1.setUInt64Value(addr1 + i);
            r2.setUInt64Value(addr2 + i);
        }
        nextInstruction(pc);
        return;
    }
    setCC(3);
    r1.setUInt64Value(addr1 + 256);
    r2.setUInt64Value(addr2 + 256);
    nextInstruction(pc);
}

void Interpreter::executeSRST(InsnAt<I_INSTR_SRST> pc, Register& r1, Register& r2) {
    if (gpr[0]->getUInt32Value() > 255)
        return (void)interruptHandler->interrupt(InterruptHandler::SPECIFICATION,
                                                 "BITS 32-55 OF REGISTER 0 NOT ZERO");
    const uint8_t wanted = gpr[0]->getUInt8Value();
    const AddressModeType mode = psw->getAMODE();
    const uint64_t end = r1.getAddressValue(mode);
    const uint64_t start = r2.getAddressValue(mode);
    for (uint64_t i = 0;; ++i) {
        if (start + i == end) {
            setCC(2);
            break;
        }
        if (memory->getUInt8Value(start + i) == wanted) {
            setModeAddress(r1, start + i, mode);
            setCC(1);
            break;
        }
        if (i == 256) {
            setModeAddress(r2, start + 256, mode);
            setCC(3);
            break;
        }
    }
    nextInstruction(pc);
}

// ---- checksum (at most 256 bytes an execution)

void Interpreter::executeCKSM(InsnAt<I_INSTR_CKSM> pc, Register& r1, Register& r2) {
    const AddressModeType mode = psw->getAMODE();
    const bool wide = mode == AMODE_64 || mode == AMODE_ANY;
    // R2 is not tested for evenness; the pair of register 15 is register 0.
    Register& lenReg = *reg(r2.getRegNo() + 1u);
    const uint64_t addr = r2.getAddressValue(mode);
    const uint64_t len = wide ? lenReg.getUInt64Value() : lenReg.getUInt32Value();
    const uint64_t count = len > 256 ? 256 : len;
    const uint8_t* p = operandPtr(memory, addr, count);
    uint64_t sum = r1.getUInt32Value();
    uint64_t k = 0;
    for (; k + 4 <= count; k += 4)
        sum += bigEndianWord(p + k);
    if (k < count) {
        uint8_t last[4] = {0, 0, 0, 0};
        std::memcpy(last, p + k, count - k);
        sum += bigEndianWord(last);
    }
    // End-around carry: the carries folded back into the low 32 bits.
    while ((sum >> 32) != 0)
        sum = (sum & 0xFFFFFFFFu) + (sum >> 32);
    r1.setUInt32Value(static_cast<uint32_t>(sum));
    r2.setAddressValue(addr + count, mode);
    if (wide)
        lenReg.setUInt64Value(len - count);
    else
        lenReg.setUInt32Value(static_cast<uint32_t>(len - count));
    setCC(len > 256 ? 3 : 0);
    nextInstruction(pc);
}

} // namespace tavix::vm
