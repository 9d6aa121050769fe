#pragma once
// Analyzer: reshapes a parsed module for the layout and the translators. It joins each
// section's location counters into one statement list, places the literals that no
// LTORG placed, and gives every DC operand one nominal expression per value.
#include <cstdint>

namespace tavix::assembler {

class Instruction;
class Module;

class Analyzer {
public:
    explicit Analyzer(Module& module) : module(module) {}
    ~Analyzer() {}

    // The whole analysis; 0 when it succeeded.
    int32_t analyze();
    // Appends the statements of every location counter to its section's statement list.
    int32_t analyzeLOCTR();
    // Places the pending literals at the end of their sections and of the module.
    int32_t analyzeEND();
    // Splits the nominal values of a DC statement's operands (see Analyzer.cpp).
    int32_t analyzeDC(Instruction& statement);

private:
    Module& module;
};

} // namespace tavix::assembler
