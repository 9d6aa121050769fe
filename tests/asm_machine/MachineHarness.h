#pragma once
// Running the assembler on a source written in the test, and the GNU assembler for s390x
// on the same instructions as reference.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/AsmoReader.h"
#include "support/TavixaRun.h"

namespace tavix::test {

// Assembles the source lines with tavixa (one statement a line, a blank label column
// added when the line starts with a blank).
Assembly assembleWithTavixa(const std::vector<std::string>& lines);

// The text section that s390x-linux-gnu-as makes of the source; nullopt when the tool is
// missing. A failure of the tool fails the calling test.
std::optional<std::vector<uint8_t>> assembleWithGnu(const std::string& source, std::string& diagnostics);
bool gnuAssemblerAvailable();

// Length of the instruction that starts with this byte, from its two high bits.
size_t instructionLengthOf(uint8_t firstByte);

std::string hexBytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> bytesOf(std::initializer_list<int> values);

// The image bytes from offset, count bytes; empty when the image is shorter.
std::vector<uint8_t> imageBytes(const AsmoObject& object, size_t offset, size_t count);

// A statement of a control section PGM that has "USING PGM,12" and the fields below, each
// starting at the offset named: FIELD (0, CL8), FIELD2 (8, CL8), PFIELD (16, PL3),
// PFIELD2 (19, PL3). The statements follow at offset 22; TARGET is placed after them.
std::vector<std::string> programWith(const std::vector<std::string>& statements);
inline constexpr size_t kFirstStatementOffset = 22;

} // namespace tavix::test
