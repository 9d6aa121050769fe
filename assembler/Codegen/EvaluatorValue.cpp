// Value of an expression and the sections its addresses come from.
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/Evaluator.h"
#include "assembler/Codegen/EvaluatorArithmetic.h"
#include "assembler/Codegen/EvaluatorTerms.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// Deeper operator nesting is refused rather than risking the stack.
constexpr uint32_t maxExpressionDepth = 1000;

void reportInvalid(const ASMNode* node)
{
    TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, node, "");
}

} // namespace

// Evaluates into a fresh map and then adds that to the caller's, so relocMap may already hold
// counts from earlier expressions. A term entered directly into a filled map could meet its
// section there and make enterSection print its message.
int64_t Evaluator::evalRelocExprToIntInner(const Expression* expr, int64_t lc, std::string instSectionName,
                                           RelocMap& relocMap)
{
    Session session(*this);
    RelocMap local;
    const int64_t value = evalValue(expr, lc, instSectionName, local, 0);
    addRelocCnt(relocMap, local);
    return value;
}

// A missing expression has no node of its own to report, so the error is tied to `owner`. Unlike
// evalRelocExprToIntInner, this writes straight into relocMap, which should therefore be empty on
// entry.
int64_t Evaluator::evalTopLevel(const Expression* expr, int64_t lc, const std::string& instSectionName,
                                RelocMap& relocMap, const ASMNode* owner)
{
    if (expr == nullptr) {
        reportInvalid(owner);
        return 0;
    }
    return evalValue(expr, lc, instSectionName, relocMap, 0);
}

// Returns the value and adds the sections behind it to relocMap. A length reference adds none,
// being a plain number. Errors give 0 so that evaluation can go on.
int64_t Evaluator::evalValue(const Expression* expr, int64_t lc, const std::string& instSectionName,
                             RelocMap& relocMap, uint32_t depth)
{
    if (expr == nullptr) {
        reportInvalid(nullptr);
        return 0;
    }
    // `depth` counts operator levels within one expression. An EQU's value starts again at 0,
    // since resolveSymbol keeps chains of symbols off the call stack.
    if (depth > maxExpressionDepth) {
        reportInvalid(expr);
        return 0;
    }
    switch (expr->getExpressionTypeEnum()) {
    case Expression::SIMPLE:
        return evalSimpleTerm(expr, lc, instSectionName, relocMap);
    case Expression::TYPE_REF:
        return evalTypeRef(expr);
    case Expression::ARITHMETIC:
        return evalArithmetic(expr, lc, instSectionName, relocMap, depth);
    default:
        reportInvalid(expr);
        return 0;
    }
}

int64_t Evaluator::evalArithmetic(const Expression* expr, int64_t lc, const std::string& instSectionName,
                                  RelocMap& relocMap, uint32_t depth)
{
    namespace arith = evaluator_arithmetic;
    const auto* operation = static_cast<const ArithmeticExpression*>(expr);
    const ArithmeticExpression::ArithmeticType type = operation->getArithmeticType();
    const bool unary = type == ArithmeticExpression::UNARY_PLUS || type == ArithmeticExpression::UNARY_MINUS;
    // Unary operators keep their operand on the left, so a missing right side is an error only for
    // the binary ones.
    if (operation->getLeft() == nullptr || (!unary && operation->getRight() == nullptr)) {
        reportInvalid(expr);
        return 0;
    }

    // Each operand counts into its own map because the operator decides with which sign the counts
    // enter the result. For A-B with both labels in section S, the maps hold S:1 and S:1, and the
    // result is S:0, an absolute distance.
    RelocMap leftMap;
    const int64_t left = evalValue(operation->getLeft(), lc, instSectionName, leftMap, depth + 1);
    if (unary) {
        if (type == ArithmeticExpression::UNARY_PLUS) {
            addRelocCnt(relocMap, leftMap);
            return left;
        }
        // Negation turns a count of 1 into -1, so a negated address alone is not relocatable, but
        // adding an address from the same section brings the count back to 0.
        subRelocCnt(relocMap, leftMap);
        return arith::negate(left);
    }

    RelocMap rightMap;
    const int64_t right = evalValue(operation->getRight(), lc, instSectionName, rightMap, depth + 1);
    switch (type) {
    case ArithmeticExpression::ADD:
        addRelocCnt(relocMap, leftMap);
        addRelocCnt(relocMap, rightMap);
        return arith::add(left, right);
    case ArithmeticExpression::SUBTRACT:
        addRelocCnt(relocMap, leftMap);
        subRelocCnt(relocMap, rightMap);
        return arith::subtract(left, right);
    case ArithmeticExpression::MULTIPLY:
        return arith::multiply(left, right);
    case ArithmeticExpression::DIVIDE:
        return arith::divide(left, right);
    default:
        reportInvalid(expr);
        return 0;
    }
}

