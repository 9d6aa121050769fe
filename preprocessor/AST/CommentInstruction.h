/*
 * Carries a comment statement as three separate texts, so that a reader can take each field alone
 * or the joined line.
 */
#pragma once
// CommentInstruction: a comment statement made by EXEC translation.

#include <string>

#include "preprocessor/AST/Instruction.h"

namespace tavix::preprocessor {

class CommentInstruction : public Instruction {
public:
    CommentInstruction(Node* position, const std::string& nameField, const std::string& operationField,
                       const std::string& operandField);

    const std::string& getNameField() const { return NameField; }
    const std::string& getOperationField() const { return OperationField; }
    const std::string& getOperandField() const { return OperandField; }

    // "name operation operand"
    std::string toString() const;

private:
    // The constructor also hands this text to the base class, and passes no label expression, so
    // the name exists here only as text.
    std::string NameField;
    std::string OperationField;
    std::string OperandField;
};

} // namespace tavix::preprocessor
