/*
 * Builds a macro parameter from its position, name and value, keeping both pointers as given.
 */
#include "preprocessor/AST/MacroParameter.h"

namespace tavix::preprocessor {

MacroParameter::MacroParameter(Node* position, IdentVarExpression* param, MacroParamValue* initValue)
    : Node(position), Param(param), InitValue(initValue) {}

} // namespace tavix::preprocessor
