#pragma once
// MacroParameter: a prototype parameter or a call argument.

#include <vector>

#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/MacroParamValue.h"
#include "preprocessor/AST/Node.h"

namespace tavix::preprocessor {

class MacroParameter : public Node {
public:
    // param: the "&" name (prototype) or "&" + keyword (call); none for a
    // positional one. initValue: the default (prototype) or the argument (call).
    MacroParameter(Node* position, IdentVarExpression* param, MacroParamValue* initValue);

    IdentVarExpression* getParam() const { return Param; }
    MacroParamValue* getInitValue() const { return InitValue; }

private:
    IdentVarExpression* Param;
    MacroParamValue* InitValue;
};

typedef std::vector<MacroParameter*> MacroParamList;
typedef MacroParamList::iterator MacroParamListIt;

} // namespace tavix::preprocessor
