// What the size of an output's folder costs a step.
//
// output_folder: a program compiled by bin/tavix and run by bin/vm_runner opens
// a cataloged FB 80 data set for output 50 times (OPEN, one PUT, CLOSE: each
// CLOSE commits), once in a volume folder holding nothing else and once in one
// holding 100,000 other files. Each timed iteration is one such step in each
// folder; the iteration time is the steps' CPU time (user and system, from the
// children's usage). Counters: the median CPU milliseconds of a step in each
// folder and their ratio (goal: within 1.3).
//
// output_folder_margin: what one more OPEN costs, the one look through the
// folder a step makes aside: in each folder a step of 250 OPENs and one of 50;
// the CPU of the 200 more. Counters: the medians in each folder and their ratio
// (goal: within 1.3).
//
// The folders lie in /dev/shm, or $TAVIX_BENCH_DIR: set it to a folder on the
// disk the data sets live on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "ChildRun.h"
#include "StepComparison.h"

namespace {

// OPENS<n>: opens DD OUT `n` times, putting one record each time.
std::string reopenSource(int opens) {
    const std::string name = "OPENS" + std::to_string(opens);
    return name + std::string(9 - name.size(), ' ') + "CSECT\n" + R"(         SAVE  (14,12)
         LR    12,15
         USING )" + name + R"(,12
         LA    11,)" + std::to_string(opens) +
           R"(
AGAIN    OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC
         CLOSE (OUTDCB)
         BCT   11,AGAIN
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC      DC    CL80'RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
)";
}

constexpr int kOpens = 50;
constexpr int kMoreOpens = 250;

using tavix::bench::childrenCpuSeconds;
using tavix::bench::compareSteps;
using tavix::bench::runChild;
using tavix::bench::WorkDir;

constexpr int kOtherFiles = 100000;

// A step's directory: the programs compiled, BENCH.OUT defined, and `others`
// empty files beside it in its volume folder; null (with the cause in `error`)
// when it cannot be made.
std::unique_ptr<WorkDir> stepDir(int others, std::string& error) {
    auto dir = std::make_unique<WorkDir>("tavix_output_folder_bench_");
    const std::string bin = TAVIX_BIN_DIR;
    if (!dir->ok() || !dir->compile("OPENS" + std::to_string(kOpens), reopenSource(kOpens), bin, TAVIX_MACLIB_DIR) ||
        !dir->compile("OPENS" + std::to_string(kMoreOpens), reopenSource(kMoreOpens), bin, TAVIX_MACLIB_DIR) ||
        !runChild({bin + "/tavixds", "define", "BENCH.OUT", "--ps", "--recfm", "FB", "--lrecl", "80"}, dir->path(),
                  {{"TAVIX_DSROOT", dir->root()}})
             .ok) {
        error = "cannot prepare the step: " + (dir->ok() ? dir->log().substr(0, 2000) : "no directory");
        return nullptr;
    }
    const std::string volume = dir->root() + "/volumes/TAVIX1/";
    for (int n = 0; n < others; ++n) {
        if (!std::ofstream(volume + "OTHER.F" + std::to_string(n))) {
            error = "cannot make the files of the folder";
            return nullptr;
        }
    }
    return dir;
}

// Runs the step of `opens` OPENs in `dir`: its CPU seconds, or a negative number when it failed.
double stepCpuSeconds(const WorkDir& dir, int opens = kOpens) {
    const double before = childrenCpuSeconds();
    const bool ok = runChild({std::string(TAVIX_BIN_DIR) + "/vm_runner", "OPENS" + std::to_string(opens)}, dir.path(),
                             {{"STEPLIB", dir.path()}, {"TAVIX_DSROOT", dir.root()},
                              {"DD_OUT", "DSN=BENCH.OUT,DISP=OLD"}})
                        .ok;
    return ok ? childrenCpuSeconds() - before : -1;
}

void BM_output_folder(benchmark::State& state) {
    std::string error;
    const std::unique_ptr<WorkDir> empty = stepDir(0, error);
    const std::unique_ptr<WorkDir> full = empty ? stepDir(kOtherFiles, error) : nullptr;
    if (!full) {
        state.SkipWithError(error.c_str());
        return;
    }
    compareSteps(
        state, "empty", [&] { return stepCpuSeconds(*empty); }, "full", [&] { return stepCpuSeconds(*full); },
        [&] { return empty->log() + full->log(); });
    state.counters["files"] = kOtherFiles;
}
BENCHMARK(BM_output_folder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The CPU seconds of the OPENs a step of kMoreOpens makes beyond one of kOpens, in `dir`;
// negative when a step failed.
double moreOpensCpuSeconds(const WorkDir& dir) {
    const double few = stepCpuSeconds(dir, kOpens);
    const double many = few < 0 ? -1 : stepCpuSeconds(dir, kMoreOpens);
    return many < 0 ? -1 : std::max(many - few, 1e-6);
}

void BM_output_folder_margin(benchmark::State& state) {
    std::string error;
    const std::unique_ptr<WorkDir> empty = stepDir(0, error);
    const std::unique_ptr<WorkDir> full = empty ? stepDir(kOtherFiles, error) : nullptr;
    if (!full) {
        state.SkipWithError(error.c_str());
        return;
    }
    compareSteps(
        state, "empty", [&] { return moreOpensCpuSeconds(*empty); }, "full",
        [&] { return moreOpensCpuSeconds(*full); }, [&] { return empty->log() + full->log(); });
    state.counters["files"] = kOtherFiles;
    state.counters["more_opens"] = kMoreOpens - kOpens;
}
BENCHMARK(BM_output_folder_margin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

} // namespace

BENCHMARK_MAIN();
