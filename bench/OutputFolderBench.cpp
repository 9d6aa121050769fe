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
// output_folder_margin/second_name:N: what one more OPEN costs, the one look
// through the folder a step makes aside: in each folder a step of 250 OPENs and
// one of 50; the CPU of the 200 more. N=0: the cataloged data set above, opened
// for output; N=1: a host file with a second name (a hard link), opened for
// extension, among the 100,000 other files. Counters: the medians in each
// folder and their ratio (goal: within 1.3).
//
// The folders lie in /dev/shm, or $TAVIX_BENCH_DIR: set it to a folder on the
// disk the data sets live on.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ChildRun.h"
#include "StepComparison.h"

namespace {

// What the steps open: a cataloged data set for output (each CLOSE commits a new file), or a
// host file with a second name (a hard link) for extension (appended in place).
enum class Output { DataSet, SecondName };

// The program of `opens` OPENs of `output`: OPENS<n> or EXTND<n>.
std::string programName(Output output, int opens) {
    return (output == Output::DataSet ? "OPENS" : "EXTND") + std::to_string(opens);
}

// The program opens DD OUT `opens` times, putting one record each time.
std::string reopenSource(Output output, int opens) {
    const std::string name = programName(output, opens);
    const std::string mode = output == Output::DataSet ? "OUTPUT" : "EXTEND";
    return name + std::string(9 - name.size(), ' ') + "CSECT\n" + R"(         SAVE  (14,12)
         LR    12,15
         USING )" + name + R"(,12
         LA    11,)" + std::to_string(opens) +
           R"(
AGAIN    OPEN  (OUTDCB,()" + mode + R"())
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC
         CLOSE (OUTDCB)
         BCT   11,AGAIN
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC      DC    CL80'RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=80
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

// The folder of `output` in `dir`: the root's volume folder, or host/.
std::string outputFolder(const WorkDir& dir, Output output) {
    return output == Output::DataSet ? dir.root() + "/volumes/TAVIX1/" : dir.path() + "/host/";
}

// A step's directory: the programs of `output` compiled, BENCH.OUT defined,
// host/HOST.LOG with a second name (HOST.LINK), and `others` empty files in the
// folder of `output`; null (with the cause in `error`) when it cannot be made.
std::unique_ptr<WorkDir> stepDir(int others, std::string& error, Output output = Output::DataSet) {
    auto dir = std::make_unique<WorkDir>("tavix_output_folder_bench_");
    const std::string bin = TAVIX_BIN_DIR;
    if (!dir->ok() ||
        !dir->compile(programName(output, kOpens), reopenSource(output, kOpens), bin, TAVIX_MACLIB_DIR) ||
        !dir->compile(programName(output, kMoreOpens), reopenSource(output, kMoreOpens), bin, TAVIX_MACLIB_DIR) ||
        !runChild({bin + "/tavixds", "define", "BENCH.OUT", "--ps", "--recfm", "FB", "--lrecl", "80"}, dir->path(),
                  {{"TAVIX_DSROOT", dir->root()}})
             .ok) {
        error = "cannot prepare the step: " + (dir->ok() ? dir->log().substr(0, 2000) : "no directory");
        return nullptr;
    }
    const std::string host = dir->path() + "/host/";
    std::filesystem::create_directory(host);
    if (!std::ofstream(host + "HOST.LOG") || ::link((host + "HOST.LOG").c_str(), (host + "HOST.LINK").c_str()) != 0) {
        error = "cannot make host/HOST.LOG";
        return nullptr;
    }
    for (int n = 0; n < others; ++n) {
        if (!std::ofstream(outputFolder(*dir, output) + "OTHER.F" + std::to_string(n))) {
            error = "cannot make the files of the folder";
            return nullptr;
        }
    }
    return dir;
}

// Runs the step of `opens` OPENs of `output` in `dir`: its CPU seconds, or a negative number
// when it failed.
double stepCpuSeconds(const WorkDir& dir, int opens = kOpens, Output output = Output::DataSet) {
    const double before = childrenCpuSeconds();
    const std::string out = output == Output::DataSet ? "DSN=BENCH.OUT,DISP=OLD" : dir.path() + "/host/HOST.LOG";
    const bool ok = runChild({std::string(TAVIX_BIN_DIR) + "/vm_runner", programName(output, opens)}, dir.path(),
                             {{"STEPLIB", dir.path()}, {"TAVIX_DSROOT", dir.root()}, {"DD_OUT", out}})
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
double moreOpensCpuSeconds(const WorkDir& dir, Output output) {
    const double few = stepCpuSeconds(dir, kOpens, output);
    const double many = few < 0 ? -1 : stepCpuSeconds(dir, kMoreOpens, output);
    return many < 0 ? -1 : std::max(many - few, 1e-6);
}

void BM_output_folder_margin(benchmark::State& state) {
    const Output output = static_cast<Output>(state.range(0));
    std::string error;
    const std::unique_ptr<WorkDir> empty = stepDir(0, error, output);
    const std::unique_ptr<WorkDir> full = empty ? stepDir(kOtherFiles, error, output) : nullptr;
    if (!full) {
        state.SkipWithError(error.c_str());
        return;
    }
    compareSteps(
        state, "empty", [&] { return moreOpensCpuSeconds(*empty, output); }, "full",
        [&] { return moreOpensCpuSeconds(*full, output); }, [&] { return empty->log() + full->log(); });
    state.counters["files"] = kOtherFiles;
    state.counters["more_opens"] = kMoreOpens - kOpens;
}
BENCHMARK(BM_output_folder_margin)
    ->ArgName("second_name")
    ->Arg(static_cast<int>(Output::DataSet))
    ->Arg(static_cast<int>(Output::SecondName))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

BENCHMARK_MAIN();
