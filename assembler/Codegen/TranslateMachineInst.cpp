// Machine instructions and the debug pseudo-instructions: the statement's row of the
// instruction table names the operand encoder, the format and the opcode.
#include <array>
#include <string>
#include <tuple>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Word.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/MachineInstructionTable.h"
#include "assembler/Codegen/TranslateOperandFields.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

using V = MachineVariant;
using F = InstructionFormat;

// The field values of one instruction, in the widths the operand encoders fill.
struct MachineFields {
    // Fields start at zero, so one that the variant's encoder does not fill is packed as zero.
    // Slots can be shared: r1 carries the mask of RIc and r3 the mask of RSb.
    uint8_t r1 = 0, r2 = 0, r3 = 0, x2 = 0;
    uint8_t b1 = 0, b2 = 0, b4 = 0;
    uint8_t l = 0, l1 = 0, l2 = 0;
    int32_t d1 = 0, d2 = 0, d4 = 0;
    // The S and SSE encoders write displacements through int16_t pointers, the others through
    // int32_t pointers, so these two cannot be folded into d1 and d2.
    int16_t shortD1 = 0, shortD2 = 0; // S, SSE
    uint8_t i1 = 0;                   // I
    int8_t byteI2 = 0;                // SI, SIY
    int16_t halfI2 = 0;               // RI, RSI, SIL
    int32_t wordI2 = 0;               // RIL
    int8_t i3 = 0;                    // SS-c
};

// Picks the record class for the format and hands it the fields it needs. Argument order differs
// between classes: SSa takes d1, l, b1, while SSE takes b1 before shortD1, so check the
// constructor when adding a case. The record is allocated with new, and the callers of
// translateMachineRow pass it on to addTextRecord.
TextRecord* packFields(F format, uint64_t lc, int32_t opcode, const MachineFields& f)
{
    switch (format) {
    case F::E: return new TextRecordE(lc, opcode);
    case F::I: return new TextRecordI(lc, opcode, f.i1);
    case F::RR: return new TextRecordRR(lc, opcode, f.r1, f.r2);
    case F::RRE: return new TextRecordRRE(lc, opcode, f.r1, f.r2);
    case F::RI: return new TextRecordRI(lc, opcode, f.r1, f.halfI2);
    case F::RIL: return new TextRecordRIL(lc, opcode, f.r1, f.wordI2);
    case F::RSa: return new TextRecordRSa(lc, opcode, f.r1, f.r3, f.d2, f.b2);
    case F::RSI: return new TextRecordRSI(lc, opcode, f.r1, f.r3, f.halfI2);
    case F::RSLa: return new TextRecordRSLa(lc, opcode, f.d1, f.l1, f.b1);
    case F::RSY: return new TextRecordRSY(lc, opcode, f.r1, f.r3, f.d2, f.b2);
    case F::RX: return new TextRecordRX(lc, opcode, f.r1, f.d2, f.x2, f.b2);
    case F::RXY: return new TextRecordRXY(lc, opcode, f.r1, f.d2, f.x2, f.b2);
    case F::S: return new TextRecordS(lc, opcode, f.shortD2, f.b2);
    case F::SI: return new TextRecordSI(lc, opcode, f.d1, f.b1, f.byteI2);
    case F::SIL: return new TextRecordSIL(lc, static_cast<uint16_t>(opcode), f.d1, f.b1, f.halfI2);
    case F::SIY: return new TextRecordSIY(lc, opcode, f.d1, f.b1, f.byteI2);
    case F::SSa: return new TextRecordSSa(lc, opcode, f.d1, f.l, f.b1, f.d2, f.b2);
    case F::SSb: return new TextRecordSSb(lc, opcode, f.d1, f.l1, f.b1, f.d2, f.l2, f.b2);
    case F::SSc: return new TextRecordSSc(lc, opcode, f.d1, f.l1, f.b1, f.d2, f.b2, f.i3);
    case F::SSe: return new TextRecordSSe(lc, opcode, f.r1, f.d2, f.b2, f.r3, f.d4, f.b4);
    case F::SSf: return new TextRecordSSf(lc, opcode, f.d1, f.b1, f.d2, f.l2, f.b2);
    case F::SSE: return new TextRecordSSE(lc, opcode, f.b1, f.shortD1, f.b2, f.shortD2);
    }
    return nullptr; // unreachable: every format is handled above
}

} // namespace

