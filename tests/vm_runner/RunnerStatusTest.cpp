// vm_runner ends with the program's return code as its exit status, cut to
// 0..255 as a shell cuts it; an abend ends it with the abend's status.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/VmRunnerRun.h"

namespace tavix::test {
namespace {

struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out; // a part of the output
};

TEST(VmRunnerStatus, IsTheReturnCodeOfTheProgram) {
    const StatusCase cases[] = {
        {"return code 0", {"RETPARM", "--param-hex", "00000000"}, 0, "RC=0\n"},
        {"return code 10", {"RETPARM", "--param-hex", "0000000A"}, 10, "RC=10\n"},
        {"return code 300: its low 8 bits", {"RETPARM", "--param-hex", "0000012C"}, 300 - 256, "RC=300\n"},
        {"return code 256 looks like success, as in a shell", {"RETPARM", "--param-hex", "00000100"}, 0, "RC=256\n"},
        {"negative return code -1", {"RETPARM", "--param-hex", "FFFFFFFF"}, 255, "RC=-1\n"},
        {"the last of several runs", {"RETPARM", "--param-hex", "00000007", "--runs", "2"}, 7, "RC=7\n"},
        {"an abend keeps its status", {"ABENDS"}, 1912 & 0xFF, "- ABEND=U1912\n"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runVmRunner(VM_RUNNER_OBJECT_DIR, c.args);
        EXPECT_EQ(run.signal, 0) << run.out << run.err;
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(c.out), std::string::npos) << run.out << run.err;
    }
}

// A run count below 1 would run nothing and look like success.
TEST(VmRunnerStatus, RunCountBelowOneIsAUsageError) {
    const StatusCase cases[] = {
        {"zero runs", {"RETPARM", "--param-hex", "00000000", "--runs", "0"}, 2,
         "vm_runner: --runs needs a count of at least 1, not 0\n"},
        {"negative runs", {"RETPARM", "--param-hex", "00000000", "--runs", "-1"}, 2,
         "vm_runner: --runs needs a count of at least 1, not -1\n"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runVmRunner(VM_RUNNER_OBJECT_DIR, c.args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(run.out.find("RC="), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.out), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace tavix::test
