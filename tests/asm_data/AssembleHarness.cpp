/*
 * Turns name, operation and operands into column-aligned statements, wraps them as module PGM for
 * assemble(), and converts between bytes and hexadecimal text for comparison.
 */
#include "AssembleHarness.h"

#include <algorithm>

namespace tavix::test {

std::string statement(const std::string& name, const std::string& operation, const std::string& operands) {
    std::string line = name;
    // The added 1 keeps a blank after a name of 12 or more characters, where padding alone would
    // add none.
    line.resize(std::max<size_t>(line.size() + 1, 12), ' ');
    line += operation;
    line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
    line += operands;
    return line + "\n";
}

Assembly assembleBody(const std::vector<std::string>& lines) {
    std::string source = statement("PGM", "CSECT");
    for (const std::string& line : lines) {
        source += line;
    }
    return assemble(source + statement("", "END"));
}

std::vector<uint8_t> hexBytes(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits += c;
        }
    }
    std::vector<uint8_t> bytes;
    // Takes digits in pairs; a single digit left at the end is ignored.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string hexText(const std::vector<uint8_t>& bytes) {
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            text += ' ';
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace tavix::test
