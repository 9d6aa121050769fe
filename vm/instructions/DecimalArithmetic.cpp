// Packed-decimal add, subtract, zero-and-add, compare, multiply, divide,
// shift-and-round and test. The arithmetic runs in decNumber's 32-digit
// context. AP, SP, MP and DP raise the data exception (code 7) for an invalid
// digit or sign, ZAP for a second-operand sign other than C, D or F; CP ends
// the run for a sign other than C, D or F. Decimal overflow only sets
// condition code 3; no decimal interruption is raised.
#include <cstring>

#include "vm/InterruptHandler.h"
#include "vm/Interpreter.h"
#include "vm/instructions/PackedDecimal.h"
#include "vm/instructions/RegisterPair.h"

namespace tavix::vm {

namespace {

using packed::Operand;

// Fresh copy of the decimal context (its status is per operation).
decContext decimalContext() {
    static const decContext base = [] {
        decContext c;
        packed::initContext(&c);
        return c;
    }();
    return base;
}

// 10 to the power `exponent`.
void powerOfTen(decNumber* number, uint32_t exponent) {
    decNumberZero(number);
    number->lsu[0] = 1;
    number->exponent = static_cast<int32_t>(exponent);
}

// 0 zero (negative zero included), 1 negative, 2 positive.
int signCode(const decNumber& value) {
    if (decNumberIsZero(&value)) return 0;
    return decNumberIsNegative(&value) ? 1 : 2;
}

// The same for an operand in storage: an invalid one counts as zero.
int signCode(const Operand& op) {
    if (!op.valid() || op.allZero()) return 0;
    return op.negative() ? 1 : 2;
}

// Raises the data exception (interruption code 7) unless `valid`. Without an
// SPIE exit the run ends there; with one it returns true and the instruction
// ends at once: nothing stored, the condition code kept, the instruction
// address at the exit.
bool dataExceptionRaised(InterruptHandler& handler, bool valid) {
    if (__builtin_expect(valid, 1)) return false;
    handler.interrupt(InterruptHandler::DATA);
    return true;
}

// AP and SP: first operand = first +/- second (both valid); the condition code.
int addDecimal(Memory& memory, uint64_t addr1, uint32_t l1, const Operand& op1, const Operand& op2, bool subtract) {
    decNumber x;
    decNumber y;
    packed::toNumber(op1, &x);
    packed::toNumber(op2, &y);
    decContext context = decimalContext();
    decNumber r;
    if (subtract)
        decNumberSubtract(&r, &x, &y, &context);
    else
        decNumberAdd(&r, &x, &y, &context);
    const uint32_t digits = packed::digitCount(l1);
    int cc = signCode(r);
    if (!decNumberIsZero(&r) && r.digits > static_cast<int32_t>(digits)) {
        // Keep the low-order digits and the sign.
        decNumber modulus;
        powerOfTen(&modulus, digits);
        decNumberRemainder(&r, &r, &modulus, &context);
        cc = 3;
    }
    packed::fromNumber(memory, addr1, l1, &r);
    return cc;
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
    if (!packed::isAcceptedSign(op1.sign))
        packed::dataException("OP1 HAS INVALID SIGN VALUE.", logger->getInstCount());
    if (!packed::isAcceptedSign(op2.sign))
        packed::dataException("OP2 HAS INVALID SIGN VALUE", logger->getInstCount());
    decNumber x;
    decNumber y;
    packed::toNumber(op1, &x);
    packed::toNumber(op2, &y);
    decContext context = decimalContext();
    decNumber r;
    decNumberCompare(&r, &x, &y, &context);
    setCC(signCode(r));
    nextInstruction(pc);
}

// A product wider than the first operand leaves it unchanged.
void Interpreter::executeMP(InsnAt<I_INSTR_MP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                            Register& b2) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const Operand op1 = packed::read(*memory, addr1, l1);
    const Operand op2 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b2, d2)), l2);
    if (dataExceptionRaised(*interruptHandler, op1.valid() && op2.valid())) return;
    decNumber x;
    decNumber y;
    packed::toNumber(op1, &x);
    packed::toNumber(op2, &y);
    decContext context = decimalContext();
    decNumber r;
    decNumberMultiply(&r, &x, &y, &context);
    packed::fromNumber(*memory, addr1, l1, &r);
    nextInstruction(pc);
}

// Quotient in the leftmost L1 - L2 bytes, remainder in the rightmost L2; a part
// that does not fit keeps its bytes. A zero divisor ends the run (3008). A
// divisor longer than the dividend changes nothing (its remainder would start
// before the first operand).
void Interpreter::executeDP(InsnAt<I_INSTR_DP> pc, int64_t d1, uint32_t l1, Register& b1, int64_t d2, uint32_t l2,
                            Register& b2) {
    const uint64_t addr1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const Operand op1 = packed::read(*memory, addr1, l1);
    const Operand op2 = packed::read(*memory, static_cast<uint64_t>(resolveAddress(b2, d2)), l2);
    if (dataExceptionRaised(*interruptHandler, op1.valid() && op2.valid())) return;
    if (op2.allZero()) divideByZero(*logger);
    if (l2 <= l1) {
        decNumber x;
        decNumber y;
        packed::toNumber(op1, &x);
        packed::toNumber(op2, &y);
        decContext context = decimalContext();
        decNumber quotient;
        decNumber remainder;
        decNumberDivideInteger(&quotient, &x, &y, &context);
        decNumberRemainder(&remainder, &x, &y, &context);
        if (l1 > l2) packed::fromNumber(*memory, addr1, l1 - l2, &quotient);
        packed::fromNumber(*memory, addr1 + (l1 - l2), l2, &remainder);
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
    uint8_t digits[packed::kMaxDigits];
    for (uint32_t i = 0; i < n; ++i)
        digits[i] = op.digit(i);
    uint8_t result[packed::kMaxDigits];
    bool overflow = false;
    if (shift >= 0) {
        const uint32_t s = static_cast<uint32_t>(shift);
        for (uint32_t i = 0; i < n; ++i)
            result[i] = i + s < n ? digits[i + s] : 0;
        for (uint32_t i = 0; i < s && i < n; ++i)
            overflow |= digits[i] != 0;
    } else {
        const uint32_t s = static_cast<uint32_t>(-shift);
        for (uint32_t i = 0; i < n; ++i)
            result[i] = i >= s ? digits[i - s] : 0;
        const uint32_t g = s <= n ? digits[n - s] : 0;
        if (i3 + g > 9) {
            for (uint32_t i = n; i-- > 0;) {
                if (result[i] < 9) {
                    ++result[i];
                    break;
                }
                result[i] = 0;
            }
        }
    }
    packed::writeDigits(*memory, addr1, l1, result, op.sign);
    bool zero = true;
    for (uint32_t i = 0; i < n; ++i)
        zero &= result[i] == 0;
    if (overflow)
        setCC(3);
    else if (zero)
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
