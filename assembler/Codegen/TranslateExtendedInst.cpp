// Extended branch mnemonics: the base instruction (BCR, BC or BRC) with the mnemonic's
// mask in place of its first operand; the one operand written is the base's second.
#include <array>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Word.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/MachineInstructionTable.h"
#include "assembler/Codegen/TranslateOperandFields.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

void ASMGenerator::translateExtendedInst(Instruction& instruction)
{
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    instruction.setTranslated(true);
    const ExtendedMnemonicRow* extended = findExtendedMnemonic(instruction.getInstructionType());
    const MachineInstructionRow* base = extended != nullptr ? findMachineInstruction(extended->baseType) : nullptr;
    if (base == nullptr) {
        errors->pushSevere(CODEGEN_NOT_SUPPORTED_INSTRUCTION, instruction.getOpcode(), instruction.getOpcodeString());
        return;
    }
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr || operands->empty()) {
        // Nothing is encoded: the statement's bytes stay zero and the error keeps the
        // object file from being written.
        errors->pushError(CODEGEN_EXPRESSION_INVALID, &instruction,
                          operandsNeededText(instruction.getOpcodeString(), 1));
        return;
    }
    const std::array<Operand*, 2> positions = {nullptr, operands->front()};
    addTextRecord(translateMachineRow(*base, positions, extended->mask, instruction));
}

} // namespace tavix::assembler
