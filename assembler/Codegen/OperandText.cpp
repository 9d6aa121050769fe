/*
 * Reads the text of an instruction's leading operand from the syntax tree, giving an empty string
 * at each step where something is missing.
 */
#include "assembler/Codegen/OperandText.h"

#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"

namespace tavix::assembler {

std::string firstOperandText(const Instruction& instruction) {
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr || operands->empty() || operands->front() == nullptr) {
        return std::string();
    }
    const ExpressionVec* expressions = operands->front()->getExpressionVec();
    if (expressions == nullptr || expressions->empty()) {
        return std::string();
    }
    // The cast gives null both for a null pointer and for an expression that is no simple term.
    const auto* term = dynamic_cast<const SimpleExpression*>(expressions->front());
    return term != nullptr ? term->getSimpleString() : std::string();
}

} // namespace tavix::assembler
