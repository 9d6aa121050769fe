#pragma once
// Wrap-around arithmetic of the evaluator: signed values behave as two's complement
// 64-bit numbers, sizes as unsigned 64-bit numbers; nothing traps.
#include <cstdint>
#include <limits>

namespace tavix::assembler::evaluator_arithmetic {

inline int64_t add(int64_t left, int64_t right)
{
    return static_cast<int64_t>(static_cast<uint64_t>(left) + static_cast<uint64_t>(right));
}

inline int64_t subtract(int64_t left, int64_t right)
{
    return static_cast<int64_t>(static_cast<uint64_t>(left) - static_cast<uint64_t>(right));
}

inline int64_t multiply(int64_t left, int64_t right)
{
    return static_cast<int64_t>(static_cast<uint64_t>(left) * static_cast<uint64_t>(right));
}

inline int64_t negate(int64_t value)
{
    return static_cast<int64_t>(0 - static_cast<uint64_t>(value));
}

// Truncates toward zero; a zero divisor gives 0 and the most negative value over -1
// gives the most negative value.
inline int64_t divide(int64_t left, int64_t right)
{
    if (right == 0) {
        return 0;
    }
    if (left == std::numeric_limits<int64_t>::min() && right == -1) {
        return left;
    }
    return left / right;
}

inline uint64_t divideUnsigned(uint64_t left, uint64_t right)
{
    return right == 0 ? 0 : left / right;
}

} // namespace tavix::assembler::evaluator_arithmetic