// Common path of ordinary machine statements and extended branch mnemonics: the variant selects an
// encoder that fills the fields, then the variant's format selects the record. Entries of
// positions follow the instruction's operand positions, not the written order, and are null where
// nothing was written. An extended mnemonic passes a null first position and its mask in presetR1.
TextRecord* ASMGenerator::translateMachineRow(const MachineInstructionRow& row, std::span<Operand* const> positions,
                                              uint8_t presetR1, Instruction& instruction)
{
    // Positions past the end of the span read as null, so a caller may pass fewer than the widest
    // variant uses; translateExtendedInst passes two.
    const auto op = [&positions](size_t position) {
        return position < positions.size() ? positions[position] : nullptr;
    };
    MachineFields f;
    // Has to come before the switch: the encoders write through &f.r1, and a later assignment
    // would overwrite the register they read.
    f.r1 = presetR1;
    Instruction& s = instruction;
    switch (row.variant) {
    // Neither variant has an operand to read, so the fields keep their initial values.
    case V::E:
    case V::SNoOperand: break;
    case V::I: translateOperandI(op(0), &f.i1, s); break;
    case V::RR:
    // The one-operand variants share the encoder of the full one; which position is null is
    // decided by the caller's positions array.
    case V::RROneOperand: translateOperandRR(op(0), op(1), &f.r1, &f.r2, s); break;
    case V::RRE:
    case V::RREOneOperand: translateOperandRRE(op(0), op(1), &f.r1, &f.r2, s); break;
    case V::RX: translateOperandRX(op(0), op(1), &f.r1, &f.d2, &f.x2, &f.b2, s); break;
    case V::RXY: translateOperandRXY(op(0), op(1), &f.r1, &f.d2, &f.x2, &f.b2, s); break;
    case V::RSa:
    case V::RSaShift: translateOperandRSa(op(0), op(1), op(2), &f.r1, &f.r3, &f.d2, &f.b2, s); break;
    case V::RSb: translateOperandRSb(op(0), op(1), op(2), &f.r1, &f.r3, &f.d2, &f.b2, s); break;
    case V::RSY: translateOperandRSY(op(0), op(1), op(2), &f.r1, &f.r3, &f.d2, &f.b2, s); break;
    case V::RSI: translateOperandRSI(op(0), op(1), op(2), &f.r1, &f.r3, &f.halfI2, s); break;
    case V::RIa: translateOperandRIa(op(0), op(1), &f.r1, &f.halfI2, s); break;
    case V::RIb: translateOperandRIb(op(0), op(1), &f.r1, &f.halfI2, s); break;
    case V::RIc: translateOperandRIc(op(0), op(1), &f.r1, &f.halfI2, s); break;
    case V::RILa: translateOperandRILa(op(0), op(1), &f.r1, &f.wordI2, s); break;
    case V::RILb: translateOperandRILb(op(0), op(1), &f.r1, &f.wordI2, s); break;
    case V::RILc: break; // no row of the assembler has it (MachineInstructionTable.cpp)
    case V::S: translateOperandS(op(0), &f.shortD2, &f.b2, s); break;
    case V::SI: translateOperandSI(op(0), op(1), &f.d1, &f.b1, &f.byteI2, s); break;
    case V::SIY: translateOperandSIY(op(0), op(1), &f.d1, &f.b1, &f.byteI2, s); break;
    case V::SIL: translateOperandSIL(op(0), op(1), &f.d1, &f.b1, &f.halfI2, s); break;
    case V::SSa: translateOperandSSa(op(0), op(1), &f.d1, &f.l, &f.b1, &f.d2, &f.b2, s); break;
    case V::SSb: translateOperandSSb(op(0), op(1), &f.d1, &f.l1, &f.b1, &f.d2, &f.l2, &f.b2, s); break;
    case V::SSc: translateOperandSSc(op(0), op(1), op(2), &f.d1, &f.l1, &f.b1, &f.d2, &f.b2, &f.i3, s); break;
    case V::SSe: translateOperandSSe(op(0), op(1), op(2), op(3), &f.r1, &f.d2, &f.b2, &f.r3, &f.d4, &f.b4, s); break;
    case V::SSf: translateOperandSSf(op(0), op(1), &f.d1, &f.b1, &f.d2, &f.l2, &f.b2, s); break;
    case V::SSE: translateOperandSSE(op(0), op(1), &f.shortD1, &f.b1, &f.shortD2, &f.b2, s); break;
    case V::RSLa: translateOperandRSLa(op(0), &f.d1, &f.l1, &f.b1, s); break;
    }
    // Checked after encoding because the register number is known only then. Register 3 leaves
    // remainder 1 and is reported, register 0 passes; the record is built in both cases.
    if (row.evenFirstRegister && f.r1 % 2 != 0) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_INVALID_EVEN_REGISTER, &instruction, std::string());
    }
    const auto lc = static_cast<uint64_t>(instruction.getLocationCounterInt());
    return packFields(machineVariantShape(row.variant).format, lc, row.opcode, f);
}

// Finds the statement's table row, checks the operand count, moves the written operands to their
// positions and adds the resulting record. An unknown instruction or a missing operand is reported
// and adds no record.
void ASMGenerator::translateMachineInst(Instruction& instruction)
{
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    // Set before the checks, so a statement that ends in an error counts as translated too.
    instruction.setTranslated(true);
    const MachineInstructionRow* row = findMachineInstruction(instruction.getInstructionType());
    if (row == nullptr) {
        errors->pushSevere(CODEGEN_NOT_SUPPORTED_INSTRUCTION, instruction.getOpcode(), instruction.getOpcodeString());
        return;
    }
    const MachineVariantShape& shape = machineVariantShape(row->variant);
    const OperandVec* operands = instruction.getOperandVec();
    // A statement without an operand list counts as having zero operands, which is enough for
    // variants that need none.
    const size_t written = operands != nullptr ? operands->size() : 0;
    // Protects the indexing below, which relies on the shape's positions naming only operands
    // below operandCount.
    if (written < static_cast<size_t>(shape.operandCount)) {
        errors->pushError(CODEGEN_EXPRESSION_INVALID, &instruction,
                          operandsNeededText(instruction.getOpcodeString(), shape.operandCount));
        return;
    }
    // The array takes its length from the shape's own table, so the two stay equal if a variant
    // with more positions is added.
    std::array<Operand*, std::tuple_size_v<decltype(shape.positions)>> positions{};
    for (size_t position = 0; position < positions.size(); ++position) {
        // Each entry holds the index of a written operand or kNoOperand. With entries 0,
        // kNoOperand, 1 the second written operand lands in position 2 and position 1 is null.
        const int8_t source = shape.positions[position];
        positions[position] = source == kNoOperand ? nullptr : (*operands)[source];
    }
    // The preset is 0 because here any first register or mask comes from a written operand, not
    // from the mnemonic.
    addTextRecord(translateMachineRow(*row, positions, 0, instruction));
}

} // namespace tavix::assembler
