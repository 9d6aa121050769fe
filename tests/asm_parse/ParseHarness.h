#pragma once
// Runs the front end on a source and keeps what it built, for the asm_parse tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Section.h"

namespace tavix::test {

struct ParseOutcome {
    std::unique_ptr<assembler::Module> module;
    bool failed = false; // createAst's result
    std::string out;     // what the parse printed on standard output
};

struct ParseOptions {
    std::string fileName = "PGM1.asmi"; // the module name is the file's base name: PGM1
    bool debug = false;                 // the module's debug flag (progress lines)
};

// Writes `text` to a fresh directory and parses it with createAst into a new module.
ParseOutcome parseSource(const std::string& text, const ParseOptions& options = {});

// Parses an existing file.
ParseOutcome parseFile(const std::string& path, const ParseOptions& options = {});

// The statement of the module's statement list that stands on `line`; null when none.
assembler::Instruction* statementOnLine(const assembler::Module& module, unsigned line);

// "<line>:<operation>" of every statement of the section, location counter by location
// counter ("<line>:<operation>@<loctr>" for statements of a counter other than the first).
std::vector<std::string> sectionContents(assembler::Module& module, const std::string& sectionName);

// Names of the module's sections in creation order, each with its kind: "PGM1/C", "W/D", "!X/M".
std::vector<std::string> sectionNames(assembler::Module& module);

// Lines of the error handler's report that were added since the last call.
std::vector<std::string> newErrorReportLines();

// Frees the nodes of the parses after every test (unless an error entry may refer to them).
class ParseTest : public testing::Test {
protected:
    void SetUp() override { newErrorReportLines(); }
    void TearDown() override;
};

} // namespace tavix::test
