// Conversions between packed decimal and zoned characters (PACK, UNPK, MVO,
// PKA, UNPKA) and between packed decimal and binary (CVD, CVDG, CVB, CVBY,
// CVBG). Zoned characters are ASCII: digits X'30'-X'39', the last byte of a
// negative number in zone 7.
//
// The storage-to-storage forms read their whole source before they store, and
// build the result in a work area of the first operand's length; digits and
// zones are not tested.
#include <cstdint>
#include <cstring>

#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"
#include "vm/instructions/PackedDecimal.h"

namespace tavix::vm {

namespace {

constexpr uint8_t kZone = 0x30;         // zone of every ASCII digit
constexpr uint8_t kMinusZone = 0x70;    // zone of the last byte of a negative number
constexpr uint32_t kMaxSsLength = 256;  // 8-bit length field
constexpr uint32_t kPkaLength = 16;     // packed field of PKA and UNPKA
constexpr uint32_t kPkaDigits = 31;

// Half bytes of a work area, numbered from the left: even k is the left half
// of byte k / 2.
inline void putNibble(uint8_t* area, uint32_t k, uint8_t nibble) {
    uint8_t& byte = area[k / 2];
    byte = (k % 2 == 0) ? static_cast<uint8_t>((byte & 0x0F) | (nibble << 4))
                        : static_cast<uint8_t>((byte & 0xF0) | (nibble & 0x0F));
}
inline uint8_t getNibble(const uint8_t* area, uint32_t k) {
    return (k % 2 == 0) ? static_cast<uint8_t>(area[k / 2] >> 4) : static_cast<uint8_t>(area[k / 2] & 0x0F);
}

// Zoned (or ASCII) bytes to packed digits: the right half of each source byte
// from the right fills `digits` digit positions of `result` from half byte
// `last` leftwards; positions left over stay as they are.
void packDigits(uint8_t* result, uint32_t last, uint32_t digits, const uint8_t* source, uint32_t count) {
    for (uint32_t k = 0; k < digits && k < count; ++k)
        putNibble(result, last - k, source[count - 1 - k] & 0x0F);
}

// Packed digits to ASCII characters: half bytes `last`, `last` - 1, ... of
// `source` (at most `digits` of them) go to `result` from its last byte
// leftwards, each as X'30' OR the digit; bytes left over keep X'30'.
void unpackDigits(uint8_t* result, uint32_t length, const uint8_t* source, uint32_t last, uint32_t digits) {
    std::memset(result, kZone, length);
    for (uint32_t k = 0; k < digits && k < length; ++k)
        result[length - 1 - k] = static_cast<uint8_t>(kZone | getNibble(source, last - k));
}

} // namespace

// ---- packed decimal and zoned characters

void Interpreter::executePACK(InsnAt<I_INSTR_PACK> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                              Register& b2) {
    uint8_t source[packed::kMaxLength];
    uint8_t result[packed::kMaxLength] = {};
    memory->copyTavixToVirtual(source, resolveAddress(b2, d2), l2);
    const uint8_t last = source[l2 - 1];
    uint8_t sign = last >> 4;
    if (last >= 0x30 && last <= 0x39)
        sign = packed::kPlusSign;
    else if ((last >= 0x70 && last <= 0x79) || (last >= 0xD0 && last <= 0xD9))
        sign = packed::kMinusSign;
    result[l1 - 1] = static_cast<uint8_t>((last << 4) | sign);
    packDigits(result, 2 * l1 - 3, 2 * l1 - 2, source, l2 - 1);
    memory->copyVirtualToTavix(resolveAddress(b1, d1), result, l1);
    nextInstruction(pc);
}

void Interpreter::executeUNPK(InsnAt<I_INSTR_UNPK> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                              Register& b2) {
    uint8_t source[packed::kMaxLength];
    uint8_t result[packed::kMaxLength];
    memory->copyTavixToVirtual(source, resolveAddress(b2, d2), l2);
    unpackDigits(result, l1, source, 2 * l2 - 2, 2 * l2 - 1);
    if ((source[l2 - 1] & 0x0F) == packed::kMinusSign)
        result[l1 - 1] = static_cast<uint8_t>(kMinusZone | (source[l2 - 1] >> 4));
    memory->copyVirtualToTavix(resolveAddress(b1, d1), result, l1);
    nextInstruction(pc);
}

void Interpreter::executeMVO(InsnAt<I_INSTR_MVO> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                             Register& b2) {
    const int64_t first = resolveAddress(b1, d1);
    uint8_t source[packed::kMaxLength];
    uint8_t result[packed::kMaxLength] = {};
    memory->copyTavixToVirtual(source, resolveAddress(b2, d2), l2);
    result[l1 - 1] = memory->getCheckedPtr(first, l1)[l1 - 1] & 0x0F;
    for (uint32_t k = 0; k < 2 * l2 && k < 2 * l1 - 1; ++k)
        putNibble(result, 2 * l1 - 2 - k, getNibble(source, 2 * l2 - 1 - k));
    memory->copyVirtualToTavix(first, result, l1);
    nextInstruction(pc);
}

// The first operand (the 16-byte result) is at bytes 2-3, the ASCII source
// and its length at bytes 1 and 4-5.
void Interpreter::executePKA(InsnAt<I_INSTR_PKA> pc, int64_t d1, Register& b1, int64_t d2, uint32_t l2, Register& b2) {
    uint8_t source[kMaxSsLength];
    uint8_t result[kPkaLength] = {};
    memory->copyTavixToVirtual(source, resolveAddress(b2, d2), l2);
    result[kPkaLength - 1] = packed::kPlusSign;
    packDigits(result, 2 * kPkaLength - 2, kPkaDigits, source, l2);
    memory->copyVirtualToTavix(resolveAddress(b1, d1), result, kPkaLength);
    nextInstruction(pc);
}

void Interpreter::executeUNPKA(InsnAt<I_INSTR_UNPKA> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2,
                               Register& b2) {
    uint8_t source[kPkaLength];
    uint8_t result[kMaxSsLength];
    memory->copyTavixToVirtual(source, resolveAddress(b2, d2), kPkaLength);
    unpackDigits(result, l, source, 2 * kPkaLength - 2, kPkaDigits);
    memory->copyVirtualToTavix(resolveAddress(b1, d1), result, l);
    const uint8_t sign = source[kPkaLength - 1] & 0x0F;
    setCC(packed::isDigit(sign) ? 3 : (packed::isMinusSign(sign) ? 1 : 0));
    nextInstruction(pc);
}

// ---- packed decimal and binary

void Interpreter::executeCVD(InsnAt<I_INSTR_CVD> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    packed::fromInteger(*memory, resolveAddress(x2, b2, d2), 8, r1.getInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeCVDG(InsnAt<I_INSTR_CVDG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    packed::fromInteger(*memory, resolveAddress(x2, b2, d2), 16, r1.getInt64Value());
    nextInstruction(pc);
}

namespace {

// CVB, CVBY, CVBG: the value of the packed operand at `addr`, `length` bytes,
// in [min, max]. Invalid packed data is the data exception, a value outside the
// range the fixed-point divide exception; false when one was raised (an SPIE
// exit took it: nothing stored).
bool convertToBinary(Memory& memory, InterruptHandler& handler, uint64_t addr, uint32_t length, __int128 min,
                     __int128 max, __int128& value) {
    const packed::Operand op = packed::read(memory, addr, length);
    if (!op.valid()) return handler.interrupt(InterruptHandler::DATA, "INVALID PACKED DATA"), false;
    value = packed::toInteger(op);
    if (value < min || value > max)
        return handler.interrupt(InterruptHandler::FIX_DIVIDE,
                                 length == 8 ? "VALUE TOO LARGE FOR 32 BITS" : "VALUE TOO LARGE FOR 64 BITS"),
               false;
    return true;
}

} // namespace

void Interpreter::executeCVB(InsnAt<I_INSTR_CVB> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    __int128 value;
    if (!convertToBinary(*memory, *interruptHandler, resolveAddress(x2, b2, d2), 8, INT32_MIN, INT32_MAX, value))
        return;
    r1.setInt32Value(static_cast<int32_t>(value));
    nextInstruction(pc);
}

void Interpreter::executeCVBY(InsnAt<I_INSTR_CVBY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    __int128 value;
    if (!convertToBinary(*memory, *interruptHandler, resolveAddress(x2, b2, d2), 8, INT32_MIN, INT32_MAX, value))
        return;
    r1.setInt32Value(static_cast<int32_t>(value));
    nextInstruction(pc);
}

void Interpreter::executeCVBG(InsnAt<I_INSTR_CVBG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    __int128 value;
    if (!convertToBinary(*memory, *interruptHandler, resolveAddress(x2, b2, d2), 16, INT64_MIN, INT64_MAX, value))
        return;
    r1.setInt64Value(static_cast<int64_t>(value));
    nextInstruction(pc);
}

} // namespace tavix::vm
