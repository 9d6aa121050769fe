#pragma once
// Compact one-line print of the instructions and expressions the statement
// grammar builds, so that tests compare whole trees as text.
#include <string>

namespace tavix::preprocessor {
class Expression;
class Instruction;
class MacroParamValue;
}

std::string printExpr(tavix::preprocessor::Expression* expr);
std::string printValue(tavix::preprocessor::MacroParamValue* value);
std::string printInst(tavix::preprocessor::Instruction* inst);
