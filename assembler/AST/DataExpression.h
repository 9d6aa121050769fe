#pragma once
// One DC or DS operand, or the constant of a literal.
#include <cstdint>
#include <string>

#include "assembler/AST/Expression.h"
#include "assembler/AST/NodeContainers.h"
#include "assembler/AST/NodePool.h"
#include "common/CommDef.h"

namespace tavix::assembler {

class SimpleExpression;

class DataExpression : public Expression {
public:
    DataExpression(const ASMNode* node, DataType dataTypeEnum, LengthModifierType lengthModifierEnum,
                   Expression* duplicationFactor, SimpleExpression* dataType, SimpleExpression* programType,
                   Expression* lengthModifier, Expression* scaleModifier, Expression* exponentModifier,
                   ExpressionVec* nominalValueList);
    ~DataExpression() override = default;

    // Text of the type term / program type term; empty when absent.
    std::string getDataTypeString() const;
    std::string getProgramTypeString() const;
    // Text of the first nominal value when it is a term; empty otherwise.
    std::string getNominalValueString() const;
    // The first nominal value; null when there is none.
    Expression* getNominalValueExpr() const;

    DataType getDataTypeEnum() const { return dataTypeEnum; }
    LengthModifierType getLengthModifierTypeEnum() const { return lengthModifierEnum; }
    Expression* getDuplicationFactor() const { return duplicationFactor; }
    SimpleExpression* getDataType() const { return dataType; }
    SimpleExpression* getProgramType() const { return programType; }
    Expression* getLengthModifier() const { return lengthModifier; }
    Expression* getScaleModifier() const { return scaleModifier; }
    Expression* getExponentModifier() const { return exponentModifier; }
    ExpressionVec* getNominalValueExprList() const { return nominalValueList; }

    // The values of the duplication factor and the length modifier, given by the layout
    // when it reaches the statement (absent ones: 0); the translators use them as they are.
    struct ModifierValues {
        int64_t duplication = 0;
        int64_t length = 0;
    };
    const ModifierValues& getModifierValues() const { return modifierValues; }
    void setModifierValues(const ModifierValues& values) { modifierValues = values; }

private:
    DataType dataTypeEnum;
    LengthModifierType lengthModifierEnum;
    Expression* duplicationFactor;
    SimpleExpression* dataType;
    SimpleExpression* programType;
    Expression* lengthModifier;
    Expression* scaleModifier;
    Expression* exponentModifier;
    ExpressionVec* nominalValueList;
    ModifierValues modifierValues;
};

// The expression as a data expression (its kind tells, no type query needed); null for
// any other kind of expression and for null.
inline DataExpression* asDataExpression(Expression* expression) {
    return expression != nullptr && expression->getExpressionTypeEnum() == Expression::DATA
               ? static_cast<DataExpression*>(expression)
               : nullptr;
}
inline const DataExpression* asDataExpression(const Expression* expression) {
    return asDataExpression(const_cast<Expression*>(expression));
}

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<DataExpression> = true;

} // namespace tavix::assembler
