#pragma once
// One statement produced by EXEC translation: name, operation and operand.
// A name beginning with "*" marks a comment line.
#include <string>
#include <utility>

namespace tavix::preprocessor {

class ExecStatement {
public:
    ExecStatement(std::string name, std::string opcode, std::string operand)
        : name(std::move(name)), opcode(std::move(opcode)), operand(std::move(operand)) {}
    const std::string& getName() const { return name; }
    const std::string& getOpcode() const { return opcode; }
    const std::string& getOperand() const { return operand; }
    bool operator==(const ExecStatement&) const = default;

private:
    std::string name;
    std::string opcode;
    std::string operand;
};

} // namespace tavix::preprocessor
