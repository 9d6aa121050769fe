// programs/SYSRUN.asm through tavixpp, tavixa and vm_runner: YREGS names, AMODESW
// into 31-bit mode by value and back to 24-bit mode by register (each checked with
// BSM 2,0), then TIMEUSED through its PC.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PreprocessorRun.h"
#include "support/TavixaRun.h"
#include "support/TempDir.h"
#include "support/VmRunnerRun.h"

namespace {

TEST(ServiceMacroRun, SwitchesModesAndReachesTheUsedTimeService) {
    tavix::test::TempDir dir;
    dir.write("SYSRUN.asm", tavix::test::readFile(std::filesystem::path(TAVIX_BUILTIN_PROGRAMS) / "SYSRUN.asm"));
    tavix::test::RunOptions options;
    options.workDir = dir.path();
    const tavix::test::RunResult pre = pretest::runTavixpp({"-i", "SYSRUN.asm"}, options);
    ASSERT_EQ(pre.status, 0) << pre.err;
    const tavix::test::RunResult assembly =
        tavix::test::runTavixa({"-i", "SYSRUN.asmi", "-o", "SYSRUN.asmo"}, dir.path());
    ASSERT_EQ(assembly.status, 0) << assembly.out << assembly.err;

    // A failed mode check returns RC=8; the used-time routine returns to the program.
    const tavix::test::RunResult run = tavix::test::runVmRunner(dir.path().string(), {"SYSRUN"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "RC=0\n");
}

} // namespace
