// tavix --list, run as a user runs it.
#include <gtest/gtest.h>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

using namespace tavix::test;

TEST(DriverList, PrintsInstructionsAndSvcsWithoutAnyFile) {
    TempDir dir;
    RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_HOME"] = std::nullopt;
    RunResult run = runProgram(builtProgram("tavix"), {"--list"}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("SUPPORTED MACHINE & ASSEMBLER INSTRUCTION (364)\nA\nACONTROL\n", 0), 0u);
    EXPECT_NE(run.out.find("\nZAP\n\nSUPPORTED SVC (28)\n"
                           "1,4,5,6,8,9,10,11,13,14,18,19,20,21,22,24,26,29,35,40,47,48,51,56,64,68,99,120,\n"),
              std::string::npos);
}
