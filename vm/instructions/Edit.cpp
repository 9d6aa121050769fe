// ED and EDMK. Patterns are written for the mainframe: their control bytes
// (X'20' digit selector, X'21' significance starter, X'22' field separator)
// and message bytes are EBCDIC. The result is ASCII: digits X'30'-X'39', fill
// and message bytes translated through ebcdic2ascii.
#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"

namespace tavix::vm {

// EBCDIC byte to ASCII byte.
const uint8_t ebcdic2ascii[256] = {
    0x00, 0x01, 0x02, 0x03, 0x05, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, // 0x
    0x10, 0x11, 0x12, 0x13, 0xE5, 0x00, 0x08, 0x00, 0x18, 0x00, 0x00, 0x00, 0x2A, 0x1D, 0x3B, 0x1F, // 1x
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0x0A, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, // 2x
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0x1A, // 3x
    0x20, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x7C, // 4x
    0x26, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0x5E, // 5x
    0x2D, 0x2F, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x5D, 0x2C, 0x25, 0x5F, 0x3E, 0x3F, // 6x
    0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22, // 7x
    0xA3, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, // 8x
    0xAA, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, // 9x
    0xB1, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, // Ax
    0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, // Bx
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, // Cx
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, // Dx
    0x5C, 0xD4, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, // Ex
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFF, // Fx
};

namespace {

constexpr uint8_t kDigitSelector = 0x20;
constexpr uint8_t kSignificanceStarter = 0x21;
constexpr uint8_t kFieldSeparator = 0x22;
constexpr uint8_t kAsciiBlank = 0x20;

inline bool isControl(uint8_t c) { return c >= kDigitSelector && c <= kFieldSeparator; }
inline bool isPlusSign(uint8_t nibble) { return nibble == 0xA || nibble == 0xC || nibble == 0xE || nibble == 0xF; }
inline bool isMinusSign(uint8_t nibble) { return nibble == 0xB || nibble == 0xD; }

struct EditResult {
    int cc;
    int64_t mark;         // pattern position of the first significant digit; -1: none
    bool invalid = false; // a source digit above 9 stopped the edit there
};

// Edits the `n` pattern bytes at `patternAddr` in place with the packed digits
// at `source`. The source is read byte by byte as the pattern asks for digits,
// and each pattern byte is replaced before the next one is looked at; a digit
// code above 9 stops the edit (the data exception), the bytes before it edited.
EditResult edit(Memory& memory, uint64_t patternAddr, uint32_t n, uint64_t source) {
    uint8_t* const pattern = memory.getCheckedPtr(patternAddr, n);
    uint8_t fill = kAsciiBlank;
    for (uint32_t i = 0; i < n; ++i) {
        if (!isControl(pattern[i])) {
            fill = ebcdic2ascii[pattern[i]];
            break;
        }
    }

    bool significance = false;
    bool rightPending = false;
    uint8_t rightDigit = 0;
    bool nonzero = false; // the current field holds a nonzero digit
    bool minus = false;   // the last sign code of the current field is a minus code
    int64_t mark = -1;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = pattern[i];
        if (c == kDigitSelector || c == kSignificanceStarter) {
            uint8_t digit;
            bool plusSign = false;
            if (rightPending) {
                digit = rightDigit;
                rightPending = false;
                ++source;
            } else {
                const uint8_t byte = memory.getUInt8Value(source);
                digit = byte >> 4;
                if (digit > 9) return {0, -1, true};
                const uint8_t right = byte & 0x0F;
                if (right <= 9) {
                    rightDigit = right;
                    rightPending = true;
                } else {
                    plusSign = isPlusSign(right);
                    minus = isMinusSign(right);
                    ++source;
                }
            }
            pattern[i] = (!significance && digit == 0) ? fill : static_cast<uint8_t>(0x30 + digit);
            if (!significance && digit != 0) mark = i;
            if (plusSign)
                significance = false;
            else if (digit != 0 || c == kSignificanceStarter)
                significance = true;
            if (digit != 0) nonzero = true;
        } else if (c == kFieldSeparator) {
            pattern[i] = fill;
            significance = false;
            nonzero = false;
            minus = false;
        } else {
            pattern[i] = significance ? ebcdic2ascii[c] : fill;
        }
    }
    return {nonzero ? (minus ? 1 : 2) : 0, mark};
}

} // namespace

void Interpreter::executeED(InsnAt<I_INSTR_ED> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    const EditResult result = edit(*memory, resolveAddress(b1, d1), l, resolveAddress(b2, d2));
    if (result.invalid) return (void)interruptHandler->interrupt(InterruptHandler::DATA, "INVALID DIGIT IN THE SOURCE");
    setCC(result.cc);
    nextInstruction(pc);
}

// Register 1 receives the address of the first significant digit; it keeps its
// value when no nonzero digit started significance.
void Interpreter::executeEDMK(InsnAt<I_INSTR_EDMK> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2, Register& b2) {
    const int64_t pattern = resolveAddress(b1, d1);
    const EditResult result = edit(*memory, pattern, l, resolveAddress(b2, d2));
    if (result.invalid) return (void)interruptHandler->interrupt(InterruptHandler::DATA, "INVALID DIGIT IN THE SOURCE");
    if (result.mark >= 0) gpr[1]->setUInt32Value(static_cast<uint32_t>(pattern + result.mark));
    setCC(result.cc);
    nextInstruction(pc);
}

} // namespace tavix::vm
