#pragma once
// SystemCopybook: base of the built-in copybooks. Each one derives from it, adds no
// fields and offers `std::string interpret()`, which fills Output and returns a copy.
#include <string>

namespace tavix::preprocessor {

class SystemCopybook {
public:
    SystemCopybook() = default;

    // Appends one statement line to Output (statementLine's layout).
    void addInstruction(const std::string& name, const std::string& opcode, const std::string& operand);

protected:
    std::string Output;
};

} // namespace tavix::preprocessor
