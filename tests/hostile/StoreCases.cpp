// Record stores and the catalog that are missing, emptied or cannot grow: a
// store truncated to 0 bytes or removed is an error for tavixds and for a
// program's OPEN (KSHOLD, tests/vm_vsam/programs), never a new empty data
// set; a load or define past the file-size limit names the cause.
#include <fstream>

#include "DataSetStep.h"
#include "HostileInput.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFileSizeLimit = {"/usr/bin/prlimit", "--fsize=65536"};
const std::vector<std::string> kDefineKsds = {"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0",
                                              "--lrecl", "100"};

RunResult tavixds(const fs::path& dir, const std::vector<std::string>& args) {
    RunOptions options;
    options.workDir = dir;
    options.env = {{"TAVIX_DSROOT", (dir / "root").string()}};
    return runProgram(builtProgram("tavixds"), args, options);
}

fs::path clusterFile(const fs::path& dir) { return dir / "root/volumes/TAVIX1/JOB.KSDS"; }

// JOB.KSDS defined and loaded with one record, then its store file emptied
// or removed.
std::function<void(const fs::path&)> brokenCluster(bool removed) {
    return [removed](const fs::path& dir) {
        std::ofstream(dir / "one.txt") << "001 ONE\n";
        ASSERT_EQ(tavixds(dir, kDefineKsds).status, 0);
        ASSERT_EQ(tavixds(dir, {"load", "JOB.KSDS", "one.txt"}).status, 0);
        if (removed)
            fs::remove(clusterFile(dir));
        else
            fs::resize_file(clusterFile(dir), 0);
    };
}

// A program's OPEN of the cluster fails with the cause, and the store is
// neither made nor filled.
std::function<void(const fs::path&)> openFails(bool removed, const std::string& cause) {
    return [removed, cause](const fs::path& dir) {
        const DataSetStep step("KSHOLD");
        const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}}, {}, {{"TAVIX_DSROOT", (dir / "root").string()}});
        EXPECT_NE(run.out.find("RC=16\n"), std::string::npos) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(cause), std::string::npos) << run.out << run.err;
        EXPECT_EQ(fs::exists(clusterFile(dir)), !removed);
        if (!removed) {
            EXPECT_EQ(fs::file_size(clusterFile(dir)), 0u);
        }
    };
}

// 900 records of 100 bytes: more than the limit lets a store hold.
std::string manyRecords() {
    std::string lines;
    for (int key = 100; key < 1000; ++key) lines += std::to_string(key) + std::string(97, 'X') + "\n";
    return lines;
}

const std::vector<HostileCase> kStoreCases = {
    {.name = "PrintOfAnEmptiedClusterIsAnError", .tool = "tavixds", .args = {"print", "JOB.KSDS"},
     .message = "JOB.KSDS: the file is empty (0 bytes), not a record store", .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .setUp = brokenCluster(false), .check = openFails(false, "the file is empty (0 bytes), not a record store")},
    {.name = "PrintOfARemovedClusterIsAnError", .tool = "tavixds", .args = {"print", "JOB.KSDS"},
     .message = "tavixds: JOB.KSDS: its data are missing", .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .setUp = brokenCluster(true), .check = openFails(true, "JOB.KSDS: No such file or directory")},
    // Past the file-size limit: 255 and the cause, the old records kept.
    {.name = "LoadOfAClusterPastTheFileSizeLimitNamesTheCause", .tool = "tavixds", .wrapper = kFileSizeLimit,
     .args = {"load", "JOB.KSDS", "many.txt"}, .files = {{"many.txt", manyRecords()}},
     .message = "File too large", .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .setUp =
         [](const fs::path& dir) {
             std::ofstream(dir / "one.txt") << "001 ONE\n";
             ASSERT_EQ(tavixds(dir, kDefineKsds).status, 0);
             ASSERT_EQ(tavixds(dir, {"load", "JOB.KSDS", "one.txt"}).status, 0);
         },
     .check =
         [](const fs::path& dir) {
             const RunResult printed = tavixds(dir, {"print", "JOB.KSDS"});
             EXPECT_EQ(printed.status, 0) << printed.err;
             EXPECT_EQ(printed.out.rfind("       1 |001 ONE|", 0), 0u) << printed.out;
             EXPECT_EQ(printed.out.find("       2 |"), std::string::npos) << printed.out;
         }},
    {.name = "DefinePastTheFileSizeLimitNamesTheCause", .tool = "tavixds",
     .wrapper = {"/usr/bin/prlimit", "--fsize=4096"}, .args = kDefineKsds, .message = "File too large",
     .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .setUp = [](const fs::path& dir) { ASSERT_EQ(tavixds(dir, {"list"}).status, 0); },
     .check =
         [](const fs::path& dir) {
             EXPECT_EQ(tavixds(dir, {"list", "JOB.KSDS"}).out.find("JOB.KSDS"), std::string::npos);
             EXPECT_FALSE(fs::exists(clusterFile(dir)));
         }},
};

} // namespace

TAVIX_HOSTILE_CASES(Store, kStoreCases);

} // namespace tavix::test
