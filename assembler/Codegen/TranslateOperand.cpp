// The operand encoders, one per operand layout. Each reads its operands in written order;
// a register, mask or immediate operand of the wrong shape ends the encoding, a storage
// operand of the wrong shape does not. The long-displacement layouts (RSY, RXY, SIY) read
// as RS-a, RX and SI with a 20-bit displacement field.
#include "assembler/AST/Instruction.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/TranslateOperandFields.h"

namespace tavix::assembler {

namespace {

using E = Evaluation;

// Shared by RS-a and RSY. The displacement width is a property of the reader the caller built, so
// nothing here depends on it. The || stops at the first failure: after a bad R1, neither R3 nor
// the address is read.
void readRSa(OperandFieldReader& reader, Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3,
             int32_t* d2, uint8_t* b2)
{
    if (!reader.readRegister(op1, r1, E::Signed, "R1") || !reader.readRegister(op2, r3, E::Signed, "R3")) {
        return;
    }
    reader.readAddress(op3, d2, b2, Qualifier::Honoured, "D2", "B2");
}

// Shared by RX and RXY, again with the displacement width set in the reader. The second operand
// yields three fields, and they stay untouched when R1 fails.
void readRX(OperandFieldReader& reader, Operand* op1, Operand* op2, uint8_t* r1, int32_t* d2, uint8_t* x2,
            uint8_t* b2)
{
    if (!reader.readRegister(op1, r1, E::Unsigned, "R1")) {
        return;
    }
    reader.readIndexedAddress(op2, d2, x2, b2);
}

// Shared by SI and SIY. The result of the address read is not tested, so the immediate is still
// read after a bad address and one pass can report both operands.
void readSI(OperandFieldReader& reader, Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int8_t* i2)
{
    reader.readAddress(op1, d1, b1, Qualifier::Ignored, "D1", "B1");
    reader.readImmediate(op2, i2, E::Signed, 8, "I2");
}

} // namespace

// The width of 16 matches the int16_t behind i2; the two have to change together.
void ASMGenerator::translateOperandRIa(Operand* op1, Operand* op2, uint8_t* r1, int16_t* i2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readRegister(op1, r1, E::Signed, "R1")) {
        reader.readImmediate(op2, i2, E::Signed, 16, "I2");
    }
}

// Differs from RI-a in the second operand, which is read as a relative operand and not as a plain
// immediate, though both end up in the same 16-bit field.
void ASMGenerator::translateOperandRIb(Operand* op1, Operand* op2, uint8_t* r1, int16_t* i2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readRegister(op1, r1, E::Signed, "R1")) {
        reader.readRelative(op2, i2, 16, "I2");
    }
}

// The first operand is a mask, written to the r1 slot because the RI record has no separate mask
// field.
void ASMGenerator::translateOperandRIc(Operand* op1, Operand* op2, uint8_t* r1, int16_t* i2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readMask(op1, r1, E::Unsigned, "M1")) {
        reader.readRelative(op2, i2, 16, "I2");
    }
}

// RI-a with a 32-bit immediate, which is why i2 points to an int32_t.
void ASMGenerator::translateOperandRILa(Operand* op1, Operand* op2, uint8_t* r1, int32_t* i2,
                                        Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readRegister(op1, r1, E::Signed, "R1")) {
        reader.readImmediate(op2, i2, E::Signed, 32, "I2");
    }
}

// RI-b with a 32-bit relative field in place of the 16-bit one.
void ASMGenerator::translateOperandRILb(Operand* op1, Operand* op2, uint8_t* r1, int32_t* i2,
                                        Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readRegister(op1, r1, E::Signed, "R1")) {
        reader.readRelative(op2, i2, 32, "I2");
    }
}

// Also serves RROneOperand, where the caller's positions may hold a null operand. Registers are
// evaluated as Unsigned here but as Signed in RRE, so the two bodies are not interchangeable.
void ASMGenerator::translateOperandRR(Operand* op1, Operand* op2, uint8_t* r1, uint8_t* r2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readRegister(op1, r1, E::Unsigned, "R1")) {
        reader.readRegister(op2, r2, E::Unsigned, "R2");
    }
}