int64_t Evaluator::evalSimpleTerm(const Expression* expr, int64_t lc, const std::string& instSectionName,
                                  RelocMap& relocMap)
{
    const TermValue term = evalTerm(expr, lc, instSectionName);
    // A term brings either one section, a whole map of counts from an EQU, or neither. The map is
    // merged at once, while the pointer into the symbol table is still good.
    if (term.section != nullptr) {
        enterSection(relocMap, *term.section);
    } else if (term.counts != nullptr) {
        addRelocCnt(relocMap, *term.counts);
    }
    return term.value;
}

// The result borrows its pointers: `section` may point at instSectionName or into a statement,
// `counts` into symbolResults. Use them before the owner goes away or another symbol is resolved.
// Both are null for an absolute value.
Evaluator::TermValue Evaluator::evalTerm(const Expression* expr, int64_t lc, const std::string& instSectionName)
{
    const auto* term = static_cast<const SimpleExpression*>(expr);
    const std::string& text = term->getSimpleString();
    switch (term->getSimpleType()) {
    case SimpleExpression::ORDINARY_SYMBOL:
        return evalSymbolTerm(expr, text);
    case SimpleExpression::LOCATION_COUNTER:
        // Records which statement's value depends on the location counter; inside an EQU value
        // that is the EQU, as set by computeEquValue.
        noteLocationRead(locationOwner);
        return {lc, &instSectionName, nullptr};
    case SimpleExpression::DECIMAL:
        return {evaluator_terms::readNumber(text, 10), nullptr, nullptr};
    case SimpleExpression::HEXADECIMAL:
        return {evaluator_terms::readNumber(text, 16), nullptr, nullptr};
    case SimpleExpression::BINARY:
        return {evaluator_terms::readNumber(text, 2), nullptr, nullptr};
    case SimpleExpression::CHARACTER:
        return {evaluator_terms::characterValue(text), nullptr, nullptr};
    default:
        reportInvalid(expr);
        return {};
    }
}

Evaluator::TermValue Evaluator::evalSymbolTerm(const Expression* term, const std::string& symbol)
{
    Instruction* target = findLabel(symbol);
    if (target == nullptr) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_SYMBOL_NOT_FOUND, term, symbol);
        return {};
    }
    // An EQU symbol takes its sections from its expression, not from the section the statement
    // stands in: N EQU 5 is absolute wherever it is written. Other labels stand for their own
    // address in their own section.
    if (target->getInstructionType() == I_INSTR_EQU) {
        const SymbolResult& result = resolveSymbol({target, SymbolPart::VALUE}, term);
        return {result.value, nullptr, &result.relocMap};
    }
    noteLocationRead(target);
    return {target->getLocationCounterInt(), &target->getSectionName(), nullptr};
}

// Handles an expression of one simple term without building a relocation map. False means the
// outputs were not touched and the expression has to be evaluated another way; true is returned
// even if the term was in error, with the value then 0.
bool Evaluator::evalSingleTerm(const Expression* expr, int64_t lc, const std::string& instSectionName,
                               int64_t& value, int8_t& relocCnt, std::string& sectionName)
{
    if (expr == nullptr || expr->getExpressionTypeEnum() != Expression::SIMPLE) {
        return false;
    }
    const TermValue term = evalTerm(expr, lc, instSectionName);
    value = term.value;
    if (term.counts != nullptr) {
        // An EQU may carry several sections or counts other than 1, so its map needs the full
        // reduction, including the printed entries for an invalid mix.
        evaluateRelocMap(*term.counts, relocCnt, sectionName);
    } else if (term.section != nullptr) {
        relocCnt = 1; // one section counted once: relocatable
        sectionName = *term.section;
    } else {
        relocCnt = 0;
        sectionName.clear();
    }
    return true;
}

} // namespace tavix::assembler
