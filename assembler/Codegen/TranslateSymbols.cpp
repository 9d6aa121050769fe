// ENTRY, EXTRN, WXTRN and EQU: symbols the object file names.
#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Word.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/ExternalName.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

const Expression* firstExpressionOf(const Operand* operand) {
    if (operand == nullptr || operand->getExpressionVec() == nullptr || operand->getExpressionVec()->empty()) {
        return nullptr;
    }
    return operand->getExpressionVec()->front();
}

} // namespace

// ENTRY name: an entry point at the labelled statement. Only the first operand is used.
void ASMGenerator::translateENTRY(Instruction& instruction) {
    instruction.setTranslated(true);
    TavixErrorHandler& errors = *TavixErrorHandler::getErrorHandler();
    const OperandVec* operands = instruction.getOperandVec();
    const Expression* expression = operands != nullptr && !operands->empty() ? firstExpressionOf(operands->front())
                                                                              : nullptr;
    const auto* term = dynamic_cast<const SimpleExpression*>(expression);
    if (term == nullptr || term->getSimpleString().empty()) {
        errors.pushSevere(CODEGEN_UNNAMED_SECTION, instruction.getOpcode(), instruction.getOpcodeString());
        return;
    }
    const std::string name = term->getSimpleString();
    const Instruction* labelled = module.findInstructionByLabel(name);
    if (labelled == nullptr) {
        errors.pushError(CODEGEN_SYMBOL_NOT_FOUND, term, name);
        return;
    }
    if (checkExternalName(name, term)) {
        addEntryRecord(new EntryRecord(name, labelled->getLocationCounterInt()));
    }
}

// EXTRN name,...: each name makes the loader load the program that defines it. EXTRN
// reserves no storage, so the record asks for no address to be stored; address constants
// that name the symbol receive its address.
void ASMGenerator::translateEXTRN(Instruction& instruction) {
    instruction.setTranslated(true);
    TavixErrorHandler& errors = *TavixErrorHandler::getErrorHandler();
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr) {
        return;
    }
    for (const Operand* operand : *operands) {
        const Expression* expression = firstExpressionOf(operand);
        const auto* term = dynamic_cast<const SimpleExpression*>(expression);
        if (term == nullptr || term->getSimpleType() != SimpleExpression::ORDINARY_SYMBOL) {
            const ASMNode* node = expression != nullptr ? static_cast<const ASMNode*>(expression) : operand;
            errors.pushError(CODEGEN_EXPRESSION_INVALID, node,
                             term != nullptr ? term->getSimpleString() : std::string());
            continue;
        }
        const std::string name = term->getSimpleString();
        if (module.findInstructionByLabel(name) != nullptr) {
            errors.pushError(CODEGEN_SYMBOL_DUPLICATED, term, name);
            continue;
        }
        if (!checkExternalName(name, term)) {
            continue;
        }
        addExternalSymbolRecord(new ExternalSymbolRecord(name, instruction.getLocationCounterInt(),
                                                         ExternalSymbolRecord::referenceOnlySize));
    }
}

void ASMGenerator::translateWXTRN(Instruction& instruction) {
    instruction.setTranslated(true);
}

// An EQU's value, length and type are the evaluator's, at each reference to its name.
void ASMGenerator::translateEQU(Instruction& instruction) {
    instruction.setTranslated(true);
}

} // namespace tavix::assembler
