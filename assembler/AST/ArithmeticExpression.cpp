/*
 * Stores an operation and its operand pointers, fixing the kind to ARITHMETIC; the place comes
 * from node, without its file name.
 */
#include "assembler/AST/ArithmeticExpression.h"

namespace tavix::assembler {

ArithmeticExpression::ArithmeticExpression(const ASMNode* node, ArithmeticType arithmeticType, Expression* left,
                                           Expression* right)
    : Expression(node, ARITHMETIC), arithmeticType(arithmeticType), left(left), right(right) {}

} // namespace tavix::assembler
