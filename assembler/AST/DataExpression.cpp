/*
 * Holds the parts of one constant and reads them back as text. The constructor stores the pointers
 * as given, and absent parts may be null. The text getters turn a missing type or program type
 * into empty text, and getNominalValueString builds on getNominalValueExpr, so one check covers a
 * missing and an empty value list.
 */
#include "assembler/AST/DataExpression.h"

#include "assembler/AST/SimpleExpression.h"

namespace tavix::assembler {

DataExpression::DataExpression(const ASMNode* node, DataType dataTypeEnum, LengthModifierType lengthModifierEnum,
                               Expression* duplicationFactor, SimpleExpression* dataType,
                               SimpleExpression* programType, Expression* lengthModifier,
                               Expression* scaleModifier, Expression* exponentModifier,
                               ExpressionVec* nominalValueList)
    : Expression(node, DATA),
      dataTypeEnum(dataTypeEnum),
      lengthModifierEnum(lengthModifierEnum),
      duplicationFactor(duplicationFactor),
      dataType(dataType),
      programType(programType),
      lengthModifier(lengthModifier),
      scaleModifier(scaleModifier),
      exponentModifier(exponentModifier),
      nominalValueList(nominalValueList) {}

std::string DataExpression::getDataTypeString() const {
    return dataType != nullptr ? dataType->getSimpleString() : std::string();
}

std::string DataExpression::getProgramTypeString() const {
    return programType != nullptr ? programType->getSimpleString() : std::string();
}

Expression* DataExpression::getNominalValueExpr() const {
    // front() on an empty list is undefined, so an empty list is treated like an absent one.
    if (nominalValueList == nullptr || nominalValueList->empty()) {
        return nullptr;
    }
    return nominalValueList->front();
}

std::string DataExpression::getNominalValueString() const {
    // Null from getNominalValueExpr goes straight into the conversion; only its result is tested.
    const SimpleExpression* term = asSimpleExpression(getNominalValueExpr());
    return term != nullptr ? term->getSimpleString() : std::string();
}

} // namespace tavix::assembler
