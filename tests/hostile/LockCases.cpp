// Commands that would change a data set while a program has it open for
// output: KSHOLD (tests/vm_vsam/programs) opens JOB.KSDS and PUTs record 060,
// PSHOLD opens the member JOB.PDS(MEM), or JOB.PS by a hard link to its file
// made outside the data-set root, and PUTs one record; each then waits on
// its WTOR. tavixds load and delete are refused meanwhile, also when the lock
// files were removed under the holder; unload and print read beside it as a
// reading step would, what is committed; and what the program was told is
// written is there after it ends.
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

// A program holding a data set open for output, and the data set.
struct Holding {
    std::string program;
    std::string dd;                           // DD name: DSN=...,DISP=OLD
    std::string dataSet;                      // as the DD and tavixds name it
    std::vector<std::string> define;          // tavixds define arguments
    std::string afterwards;                   // its records unloaded once the program ended
                                              // (by its path: the file's first bytes)
    bool byHostPath = false;                  // the DD names a link to the data set's file instead

    // The host path of the link (outside the root, where a step's host path may write).
    static fs::path link(const fs::path& dir) { return dir / "linked.ps"; }
    std::map<std::string, std::string> dds(const fs::path& dir) const {
        return {{dd, byHostPath ? link(dir).string() : "DSN=" + dataSet + ",DISP=OLD"}};
    }
};

const Holding kCluster = {"KSHOLD", "KSDS", "JOB.KSDS",
                          {"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"},
                          kLoaded + fixedRecord("060 HELD", 20) + "\n"};
// The step's CLOSE replaces the member that was loaded.
const Holding kMember = {"PSHOLD", "OUT", "JOB.PDS(MEM)",
                         {"define", "JOB.PDS", "--po", "--recfm", "FB", "--lrecl", "20"},
                         fixedRecord("HELD RECORD", 20) + "\n"};
// A sequential data set's file named by a second name, a hard link.
const Holding kHostPath = {"PSHOLD", "OUT", "JOB.PS", {"define", "JOB.PS", "--ps", "--recfm", "FB", "--lrecl", "20"},
                           "HELD RECORD", true};

// The program holding the data set, from the set-up to the check.
struct Holder {
    std::unique_ptr<DataSetStep> step;
    std::unique_ptr<BackgroundRun> run;
};

void removeLockFiles(const fs::path& dir) {
    for (const auto& file : fs::directory_iterator(dir / "root" / "locks")) fs::remove(file.path());
}

// tavixds <args> while the program holds the data set; with `lockFilesRemoved`
// the lock files are gone before, and a second writer is refused too.
HostileCase whileHeld(std::string name, const Holding& holding, std::vector<std::string> args,
                      const std::string& refused, bool lockFilesRemoved = false) {
    const auto holder = std::make_shared<Holder>();
    HostileCase c{.name = std::move(name), .tool = "tavixds", .args = std::move(args),
                  .files = {{"new.txt", "090 NEW\n"}, {"loaded.txt", kLoaded}}, .status = 255,
                  .message = "tavixds: " + refused + " is locked: in use by another process"};
    c.env = {{"TAVIX_DSROOT", "{dir}/root"}};
    c.setUp = [holder, holding, lockFilesRemoved](const fs::path& dir) {
        ASSERT_EQ(tavixds(dir, holding.define).status, 0);
        ASSERT_EQ(tavixds(dir, {"load", holding.dataSet, (dir / "loaded.txt").string()}).status, 0);
        if (holding.byHostPath) fs::create_hard_link(dir / "root/volumes/TAVIX1" / holding.dataSet, Holding::link(dir));
        holder->step = std::make_unique<DataSetStep>(holding.program);
        holder->run = holder->step->start(holding.dds(dir), {{"TAVIX_DSROOT", (dir / "root").string()}});
        ASSERT_TRUE(holder->run->waitForOutput("HELD", 60));
        if (lockFilesRemoved) removeLockFiles(dir);
    };
    c.check = [holder, holding, lockFilesRemoved](const fs::path& dir) {
        if (lockFilesRemoved) {
            const DataSetStep second(holding.program);
            const RunResult run = second.run(holding.dds(dir), {}, {{"TAVIX_DSROOT", (dir / "root").string()}});
            EXPECT_NE(run.out.find("RC=16\n"), std::string::npos) << run.out << run.err;
        }
        const RunResult ended = holder->run->finish("GO\n");
        EXPECT_NE(ended.out.find("RC=0\n"), std::string::npos) << ended.out << ended.err;
        holder->run.reset();
        holder->step.reset();
        if (holding.byHostPath) {
            // The host file's record: as the program wrote it, the loaded records gone.
            EXPECT_EQ(readFile(Holding::link(dir)).rfind(holding.afterwards, 0), 0u);
            return;
        }
        const std::string unloaded = (dir / "unloaded.txt").string();
        const RunResult unload = tavixds(dir, {"unload", holding.dataSet, unloaded});
        ASSERT_EQ(unload.status, 0) << unload.err;
        EXPECT_EQ(readFile(unloaded), holding.afterwards);
    };
    return c;
}

