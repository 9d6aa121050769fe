/*
 * Packs the evaluated field values of one instruction into its machine code bytes. A constant
 * table describes each format by its length, the way its opcode is placed and the bit positions of
 * its fields, so one routine serves all formats. encodeInstruction picks the row, refuses an
 * opcode that is too wide for it, ORs the opcode and then the fields into a 64-bit number and
 * finally stores that number high byte first. No state is kept between calls.
 */
#include "assembler/Codegen/InstructionFormat.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace tavix::assembler {
namespace {

using Fields = InstructionFields;

// Where the opcode goes.
enum class OpcodeLayout {
    Byte,           // one byte first
    Halfword,       // two bytes first (RI and RIL: R1 or the mask is ORed into the third digit)
    ByteOrHalfword, // S: one byte and a zero byte below X'100', else two bytes
    SplitEnds,      // high byte first, low byte last (RSY, RXY, SIY, RSL-a)
};

// What part of the value a field takes.
enum class Take {
    LowBits,          // the low `width` bits
    DisplacementHigh, // DH: bits 12 to 19 of a 20-bit displacement, top bit set when negative
};

// The member pointer says which value of InstructionFields is read, so the same value can be
// listed twice: RSY places d2 once as twelve low bits at bit 20 and again as DH at bit 32.
struct FieldPlacement {
    int64_t Fields::*value = nullptr; // nullptr ends a format's list
    uint8_t firstBit = 0;             // counted from the instruction's first bit
    uint8_t width = 0;
    Take take = Take::LowBits;
};

struct FormatLayout {
    InstructionFormat format;
    uint8_t length;
    OpcodeLayout opcode;
    // When true, encodeInstruction stops the program on an opcode outside 0 to X'FF' instead of
    // cutting it to eight bits.
    bool oneByteOpcodeOnly;
    // A row with fewer than six fields ends at the first null member pointer; SS-b and the other
    // full rows end with the array.
    std::array<FieldPlacement, 6> fields;
};

constexpr Take DH = Take::DisplacementHigh;
constexpr OpcodeLayout Byte = OpcodeLayout::Byte;
constexpr OpcodeLayout Half = OpcodeLayout::Halfword;
constexpr OpcodeLayout Split = OpcodeLayout::SplitEnds;

using F = InstructionFormat;

// One row per format, in the order of InstructionFormat.
constexpr std::array<FormatLayout, 22> formatTable{{
    {F::E, 2, Half, false, {}},
    {F::I, 2, Byte, true, {{{&Fields::i1, 8, 8}}}},
    {F::RR, 2, Byte, true, {{{&Fields::r1, 8, 4}, {&Fields::r2, 12, 4}}}},
    {F::RRE, 4, Half, false, {{{&Fields::r1, 24, 4}, {&Fields::r2, 28, 4}}}},
    {F::RI, 4, Half, false, {{{&Fields::r1, 8, 4}, {&Fields::i2, 16, 16}}}},
    {F::RIL, 6, Half, false, {{{&Fields::r1, 8, 4}, {&Fields::i2, 16, 32}}}},
    {F::RSa, 4, Byte, true,
     {{{&Fields::r1, 8, 4}, {&Fields::r3, 12, 4}, {&Fields::b2, 16, 4}, {&Fields::d2, 20, 12}}}},
    {F::RSI, 4, Byte, false, {{{&Fields::r1, 8, 4}, {&Fields::r3, 12, 4}, {&Fields::i2, 16, 16}}}},
    {F::RSLa, 6, Split, false, {{{&Fields::l1, 8, 4}, {&Fields::b1, 16, 4}, {&Fields::d1, 20, 12}}}},
    {F::RSY, 6, Split, false,
     {{{&Fields::r1, 8, 4}, {&Fields::r3, 12, 4}, {&Fields::b2, 16, 4}, {&Fields::d2, 20, 12},
       {&Fields::d2, 32, 8, DH}}}},
    {F::RX, 4, Byte, true,
     {{{&Fields::r1, 8, 4}, {&Fields::x2, 12, 4}, {&Fields::b2, 16, 4}, {&Fields::d2, 20, 12}}}},
    {F::RXY, 6, Split, false,
     {{{&Fields::r1, 8, 4}, {&Fields::x2, 12, 4}, {&Fields::b2, 16, 4}, {&Fields::d2, 20, 12},
       {&Fields::d2, 32, 8, DH}}}},
    {F::S, 4, OpcodeLayout::ByteOrHalfword, false, {{{&Fields::b2, 16, 4}, {&Fields::d2, 20, 12}}}},
    {F::SI, 4, Byte, true, {{{&Fields::i2, 8, 8}, {&Fields::b1, 16, 4}, {&Fields::d1, 20, 12}}}},
    {F::SIL, 6, Half, false, {{{&Fields::b1, 16, 4}, {&Fields::d1, 20, 12}, {&Fields::i2, 32, 16}}}},
    {F::SIY, 6, Split, false,
     {{{&Fields::i2, 8, 8}, {&Fields::b1, 16, 4}, {&Fields::d1, 20, 12}, {&Fields::d1, 32, 8, DH}}}},
    {F::SSa, 6, Byte, true,
     {{{&Fields::l, 8, 8}, {&Fields::b1, 16, 4}, {&Fields::d1, 20, 12}, {&Fields::b2, 32, 4},
       {&Fields::d2, 36, 12}}}},
    {F::SSb, 6, Byte, true,
     {{{&Fields::l1, 8, 4}, {&Fields::l2, 12, 4}, {&Fields::b1, 16, 4}, {&Fields::d1, 20, 12},
       {&Fields::b2, 32, 4}, {&Fields::d2, 36, 12}}}},
    {F::SSc, 6, Byte, false,
     {{{&Fields::l1, 8, 4}, {&Fields::i3, 12, 4}, {&Fields::b1, 16, 4}, {&Fields::d1, 20, 12},
       {&Fields::b2, 32, 4}, {&Fields::d2, 36, 12}}}},
    {F::SSe, 6, Byte, false,
     {{{&Fields::r1, 8, 4}, {&Fields::r3, 12, 4}, {&Fields::b2, 16, 4}, {&Fields::d2, 20, 12},
       {&Fields::b4, 32, 4}, {&Fields::d4, 36, 12}}}},
    {F::SSf, 6, Byte, false,
     {{{&Fields::l2, 8, 8}, {&Fields::b1, 16, 4}, {&Fields::d1, 20, 12}, {&Fields::b2, 32, 4},
       {&Fields::d2, 36, 12}}}},
    {F::SSE, 6, Half, false,
     {{{&Fields::b1, 16, 4}, {&Fields::d1, 20, 12}, {&Fields::b2, 32, 4}, {&Fields::d2, 36, 12}}}},
}};

// layoutOf uses the enum value as the index, so two swapped rows would encode one format with the
// positions of another. Checking at compile time turns that into a build error.
constexpr bool tableFollowsEnumOrder()
{
    for (size_t i = 0; i < formatTable.size(); ++i) {
        if (static_cast<size_t>(formatTable[i].format) != i) {
            return false;
        }
    }
    return true;
}
static_assert(tableFollowsEnumOrder(), "one row per format, in enum order");

// No search and no range check: the format has to be one of the enum members that have a row.
const FormatLayout& layoutOf(InstructionFormat format)
{
    return formatTable[static_cast<size_t>(format)];
}

// The instruction as one number of length * 8 bits, filled field by field.
class InstructionBits {
public:
    // The table's lengths give 16, 32 or 48 bits, which fit in the 64-bit accumulator.
    explicit InstructionBits(unsigned totalBits) : totalBits_(totalBits) {}

