// tavix --list, run as a user runs it.
#include <gtest/gtest.h>

#include "StandIns.h"

using namespace tavix::test;

namespace {

const char* const listHead = "SUPPORTED MACHINE & ASSEMBLER INSTRUCTION (364)\nA\nACONTROL\n";
const char* const listTail = "\nZAP\n\nSUPPORTED SVC (28)\n"
                             "1,4,5,6,8,9,10,11,13,14,18,19,20,21,22,24,26,29,35,40,47,48,51,56,64,68,99,120,\n";

TEST(DriverList, PrintsInstructionsAndSvcsWithoutAnyFile) {
    TempDir dir;
    RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_HOME"] = std::nullopt;
    RunResult run = runProgram(builtProgram("tavix"), {"--list"}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(listHead, 0), 0u);
    EXPECT_GE(run.out.size(), std::string(listTail).size());
    EXPECT_EQ(run.out.substr(run.out.size() - std::string(listTail).size()), listTail);
    EXPECT_EQ(run.err, "");
}

// Words after --list are not examined, words before it are read but nothing runs.
TEST(DriverList, EndsTheRunWhereverItStands) {
    StandInHome home;
    const RunResult before = home.run({"-o", "n", "x.asm", "--list", "-o"});
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(before.out.rfind(listHead, 0), 0u);
    EXPECT_EQ(home.calls(), "");
}

} // namespace
