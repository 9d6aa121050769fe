// Packed-decimal add, subtract, zero-and-add, compare, multiply, divide,
// shift-and-round and test. Additions, comparisons and shifts work on the
// operands' digit nibbles directly, MP and DP on their binary values. AP, SP,
// MP and DP raise the data exception (code 7) for an invalid digit or sign,
// ZAP and CP for a sign other than C, D or F. Decimal overflow only sets
// condition code 3 (the program mask's decimal-overflow bit is not consulted).
#include <cstring>

#include "vm/InterruptHandler.h"
#include "vm/Interpreter.h"
#include "vm/instructions/PackedDecimal.h"

namespace tavix::vm {

namespace {

using packed::Digits;
using packed::Operand;

// 0 zero (negative zero included), 1 negative, 2 positive.
int signCode(Digits digits, bool negative) {
    if (digits == 0) return 0;
    return negative ? 1 : 2;
}

// The same for an operand in storage: an invalid one counts as zero.
int signCode(const Operand& op) { return op.valid() ? signCode(op.digits(), op.negative()) : 0; }

uint8_t signNibble(bool negative) { return negative ? packed::kMinusSign : packed::kPlusSign; }

// Raises the data exception (interruption code 7) unless `valid`. Without an
// SPIE exit the run ends there; with one it returns true and the instruction
// ends at once: nothing stored, the condition code kept, the instruction
// address at the exit.
bool dataExceptionRaised(InterruptHandler& handler, bool valid) {
    if (__builtin_expect(valid, 1)) return false;
    handler.interrupt(InterruptHandler::DATA, "INVALID PACKED DATA");
    return true;
}

// The decimal divide exception; returns when an SPIE exit took it.
void decimalDivide(InterruptHandler& handler, const char* what) {
    handler.interrupt(InterruptHandler::DEC_DIVIDE, what);
}

// AP and SP: first operand = first +/- second (both valid); the condition
// code. A zero sum is negative only when both terms are.
int addDecimal(Memory& memory, uint64_t addr1, uint32_t l1, const Operand& op1, const Operand& op2, bool subtract) {
    const Digits x = op1.digits();
    const Digits y = op2.digits();
    const bool xNegative = op1.negative();
    const bool yNegative = op2.negative() != subtract;
    Digits sum;
    bool negative;
    if (xNegative == yNegative) {
        sum = packed::addDigits(x, y);
        negative = xNegative;
    } else if (x >= y) {
        sum = packed::subtractDigits(x, y);
        negative = xNegative && sum != 0;
    } else {
        sum = packed::subtractDigits(y, x);
        negative = yNegative;
    }
    // Too long: the low-order digits and the sign are kept.
    const bool lost = packed::writeDigits(memory, addr1, l1, sum, signNibble(negative));
    return lost ? 3 : signCode(sum, negative);
}

// A valid operand's value as a number that orders like it: its digit nibbles,
// negated for a minus sign (so both zeros are equal). Invalid ones are zero.
__int128 orderKey(const Operand& op) {
    if (!op.valid()) return 0;
    const auto digits = static_cast<__int128>(op.digits());
    return op.negative() ? -digits : digits;
}

} // namespace

void Interpreter::executeAP(InsnAt<I_INSTR_AP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                            Register& b2) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const Operand op1 = packed::read(*memory, addr1, l1);
    const Operand op2 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b2, d2)), l2);
    if (dataExceptionRaised(*interruptHandler, op1.valid() && op2.valid())) return;
    setCC(addDecimal(*memory, addr1, l1, op1, op2, false));
    nextInstruction(pc);
}

void Interpreter::executeSP(InsnAt<I_INSTR_SP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                            Register& b2) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const Operand op1 = packed::read(*memory, addr1, l1);
    const Operand op2 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b2, d2)), l2);
    if (dataExceptionRaised(*interruptHandler, op1.valid() && op2.valid())) return;
    setCC(addDecimal(*memory, addr1, l1, op1, op2, true));
    nextInstruction(pc);
}

// ZAP copies bytes: signs keep their form and digits are not tested. Only a
// first operand that is not shorter tests the second operand's sign.
void Interpreter::executeZAP(InsnAt<I_INSTR_ZAP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                             Register& b2) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const uint64_t addr2 = static_cast<uint64_t>(resolveAddress(b2, d2));
    uint8_t source[packed::kMaxLength];
    std::memcpy(source, memory->getCheckedPtr(addr2, l2), l2);
    uint8_t* target = memory->getCheckedPtr(addr1, l1);
    bool lost = false;
    if (l1 >= l2) {
        if (dataExceptionRaised(*interruptHandler, packed::isAcceptedSign(source[l2 - 1] & 0x0F))) return;
        std::memset(target, 0, l1 - l2);
        std::memcpy(target + (l1 - l2), source, l2);
    } else {
        for (uint32_t i = 0; i < l2 - l1; ++i)
            lost |= source[i] != 0;
        std::memcpy(target, source + (l2 - l1), l1);
    }
    setCC(lost ? 3 : signCode(packed::read(*memory, addr1, l1)));
    nextInstruction(pc);
}

