/*
 * Builds a model statement from its three text fields and joins them again for printing.
 */
#include "preprocessor/AST/ModelInstruction.h"

namespace tavix::preprocessor {

ModelInstruction::ModelInstruction(Node* position, const std::string& nameField, const std::string& operationField,
                                   const std::string& operandField, ModelType type)
    : Instruction(position, INST_TYPE_MODEL, nullptr, nameField), ModelKind(type), NameField(nameField),
      OperationField(operationField), OperandField(operandField) {}

// Both blanks are written even around empty fields, so a missing name gives a leading blank.
std::string ModelInstruction::toString() const { return NameField + " " + OperationField + " " + OperandField; }

} // namespace tavix::preprocessor
