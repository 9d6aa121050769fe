// What deciding whether a file is a data set's costs a step (bin/vm_runner), by the number of
// data sets in the root.
//
// console_lines: a step puts 100,000 console lines, once to standard output and once to
// TAVIX_CONSOLE, a file with a second name (a hard link), in a root of 5,000 data sets and a
// partitioned one of 2,000 members. Counters: the median CPU milliseconds of each step and
// their ratio (goal: within 1.5).
//
// output_identity/N: a step opens a host file outside the root, with a second name (a hard
// link), for extension 50 times (OPEN, CLOSE), once in an empty root and once in a root of N
// data sets (5,000 with a partitioned one of 2,000 members; 1,000,000 data sets' files).
// Counters: the median CPU milliseconds of each step and their ratio (goal: within 1.3).
//
// Each timed iteration is one step of each kind; its time is the steps' CPU time (user and
// system, from the children's usage). The folders lie in /dev/shm, or $TAVIX_BENCH_DIR.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ChildRun.h"
#include "StepComparison.h"

namespace {

using tavix::bench::childrenCpuSeconds;
using tavix::bench::compareSteps;
using tavix::bench::runChild;
using tavix::bench::WorkDir;

constexpr int kDataSets = 5000;
constexpr int kMembers = 2000;
constexpr int kManyDataSets = 1000000;

const char* const kConsoleSource = R"(LINES    CSECT
         SAVE  (14,12)
         LR    12,15
         USING LINES,12
         L     11,=F'100000'
NEXT     WTO   'A CONSOLE LINE'
         BCT   11,NEXT
         RETURN (14,12),RC=0
         END
)";

const char* const kOpenSource = R"(OPENS    CSECT
         SAVE  (14,12)
         LR    12,15
         USING OPENS,12
         LA    11,50
NEXT     OPEN  (LOG,(EXTEND))
         LTR   15,15
         BNZ   FAIL
         CLOSE (LOG)
         BCT   11,NEXT
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
LOG      DCB   DDNAME=LOG,DSORG=PS,MACRF=(PM)
         END
)";

// A step's directory: `program` compiled, host.log (with a second name, host.link) beside
// it, and `dataSets` data sets' files (made as files alone: a check reads none of them) and
// a partitioned data set of `members` members in the root's volume folder; null (with the
// cause in `error`) when it cannot be made.
std::unique_ptr<WorkDir> stepDir(const std::string& program, const char* source, int dataSets, int members,
                                 std::string& error) {
    auto dir = std::make_unique<WorkDir>("tavix_identity_bench_");
    if (!dir->ok() || !dir->compile(program, source, TAVIX_BIN_DIR, TAVIX_MACLIB_DIR)) {
        error = "cannot prepare the step: " + (dir->ok() ? dir->log().substr(0, 2000) : "no directory");
        return nullptr;
    }
    const std::string volume = dir->root() + "/volumes/TAVIX1";
    std::error_code failed;
    std::filesystem::create_directories(volume + "/BENCH.PDS", failed);
    bool made = !failed && std::ofstream(dir->path() + "/host.log").good() &&
                ::link((dir->path() + "/host.log").c_str(), (dir->path() + "/host.link").c_str()) == 0;
    for (int n = 0; made && n < dataSets + members; ++n) {
        const std::string file = n < dataSets ? volume + "/BENCH.D" + std::to_string(n)
                                              : volume + "/BENCH.PDS/M" + std::to_string(n);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = fd >= 0 && ::close(fd) == 0;
    }
    if (!made) {
        error = "cannot make the files of the root";
        return nullptr;
    }
    return dir;
}

// Runs `program` in `dir` with `env`: its CPU seconds, or a negative number when it failed.
double stepCpuSeconds(const WorkDir& dir, const std::string& program, std::map<std::string, std::string> env) {
    env.insert({{"STEPLIB", dir.path()}, {"TAVIX_DSROOT", dir.root()}});
    const double before = childrenCpuSeconds();
    const bool ok = runChild({std::string(TAVIX_BIN_DIR) + "/vm_runner", program}, dir.path(), env).ok;
    return ok ? childrenCpuSeconds() - before : -1;
}

void BM_console_lines(benchmark::State& state) {
    std::string error;
    const std::unique_ptr<WorkDir> dir = stepDir("LINES", kConsoleSource, kDataSets, kMembers, error);
    if (!dir) {
        state.SkipWithError(error.c_str());
        return;
    }
    const WorkDir& step = *dir;
    compareSteps(
        state, "stdout", [&] { return stepCpuSeconds(step, "LINES", {}); }, "console",
        [&] { return stepCpuSeconds(step, "LINES", {{"TAVIX_CONSOLE", step.path() + "/host.log"}}); },
        [&] { return step.log(); });
    state.counters["data_sets"] = kDataSets;
    state.counters["members"] = kMembers;
}
BENCHMARK(BM_console_lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_output_identity(benchmark::State& state) {
    const int dataSets = static_cast<int>(state.range(0));
    const int members = dataSets == kDataSets ? kMembers : 0;
    std::string error;
    const std::unique_ptr<WorkDir> empty = stepDir("OPENS", kOpenSource, 0, 0, error);
    const std::unique_ptr<WorkDir> full = empty ? stepDir("OPENS", kOpenSource, dataSets, members, error) : nullptr;
    if (!full) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto run = [](const WorkDir& dir) {
        return stepCpuSeconds(dir, "OPENS", {{"DD_LOG", dir.path() + "/host.log"}});
    };
    compareSteps(
        state, "empty", [&] { return run(*empty); }, "full", [&] { return run(*full); },
        [&] { return empty->log() + full->log(); });
    state.counters["data_sets"] = dataSets;
    state.counters["members"] = members;
}
BENCHMARK(BM_output_identity)
    ->Arg(kDataSets)
    ->Arg(kManyDataSets)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

BENCHMARK_MAIN();
