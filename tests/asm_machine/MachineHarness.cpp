/*
 * Builds small assembler sources, runs them through tavixa or the GNU cross assembler, and turns
 * the results into byte vectors and text that tests can compare. The lines made by programWith go
 * to assembleWithTavixa; imageBytes then cuts an instruction out of the object's image, and
 * hexBytes makes a mismatch readable. The GNU path takes its own source text, assembles it in a
 * temporary directory and extracts the raw text section with objcopy. No state is kept between
 * calls.
 */
#include "MachineHarness.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace tavix::test {

namespace {

// The source lines that the GNU assembler's messages ("ref.s:<line>: ...") name.
std::string linesNamedIn(const std::string& messages, const std::string& source)
{
    std::vector<std::string> lines;
    std::stringstream sourceLines(source);
    for (std::string line; std::getline(sourceLines, line);) {
        lines.push_back(line);
    }
    std::string named;
    const std::string marker = "ref.s:";
    for (size_t at = messages.find(marker); at != std::string::npos; at = messages.find(marker, at + 1)) {
        // A message without a line number, such as the "ref.s: Assembler messages:" heading,
        // parses as 0 and is dropped by the range check below.
        const size_t number = std::strtoul(messages.c_str() + at + marker.size(), nullptr, 10);
        if (number >= 1 && number <= lines.size()) {
            named += std::to_string(number) + ": " + lines[number - 1] + "\n";
        }
    }
    return named;
}

} // namespace

Assembly assembleWithTavixa(const std::vector<std::string>& lines)
{
    std::string source;
    for (const std::string& line : lines) {
        source += line + "\n";
    }
    return assemble(source);
}

bool gnuAssemblerAvailable()
{
    return !findInPath("s390x-linux-gnu-as").empty() && !findInPath("s390x-linux-gnu-objcopy").empty();
}

std::optional<std::vector<uint8_t>> assembleWithGnu(const std::string& source, std::string& diagnostics)
{
    if (!gnuAssemblerAvailable()) {
        // Null means that a tool is missing, so a caller can skip; a tool that fails gives an
        // empty vector and a recorded test failure instead. The diagnostics are left untouched
        // here.
        return std::nullopt;
    }
    TempDir dir;
    const auto input = dir.write("ref.s", source);
    const auto object = dir.path() / "ref.o";
    const auto binary = dir.path() / "ref.bin";
    const RunResult as = runProgram(findInPath("s390x-linux-gnu-as"), {"-march=z13", "-o", object.string(),
                                                                      input.string()});
    // Set before the status check, so the caller also gets the warnings of a successful run.
    diagnostics = as.err;
    if (as.status != 0) {
        ADD_FAILURE() << "s390x-linux-gnu-as failed:\n" << as.err << "on the lines:\n" << linesNamedIn(as.err, source);
        return std::vector<uint8_t>{};
    }
    // Raw binary output of .text alone drops the ELF headers and other sections, so the file holds
    // just the encoded bytes.
    const RunResult copy = runProgram(findInPath("s390x-linux-gnu-objcopy"),
                                      {"-O", "binary", "-j", ".text", object.string(), binary.string()});
    if (copy.status != 0) {
        ADD_FAILURE() << "s390x-linux-gnu-objcopy failed:\n" << copy.err;
        return std::vector<uint8_t>{};
    }
    const std::string content = readFile(binary);
    return std::vector<uint8_t>(content.begin(), content.end());
}

size_t instructionLengthOf(uint8_t firstByte)
{
    // For example 0x18 gives 0 and two bytes, 0x41 gives 1 and 0xA7 gives 2, both four bytes, and
    // 0xD2 gives 3 and six bytes.
    switch (firstByte >> 6) {
    case 0:
        return 2;
    case 3:
        return 6;
    default:
        return 4;
    }
}

std::string hexBytes(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (const int value : values) {
        // Taking int values spares the callers a cast for each byte; only the low eight bits are
        // kept.
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

std::vector<uint8_t> imageBytes(const AsmoObject& object, size_t offset, size_t count)
{
    // A range that is only partly inside the image gives nothing, not a shortened result.
    if (object.image.size() < offset + count) {
        return {};
    }
    return std::vector<uint8_t>(object.image.begin() + static_cast<std::ptrdiff_t>(offset),
                                object.image.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

std::vector<std::string> programWith(const std::vector<std::string>& statements)
{
    std::vector<std::string> lines = {
        "PGM      CSECT",
        "         USING PGM,12",
        "FIELD    DS    CL8",
        "FIELD2   DS    CL8",
        "PFIELD   DS    PL3",
        "PFIELD2  DS    PL3",
        "BACK     DS    0H",
    };
    for (const std::string& statement : statements) {
        lines.push_back("         " + statement);
    }
    lines.push_back("TARGET   DS    0H");
    lines.push_back("         END");
    return lines;
}

} // namespace tavix::test