// tavixds <args> while the program holds the data set: it goes ahead, saying
// `message`, and out.txt then holds `output` (nothing when it is not made).
HostileCase readWhileHeld(std::string name, const Holding& holding, std::vector<std::string> args,
                          const std::string& message, const std::string& output) {
    HostileCase c = whileHeld(std::move(name), holding, std::move(args), "");
    c.status = 0;
    c.message = message;
    c.check = [output, afterwards = c.check](const fs::path& dir) {
        EXPECT_EQ(fs::exists(dir / "out.txt") ? readFile(dir / "out.txt") : "", output);
        afterwards(dir);
    };
    return c;
}

// The loaded records of a member (FB 20), unloaded.
const std::string kLoadedMember = fixedRecord("010 ALPHA", 20) + "\n" + fixedRecord("020 BRAVO", 20) + "\n";

const std::vector<HostileCase> kLockCases = {
    whileHeld("LoadOfAClusterAProgramHoldsIsRefused", kCluster, {"load", "JOB.KSDS", "{dir}/new.txt"}, "JOB.KSDS"),
    whileHeld("DeleteOfAClusterAProgramHoldsIsRefused", kCluster, {"delete", "JOB.KSDS"}, "JOB.KSDS"),
    // Each request of the cluster's writer is committed when it returns: its record is read too.
    readWhileHeld("UnloadOfAClusterAProgramHoldsReadsItsRecords", kCluster, {"unload", "JOB.KSDS", "{dir}/out.txt"}, "",
                  kCluster.afterwards),
    whileHeld("LoadOfAHeldClusterIsRefusedWhenTheLockFilesAreGone", kCluster, {"load", "JOB.KSDS", "{dir}/new.txt"},
              "JOB.KSDS", true),
    whileHeld("LoadOfAMemberAProgramHoldsIsRefused", kMember, {"load", "JOB.PDS(MEM)", "{dir}/new.txt"},
              "JOB.PDS(MEM)"),
    readWhileHeld("UnloadOfAMemberAProgramHoldsReadsItsCommittedRecords", kMember,
                  {"unload", "JOB.PDS(MEM)", "{dir}/out.txt"}, "", kLoadedMember),
    readWhileHeld("PrintOfAMemberAProgramHoldsShowsItsCommittedRecords", kMember, {"print", "JOB.PDS(MEM)"},
                  "       2 |020 BRAVO           |", ""),
    whileHeld("DeleteOfAPartitionedDataSetWhoseMemberAProgramHoldsIsRefused", kMember, {"delete", "JOB.PDS"},
              "JOB.PDS"),
    whileHeld("LoadOfAHeldMemberIsRefusedWhenTheLockFilesAreGone", kMember, {"load", "JOB.PDS(MEM)", "{dir}/new.txt"},
              "JOB.PDS(MEM)", true),
    whileHeld("LoadOfADataSetAProgramHoldsByItsPathIsRefused", kHostPath, {"load", "JOB.PS", "{dir}/new.txt"},
              "JOB.PS"),
    whileHeld("LoadOfADataSetHeldByItsPathIsRefusedWhenTheLockFilesAreGone", kHostPath,
              {"load", "JOB.PS", "{dir}/new.txt"}, "JOB.PS", true),
};

} // namespace

TAVIX_HOSTILE_CASES(Lock, kLockCases);

} // namespace tavix::test
