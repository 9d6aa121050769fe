#pragma once
// The machine instructions the assembler translates, and the extended branch mnemonics, each
// a base instruction (BCR, BC or BRC) with a fixed mask: the rows of
// common/MachineInstructions.def the assembler has, and the shape of each variant.
#include <array>
#include <cstdint>
#include <span>

#include "assembler/Codegen/InstructionFormat.h"
#include "common/CommDef.h"
#include "common/MachineInstructions.h"

namespace tavix::assembler {

inline constexpr int kNoOperand = -1;

// Which statement operands the operand encoder of a variant reads, and the format that
// packs the fields.
struct MachineVariantShape {
    MachineVariant variant;
    InstructionFormat format;
    // The statement operand (from 0) that goes to each position of the operand encoder;
    // kNoOperand for a position the statement does not fill.
    std::array<int8_t, 4> positions;
    // Operands the statement must have; further ones are ignored.
    int operandCount;
};

const MachineVariantShape& machineVariantShape(MachineVariant variant);

// The row of a statement type; null when the type is no machine instruction or extended
// mnemonic the assembler has.
const MachineInstructionRow* findMachineInstruction(InstructionType type);
const ExtendedMnemonicRow* findExtendedMnemonic(InstructionType type);

std::span<const MachineInstructionRow> machineInstructionRows();
std::span<const ExtendedMnemonicRow> extendedMnemonicRows();

} // namespace tavix::assembler
