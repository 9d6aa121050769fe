#pragma once
// Frees a statement's tree, or a part of one, once it is no longer needed:
// each node, each list and everything below them. A node never shares a
// child with another node, so every part is freed once.
#include "vaded/AST/AST.h"

namespace tavix_vaded {

void release(Instruction* instruction);
void release(Name* name);
void release(Opcode* opcode);
void release(OperandList* operands);
void release(Operand* operand);
void release(ExpressionList* expressions);
void release(Expression* expression);
void release(TermList* terms);
void release(Term* term);

} // namespace tavix_vaded
