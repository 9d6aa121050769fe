#pragma once
// The z/Architecture instruction formats that the assembler encodes, and the one
// encoder that lays out the fields of any of them from its table of field positions.
#include <cstddef>
#include <cstdint>

namespace tavix::assembler {

enum class InstructionFormat {
    E, I, RR, RRE, RI, RIL, RSa, RSI, RSLa, RSY, RX, RXY,
    S, SI, SIL, SIY, SSa, SSb, SSc, SSe, SSf, SSE,
};

// The already evaluated values of an instruction's fields, named as in the formats of
// z/Architecture; a format reads only its own fields. `opcode` holds the whole opcode as
// one number (X'18', X'B904', X'A70A' with the R1 digit zero, X'E304' for the two bytes
// at both ends of RXY).
struct InstructionFields {
    int64_t opcode = 0;
    int64_t r1 = 0, r2 = 0, r3 = 0, x2 = 0;
    int64_t b1 = 0, b2 = 0, b4 = 0;
    int64_t d1 = 0, d2 = 0, d4 = 0;
    int64_t l = 0, l1 = 0, l2 = 0;
    int64_t i1 = 0, i2 = 0, i3 = 0;
};

// Length in bytes of an instruction of the format: 2, 4 or 6.
size_t instructionLength(InstructionFormat format);

// Writes the instruction's bytes (big-endian, instructionLength(format) of them) to `out`.
// Every field is cut to its width; a 12-bit displacement keeps its low twelve bits, a
// 20-bit one is split into DL and DH. Formats that take a one-byte opcode only (RR, RS-a,
// RX, SS-a, SS-b, SI, I) stop the program on a larger opcode, a defect of the caller.
void encodeInstruction(InstructionFormat format, const InstructionFields& fields, uint8_t* out);

} // namespace tavix::assembler
