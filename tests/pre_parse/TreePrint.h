#pragma once
// Compact one-line print of the instructions and expressions the statement
// grammar builds, so that tests compare whole trees as text.
#include <string>

namespace tavix {
class Expression;
class Instruction;
class MacroParamValue;
}

std::string printExpr(tavix::Expression* expr);
std::string printValue(tavix::MacroParamValue* value);
std::string printInst(tavix::Instruction* inst);
