#pragma once
// Sources of module PGM for tavixa (support/TavixaRun.h runs it) and the hexadecimal
// form of their bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TavixaRun.h"

namespace tavix::test {

// One statement in the intermediate layout: name padded to 12 columns, operation to 10.
std::string statement(const std::string& name, const std::string& operation, const std::string& operands = "");

// Assembles the statement lines between "PGM CSECT" and END (support/TavixaRun.h).
Assembly assembleBody(const std::vector<std::string>& lines);

// Bytes from a hexadecimal text; blanks are ignored ("00 0A BC").
std::vector<uint8_t> hexBytes(const std::string& text);
std::string hexText(const std::vector<uint8_t>& bytes);

} // namespace tavix::test