    // Bit 0 is the leftmost bit of the instruction. R1 = 5 at bit 8 with width 4 in a 32-bit
    // instruction is shifted by 32 - 8 - 4 = 20. Since bits are only ORed in, fields may share a
    // halfword with the opcode: X'A70A' with R1 = 5 becomes X'A75A'. This needs the R1 digit of
    // the opcode to be zero.
    void place(uint64_t value, unsigned firstBit, unsigned width)
    {
        const uint64_t mask = (uint64_t{1} << width) - 1;
        bits_ |= (value & mask) << (totalBits_ - firstBit - width);
    }

    void store(uint8_t* out) const
    {
        // The shifts for a 4-byte instruction are 24, 16, 8 and 0, which gives big-endian order
        // whatever the host's own byte order is.
        for (unsigned i = 0; i < totalBits_ / 8; ++i) {
            out[i] = static_cast<uint8_t>(bits_ >> (totalBits_ - 8 * (i + 1)));
        }
    }

private:
    unsigned totalBits_;
    uint64_t bits_ = 0;
};

[[noreturn]] void stopOnWideOpcode()
{
    // Flushing first keeps earlier standard output ahead of the message when both streams go to
    // the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "opcode size lager than 1\n");
    std::exit(255);
}

void placeOpcode(const FormatLayout& layout, int64_t opcode, InstructionBits& bits)
{
    const auto value = static_cast<uint64_t>(opcode);
    switch (layout.opcode) {
    case OpcodeLayout::Byte:
        bits.place(value, 0, 8);
        break;
    case OpcodeLayout::Halfword:
        bits.place(value, 0, 16);
        break;
    case OpcodeLayout::ByteOrHalfword:
        if (opcode < 0x100) {
            bits.place(value, 0, 8);
        } else {
            bits.place(value, 0, 16);
        }
        break;
    case OpcodeLayout::SplitEnds:
        // For X'E304' in a 6-byte format, X'E3' goes to bit 0 and X'04' to bit 40; place() masks
        // the second value to its low eight bits.
        bits.place(value >> 8, 0, 8);
        bits.place(value, layout.length * 8 - 8, 8);
        break;
    }
}

uint64_t takenValue(const FieldPlacement& field, int64_t value)
{
    if (field.take == Take::DisplacementHigh) {
        // A displacement of 5000 (X'1388') gives DH X'01', while its other placement keeps X'388'
        // as DL. For -1 both parts are all ones. The OR matters only below -524288, where bit 19
        // may be zero and the stored displacement would otherwise turn positive.
        return ((static_cast<uint64_t>(value) >> 12) & 0xFF) | (value < 0 ? 0x80 : 0);
    }
    return static_cast<uint64_t>(value);
}

} // namespace

size_t instructionLength(InstructionFormat format)
{
    return layoutOf(format).length;
}

void encodeInstruction(InstructionFormat format, const InstructionFields& fields, uint8_t* out)
{
    const FormatLayout& layout = layoutOf(format);
    // The check comes before any byte is written, so `out` is untouched when the program stops.
    if (layout.oneByteOpcodeOnly && (fields.opcode < 0 || fields.opcode > 0xFF)) {
        stopOnWideOpcode();
    }
    InstructionBits bits(layout.length * 8);
    placeOpcode(layout, fields.opcode, bits);
    for (const FieldPlacement& field : layout.fields) {
        if (field.value == nullptr) {
            break;
        }
        bits.place(takenValue(field, fields.*field.value), field.firstBit, field.width);
    }
    bits.store(out);
}

} // namespace tavix::assembler
