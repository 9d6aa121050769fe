#pragma once
// Compact text of an instruction's tree, built through the visitor
// interface:
//   name|opcode|operands      operands: "null", or operands joined by ","
//   operand: "()" when empty, else "(" expressions joined by " ; " ")"
//   expression: terms joined by " " ("~" without a list), or DATA{parts}
//   value: KIND:text; literal: LIT{parts}; attribute: KIND'term
//   parts: dup= type= prog= len= scale= exp= nom= with [terms], present ones only
#include <string>

#include "vaded/AST/AST.h"

namespace vaded_test {

std::string treeShape(tavix_vaded::Instruction* instruction);

} // namespace vaded_test
