/*
 * Frees a statement's tree from any level down. Each overload frees the children before the object
 * that points to them, because the nodes do not free them on deletion, and null is accepted
 * throughout. A node must therefore hang under one parent only, or it would be freed twice.
 */
#include "vaded/AST/Release.h"

namespace tavix_vaded {

namespace {

// Frees the lists but not the struct, which is a member of the operand or literal that owns it.
void releaseParts(const DataParts& parts)
{
    for (TermList* part : {parts.duplication_factor_, parts.data_type_, parts.program_type_, parts.length_,
                           parts.scale_, parts.exponent_, parts.nominal_value_}) {
        release(part);
    }
}

// A NAME or OPCODE field and its value.
template <typename Field>
void releaseField(Field* field)
{
    if (field != nullptr) {
        // The value is reached through the field, so it has to go first.
        release(field->GetValue());
        delete field;
    }
}

// A list of nodes and each node in it.
template <typename List>
void releaseList(List* list)
{
    if (list != nullptr) {
        for (auto* item : *list) {
            release(item);
        }
        // Operand and expression lists go back to the heap; only term lists are recycled.
        delete list;
    }
}

} // namespace

void release(Instruction* instruction)
{
    if (instruction != nullptr) {
        release(instruction->GetName());
        release(instruction->GetOpcode());
        release(instruction->GetOperandList());
        delete instruction;
    }
}

void release(Name* name)
{
    releaseField(name);
}

void release(Opcode* opcode)
{
    releaseField(opcode);
}

void release(OperandList* operands)
{
    releaseList(operands);
}

void release(Operand* operand)
{
    if (operand != nullptr) {
        release(operand->GetExpressionList());
        delete operand;
    }
}

void release(ExpressionList* expressions)
{
    releaseList(expressions);
}

void release(Expression* expression)
{
    if (expression == nullptr) {
        return;
    }
    // The type picks the cast because Expression has no virtual destructor. The delete must also
    // pass on the size of the real class, since giveNodeMemory chooses the free list by it.
    if (expression->GetType() == Expression::NORMAL) {
        auto* normal = static_cast<NormalExpression*>(expression);
        release(normal->GetTermList());
        delete normal;
    } else {
        auto* data = static_cast<DataExpression*>(expression);
        releaseParts(data->GetParts());
        delete data;
    }
}

void release(TermList* terms)
{
    if (terms != nullptr) {
        for (Term* term : *terms) {
            release(term);
        }
        // Recycling clears the list but does not free what its pointers lead to, so the terms are
        // released before this.
        Recycled<TermList>::give(terms);
    }
}

void release(Term* term)
{
    if (term == nullptr) {
        return;
    }
    // As with expressions, the type tag decides which class is deleted and which children go
    // first.
    switch (term->GetType()) {
    case Term::VALUE:
        delete static_cast<Value*>(term);
        break;
    case Term::LITERAL: {
        auto* literal = static_cast<Literal*>(term);
        releaseParts(literal->GetParts());
        delete literal;
        break;
    }
    case Term::ATTRIBUTE_REFERENCE: {
        auto* reference = static_cast<AttributeReference*>(term);
        // The inner term goes through this same function again, so a literal inside a reference
        // loses its parts too.
        release(reference->GetTerm());
        delete reference;
        break;
    }
    }
}

} // namespace tavix_vaded
