#pragma once
// Containers of node pointers shared by the syntax tree and the module model.
#include <list>
#include <vector>

namespace tavix {

class Instruction;
class Operand;
class Expression;

using OperandVec = std::vector<Operand*>;       // operands in source order
using ExpressionVec = std::vector<Expression*>; // expressions in source order
using InstructionList = std::list<Instruction*>;

} // namespace tavix
