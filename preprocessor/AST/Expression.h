#pragma once
// Expression: base of the conditional-assembly expressions. Plain data with a
// kind tag: readers switch on getType() and convert to the subclass.

#include <vector>

#include "preprocessor/AST/Node.h"

namespace tavix::preprocessor {

enum ExprType : int32_t {
    EXPR_NONE = 0,
    EXPR_CHAR = 1,
    EXPR_ARITH = 2,
    EXPR_RELATION = 3,
    EXPR_LOGIC = 4,
    EXPR_CONCAT = 5,
    EXPR_ATTR = 6,
    EXPR_IDENT = 7,
    EXPR_LITERAL = 8,
    EXPR_FUNCTION = 9,
};

class Expression;
typedef std::vector<Expression*> ExprVec;
typedef ExprVec::iterator ExprVecIt;

class Expression : public Node {
public:
    Expression(Node* position, ExprType type);

    ExprType getType() const { return Type; }

    // A new tree sharing nothing with this one; none (with an error record)
    // for a function call or an untagged expression.
    Expression* clone();

private:
    ExprType Type;
};

} // namespace tavix::preprocessor
