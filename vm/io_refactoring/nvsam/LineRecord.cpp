/*
 * Converts records to host text lines and back; both directions work on bytes the caller has
 * already bounded.
 */
#include "vm/io_refactoring/nvsam/LineRecord.h"

#include <cstring>

namespace tavix::vm::line {

namespace {
constexpr uint8_t kNewLine = 0x0A;
constexpr uint8_t kBlank = 0x20;
constexpr int kRdwLength = 4;
} // namespace

// An 80-byte fixed record with 3 characters before its blanks becomes 4 bytes; an all-blank one
// becomes X'0A' alone.
std::vector<uint8_t> toLine(const uint8_t* record, int length, bool variable) {
    const uint8_t* data = record;
    int n = length;
    if (variable) {
        data += kRdwLength;
        n -= kRdwLength;
    } else {
        while (n > 0 && data[n - 1] == kBlank) --n;
    }
    std::vector<uint8_t> text(data, data + n);
    text.push_back(kNewLine);
    return text;
}

int fromLine(uint8_t* area, int lineLength, int capacity, bool variable) {
    if (variable) {
        // A 16-byte line gives 20, stored high byte first as X'0014'.
        const int n = lineLength + kRdwLength;
        area[0] = static_cast<uint8_t>(n >> 8);
        area[1] = static_cast<uint8_t>(n);
        area[2] = 0;
        area[3] = 0;
        return n;
    }
    // lineLength must not exceed capacity: a negative difference would become a huge size.
    std::memset(area + lineLength, kBlank, static_cast<size_t>(capacity - lineLength));
    return capacity;
}

} // namespace tavix::vm::line
