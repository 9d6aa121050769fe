#pragma once
#include <string>

#include "assembler/AST/Instruction.h"

namespace tavix::assembler {

// The text of the first expression of the first operand when it is a term; empty otherwise.
std::string firstOperandText(const Instruction& instruction);

} // namespace tavix::assembler