void Interpreter::executeCP(InsnAt<I_INSTR_CP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                            Register& b2) {
    const Operand op1 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b1, d1)), l1);
    const Operand op2 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b2, d2)), l2);
    if (dataExceptionRaised(*interruptHandler, packed::isAcceptedSign(op1.sign) && packed::isAcceptedSign(op2.sign)))
        return;
    const __int128 x = orderKey(op1);
    const __int128 y = orderKey(op2);
    setCC(x == y ? 0 : x < y ? 1 : 2);
    nextInstruction(pc);
}

// A product wider than the first operand leaves it unchanged.
void Interpreter::executeMP(InsnAt<I_INSTR_MP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                            Register& b2) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const Operand op1 = packed::read(*memory, addr1, l1);
    const Operand op2 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b2, d2)), l2);
    if (dataExceptionRaised(*interruptHandler, op1.valid() && op2.valid())) return;
    unsigned __int128 product;
    const bool wide = __builtin_mul_overflow(packed::binaryOf(op1.digits()), packed::binaryOf(op2.digits()), &product);
    bool lost;
    const Digits digits = packed::digitsOf(product, lost);
    if (!wide && !lost && (digits >> (4 * packed::digitCount(l1))) == 0)
        packed::writeDigits(*memory, addr1, l1, digits, signNibble(op1.negative() != op2.negative()));
    nextInstruction(pc);
}

// Quotient in the leftmost L1 - L2 bytes, remainder in the rightmost L2. A zero
// divisor or a quotient too large for its field is the decimal divide
// exception, the operand unchanged. With equal lengths the remainder fills the
// field; a divisor longer than the dividend changes nothing (its remainder
// would start before the first operand).
void Interpreter::executeDP(InsnAt<I_INSTR_DP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                            Register& b2) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const Operand op1 = packed::read(*memory, addr1, l1);
    const Operand op2 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b2, d2)), l2);
    if (dataExceptionRaised(*interruptHandler, op1.valid() && op2.valid())) return;
    if (op2.allZero()) return decimalDivide(*interruptHandler, "DIVIDE BY ZERO");
    if (l2 <= l1) {
        const unsigned __int128 dividend = packed::binaryOf(op1.digits());
        const unsigned __int128 divisor = packed::binaryOf(op2.digits());
        bool lost; // never: both are below 10^31
        const Digits quotient = packed::digitsOf(dividend / divisor, lost);
        const Digits remainder = packed::digitsOf(dividend % divisor, lost);
        const uint32_t quotientLength = l1 - l2;
        if (quotientLength > 0) {
            if ((quotient >> (4 * packed::digitCount(quotientLength))) != 0)
                return decimalDivide(*interruptHandler, "QUOTIENT TOO LARGE");
            packed::writeDigits(*memory, addr1, quotientLength, quotient,
                                signNibble(op1.negative() != op2.negative()));
        }
        packed::writeDigits(*memory, addr1 + quotientLength, l2, remainder, signNibble(op1.negative()));
    }
    nextInstruction(pc);
}

// The digits shift as one string; the sign code stays as it is. Nothing is
// tested for validity.
void Interpreter::executeSRP(InsnAt<I_INSTR_SRP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, Register& b2,
                             uint8_t i3) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const uint32_t field = static_cast<uint32_t>(resolveAddress(b2, d2)) & 0x3F;
    const int32_t shift = field >= 32 ? static_cast<int32_t>(field) - 64 : static_cast<int32_t>(field);
    const Operand op = packed::read(*memory, addr1, l1);
    const uint32_t n = op.count();
    const Digits digits = op.digits();
    Digits result = 0;
    bool overflow = false;
    if (shift >= 0) {
        const uint32_t s = static_cast<uint32_t>(shift);
        if (s < n) {
            result = (digits << (4 * s)) & ((Digits{1} << (4 * n)) - 1);
            overflow = (digits >> (4 * (n - s))) != 0;
        } else {
            overflow = digits != 0;
        }
    } else {
        const uint32_t s = static_cast<uint32_t>(-shift);
        if (s < n) result = digits >> (4 * s);
        const uint32_t last = s <= n ? static_cast<uint32_t>(digits >> (4 * (s - 1))) & 0x0F : 0;
        if (i3 + last > 9) {
            // Add one: nibbles of 9 or more become 0 until one below 9 takes it.
            for (uint32_t k = 0; k < n; ++k) {
                const Digits nibble = Digits{0x0F} << (4 * k);
                if ((result & nibble) < (Digits{9} << (4 * k))) {
                    result += Digits{1} << (4 * k);
                    break;
                }
                result &= ~nibble;
            }
        }
    }
    packed::writeDigits(*memory, addr1, l1, result, op.sign);
    if (overflow)
        setCC(3);
    else if (result == 0)
        setCC(0);
    else
        setCC(packed::isPlusSign(op.sign) ? 2 : 1);
    nextInstruction(pc);
}

void Interpreter::executeTP(InsnAt<I_INSTR_TP> pc, int64_t d1, uint32_t l1, Register& b1) {
    const Operand op = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b1, d1)), l1);
    setCC((op.signValid ? 0 : 1) | (op.digitsValid ? 0 : 2));
    nextInstruction(pc);
}

} // namespace tavix::vm
