// Attribute references: the length attribute L' of a symbol.
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/TypeRefExpression.h"
#include "assembler/Codegen/Evaluator.h"
#include "common/CommUtils.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

// Anything but a length reference gives an error and the value 0. The length comes through
// resolveSymbol rather than straight from computeLength, so a length already worked out is reused
// and a length that leads back to itself is reported as a cycle instead of recursing without end.
int64_t Evaluator::evalTypeRef(const Expression* expr)
{
    Session session(*this);
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    if (expr == nullptr || expr->getExpressionTypeEnum() != Expression::TYPE_REF) {
        errors->pushError(CODEGEN_EXPRESSION_INVALID, expr, "");
        return 0;
    }
    const auto* reference = static_cast<const TypeRefExpression*>(expr);
    if (reference->getAttrRefType() != I_ATTR_LENGTH) {
        errors->pushError(CODEGEN_EXPRESSION_INVALID, expr, "");
        return 0;
    }
    const std::string& symbol = reference->getSymbol();
    Instruction* target = findLabel(symbol);
    if (target == nullptr) {
        errors->pushError(CODEGEN_SYMBOL_NOT_FOUND, expr, symbol);
        return 0;
    }
    return resolveSymbol({target, SymbolPart::LENGTH}, expr).value;
}

// Reached through computeSymbol for labels that are not EQU statements; those go to
// computeEquLength. A section name takes its length from the module's section, not from an
// operand. `term` is the expression that asked for the length and only gives errors a place to
// point at.
int64_t Evaluator::computeLength(Instruction* inst, const Expression* term)
{
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    if (inst->getInstructionType() == I_INSTR_CSECT || inst->getInstructionType() == I_INSTR_DSECT) {
        const Section* section = module->findSectionByName(inst->getNameString());
        if (section == nullptr) {
            errors->pushError(CODEGEN_SYMBOL_NOT_FOUND, term, inst->getNameString());
            return 0;
        }
        return section->getSectionLength();
    }

    // The first expression of the first operand decides; a statement without operands
    // has the element size the layout gave it.
    const Expression* first = operandExpression(inst, 0);
    if (first == nullptr) {
        return static_cast<int64_t>(inst->getElementSize());
    }
    switch (first->getExpressionTypeEnum()) {
    case Expression::DATA: {
        const auto* data = static_cast<const DataExpression*>(first);
        const Expression* lengthModifier = data->getLengthModifier();
        // Without a length modifier evaluateElemSize is given 0. A modifier is evaluated as an
        // absolute expression with location counter 0.
        const int64_t length = lengthModifier != nullptr ? evalAbsoluteExprToInt64(lengthModifier, 0) : 0;
        return static_cast<int64_t>(
            CommUtils::evaluateElemSize(data->getNominalValueString(), static_cast<size_t>(length),
                                        data->getDataTypeEnum()));
    }
    case Expression::TYPE_REF:
        // The operand is itself a length reference. referencesOf has listed the symbol it names,
        // so resolveSymbol normally finds that length finished and this call does not go deeper.
        return evalTypeRef(first);
    case Expression::SIMPLE:
        return static_cast<int64_t>(inst->getElementSize());
    default:
        errors->pushError(CODEGEN_EXPRESSION_INVALID, term, "");
        return 0;
    }
}

} // namespace tavix::assembler
