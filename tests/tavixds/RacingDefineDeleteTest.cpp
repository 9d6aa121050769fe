// Many tavixds processes define and delete one name at once: every command
// ends with an ordinary answer, and no catalog entry or data is left without
// the other.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace {

using namespace tavix::test;

// Eight workers with six rounds each issue 96 commands on one name. Workers 1, 3, 5 and 7 define a
// KSDS and the others a sequential data set, so both kinds of storage meet in the race.
constexpr int kWorkers = 8;
constexpr int kRounds = 6;

// Worker $1 defines and deletes RACE.DS $2 times, as a KSDS when $1 is odd,
// else as a sequential data set.
const char* const kWorker =
    "t=$TAVIXDS; i=0\n"
    "if [ $(($1 % 2)) -eq 1 ]; then kind='--ksds --keylen 4 --keyoff 0'; else kind='--ps --recfm FB'; fi\n"
    "while [ $i -lt $2 ]; do\n"
    "  $t define RACE.DS $kind --lrecl 20\n"
    "  $t delete RACE.DS\n"
    "  i=$((i + 1))\n"
    "done\n";

// Empty text gives no lines, so a worker that met no conflict passes the check of its messages.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class RacingDefineDelete : public ::testing::Test {
protected:
    RunResult run(const std::string& program, const std::vector<std::string>& args) {
        RunOptions options;
        options.workDir = work_.path();
        options.env["TAVIX_DSROOT"] = root();
        // The worker script starts the program through this variable; the time limit below covers
        // the whole race, which is a single shell run.
        options.env["TAVIXDS"] = builtProgram("tavixds");
        options.timeoutSeconds = 300;
        return runProgram(program, args, options);
    }
    std::string root() const { return (work_.path() / "root").string(); }
    std::filesystem::path volume() const { return work_.path() / "root/volumes/TAVIX1"; }

    TempDir work_;
};

TEST_F(RacingDefineDelete, LeavesNoOrphanAndGivesOrdinaryAnswers) {
    work_.write("worker.sh", kWorker);
    std::string script;
    for (int worker = 0; worker < kWorkers; ++worker) {
        const std::string n = std::to_string(worker);
        // Each worker writes to files of its own, so that its answers can be judged apart, and
        // runs in the background beside the others.
        script += "sh worker.sh " + n + " " + std::to_string(kRounds) + " >out." + n + " 2>err." + n + " &\n";
    }
    script += "wait\n";
    const RunResult race = run("/bin/sh", {"-c", script});
    // A wait without operands ends with 0 whatever the workers returned, so this shows just that
    // the script ran; the workers are judged by their output.
    ASSERT_EQ(race.status, 0) << race.err;

    const std::set<std::string> ordinary = {
        "tavixds: RACE.DS is cataloged already",
        "tavixds: RACE.DS is not cataloged",
        "tavixds: RACE.DS is locked: in use by another process",  // two deletes at once
    };
    for (int worker = 0; worker < kWorkers; ++worker) {
        const std::string n = std::to_string(worker);
        SCOPED_TRACE("worker " + n);
        // Define and delete print nothing on success. A delete that found data without a catalog
        // entry would say so here and fail the test.
        EXPECT_EQ(work_.read("out." + n), "");
        for (const std::string& line : linesOf(work_.read("err." + n))) EXPECT_TRUE(ordinary.count(line)) << line;
    }

    const RunResult listed = run(builtProgram("tavixds"), {"list", "RACE.DS"});
    // The name is sought at the start of a line and up to its blank. Either outcome of the race is
    // allowed, as long as catalog and volume agree.
    const bool cataloged = listed.out.find("\nRACE.DS ") != std::string::npos;
    EXPECT_EQ(cataloged, std::filesystem::exists(volume() / "RACE.DS"));
    const RunResult deleted = run(builtProgram("tavixds"), {"delete", "RACE.DS"});
    EXPECT_EQ(deleted.status, cataloged ? 0 : 255) << deleted.err;
    // After the last delete the volume must be empty, which also covers files kept beside a data
    // set.
    EXPECT_EQ(namesIn(volume()), std::set<std::string>{});
}

} // namespace
