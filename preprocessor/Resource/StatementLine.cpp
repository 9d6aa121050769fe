/*
 * Formats one statement as fixed columns, or with single blanks when the name is too long for its
 * column. LOOP, LR and 1,2 put the operation code in column 13 and the operand in column 23.
 */
#include "preprocessor/Resource/StatementLine.h"

namespace tavix::preprocessor {

namespace {

constexpr std::size_t NameWidth = 12;
constexpr std::size_t OpcodeWidth = 10;

// Longer text is returned whole, never cut; the test also keeps the unsigned subtraction from
// wrapping.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

} // namespace

std::string statementLine(const std::string& name, const std::string& opcode, const std::string& operand) {
    const std::string shown = !name.empty() && name.front() == '.' ? "" : name;
    if (name.size() >= NameWidth)
        return shown + " " + opcode + " " + operand + "\n";
    return padded(shown, NameWidth) + padded(opcode, OpcodeWidth) + operand + "\n";
}

} // namespace tavix::preprocessor
