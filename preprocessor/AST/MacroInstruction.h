/*
 * Declares the statements that open, describe and close a macro definition. They share one base
 * that holds a kind tag, and code with a base pointer reads the tag to tell them apart. The
 * prototype also carries the macro's name and parameters, the closing statement its label.
 */
#pragma once
// MacroInstruction: MACRO, the prototype and MEND.

#include <string>

#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/Instruction.h"
#include "preprocessor/AST/MacroParameter.h"

namespace tavix::preprocessor {

enum MacroInstType : int32_t {
    MACRO_TYPE_NONE = 0,
    MACRO_TYPE_HEAD = 1,
    MACRO_TYPE_PROTO = 2,
    MACRO_TYPE_END = 3,
};

class MacroInstruction : public Instruction {
public:
    MacroInstruction(Node* position, MacroInstType type, IdentSeqExpression* sequenceSymbol = nullptr);

    MacroInstType getType() const { return MacroType; }

private:
    // Each derived constructor passes its own fixed value, so the tag tells which subclass a base
    // pointer refers to.
    MacroInstType MacroType;
};

class MacroHeaderInstruction : public MacroInstruction {
public:
    explicit MacroHeaderInstruction(Node* position);
};

class MacroProtoInstruction : public MacroInstruction {
public:
    MacroProtoInstruction(Node* position, const std::string& macroName, IdentVarExpression* nameField,
                          MacroParamList* parameterList);

    IdentVarExpression* getNameField() const { return NameField; }
    const std::string& getMacroName() const { return MacroName; }

    size_t getParameterListSize() const;
    // Without parameters: "Null Reference" report and an empty range.
    MacroParamListIt getParameterListBegin();
    MacroParamListIt getParameterListEnd();

private:
    IdentVarExpression* NameField;
    std::string MacroName;
    // May be null for a prototype without parameters. This class declares no destructor that frees
    // the list.
    MacroParamList* ParameterList;
};

class MacroEndInstruction : public MacroInstruction {
public:
    MacroEndInstruction(Node* position, IdentSeqExpression* label);

    IdentSeqExpression* getLabel() const { return Label; }

private:
    IdentSeqExpression* Label;
};

} // namespace tavix::preprocessor
