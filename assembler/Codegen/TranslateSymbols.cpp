// ENTRY, EXTRN, WXTRN and EQU: symbols the object file names.
#include <string>
#include <vector>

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

// One operand of ENTRY or EXTRN: its first expression, and that expression as a plain term
// (null when it is none).
struct NamedOperand {
    const Operand* operand;
    const Expression* expression;
    const SimpleExpression* term;

    // The node a message about the operand is tied to.
    const ASMNode* node() const {
        return expression != nullptr ? static_cast<const ASMNode*>(expression) : operand;
    }
};

// ENTRY and EXTRN name one symbol in each operand, and take every operand.
std::vector<NamedOperand> namedOperands(const Instruction& instruction) {
    std::vector<NamedOperand> named;
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr) {
        return named;
    }
    for (const Operand* operand : *operands) {
        const Expression* expression = nullptr;
        if (operand != nullptr && operand->getExpressionVec() != nullptr && !operand->getExpressionVec()->empty()) {
            expression = operand->getExpressionVec()->front();
        }
        named.push_back({operand, expression, dynamic_cast<const SimpleExpression*>(expression)});
    }
    return named;
}

} // namespace

// ENTRY name,...: each name is an entry point at the statement it labels.
void ASMGenerator::translateENTRY(Instruction& instruction) {
    instruction.setTranslated(true);
    TavixErrorHandler& errors = *TavixErrorHandler::getErrorHandler();
    const std::vector<NamedOperand> named = namedOperands(instruction);
    if (named.empty()) {
        errors.pushSevere(CODEGEN_UNNAMED_SECTION, instruction.getOpcode(), instruction.getOpcodeString());
    }
    for (const NamedOperand& operand : named) {
        if (operand.term == nullptr || operand.term->getSimpleString().empty()) {
            errors.pushSevere(CODEGEN_UNNAMED_SECTION, instruction.getOpcode(), instruction.getOpcodeString());
            continue;
        }
        const std::string name = operand.term->getSimpleString();
        const Instruction* labelled = module.findInstructionByLabel(name);
        if (labelled == nullptr) {
            errors.pushError(CODEGEN_SYMBOL_NOT_FOUND, operand.term, name);
            continue;
        }
        if (checkExternalName(name, operand.term)) {
            addEntryRecord(new EntryRecord(name, labelled->getLocationCounterInt()));
        }
    }
}

// EXTRN name,...: each name makes the loader load the program that defines it. EXTRN
// reserves no storage, so the record asks for no address to be stored; address constants
// that name the symbol receive its address.
void ASMGenerator::translateEXTRN(Instruction& instruction) {
    instruction.setTranslated(true);
    TavixErrorHandler& errors = *TavixErrorHandler::getErrorHandler();
    for (const NamedOperand& operand : namedOperands(instruction)) {
        const SimpleExpression* term = operand.term;
        if (term == nullptr || term->getSimpleType() != SimpleExpression::ORDINARY_SYMBOL) {
            errors.pushError(CODEGEN_EXPRESSION_INVALID, operand.node(),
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
