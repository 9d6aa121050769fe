#pragma once
// IPExpr: evaluator of conditional-assembly expressions. One evaluator per
// expression: evaluate, then convert to the category the caller needs.

#include <cstdint>
#include <string>

#include "preprocessor/AST/Data.h"

namespace tavix::preprocessor {

class Expression;
class LitExpression;
class ArithExpression;
class CharExpression;
class ConcatExpression;
class RelationalExpression;
class LogicExpression;
class FuncExpression;
class IdentExpression;
class IdentOrdExpression;
class IdentVarExpression;
class AttrExpression;

enum DataCategory : int32_t {
    DATA_CAT_NONE = 0,
    DATA_CAT_A = 1,
    DATA_CAT_B = 2,
    DATA_CAT_C = 3,
};

class IPExpr {
public:
    IPExpr() = default;

    // Category of the value last produced or converted to.
    DataCategory getType() const { return Type; }

    Data evaluate(Expression* expr);
    Data evaluate(LitExpression* expr);
    Data evaluate(ArithExpression* expr);
    Data evaluate(CharExpression* expr);
    Data evaluate(ConcatExpression* expr);
    Data evaluate(RelationalExpression* expr);
    Data evaluate(LogicExpression* expr);
    Data evaluate(FuncExpression* expr);
    Data evaluate(IdentExpression* expr);
    // A copy of the element loadVar finds.
    Data evaluate(IdentVarExpression* expr);
    Data evaluate(AttrExpression* expr);

    // The storage element a variable-symbol reference names, allocated on
    // first use; a detached element when there is none. Never null.
    Data* loadVar(IdentVarExpression* expr);

    // Conversions of a value of category Type; Type becomes the target.
    Data convertA(const Data& data);
    Data convertB(const Data& data);
    Data convertC(Data data);

private:
    // The element a reference names, or `scratch` holding the value when
    // the value belongs to no storage (a parameter, an error).
    Data* load(IdentVarExpression* expr, Data& scratch);
    // Character value as an arithmetic value (B'..' and X'..' texts, else the leading number).
    static int32_t charToArith(const std::string& text);

    Data evaluateLength(IdentOrdExpression* expr);
    Data evaluateInteger(IdentOrdExpression* expr);
    Data evaluateScale(IdentOrdExpression* expr);
    Data evaluateType(IdentOrdExpression* expr);
    Data evaluateCount(IdentVarExpression* expr);
    Data evaluateNumber(IdentVarExpression* expr);
    Data evaluateDefined(IdentExpression* expr);

    DataCategory Type = DATA_CAT_NONE;
};

} // namespace tavix::preprocessor