// Also serves RREOneOperand. R2 is read only after R1 succeeded.
void ASMGenerator::translateOperandRRE(Operand* op1, Operand* op2, uint8_t* r1, uint8_t* r2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readRegister(op1, r1, E::Signed, "R1")) {
        reader.readRegister(op2, r2, E::Signed, "R2");
    }
}

// Also used for RSaShift, whose operands arrive already spread over the three positions.
void ASMGenerator::translateOperandRSa(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3,
                                       int32_t* d2, uint8_t* b2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    readRSa(reader, op1, op2, op3, r1, r3, d2, b2);
}

// The second operand is a mask that travels in the r3 slot, since the record is packed from r3.
// That readMask call is the one difference from readRSa and the reason the helper is not used.
void ASMGenerator::translateOperandRSb(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3,
                                       int32_t* d2, uint8_t* b2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (!reader.readRegister(op1, r1, E::Signed, "R1") || !reader.readMask(op2, r3, E::Signed, "M3")) {
        return;
    }
    reader.readAddress(op3, d2, b2, Qualifier::Honoured, "D2", "B2");
}

void ASMGenerator::translateOperandRSY(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3,
                                       int32_t* d2, uint8_t* b2, Instruction& instruction)
{
    // Displacement::Long is all that separates this from RS-a. A displacement of 4096 needs 13
    // bits, one more than the short form has, so it depends on this argument.
    OperandFieldReader reader(*evaluator, module, instruction, Displacement::Long);
    readRSa(reader, op1, op2, op3, r1, r3, d2, b2);
}

// The only operand carries address and length together. The 4 is the width of the length field,
// which can hold 0 to 15.
void ASMGenerator::translateOperandRSLa(Operand* op1, int32_t* d1, uint8_t* l1, uint8_t* b1, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddressWithLength(op1, d1, l1, b1, 4, AbsoluteWithLength::Invalid, "D1", "L1", "B1");
}

// The && chain reads both registers first; the relative operand is read only when both are good,
// otherwise i2 keeps its value.
void ASMGenerator::translateOperandRSI(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3,
                                       int16_t* i2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (reader.readRegister(op1, r1, E::Signed, "R1") && reader.readRegister(op2, r3, E::Signed, "R3")) {
        reader.readRelative(op3, i2, 16, "I2");
    }
}

// Uses the reader's default displacement width; RXY runs the same helper with the long one.
void ASMGenerator::translateOperandRX(Operand* op1, Operand* op2, uint8_t* r1, int32_t* d2, uint8_t* x2,
                                      uint8_t* b2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    readRX(reader, op1, op2, r1, d2, x2, b2);
}

void ASMGenerator::translateOperandRXY(Operand* op1, Operand* op2, uint8_t* r1, int32_t* d2, uint8_t* x2,
                                       uint8_t* b2, Instruction& instruction)
{
    // The long setting belongs to the reader, so it must be given here, before readRX uses it.
    OperandFieldReader reader(*evaluator, module, instruction, Displacement::Long);
    readRX(reader, op1, op2, r1, d2, x2, b2);
}

// d2 is an int16_t pointer, unlike in most layouts, and receives the shortD2 field.
void ASMGenerator::translateOperandS(Operand* op1, int16_t* d2, uint8_t* b2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddress(op1, d2, b2, Qualifier::Honoured, "D2", "B2");
}

// One 8-bit length, 0 to 255 in the field, serves the whole instruction and is written with the
// first operand, so the second is read as a plain address. Neither result is tested: both operands
// are read even if the first is wrong.
void ASMGenerator::translateOperandSSa(Operand* op1, Operand* op2, int32_t* d1, uint8_t* l, uint8_t* b1, int32_t* d2,
                                       uint8_t* b2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddressWithLength(op1, d1, l, b1, 8, AbsoluteWithLength::LengthNotSet, "D1", "L", "B1");
    reader.readAddress(op2, d2, b2, Qualifier::Honoured, "D2", "B2");
}

// Each operand has its own 4-bit length. The calls differ in the AbsoluteWithLength argument,
// LengthNotSet for the first and Invalid for the second, so they cannot be merged into a loop
// without keeping that.
void ASMGenerator::translateOperandSSb(Operand* op1, Operand* op2, int32_t* d1, uint8_t* l1, uint8_t* b1, int32_t* d2,
                                       uint8_t* l2, uint8_t* b2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddressWithLength(op1, d1, l1, b1, 4, AbsoluteWithLength::LengthNotSet, "D1", "L1", "B1");
    reader.readAddressWithLength(op2, d2, l2, b2, 4, AbsoluteWithLength::Invalid, "D2", "L2", "B2");
}

