// Sources assembled by tavixa and run in the virtual machine (vm_runner).
#include <gtest/gtest.h>

#include <string>

#include "AssemblerRun.h"

namespace tavix::test {
namespace {

// vm_runner PROGRAM ENTRY with the directory as STEPLIB and no logging.
RunResult runInVm(const TempDir& dir, const std::string& program, const std::string& entry) {
    RunOptions options;
    options.env = {{"STEPLIB", dir.path().string()}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt}};
    options.timeoutSeconds = 60;
    return runProgram(builtProgram("vm_runner"), {program, entry}, options);
}

// A control section after one of odd length starts on a doubleword, so the V-constant
// that names it points at its first instruction.
TEST(TavixaProgramRun, ControlSectionAfterAnOddOneIsCalledThroughItsVConstant) {
    TempDir dir;
    const Assembly a = assemble(dir, "TWOSECT", readFile(fixture("asm_program/TWOSECT.asmi")));
    ASSERT_EQ(a.run.status, 0) << a.run.out << a.run.err;
    const RunResult run = runInVm(dir, "TWOSECT", "MAIN");
    EXPECT_EQ(run.status, 42) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=42\n"), std::string::npos) << run.out << run.err;
}

} // namespace
} // namespace tavix::test
