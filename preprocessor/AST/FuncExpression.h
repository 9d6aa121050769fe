#pragma once
// FuncExpression: built-in function call NAME('string'). Not clonable.

#include <string>

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/LitExpression.h"

namespace tavix::preprocessor {

class FuncExpression : public Expression {
public:
    FuncExpression(Node* position, const std::string& type, LitExpression* parameter);

    // The function name as written.
    const std::string& getType() const { return FuncName; }
    LitExpression* getParameter() const { return Parameter; }

private:
    std::string FuncName;
    LitExpression* Parameter;
};

} // namespace tavix::preprocessor
