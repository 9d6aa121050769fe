#pragma once
// Visitor over the miner's syntax tree. Each node's accept() calls the visit
// of its own static type; visit(Expression*) and visit(Term*) pick the
// concrete class by GetType() and call its accept().

namespace tavix_vaded {

class AttributeReference;
class DataExpression;
class Expression;
class Instruction;
class Literal;
class Name;
class Node;
class NormalExpression;
class Opcode;
class Operand;
class Program;
class Source;
class Term;
class Value;

class Visitor {
public:
    virtual void visit(AttributeReference* node) = 0;
    virtual void visit(DataExpression* node) = 0;
    virtual void visit(Expression* node) = 0;
    virtual void visit(Instruction* node) = 0;
    virtual void visit(Literal* node) = 0;
    virtual void visit(Name* node) = 0;
    virtual void visit(Node* node) = 0;
    virtual void visit(NormalExpression* node) = 0;
    virtual void visit(Opcode* node) = 0;
    virtual void visit(Operand* node) = 0;
    virtual void visit(Program* node) = 0;
    virtual void visit(Source* node) = 0;
    virtual void visit(Term* node) = 0;
    virtual void visit(Value* node) = 0;

protected:
    // Visitors live as automatic objects of their concrete class.
    ~Visitor() = default;
};

} // namespace tavix_vaded
