#pragma once
// The machine instructions the assembler translates, one row each, and the extended branch
// mnemonics, each a base instruction (BCR, BC or BRC) with a fixed mask.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "assembler/Codegen/InstructionFormat.h"
#include "common/CommDef.h"

namespace tavix {

// Which operands a statement of the instruction takes, which operand encoder reads them and
// which format packs the fields.
enum class MachineVariant {
    E, I, RR, RROneOperand, RRE, RREOneOperand, RX, RXY, RSa, RSaShift, RSb, RSY, RSI,
    RIa, RIb, RIc, RILa, RILb, S, SNoOperand, SI, SIY, SIL, SSa, SSb, SSc, SSe, SSf, SSE, RSLa,
};

inline constexpr int kNoOperand = -1;

struct MachineVariantShape {
    MachineVariant variant;
    InstructionFormat format;
    // The statement operand (from 0) that goes to each position of the operand encoder;
    // kNoOperand for a position the statement does not fill.
    std::array<int8_t, 4> positions;
    // Operands the statement must have; further ones are ignored.
    int operandCount;
};

struct MachineInstructionRow {
    InstructionType type;
    std::string_view mnemonic;
    int32_t opcode; // in the form its format takes: X'18', X'B904', X'A704', X'E304'
    MachineVariant variant;
    bool evenFirstRegister = false; // R1 names an even-odd pair (MR, M, SLDL, SLDA)
};

struct ExtendedMnemonicRow {
    InstructionType type;
    std::string_view mnemonic;
    InstructionType baseType; // I_INSTR_BCR, I_INSTR_BC or I_INSTR_BRC
    uint8_t mask;
};

const MachineVariantShape& machineVariantShape(MachineVariant variant);

// The row of a statement type; null when the type is no machine instruction of the table.
const MachineInstructionRow* findMachineInstruction(InstructionType type);
const ExtendedMnemonicRow* findExtendedMnemonic(InstructionType type);

std::span<const MachineInstructionRow> machineInstructionRows();
std::span<const ExtendedMnemonicRow> extendedMnemonicRows();

} // namespace tavix
