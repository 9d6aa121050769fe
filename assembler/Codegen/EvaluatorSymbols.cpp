// EQU values and length attributes, each computed once per evaluation in the order of
// their references.
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/TypeRefExpression.h"
#include "assembler/Codegen/Evaluator.h"
#include "error/TavixErrorHandler.h"

namespace tavix {

namespace {

// EQU operands: value, length attribute, type attribute.
constexpr size_t equValueOperand = 0;
constexpr size_t equLengthOperand = 1;
constexpr size_t equTypeOperand = 2;
constexpr size_t equSupportedOperands = 3;

bool isEqu(const Instruction* inst)
{
    return inst->getInstructionType() == I_INSTR_EQU;
}

bool isSectionStatement(const Instruction* inst)
{
    return inst->getInstructionType() == I_INSTR_CSECT || inst->getInstructionType() == I_INSTR_DSECT;
}

} // namespace

const Expression* Evaluator::operandExpression(const Instruction* inst, size_t index)
{
    const OperandVec* operands = inst->getOperandVec();
    if (operands == nullptr || index >= operands->size() || (*operands)[index] == nullptr) {
        return nullptr;
    }
    const ExpressionVec* expressions = (*operands)[index]->getExpressionVec();
    if (expressions == nullptr || expressions->empty()) {
        return nullptr;
    }
    return expressions->front();
}

const Evaluator::SymbolResult& Evaluator::resolveSymbol(SymbolKey key, const Expression* term)
{
    Session session(*this);
    const auto known = symbolResults.find(key);
    if (known != symbolResults.end()) {
        if (!known->second.done) {
            reportCycle({key, term});
        }
        return known->second;
    }

    // Depth-first over the references, kept on an explicit stack: a symbol is computed
    // once everything it refers to is known. Reaching a symbol whose references are still
    // open closes a cycle.
    struct Pending {
        SymbolKey key;
        const Expression* term;
        bool expanded;
    };
    std::vector<Pending> pending{{key, term, false}};
    while (!pending.empty()) {
        const Pending top = pending.back();
        const auto state = symbolResults.find(top.key);
        if (state != symbolResults.end() && state->second.done) {
            pending.pop_back();
            continue;
        }
        if (!top.expanded) {
            pending.back().expanded = true;
            symbolResults[top.key] = SymbolResult{};
            for (const SymbolReference& reference : referencesOf(top.key)) {
                const auto referenced = symbolResults.find(reference.key);
                if (referenced == symbolResults.end()) {
                    pending.push_back({reference.key, reference.term, false});
                } else if (!referenced->second.done) {
                    reportCycle(reference);
                }
            }
            continue;
        }
        SymbolResult result = computeSymbol(top.key, top.term);
        result.done = true;
        symbolResults[top.key] = std::move(result);
        pending.pop_back();
    }
    return symbolResults[key];
}

void Evaluator::reportCycle(const SymbolReference& reference)
{
    TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, reference.term,
                                                    reference.key.inst->getNameString());
    SymbolResult& result = symbolResults[reference.key];
    result = SymbolResult{};
    result.done = true;
}

std::vector<Evaluator::SymbolReference> Evaluator::referencesOf(SymbolKey key) const
{
    std::vector<SymbolReference> references;
    const Instruction* inst = key.inst;
    if (isEqu(inst)) {
        if (key.part == SymbolPart::VALUE) {
            for (size_t index = 0; index < equSupportedOperands; ++index) {
                collectReferences(operandExpression(inst, index), references);
            }
        } else {
            collectReferences(operandExpression(inst, equLengthOperand), references);
        }
        return references;
    }
    if (key.part == SymbolPart::LENGTH && !isSectionStatement(inst)) {
        const Expression* first = operandExpression(inst, 0);
        if (first != nullptr && first->getExpressionTypeEnum() == Expression::DATA) {
            collectReferences(static_cast<const DataExpression*>(first)->getLengthModifier(), references);
        } else if (first != nullptr && first->getExpressionTypeEnum() == Expression::TYPE_REF) {
            collectReferences(first, references);
        }
    }
    return references;
}