// Only the first operand has a length. The immediate is 4 bits wide even though i3 points to a
// whole byte, so the width argument, not the type, states the field's size.
void ASMGenerator::translateOperandSSc(Operand* op1, Operand* op2, Operand* op3, int32_t* d1, uint8_t* l1,
                                       uint8_t* b1, int32_t* d2, uint8_t* b2, int8_t* i3, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddressWithLength(op1, d1, l1, b1, 4, AbsoluteWithLength::LengthNotSet, "D1", "L1", "B1");
    reader.readAddress(op2, d2, b2, Qualifier::Honoured, "D2", "B2");
    reader.readImmediate(op3, i3, E::Signed, 4, "I3");
}

// Operands are written as R1, R3, then the two addresses, while the parameters follow the record's
// order with r3 after b2. Swapping op2 and op3 to match the parameters would read a register as an
// address.
void ASMGenerator::translateOperandSSe(Operand* op1, Operand* op2, Operand* op3, Operand* op4, uint8_t* r1,
                                       int32_t* d2, uint8_t* b2, uint8_t* r3, int32_t* d4, uint8_t* b4,
                                       Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    if (!reader.readRegister(op1, r1, E::Signed, "R1") || !reader.readRegister(op2, r3, E::Signed, "R3")) {
        return;
    }
    reader.readAddress(op3, d2, b2, Qualifier::Honoured, "D2", "B2");
    reader.readAddress(op4, d4, b4, Qualifier::Honoured, "D4", "B4");
}

// Mirror image of SS-a: the 8-bit length belongs to the second operand, and the first is a plain
// address.
void ASMGenerator::translateOperandSSf(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int32_t* d2, uint8_t* l2,
                                       uint8_t* b2, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddress(op1, d1, b1, Qualifier::Honoured, "D1", "B1");
    reader.readAddressWithLength(op2, d2, l2, b2, 8, AbsoluteWithLength::LengthNotSet, "D2", "L2", "B2");
}

// Both displacements are 16-bit variables, and both addresses are read with Qualifier::Ignored,
// where SS-a and its relatives use Honoured. The parameters put each displacement before its base;
// the SSE record takes them the other way round.
void ASMGenerator::translateOperandSSE(Operand* op1, Operand* op2, int16_t* d1, uint8_t* b1, int16_t* d2, uint8_t* b2,
                                       Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddress(op1, d1, b1, Qualifier::Ignored, "D1", "B1");
    reader.readAddress(op2, d2, b2, Qualifier::Ignored, "D2", "B2");
}

// Default displacement width; the reading itself is in readSI.
void ASMGenerator::translateOperandSI(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int8_t* i2,
                                      Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    readSI(reader, op1, op2, d1, b1, i2);
}

void ASMGenerator::translateOperandSIY(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int8_t* i2,
                                       Instruction& instruction)
{
    // Only the displacement grows with Long; the immediate stays at 8 bits, as in SI.
    OperandFieldReader reader(*evaluator, module, instruction, Displacement::Long);
    readSI(reader, op1, op2, d1, b1, i2);
}

// Reads like SI but with a 16-bit immediate, so it cannot go through readSI, which takes an int8_t
// pointer and a fixed width of 8.
void ASMGenerator::translateOperandSIL(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int16_t* i2,
                                       Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readAddress(op1, d1, b1, Qualifier::Ignored, "D1", "B1");
    reader.readImmediate(op2, i2, E::Signed, 16, "I2");
}

// Evaluated as Unsigned because the field is a uint8_t: 200 fits 0 to 255 but would be outside the
// signed 8-bit range, which ends at 127.
void ASMGenerator::translateOperandI(Operand* op1, uint8_t* i1, Instruction& instruction)
{
    OperandFieldReader reader(*evaluator, module, instruction);
    reader.readImmediate(op1, i1, E::Unsigned, 8, "I1");
}

} // namespace tavix::assembler
