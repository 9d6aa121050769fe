/*
 * Works out how many bytes a DC or DS operand takes and where each nominal value sits in them.
 * shapeDataOperand finds the data expression, reads its evaluated modifiers, collects the values,
 * then gives each a size and a running offset. The shape only points at texts and expressions
 * owned elsewhere, so it must not outlive the operand.
 */
#include "assembler/Codegen/TranslateDataDefinitionShape.h"

#include <string>
#include <utility>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ObjectWriter.h"
#include "common/CommUtils.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

const DataExpression* dataExpressionOf(const Operand* operand) {
    if (operand == nullptr || operand->getExpressionVec() == nullptr || operand->getExpressionVec()->empty()) {
        return nullptr;
    }
    return asDataExpression(operand->getExpressionVec()->front());
}

// Shapes keep the address of this string as a value's text, so it needs static lifetime.
const std::string noText;

// The operand's nominal values in order; an operand written without any (DS) has one
// empty value.
void collectNominalValues(const DataExpression& data, std::vector<NominalValue>& values) {
    values.clear();
    if (const ExpressionVec* list = data.getNominalValueExprList()) {
        for (const Expression* value : *list) {
            const SimpleExpression* term = asSimpleExpression(value);
            values.push_back({term != nullptr ? &term->getSimpleString() : &noText, value});
        }
    }
    if (values.empty()) {
        // Guarantees at least one entry, which shapeDataOperand relies on when it calls front().
        values.push_back({&noText, nullptr});
    }
}

} // namespace

bool shapeDataOperand(const Operand* operand, const Instruction& statement, DataOperandShape& shape) {
    TavixErrorHandler& errors = *TavixErrorHandler::getErrorHandler();
    shape.reset();
    shape.data = dataExpressionOf(operand);
    if (shape.data == nullptr) {
        errors.pushError(CODEGEN_EXPRESSION_INVALID, &statement, statement.getOpcodeString() + " OPERAND");
        return false;
    }
    const DataExpression::ModifierValues& modifiers = shape.data->getModifierValues();
    shape.duplication = modifiers.duplication;
    if (shape.duplication < 0) {
        errors.pushError(CODEGEN_EXPRESSION_INVALID, &statement,
                         "NEGATIVE DUPLICATION FACTOR " + std::to_string(shape.duplication));
        shape.duplication = 0;
        return false;
    }
    const int64_t length = modifiers.length;
    const DataType type = shape.data->getDataTypeEnum();
    collectNominalValues(*shape.data, shape.values);
    if (shape.duplication == 0) {
        // 0F records a boundary from the element size; 0FL8 has a length, so alignment stays 0.
        if (length <= 0) {
            shape.alignment = CommUtils::evaluateElemSize(*shape.values.front().text, 0, type);
        }
        shape.values.clear();
        return true;
    }
    // The cast to size_t below would turn -1 into a huge length.
    if (length < 0) {
        errors.assertNow(CODEGEN_INVALID_LENGTH_MODIFIER, 255, 0);
    }
    for (NominalValue& value : shape.values) {
        value.size = CommUtils::evaluateElemSize(*value.text, static_cast<size_t>(length), type);
        value.offset = shape.valuesSize;
        shape.valuesSize += value.size;
    }
    // Dividing avoids overflow in the product, and the zero test avoids division by zero. If the
    // limit were 100 with 8-byte repetitions, 100 / 8 = 12, so 12 passes and 13 is refused.
    if (shape.valuesSize != 0 &&
        (shape.valuesSize > ObjectWriter::maxProgramSize ||
         static_cast<uint64_t>(shape.duplication) > ObjectWriter::maxProgramSize / shape.valuesSize)) {
        errors.pushError(CODEGEN_EXPRESSION_INVALID, &statement,
                         std::to_string(shape.duplication) + " x " + std::to_string(shape.valuesSize) +
                             " BYTES EXCEED THE PROGRAM SIZE LIMIT OF " +
                             std::to_string(ObjectWriter::maxProgramSize) + " BYTES");
        // valuesSize is already set here, so a zero factor is what makes size() return 0.
        shape.duplication = 0;
        return false;
    }
    return true;
}

} // namespace tavix::assembler
