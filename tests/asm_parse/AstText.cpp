/*
 * Turns syntax-tree nodes into one compact string by recursion. expressionText picks a helper by
 * the node's type enum, and the helpers call it again for their children, so a nested tree comes
 * out in a single text. operandText puts the shape and an optional qualifier before the expression
 * list, and operandsText joins the operands of a statement. Null expressions, lists and operands
 * have texts of their own, so a missing part shows up in a comparison. No state is kept between
 * calls.
 */
#include "AstText.h"

#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/TypeRefExpression.h"

using namespace tavix::assembler;

namespace tavix::test {

namespace {

std::string simpleText(const SimpleExpression& term)
{
    // Indexed directly by getSimpleType(), so the fourteen entries must stay in the order of that
    // enum, and a new value needs an entry here.
    static const char* const kinds[] = {"EMPTY", "SYM", "VAR", "SEQ", "LC",  "ATTR", "LIT",
                                        "DEC",   "HEX", "BIN", "CHR", "GRA", "STR",  "OPT"};
    std::string text = std::string(kinds[term.getSimpleType()]) + ":" + term.getSimpleString();
    if (term.getSubExpr() != nullptr) {
        text += "(" + expressionText(term.getSubExpr()) + ")";
    }
    return text;
}

std::string arithmeticText(const ArithmeticExpression& arithmetic)
{
    static const char* const names[] = {"ADD", "SUB", "MUL", "DIV", "POS", "NEG"};
    std::string text = std::string(names[arithmetic.getArithmeticType()]) + "(" + expressionText(arithmetic.getLeft());
    // Signs have no right side and print one operand, as in NEG(DEC:4); a binary node prints two,
    // as in ADD(SYM:X,DEC:1).
    if (arithmetic.getRight() != nullptr) {
        text += "," + expressionText(arithmetic.getRight());
    }
    return text + ")";
}

std::string listText(const ExpressionVec* expressions)
{
    // A null list gives "-" and an empty one "[]", so tests can tell them apart.
    if (expressions == nullptr) {
        return "-";
    }
    std::string text = "[";
    for (size_t i = 0; i < expressions->size(); ++i) {
        text += (i == 0 ? "" : ",") + expressionText((*expressions)[i]);
    }
    return text + "]";
}

std::string dataText(const DataExpression& data)
{
    const char* lengthKind = data.getLengthModifierTypeEnum() == I_LENGTH_BIT_MODIFIER    ? "bit"
                             : data.getLengthModifierTypeEnum() == I_LENGTH_BYTE_MODIFIER ? "byte"
                                                                                          : "none";
    // The literal =F'1' gives DATA(DEC:1,F#4,-,DEC:0/byte,DEC:0,DEC:0,[STR:1]).
    return "DATA(" + expressionText(data.getDuplicationFactor()) + "," + data.getDataTypeString() + "#" +
           std::to_string(data.getDataTypeEnum()) + "," + expressionText(data.getProgramType()) + "," +
           expressionText(data.getLengthModifier()) + "/" + lengthKind + "," +
           expressionText(data.getScaleModifier()) + "," + expressionText(data.getExponentModifier()) + "," +
           listText(data.getNominalValueExprList()) + ")";
}

} // namespace

std::string expressionText(const Expression* expression)
{
    if (expression == nullptr) {
        return "-";
    }
    switch (expression->getExpressionTypeEnum()) {
    // The casts are unchecked: they rely on the type enum naming the node's real class.
    case Expression::SIMPLE: return simpleText(static_cast<const SimpleExpression&>(*expression));
    case Expression::ARITHMETIC: return arithmeticText(static_cast<const ArithmeticExpression&>(*expression));
    case Expression::DATA: return dataText(static_cast<const DataExpression&>(*expression));
    case Expression::TYPE_REF: return "L'" + static_cast<const TypeRefExpression&>(*expression).getSymbol();
    default: return "?";
    }
}

std::string operandText(const Operand* operand)
{
    if (operand == nullptr) {
        return "null";
    }
    static const char* const shapes[] = {"E", "EE", "EEE", "DATA", "OPT"};
    std::string text;
    if (operand->getQualifier() != nullptr) {
        text = "Q." + expressionText(operand->getQualifier()) + " ";
    }
    // Also indexed by the enum value, so the order of shapes matters.
    text += shapes[operand->getOperandType()];
    const ExpressionVec* expressions = operand->getExpressionVec();
    std::string inner = listText(expressions);
    return text + inner;
}

std::string operandsText(const Instruction& statement)
{
    // An empty vector gives "" as well, because the loop below adds nothing.
    const OperandVec* operands = statement.getOperandVec();
    if (operands == nullptr) {
        return "";
    }
    std::string text;
    for (size_t i = 0; i < operands->size(); ++i) {
        text += (i == 0 ? "" : " | ") + operandText((*operands)[i]);
    }
    return text;
}

} // namespace tavix::test
