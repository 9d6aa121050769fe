/*
 * Gives each expression its fixed kind; built from a node it keeps line, column and length but an
 * empty file name.
 */
#include "assembler/AST/Expression.h"

#include <utility>

namespace tavix::assembler {

Expression::Expression(const ASMNode* node, ExpressionType expressionType)
    : ASMNode(node), expressionType(expressionType) {}

Expression::Expression(ExpressionType expressionType, std::string fileName, uint32_t lineNo, uint32_t charPos,
                       uint32_t length)
    : ASMNode(std::move(fileName), lineNo, charPos, length), expressionType(expressionType) {}

} // namespace tavix::assembler
