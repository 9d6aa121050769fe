#pragma once
// AttrExpression: attribute reference L' I' S' K' D' N' O' T' to a symbol or a quoted string.

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/LitExpression.h"

namespace tavix::preprocessor {

enum AttrType : int32_t {
    ATTR_TYPE_NONE = 0,
    ATTR_TYPE_LEN = 1,
    ATTR_TYPE_INT = 2,
    ATTR_TYPE_SCL = 3,
    ATTR_TYPE_CNT = 4,
    ATTR_TYPE_DEF = 5,
    ATTR_TYPE_NUM = 6,
    ATTR_TYPE_OPC = 7,
    ATTR_TYPE_TYP = 8,
};

class AttrExpression : public Expression {
public:
    // Exactly one of reference and literal is set.
    AttrExpression(Node* position, AttrType type, IdentExpression* reference, LitExpression* literal);

    AttrType getType() const { return AttrKind; }
    IdentExpression* getReference() const { return Reference; }
    LitExpression* getLiteral() const { return Literal; }

    AttrExpression* clone();

private:
    AttrType AttrKind;
    IdentExpression* Reference;
    LitExpression* Literal;
};

} // namespace tavix::preprocessor
