// The instruction-format encoders: each constructor hands its arguments, named as the
// format's fields, to the shared encoder of InstructionFormat.
#include "assembler/Codegen/Record.h"

namespace tavix::assembler {

using F = InstructionFormat;

// The base record starts empty and encode fills it once, during construction. The format carries
// nothing but the opcode, so the other instruction fields keep their defaults.
TextRecordE::TextRecordE(uint64_t lc, int32_t opcode)
{
    encode(lc, F::E, {.opcode = opcode});
}

TextRecordI::TextRecordI(uint64_t lc, int32_t opcode, uint8_t i1)
{
    // Braced initialization refuses narrowing, so a parameter type wider than the matching
    // instruction field does not compile.
    encode(lc, F::I, {.opcode = opcode, .i1 = i1});
}

TextRecordRR::TextRecordRR(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r2)
{
    encode(lc, F::RR, {.opcode = opcode, .r1 = r1, .r2 = r2});
}

TextRecordRRE::TextRecordRRE(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r2)
{
    encode(lc, F::RRE, {.opcode = opcode, .r1 = r1, .r2 = r2});
}

TextRecordRI::TextRecordRI(uint64_t lc, int32_t opcode, uint8_t r1, int16_t i2)
{
    // A 16-bit immediate widens with its sign: -2 reaches the encoder as -2, not as 65534.
    encode(lc, F::RI, {.opcode = opcode, .r1 = r1, .i2 = i2});
}

TextRecordRIL::TextRecordRIL(uint64_t lc, int32_t opcode, uint8_t r1, int32_t i2)
{
    encode(lc, F::RIL, {.opcode = opcode, .r1 = r1, .i2 = i2});
}

TextRecordRSa::TextRecordRSa(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r3, int32_t d2, uint8_t b2)
{
    // Designated initializers must follow the declaration order of InstructionFields, so b2 stands
    // before d2 although the parameters come the other way round.
    encode(lc, F::RSa, {.opcode = opcode, .r1 = r1, .r3 = r3, .b2 = b2, .d2 = d2});
}

TextRecordRSI::TextRecordRSI(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r3, int16_t i2)
{
    encode(lc, F::RSI, {.opcode = opcode, .r1 = r1, .r3 = r3, .i2 = i2});
}

TextRecordRSLa::TextRecordRSLa(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l1, uint8_t b1)
{
    // The length belongs to the only storage operand, and no register is passed.
    encode(lc, F::RSLa, {.opcode = opcode, .b1 = b1, .d1 = d1, .l1 = l1});
}

TextRecordRSY::TextRecordRSY(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r3, int32_t d2, uint8_t b2)
{
    encode(lc, F::RSY, {.opcode = opcode, .r1 = r1, .r3 = r3, .b2 = b2, .d2 = d2});
}

TextRecordRX::TextRecordRX(uint64_t lc, int32_t opcode, uint8_t r1, int32_t d2, uint8_t x2, uint8_t b2)
{
    encode(lc, F::RX, {.opcode = opcode, .r1 = r1, .x2 = x2, .b2 = b2, .d2 = d2});
}

TextRecordRXY::TextRecordRXY(uint64_t lc, int32_t opcode, uint8_t r1, int32_t d2, uint8_t x2, uint8_t b2)
{
    encode(lc, F::RXY, {.opcode = opcode, .r1 = r1, .x2 = x2, .b2 = b2, .d2 = d2});
}

TextRecordS::TextRecordS(uint64_t lc, int32_t opcode, int16_t d2, uint8_t b2)
{
    // The displacement is 16 bits wide here and 32 in RX; it widens with its sign to the same
    // field.
    encode(lc, F::S, {.opcode = opcode, .b2 = b2, .d2 = d2});
}

TextRecordSI::TextRecordSI(uint64_t lc, int32_t opcode, int32_t d1, uint8_t b1, int8_t i2)
{
    // The immediate byte arrives signed: X'C1' is -63, whose low eight bits are still X'C1'.
    encode(lc, F::SI, {.opcode = opcode, .b1 = b1, .d1 = d1, .i2 = i2});
}

TextRecordSIL::TextRecordSIL(uint64_t lc, uint16_t opcode, int32_t d1, uint8_t b1, int16_t i2)
{
    // The unsigned 16-bit opcode widens without a sign: 0xE544 arrives as 58692.
    encode(lc, F::SIL, {.opcode = opcode, .b1 = b1, .d1 = d1, .i2 = i2});
}

TextRecordSIY::TextRecordSIY(uint64_t lc, int32_t opcode, int32_t d1, uint8_t b1, int8_t i2)
{
    encode(lc, F::SIY, {.opcode = opcode, .b1 = b1, .d1 = d1, .i2 = i2});
}

TextRecordSSa::TextRecordSSa(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l, uint8_t b1, int32_t d2,
                             uint8_t b2)
{
    // One encoded length serves both operands: for 256 bytes the caller passes 255.
    encode(lc, F::SSa, {.opcode = opcode, .b1 = b1, .b2 = b2, .d1 = d1, .d2 = d2, .l = l});
}

TextRecordSSb::TextRecordSSb(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l1, uint8_t b1, int32_t d2,
                             uint8_t l2, uint8_t b2)
{
    // Each operand has its own encoded length: operands of 5 and 3 bytes pass l1 = 4 and l2 = 2.
    encode(lc, F::SSb, {.opcode = opcode, .b1 = b1, .b2 = b2, .d1 = d1, .d2 = d2, .l1 = l1, .l2 = l2});
}

TextRecordSSc::TextRecordSSc(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l1, uint8_t b1, int32_t d2,
                             uint8_t b2, int8_t i3)
{
    // Only the first operand has a length; i3 is a third operand held in the instruction.
    encode(lc, F::SSc, {.opcode = opcode, .b1 = b1, .b2 = b2, .d1 = d1, .d2 = d2, .l1 = l1, .i3 = i3});
}

TextRecordSSe::TextRecordSSe(uint64_t lc, int32_t opcode, uint8_t r1, int32_t d2, uint8_t b2, uint8_t r3,
                             int32_t d4, uint8_t b4)
{
    encode(lc, F::SSe, {.opcode = opcode, .r1 = r1, .r3 = r3, .b2 = b2, .b4 = b4, .d2 = d2, .d4 = d4});
}

TextRecordSSf::TextRecordSSf(uint64_t lc, int32_t opcode, int32_t d1, uint8_t b1, int32_t d2, uint8_t l2,
                             uint8_t b2)
{
    // Here the length describes the second operand, so l2 is set and l1 keeps its default.
    encode(lc, F::SSf, {.opcode = opcode, .b1 = b1, .b2 = b2, .d1 = d1, .d2 = d2, .l2 = l2});
}

// Each base comes before its displacement, unlike in the other two-address formats. Swapped
// arguments still compile, because the integers convert silently. The name differs from
// TextRecordSSe only in case.
TextRecordSSE::TextRecordSSE(uint64_t lc, int32_t opcode, uint8_t b1, int16_t d1, uint8_t b2, int16_t d2)
{
    encode(lc, F::SSE, {.opcode = opcode, .b1 = b1, .b2 = b2, .d1 = d1, .d2 = d2});
}

} // namespace tavix::assembler
