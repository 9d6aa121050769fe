/*
 * Builds a comment statement from three text fields and joins them again on request.
 */
#include "preprocessor/AST/CommentInstruction.h"

namespace tavix::preprocessor {

CommentInstruction::CommentInstruction(Node* position, const std::string& nameField,
                                       const std::string& operationField, const std::string& operandField)
    : Instruction(position, INST_TYPE_COMMENT, nullptr, nameField), NameField(nameField),
      OperationField(operationField), OperandField(operandField) {}

// Separators are added even around empty fields: an empty name with "A" and "B" gives " A B".
std::string CommentInstruction::toString() const { return NameField + " " + OperationField + " " + OperandField; }

} // namespace tavix::preprocessor
