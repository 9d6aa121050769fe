// Implied length of an operand: the element sizes of the symbols it names.
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/Evaluator.h"
#include "assembler/Codegen/EvaluatorArithmetic.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// Deeper nesting counts as size 0; its value evaluation reports it.
constexpr uint32_t maxSizeDepth = 1000;

} // namespace

// A size over 256 is reported but still returned unchanged, so the caller sees the real figure;
// exactly 256 passes.
uint64_t Evaluator::evalOperandSize(const Expression* expr)
{
    const uint64_t size = evalOperandSizeInner(expr);
    if (size > 256) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_OPERAND_LENGTH_OVER_256, expr, "");
    }
    return size;
}

uint64_t Evaluator::evalOperandSizeInner(const Expression* expr)
{
    return evalOperandSizeAt(expr, 0);
}

uint64_t Evaluator::evalOperandSizeAt(const Expression* expr, uint32_t depth)
{
    if (expr == nullptr || depth > maxSizeDepth) {
        return 0;
    }
    // Only ordinary symbols bring a size; numbers, characters and the location counter count as 0.
    // With FIELD of element size 8, FIELD+4 gives 8 + 0 = 8.
    if (expr->getExpressionTypeEnum() == Expression::SIMPLE) {
        const auto* term = static_cast<const SimpleExpression*>(expr);
        if (term->getSimpleType() != SimpleExpression::ORDINARY_SYMBOL) {
            return 0;
        }
        // An unknown symbol counts as 0 here and raises no error.
        const Instruction* target = findLabel(term->getSimpleString());
        return target != nullptr ? target->getElementSize() : 0;
    }
    if (expr->getExpressionTypeEnum() != Expression::ARITHMETIC) {
        return 0;
    }
    const auto* operation = static_cast<const ArithmeticExpression*>(expr);
    const uint64_t left = evalOperandSizeAt(operation->getLeft(), depth + 1);
    switch (operation->getArithmeticType()) {
    case ArithmeticExpression::UNARY_PLUS:
        return left;
    case ArithmeticExpression::UNARY_MINUS:
        // Sizes are unsigned, so this wraps modulo 2^64, and a later addition can bring the sum
        // back. For -A+B with sizes 4 and 10, the left side is 2^64 - 4 and adding 10 gives 6.
        return 0 - left;
    default:
        break;
    }
    const uint64_t right = evalOperandSizeAt(operation->getRight(), depth + 1);
    switch (operation->getArithmeticType()) {
    case ArithmeticExpression::ADD:
        return left + right;
    case ArithmeticExpression::SUBTRACT:
        // A smaller left side wraps to a huge number: 4 - 8 gives 2^64 - 4, which evalOperandSize
        // reports as over 256 if it is the final size.
        return left - right;
    case ArithmeticExpression::MULTIPLY:
        return left * right;
    case ArithmeticExpression::DIVIDE:
        return evaluator_arithmetic::divideUnsigned(left, right);
    default:
        return 0;
    }
}

} // namespace tavix::assembler
