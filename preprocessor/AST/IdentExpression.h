#pragma once
// IdentExpression: a symbol reference; the three subclasses are ordinary,
// sequence and variable symbols, each bound to its target by the analyser.

#include <cstdint>
#include <string>

#include "preprocessor/AST/Expression.h"

namespace tavix::preprocessor {

class DCDSInstruction;
class Block;
class DataDecl;

enum IdentType : int32_t {
    EXPR_IDENT_NONE = 0,
    EXPR_IDENT_ORD = 1,
    EXPR_IDENT_SEQ = 2,
    EXPR_IDENT_VAR = 3,
};

class IdentExpression : public Expression {
public:
    IdentType getType() const { return IdentKind; }
    // The symbol as written, with its "&" or ".".
    const std::string& getData() const { return Data; }

    // An unbound copy of the subclass given by the tag.
    IdentExpression* clone();

protected:
    // Only the three subclasses are built.
    IdentExpression(Node* position, IdentType type, const std::string& data);

private:
    IdentType IdentKind;
    std::string Data;
};

class IdentOrdExpression : public IdentExpression {
public:
    IdentOrdExpression(Node* position, const std::string& data);

    DCDSInstruction* getTarget() const { return Target; }
    void setTarget(DCDSInstruction* target) { Target = target; }

    IdentOrdExpression* clone();

private:
    DCDSInstruction* Target;
};

class IdentSeqExpression : public IdentExpression {
public:
    IdentSeqExpression(Node* position, const std::string& data);

    Block* getTarget() const { return Target; }
    void setTarget(Block* target) { Target = target; }

    IdentSeqExpression* clone();

private:
    Block* Target;
};

class IdentVarExpression : public IdentExpression {
public:
    IdentVarExpression(Node* position, const std::string& data, ExprVec* subscript = nullptr);

    ExprVec* getSubscript() const { return Subscript; }
    void setSubscript(ExprVec* subscript) { Subscript = subscript; }
    DataDecl* getTarget() const { return Target; }
    void setTarget(DataDecl* target) {
        Target = target;
        BoundScope = nullptr;
    }
    // The target a lookup in `scope` found at declaration generation `generation`.
    void bindIn(DataDecl* target, const void* scope, uint64_t generation) {
        Target = target;
        BoundScope = scope;
        BoundGeneration = generation;
    }
    // True when the target came from a lookup in `scope` at `generation`.
    bool isBoundIn(const void* scope, uint64_t generation) const {
        return Target != nullptr && scope != nullptr && BoundScope == scope && BoundGeneration == generation;
    }

    // 0 when there is no subscript sequence.
    size_t getSubscriptSize() const;
    // Without a sequence: "Null Reference" report and an empty range.
    ExprVecIt getSubscriptBegin();
    ExprVecIt getSubscriptEnd();

    IdentVarExpression* clone();

private:
    ExprVec* Subscript;
    DataDecl* Target;
    const void* BoundScope = nullptr;
    uint64_t BoundGeneration = 0;
};

} // namespace tavix::preprocessor
