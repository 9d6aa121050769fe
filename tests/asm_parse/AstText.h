#pragma once
// Compact text of syntax-tree nodes, so that tests compare whole operand trees at once.
//
//   terms        SYM:X  VAR:X  SEQ:X  LC:*  DEC:4  HEX:FF  BIN:101  CHR:A  GRA:AB  STR:text  OPT:x
//                a term with a sub-expression: SYM:X(DEC:12)
//   arithmetic   ADD(l,r) SUB(l,r) MUL(l,r) DIV(l,r) POS(x) NEG(x)
//   attribute    L'X
//   data         DATA(dup,type#enum,program,length/byte|bit,scale,exponent,[nominal,...])
//                with "-" for a null part and "[]"-less "-" for a null nominal list
//   operands     E[e]  EE[e,e]  EEE[e,e,e]  DATA[d]  OPT[e,...], qualified: Q.SYM:Q E[...];
//                a null operand is "null"; operands are joined by " | "
#include <string>

namespace tavix::assembler {
class Expression;
class Instruction;
class Operand;
} // namespace tavix::assembler

namespace tavix::test {

std::string expressionText(const assembler::Expression* expression);
std::string operandText(const assembler::Operand* operand);
// The operands of a statement; "" when it has no operand vector.
std::string operandsText(const assembler::Instruction& statement);

} // namespace tavix::test
