#pragma once
// Containers of node pointers shared by the syntax tree and the module model. There are
// a few of them for every statement: the vectors, which are nodes themselves, keep their
// elements in the node pool; the statement lists, which the module and its sections hold
// and which may outlive the nodes, on the heap.
#include <vector>

#include "assembler/AST/NodePool.h"

namespace tavix::assembler {

class Instruction;
class Operand;
class Expression;

using OperandVec = std::vector<Operand*, NodeAllocator<Operand*>>;          // operands in source order
using ExpressionVec = std::vector<Expression*, NodeAllocator<Expression*>>; // expressions in source order

// Their elements live in the pool: destroying them frees nothing.
template <>
inline constexpr bool poolMayForget<OperandVec> = true;
template <>
inline constexpr bool poolMayForget<ExpressionVec> = true;
using InstructionList = std::vector<Instruction*>; // statements in source order

} // namespace tavix::assembler
