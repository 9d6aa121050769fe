#include "preprocessor/AST/MacroParameter.h"

namespace tavix {

MacroParameter::MacroParameter(Node* position, IdentVarExpression* param, MacroParamValue* initValue)
    : Node(position), Param(param), InitValue(initValue) {}

} // namespace tavix
