// Packed-decimal operands: unpacking, packing and the decNumber conversions.
#include "vm/instructions/PackedDecimal.h"

#include <cstdlib>
#include <iostream>

#include "error/TavixErrorHandler.h"

namespace tavix::packed {

namespace {

// Lengths come from 4-bit length fields or fixed sizes; anything else is a
// caller's mistake, stopped before a buffer is overrun.
inline void checkLength(uint32_t length) {
    if (length == 0 || length > kMaxLength) std::abort();
}

} // namespace

bool Operand::allZero() const {
    for (uint32_t i = 0; i < count; ++i)
        if (digits[i] != 0) return false;
    return true;
}

Operand read(const Memory& memory, uint64_t addr, uint32_t length) {
    checkLength(length);
    const uint8_t* bytes = memory.getCheckedPtr(addr, length);
    Operand op;
    op.count = digitCount(length);
    uint8_t bad = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t high = bytes[i] >> 4;
        const uint8_t low = bytes[i] & 0x0F;
        op.digits[2 * i] = high;
        bad |= static_cast<uint8_t>(high > 9);
        if (i + 1 < length) {
            op.digits[2 * i + 1] = low;
            bad |= static_cast<uint8_t>(low > 9);
        } else {
            op.sign = low;
        }
    }
    op.digitsValid = bad == 0;
    op.signValid = isSign(op.sign);
    return op;
}

void write(Memory& memory, uint64_t addr, uint32_t length, const Operand& op) {
    checkLength(length);
    uint8_t* bytes = memory.getCheckedPtr(addr, length);
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t low = i + 1 < length ? op.digits[2 * i + 1] : op.sign;
        bytes[i] = static_cast<uint8_t>(((op.digits[2 * i] & 0x0F) << 4) | (low & 0x0F));
    }
}

void toNumber(const Operand& op, decNumber* number) {
    decNumberZero(number);
    if (!op.valid()) return;
    uint32_t first = 0;
    while (first + 1 < op.count && op.digits[first] == 0)
        ++first;
    const uint32_t n = op.count - first;
    number->digits = static_cast<int32_t>(n);
    decNumberSetBCD(number, op.digits + first, n);
    number->exponent = 0;
    number->bits = op.negative() ? DECNEG : 0;
}

__int128 toInteger(const Operand& op) {
    if (!op.valid()) return 0;
    __int128 value = 0;
    for (uint32_t i = 0; i < op.count; ++i)
        value = value * 10 + op.digits[i];
    return op.negative() ? -value : value;
}

bool fromNumber(Memory& memory, uint64_t addr, uint32_t length, const decNumber* number) {
    checkLength(length);
    if (!decNumberIsFinite(number) || number->exponent < 0) return false;
    Operand op;
    op.count = digitCount(length);
    op.sign = decNumberIsNegative(number) ? kMinusSign : kPlusSign;
    for (uint32_t i = 0; i < op.count; ++i)
        op.digits[i] = 0;
    if (!decNumberIsZero(number)) {
        const int64_t total = int64_t{number->digits} + number->exponent;
        if (total > static_cast<int64_t>(op.count)) return false;
        uint8_t bcd[DECNUMDIGITS];
        decNumberGetBCD(number, bcd);
        const uint32_t start = op.count - static_cast<uint32_t>(total);
        for (int32_t i = 0; i < number->digits; ++i)
            op.digits[start + static_cast<uint32_t>(i)] = bcd[i];
    }
    write(memory, addr, length, op);
    return true;
}

bool fromInteger(Memory& memory, uint64_t addr, uint32_t length, __int128 value) {
    checkLength(length);
    Operand op;
    op.count = digitCount(length);
    op.sign = value < 0 ? kMinusSign : kPlusSign;
    unsigned __int128 magnitude =
        value < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(value)
                  : static_cast<unsigned __int128>(value);
    for (uint32_t i = op.count; i-- > 0;) {
        op.digits[i] = static_cast<uint8_t>(magnitude % 10);
        magnitude /= 10;
    }
    write(memory, addr, length, op);
    return magnitude != 0;
}

void initContext(decContext* context) {
    decContextDefault(context, DEC_INIT_BASE);
    context->digits = 32;
    context->round = DEC_ROUND_HALF_UP;
    context->traps = 0;
}

void dataException(const char* text, uint64_t instCount) {
    std::cout.flush();
    TavixErrorHandler::getErrorHandler()->assertNow(VM_PACKED_DATA_EXCEPTION, 255, text, instCount);
}

} // namespace tavix::packed
