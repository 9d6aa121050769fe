// Commands that would change a VSAM cluster while a program has it open for
// output: KSHOLD (tests/vm_vsam/programs) opens JOB.KSDS, PUTs record 060 and
// waits on its WTOR; tavixds load and delete are refused meanwhile, and the
// record the program was told is written is there after it ends.
#include <memory>

#include "DataSetStep.h"
#include "HostileInput.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kLoaded = "010 ALPHA\n020 BRAVO\n";

RunResult tavixds(const fs::path& dir, const std::vector<std::string>& args) {
    RunOptions options;
    options.workDir = dir;
    options.env = {{"TAVIX_DSROOT", (dir / "root").string()}};
    return runProgram(builtProgram("tavixds"), args, options);
}

// The program holding the cluster, from the set-up to the check.
struct Holder {
    std::unique_ptr<DataSetStep> step;
    std::unique_ptr<BackgroundRun> run;
};

// tavixds <args> while KSHOLD holds JOB.KSDS (20-byte records, key 3 bytes at 0).
HostileCase whileHeld(std::string name, std::vector<std::string> args) {
    const auto holder = std::make_shared<Holder>();
    HostileCase c{.name = std::move(name), .tool = "tavixds", .args = std::move(args),
                  .files = {{"new.txt", "090 NEW\n"}, {"loaded.txt", kLoaded}}, .status = 255,
                  .message = "tavixds: JOB.KSDS is locked: in use by another process"};
    c.env = {{"TAVIX_DSROOT", "{dir}/root"}};
    c.setUp = [holder](const fs::path& dir) {
        ASSERT_EQ(tavixds(dir, {"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"})
                      .status,
                  0);
        ASSERT_EQ(tavixds(dir, {"load", "JOB.KSDS", (dir / "loaded.txt").string()}).status, 0);
        holder->step = std::make_unique<DataSetStep>("KSHOLD");
        holder->run = holder->step->start({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}}, {{"TAVIX_DSROOT", (dir / "root").string()}});
        ASSERT_TRUE(holder->run->waitForOutput("HELD", 60));
    };
    c.check = [holder](const fs::path& dir) {
        const RunResult ended = holder->run->finish("GO\n");
        EXPECT_NE(ended.out.find("RC=0\n"), std::string::npos) << ended.out << ended.err;
        holder->run.reset();
        holder->step.reset();
        const std::string unloaded = (dir / "unloaded.txt").string();
        ASSERT_EQ(tavixds(dir, {"unload", "JOB.KSDS", unloaded}).status, 0);
        EXPECT_EQ(readFile(unloaded), kLoaded + fixedRecord("060 HELD", 20) + "\n");
    };
    return c;
}

const std::vector<HostileCase> kLockCases = {
    whileHeld("LoadOfAClusterAProgramHoldsIsRefused", {"load", "JOB.KSDS", "{dir}/new.txt"}),
    whileHeld("DeleteOfAClusterAProgramHoldsIsRefused", {"delete", "JOB.KSDS"}),
};

} // namespace

TAVIX_HOSTILE_CASES(Lock, kLockCases);

} // namespace tavix::test
