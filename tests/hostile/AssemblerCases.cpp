// Assembler sources that tavixa must refuse naming the file and line, and object files whose
// names the loader must refuse rather than cut.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "HostileInput.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// An intermediate source of one control section PGM holding the statement.
std::string programWith(const std::string& statement)
{
    return "PGM         CSECT\n" + statement + "\n            END\n";
}

void expectNoObject(const fs::path& dir)
{
    EXPECT_FALSE(fs::exists(dir / "PGM.asmo")) << "an object file was written";
}

HostileCase refusedSource(const std::string& name, const std::string& statement, const std::string& message)
{
    return {.name = name,
            .tool = "tavixa",
            .args = {"-i", "PGM.asmi", "-o", "PGM.asmo"},
            .files = {{"PGM.asmi", programWith(statement)}},
            .status = 255,
            .message = message,
            .check = expectNoObject};
}

void assembleIn(const fs::path& dir, const std::string& name)
{
    RunOptions options;
    options.workDir = dir;
    const RunResult run = runProgram(builtProgram("tavixa"), {"-i", name + ".asmi", "-o", name + ".asmo"}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
}

// Sets the name-length byte of the first record of `kind` (1: external symbol, 2: entry)
// in an object file to `length`, as an assembler that cut nothing would have left it.
void setNameLength(const fs::path& object, int kind, char length)
{
    std::fstream file(object, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + 80 <= bytes.size(); at += 80) {
        if (bytes[at] == kind) {
            file.seekp(static_cast<std::streamoff>(at + 2));
            file.put(length);
            return;
        }
    }
    throw std::runtime_error("no record of kind " + std::to_string(kind) + " in " + object.string());
}

// MAIN calls ABCDEFGHIJKLMNOPQR (18 characters, the longest name an object file holds),
// which exists and returns 7. Its object file is edited so that a record claims one
// character more than its field holds: loaded as it stands, it would name that program.
constexpr const char* longestName = "ABCDEFGHIJKLMNOPQR";

HostileCase cutNameInObject(const std::string& name, int kind, const std::string& message)
{
    const std::string caller = "MAIN        CSECT\n"
                               "            USING     MAIN,15\n"
                               "            L         15,=V(" + std::string(longestName) + ")\n"
                               "            BR        15\n"
                               "            END\n";
    const std::string callee = std::string(longestName) + " CSECT\n"
                               "            LA        15,7\n"
                               "            BR        14\n"
                               "            END\n";
    return {.name = name,
            .tool = "vm_runner",
            .args = {"MAIN", "MAIN"},
            .files = {{"MAIN.asmi", caller}, {std::string(longestName) + ".asmi", callee}},
            .status = 255,
            .message = message,
            .env = {{"STEPLIB", "{dir}"}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt}},
            .setUp =
                [kind](const fs::path& dir) {
                    assembleIn(dir, "MAIN");
                    assembleIn(dir, longestName);
                    setNameLength(dir / "MAIN.asmo", kind, 19);
                }};
}

const std::vector<HostileCase> assemblerCases = {
    refusedSource("AssemblerHexadecimalConstantWithNonDigit", "            DC        X'40 2G'",
                  "PGM.asmi: line 2: TAVIXE2002"),
    refusedSource("AssemblerBinaryConstantWithNonDigit", "            DC        B'1010 2'",
                  "'2' IN NOMINAL VALUE '10102' IS NOT ALLOWED: BINARY DIGITS EXPECTED"),
    refusedSource("AssemblerFixedPointConstantWithLetter", "            DC        F'1 O00'",
                  "'O' IN NOMINAL VALUE '1O00' IS NOT ALLOWED: A DECIMAL NUMBER EXPECTED"),
    refusedSource("AssemblerZonedConstantWithLetter", "            DC        Z'1.5X'", "PGM.asmi: line 2: TAVIXE2011"),
    refusedSource("AssemblerVConstantNameTooLong", "            L         15,=V(ABCDEFGHIJKLMNOPQRS)",
                  "EXTERNAL SYMBOL ABCDEFGHIJKLMNOPQRS IS LONGER THAN 18 CHARACTERS"),
    refusedSource("AssemblerExtrnNameTooLong", "            EXTRN     ABCDEFGHIJKLMNOPQRS",
                  "EXTERNAL SYMBOL ABCDEFGHIJKLMNOPQRS IS LONGER THAN 18 CHARACTERS"),
    refusedSource("AssemblerEntryNameTooLong",
                  "            ENTRY     ABCDEFGHIJKLMNOPQRS\nABCDEFGHIJKLMNOPQRS BR 14",
                  "EXTERNAL SYMBOL ABCDEFGHIJKLMNOPQRS IS LONGER THAN 18 CHARACTERS"),
    refusedSource("AssemblerSyntaxErrorNamesTheFile", "            DC        F",
                  "PGM.asmi:3.1 : syntax error, unexpected NEW_LINE"),
    refusedSource("AssemblerSectionNameTooLong", "ABCDEFGHIJKLMNOPQRS CSECT",
                  "PGM.asmi: line 2: TAVIXE2002"),
    cutNameInObject("LoaderExternalNameLongerThanItsField", 1,
                    "EXTERNAL NAME ABCDEFGHIJKLMNOPQR... OF 19 CHARACTERS IS LONGER THAN 18"),
    cutNameInObject("LoaderEntryNameLongerThanItsField", 2,
                    "ENTRY NAME MAIN... OF 19 CHARACTERS IS LONGER THAN 18"),
};

} // namespace

TAVIX_HOSTILE_CASES(Assembler, assemblerCases);

} // namespace tavix::test
