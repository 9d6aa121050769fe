#pragma once
// ModelInstruction: a model statement kept as its three text fields.

#include <string>

#include "preprocessor/AST/Instruction.h"

namespace tavix::preprocessor {

enum ModelType : int32_t {
    MODEL_TYPE_NONE = 0,
    MODEL_TYPE_NORMAL = 1,
    MODEL_TYPE_DCDS = 2,
    // Written by the EXEC translator: its operands are known to be well formed.
    MODEL_TYPE_TRANSLATED = 3,
};

class ModelInstruction : public Instruction {
public:
    ModelInstruction(Node* position, const std::string& nameField, const std::string& operationField,
                     const std::string& operandField, ModelType type);

    ModelType getType() const { return ModelKind; }
    const std::string& getNameField() const { return NameField; }
    const std::string& getOperationField() const { return OperationField; }
    const std::string& getOperandField() const { return OperandField; }

    // "name operation operand"
    std::string toString() const;

private:
    ModelType ModelKind;
    std::string NameField;
    std::string OperationField;
    std::string OperandField;
};

} // namespace tavix::preprocessor
