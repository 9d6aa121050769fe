/*
 * Assembles data constants from parts that arrive one at a time. The type and the length-modifier
 * kind do not travel as arguments but through parser_state: makeDataTypeTerm() and
 * makeLengthModifier() record them, and makeDataExpression() reads them back. The type must
 * therefore be recorded before makeQuotedNominal() and makeDataExpression() run for the same
 * constant, and no other constant's type may be recorded in between.
 */
#include "assembler/ASTGenerator/DataConstantBuilder.h"

#include <array>
#include <string_view>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"
#include "assembler/ASTGenerator/ExpressionBuilder.h"
#include "assembler/ASTGenerator/OperandBuilder.h"
#include "assembler/ASTGenerator/ParserState.h"
#include "common/CommUtils.h"

namespace tavix::assembler {

namespace {

struct TypeLetters {
    std::string_view text;
    DataType type;
};

// The array size is fixed at 40, so it must grow with a new row. Texts must be one or two
// characters long, as sameTypeLetters() looks no further.
constexpr std::array<TypeLetters, 40> DATA_TYPES = {{
    {"C", I_TYPE_C},   {"G", I_TYPE_G},   {"X", I_TYPE_X},   {"B", I_TYPE_B},   {"F", I_TYPE_F},
    {"L", I_TYPE_L},   {"H", I_TYPE_H},   {"E", I_TYPE_E},   {"D", I_TYPE_D},   {"P", I_TYPE_P},
    {"Z", I_TYPE_Z},   {"A", I_TYPE_A},   {"Y", I_TYPE_Y},   {"S", I_TYPE_S},   {"V", I_TYPE_V},
    {"J", I_TYPE_J},   {"Q", I_TYPE_Q},   {"R", I_TYPE_R},   {"U", I_TYPE_U},   {"CA", I_TYPE_CA},
    {"CE", I_TYPE_CE}, {"CU", I_TYPE_CU}, {"EH", I_TYPE_EH}, {"EB", I_TYPE_EB}, {"ED", I_TYPE_ED},
    {"DH", I_TYPE_DH}, {"DB", I_TYPE_DB}, {"DD", I_TYPE_DD}, {"LH", I_TYPE_LH}, {"LB", I_TYPE_LB},
    {"LD", I_TYPE_LD}, {"LQ", I_TYPE_LQ}, {"FD", I_TYPE_FD}, {"AD", I_TYPE_AD}, {"VD", I_TYPE_VD},
    {"JD", I_TYPE_JD}, {"QD", I_TYPE_QD}, {"QY", I_TYPE_QY}, {"RD", I_TYPE_RD}, {"SY", I_TYPE_SY},
}};

// Type letters are one or two characters: compared as such, without a call per entry.
bool sameTypeLetters(std::string_view entry, std::string_view letters)
{
    // The size test comes first and guards the indexing: empty letters match no entry, and "F"
    // cannot match "FD".
    return entry.size() == letters.size() && entry[0] == letters[0] && (entry.size() == 1 || entry[1] == letters[1]);
}

DataType dataTypeOf(std::string_view letters)
{
    for (const TypeLetters& entry : DATA_TYPES) {
        if (sameTypeLetters(entry.text, letters)) {
            return entry.type;
        }
    }
    // Reached for unknown letters, including lower-case ones, since the comparison is exact.
    return I_TYPE_NONE;
}

} // namespace

SimpleExpression* makeDataTypeTerm(Token* typeLetters)
{
    // Overwrites the previous constant's type even when the letters are unknown, so no old type
    // carries over.
    parser_state::currentDataTypeEnum = dataTypeOf(typeLetters->getString());
    return makeTerm(SimpleExpression::CHARACTER, typeLetters);
}

Expression* makeLengthModifier(Expression* length, LengthModifierType kind)
{
    // The expression passes through unchanged; the kind is kept apart from it until
    // makeDataExpression() reads it.
    parser_state::currentModifierTypeEnum = kind;
    return length;
}

DataExpression* makeDataExpression(const ASMNode* parent, Expression* duplication, SimpleExpression* type,
                                   SimpleExpression* programType, Expression* length, Expression* scale,
                                   Expression* exponent, ExpressionVec* nominalValues)
{
    // An omitted length, scale and exponent share one term 0 at the type.
    Expression* zero = nullptr;
    // Makes the zero term on first need, so an operand with all three parts written allocates
    // none. With all three omitted, they point to the same node, and a change through one shows in
    // the others.
    const auto orZero = [type, &zero](Expression* part) -> Expression* {
        if (part != nullptr) {
            return part;
        }
        if (zero == nullptr) {
            zero = makeDefaultTerm("0", type);
        }
        return zero;
    };
    // The factor gets a term of its own, as its default is 1 and the shared term holds 0.
    Expression* const one = duplication != nullptr ? duplication : makeDefaultTerm("1", type);
    return newNode<DataExpression>(parent != nullptr ? parent : type, parser_state::currentDataTypeEnum,
                                   parser_state::currentModifierTypeEnum, one, type, programType, orZero(length),
                                   orZero(scale), orZero(exponent), nominalValues);
}

ExpressionVec* makeQuotedNominal(Token* string)
{
    const DataType type = parser_state::currentDataTypeEnum;
    // Texts without a blank skip the rewrite. setData() takes its argument by value, so the new
    // text is complete before the token's string, to which `text` refers, changes.
    if (const std::string& text = string->getString(); text.find(' ') != std::string::npos) {
        string->setData(CommUtils::withoutReadingBlanks(text, type));
    }
    return makeExpressionList(makeTerm(SimpleExpression::QUOTED_STRING, string));
}

SimpleExpression* attachSubExpression(SimpleExpression* term, Expression* subExpression)
{
    term->setSubExpr(subExpression);
    return term;
}

Operand* makeDataOperand(DataExpression* data)
{
    // The data expression serves both as the operand's position and as the single element of its
    // list.
    return newNode<Operand>(data, I_OPER_DATA, makeExpressionList(data), nullptr);
}

} // namespace tavix::assembler
