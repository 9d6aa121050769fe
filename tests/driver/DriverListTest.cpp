// tavix --list, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "StandIns.h"

using namespace tavix::test;

namespace {

// The empty line that closes the section is part of the text, so what follows this prefix starts
// directly at the next heading.
const char* const copybookList = "SUPPORTED COPYBOOK (4)\nDFHAID\nDFHBMSCA\nDFHEIBLK\nDFHGDEFS\n\n";
const char* const instructionHead = "SUPPORTED MACHINE & ASSEMBLER INSTRUCTION (364)\nA\nACONTROL\n";
// Starts with a newline so that ZAP must be a whole line and the last instruction. The 28 numbers
// end with a comma and a newline.
const char* const listTail = "\nZAP\n\nSUPPORTED SVC (28)\n"
                             "1,4,5,6,8,9,10,11,13,14,18,19,20,21,22,24,26,29,35,40,47,48,51,56,64,68,99,120,\n";

// The built-in macros (in the table's own order), the built-in copybooks,
// then the instructions: what follows the copybooks is returned.
std::string afterBuiltIns(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "SUPPORTED MACRO (15)");
    std::set<std::string> macros;
    // The count is tested before getline, so the line after the fifteenth macro stays unread for
    // the empty-line check. The set ignores order, and a repeated name would leave it one short of
    // the expected names.
    for (int i = 0; i < 15 && std::getline(lines, line); ++i)
        macros.insert(line);
    const std::set<std::string> expected{"AMODESW", "ASMDREG",  "DCBE",     "DFHAFCD",  "DFHCSADS",
                                         "DFHEIEND", "DFHEIENT", "DFHEIRET", "DFHEISTG", "DFHEJECT",
                                         "DFHSYS",   "SPLEVEL",  "SYSSTATE", "TIMEUSED", "YREGS"};
    EXPECT_EQ(macros, expected);
    std::getline(lines, line);
    EXPECT_EQ(line, "");
    // Stream buffer iterators keep blanks and newlines, which the exact prefix comparison needs.
    std::string rest(std::istreambuf_iterator<char>(lines), {});
    EXPECT_EQ(rest.rfind(copybookList, 0), 0u) << rest.substr(0, 80);
    // A failed EXPECT does not stop the function; min keeps substr within range when the output is
    // shorter than the copybook list.
    return rest.substr(std::min(rest.size(), std::string(copybookList).size()));
}

TEST(DriverList, PrintsBuiltInsInstructionsAndSvcsWithoutAnyFile) {
    TempDir dir;
    RunOptions options;
    options.workDir = dir.path();
    // Without TAVIX_HOME a compile ends with 255, but the list needs no home.
    options.env["TAVIX_HOME"] = std::nullopt;
    RunResult run = runProgram(builtProgram("tavix"), {"--list"}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(afterBuiltIns(run.out).rfind(instructionHead, 0), 0u);
    EXPECT_GE(run.out.size(), std::string(listTail).size());
    EXPECT_EQ(run.out.substr(run.out.size() - std::string(listTail).size()), listTail);
    EXPECT_EQ(run.err, "");
}

// Words after --list are not examined, words before it are read but nothing runs.
TEST(DriverList, EndsTheRunWhereverItStands) {
    StandInHome home;
    // The last -o has no name after it and would end the run with 255 if it were examined. Status
    // 0 shows that reading stopped at --list.
    const RunResult before = home.run({"-o", "n", "x.asm", "--list", "-o"});
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(afterBuiltIns(before.out).rfind(instructionHead, 0), 0u);
    EXPECT_EQ(home.calls(), "");
}

} // namespace
