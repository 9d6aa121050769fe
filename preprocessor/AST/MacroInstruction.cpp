/*
 * Builds the statements that frame a macro definition. Each constructor passes its own kind tag to
 * the shared base, which marks them all as INST_TYPE_MACRO. The header and the prototype pass no
 * sequence symbol, so the base gets the null default.
 */
#include "preprocessor/AST/MacroInstruction.h"

#include "preprocessor/AST/ListGuard.h"

namespace tavix::preprocessor {

MacroInstruction::MacroInstruction(Node* position, MacroInstType type, IdentSeqExpression* sequenceSymbol)
    : Instruction(position, INST_TYPE_MACRO, sequenceSymbol), MacroType(type) {}

MacroHeaderInstruction::MacroHeaderInstruction(Node* position) : MacroInstruction(position, MACRO_TYPE_HEAD) {}

MacroProtoInstruction::MacroProtoInstruction(Node* position, const std::string& macroName,
                                             IdentVarExpression* nameField, MacroParamList* parameterList)
    : MacroInstruction(position, MACRO_TYPE_PROTO), NameField(nameField), MacroName(macroName),
      ParameterList(parameterList) {}

// An absent list counts as 0, so a caller can test the size first and avoid the report that the
// two iterator getters make.
size_t MacroProtoInstruction::getParameterListSize() const {
    return ParameterList != nullptr ? ParameterList->size() : 0;
}

MacroParamListIt MacroProtoInstruction::getParameterListBegin() { return guardedBegin(ParameterList); }

MacroParamListIt MacroProtoInstruction::getParameterListEnd() { return guardedEnd(ParameterList); }

MacroEndInstruction::MacroEndInstruction(Node* position, IdentSeqExpression* label)
    : MacroInstruction(position, MACRO_TYPE_END, label), Label(label) {}

} // namespace tavix::preprocessor
