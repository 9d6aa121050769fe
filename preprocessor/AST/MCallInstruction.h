/*
 * Carries a macro call's name, name field and arguments to whoever expands it.
 */
#pragma once
// MCallInstruction: a macro call with its arguments.

#include <string>

#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/Instruction.h"
#include "preprocessor/AST/MacroParameter.h"

namespace tavix::preprocessor {

class MCallInstruction : public Instruction {
public:
    // A missing argument list becomes an empty one.
    MCallInstruction(Node* position, const std::string& macroName, IdentOrdExpression* nameField,
                     MacroParamList* parameterList);

    // The name field is not passed to the Instruction base, so getLabel is empty for a macro call.
    IdentOrdExpression* getNameField() const { return NameField; }
    const std::string& getMacroName() const { return MacroName; }
    MacroParamList* getParameterList() const { return ParameterList; }

    // No null test is needed here or in the iterators: the constructor guarantees a list and no
    // setter replaces it.
    size_t getParameterListSize() const { return ParameterList->size(); }
    MacroParamListIt getParameterListBegin() { return ParameterList->begin(); }
    MacroParamListIt getParameterListEnd() { return ParameterList->end(); }

private:
    IdentOrdExpression* NameField;
    std::string MacroName;
    MacroParamList* ParameterList;
};

} // namespace tavix::preprocessor