void Evaluator::collectReferences(const Expression* expr, std::vector<SymbolReference>& references) const
{
    std::vector<const Expression*> open;
    if (expr != nullptr) {
        open.push_back(expr);
    }
    while (!open.empty()) {
        const Expression* current = open.back();
        open.pop_back();
        switch (current->getExpressionTypeEnum()) {
        case Expression::SIMPLE: {
            const auto* term = static_cast<const SimpleExpression*>(current);
            if (term->getSimpleType() != SimpleExpression::ORDINARY_SYMBOL) {
                break;
            }
            Instruction* target = module->findInstructionByLabel(term->getSimpleString());
            if (target != nullptr && isEqu(target)) {
                references.push_back({{target, SymbolPart::VALUE}, current});
            }
            break;
        }
        case Expression::TYPE_REF: {
            const auto* reference = static_cast<const TypeRefExpression*>(current);
            if (reference->getAttrRefType() != I_ATTR_LENGTH) {
                break;
            }
            Instruction* target = module->findInstructionByLabel(reference->getSymbol());
            if (target != nullptr) {
                references.push_back({{target, SymbolPart::LENGTH}, current});
            }
            break;
        }
        case Expression::ARITHMETIC: {
            // Right first, so that references come out left to right.
            const auto* operation = static_cast<const ArithmeticExpression*>(current);
            if (operation->getRight() != nullptr) {
                open.push_back(operation->getRight());
            }
            if (operation->getLeft() != nullptr) {
                open.push_back(operation->getLeft());
            }
            break;
        }
        default:
            break;
        }
    }
}

Evaluator::SymbolResult Evaluator::computeSymbol(SymbolKey key, const Expression* term)
{
    ++symbolEvaluationCount;
    if (key.part == SymbolPart::VALUE) {
        return computeEquValue(key.inst, term);
    }
    SymbolResult result;
    result.value = isEqu(key.inst) ? computeEquLength(key.inst, term) : computeLength(key.inst, term);
    return result;
}

Evaluator::SymbolResult Evaluator::computeEquValue(Instruction* equ, const Expression* term)
{
    SymbolResult result;
    const Expression* valueExpr = operandExpression(equ, equValueOperand);
    if (valueExpr == nullptr) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, equ, equ->getNameString());
    } else {
        result.value = evalValue(valueExpr, equ->getLocationCounterInt(), equ->getSectionName(), result.relocMap, 0);
    }
    evalEquLengthOperand(equ);
    evalEquTypeOperand(equ);
    checkEquOperandCount(equ, term);
    return result;
}

int64_t Evaluator::computeEquLength(Instruction* equ, const Expression* term)
{
    evalEquLengthOperand(equ);
    checkEquOperandCount(equ, term);
    return static_cast<int64_t>(equ->getElementSize());
}

void Evaluator::evalEquLengthOperand(Instruction* equ)
{
    const Expression* lengthExpr = operandExpression(equ, equLengthOperand);
    if (lengthExpr != nullptr) {
        equ->setElementSize(static_cast<uint64_t>(evalAbsoluteExprToInt64(lengthExpr, equ->getLocationCounterInt())));
    }
}

void Evaluator::evalEquTypeOperand(Instruction* equ)
{
    const Expression* typeExpr = operandExpression(equ, equTypeOperand);
    if (typeExpr == nullptr) {
        return;
    }
    const int64_t type = evalAbsoluteExprToInt64(typeExpr, equ->getLocationCounterInt());
    if (!equ->evalAndSetTypeAttribute(type)) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, typeExpr, "");
    }
}

// Program type and assembler type operands are not supported.
void Evaluator::checkEquOperandCount(const Instruction* equ, const Expression* term)
{
    const OperandVec* operands = equ->getOperandVec();
    const size_t count = operands != nullptr ? operands->size() : 0;
    for (size_t index = equSupportedOperands; index < count; ++index) {
        if (operandExpression(equ, index) != nullptr) {
            TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, term, "");
            return;
        }
    }
}

} // namespace tavix
