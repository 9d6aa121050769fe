/*
 * Builds a macro call node, replacing a null argument list with a new empty one so that
 * ParameterList is never null.
 */
#include "preprocessor/AST/MCallInstruction.h"

namespace tavix::preprocessor {

MCallInstruction::MCallInstruction(Node* position, const std::string& macroName, IdentOrdExpression* nameField,
                                   MacroParamList* parameterList)
    : Instruction(position, INST_TYPE_MCALL), NameField(nameField), MacroName(macroName),
      ParameterList(parameterList != nullptr ? parameterList : new MacroParamList()) {}

} // namespace tavix::preprocessor
