// The virtual machine's interpreter loop and start-up.
//
// vm_loop_insn: a counting loop of five instructions (AR, LR, ST, L, BCT), run
// through TAVIX_VM_ENTRY for 10^8 simulated instructions per call; reports
// simulated instructions per second with logging off (insn_per_sec).
// vm_tight_insn: the same on a loop of four (AR, LR, ST, BCT).
// vm_create_and_empty_run: a fresh process creates the machine and runs a
// program that returns at once; reports the time of that first entry call
// (manual time), the page faults it took (faults: first touches of code, heap
// and storage pages, the bulk of its time) and the process's resident and peak
// resident size (rss_mb, hwm_mb).
//
// The programs are assembled by bin/tavixa into a temporary directory that
// STEPLIB names.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VmBenchSupport.h"
#include "vm/TavixVM.h"

namespace {

using tavix::bench::statement;

// 10^8 simulated instructions per run: the loop's instructions and BCT, `passes` times.
constexpr long kLoopPasses = 20000000;  // five instructions each
constexpr long kTightPasses = 25000000; // four instructions each

// A counting loop: AR, LR, ST, then `extra` (if any), then BCT back to the AR.
std::string countingLoop(const std::string& name, const std::string& extra, long passes) {
    return statement(name, "CSECT", "") + statement("", "USING", name + ",12") + statement("", "LR", "12,15") +
           statement("", "L", "4,COUNT") + statement("", "LA", "2,0") + statement("", "LA", "3,1") +
           statement("LOOP", "AR", "2,3") + statement("", "LR", "5,2") + statement("", "ST", "5,SAVE") + extra +
           statement("", "BCT", "4,LOOP") + statement("", "LA", "15,0") + statement("", "BR", "14") +
           statement("COUNT", "DC", "F'" + std::to_string(passes) + "'") + statement("SAVE", "DS", "F") +
           statement("", "END", "");
}

std::string loopSource() { return countingLoop("LOOPB", statement("", "L", "6,SAVE"), kLoopPasses); }
std::string tightSource() { return countingLoop("TIGHTB", "", kTightPasses); }

std::string emptySource() { return statement("EMPTY", "CSECT", "") + statement("", "BR", "14") + statement("", "END", ""); }

// Assembles the programs once and points STEPLIB at them.
void programDir() {
    tavix::bench::assemblePrograms("vm_loop_bench",
                                   {{"LOOPB", loopSource()}, {"TIGHTB", tightSource()}, {"EMPTY", emptySource()}});
}

void BM_vm_loop_insn(benchmark::State& state) {
    programDir();
    tavix::bench::measureEntryRuns(state, "LOOPB");
}
BENCHMARK(BM_vm_loop_insn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_vm_tight_insn(benchmark::State& state) {
    programDir();
    tavix::bench::measureEntryRuns(state, "TIGHTB");
}
BENCHMARK(BM_vm_tight_insn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// In the child: the first entry call of the process, timed, its page faults, then the sizes.
// EMPTY returns at once, so its return code is its entry address (register 15).
int createChild() {
    const long faultsBefore = minorFaults();
    const auto start = std::chrono::steady_clock::now();
    const int rc = TAVIX_VM_ENTRY("EMPTY", nullptr, 0);
    const auto end = std::chrono::steady_clock::now();
    const long faults = minorFaults() - faultsBefore;
    long rss = 0, hwm = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::strtol(line.c_str() + 6, nullptr, 10);
        if (line.rfind("VmHWM:", 0) == 0) hwm = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    std::printf("rc=%d us=%lld faults=%ld rss_kb=%ld hwm_kb=%ld\n", rc,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()),
                faults, rss, hwm);
    return 0;
}

std::string selfPath;

void BM_vm_create_and_empty_run(benchmark::State& state) {
    programDir();
    double rssMb = 0, hwmMb = 0;
    long faultSum = 0;
    for (auto _ : state) {
        std::string out;
        if (tavix::bench::runProcess({selfPath, "--create-child"}, &out) != 0) {
            state.SkipWithError("child failed");
            break;
        }
        int rc = -1;
        long long us = 0;
        long faults = 0, rss = 0, hwm = 0;
        const std::size_t at = out.find("rc=");
        if (at == std::string::npos ||
            std::sscanf(out.c_str() + at, "rc=%d us=%lld faults=%ld rss_kb=%ld hwm_kb=%ld", &rc, &us, &faults, &rss,
                        &hwm) != 5) {
            state.SkipWithError(("unexpected child output: " + out).c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(us) / 1e6);
        faultSum += faults;
        rssMb = std::max(rssMb, rss / 1024.0);
        hwmMb = std::max(hwmMb, hwm / 1024.0);
    }
    if (state.iterations() > 0) state.counters["faults"] = static_cast<double>(faultSum) / state.iterations();
    state.counters["rss_mb"] = rssMb;
    state.counters["hwm_mb"] = hwmMb;
}
BENCHMARK(BM_vm_create_and_empty_run)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--create-child") == 0) return createChild();
    selfPath = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    programDir();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavix::bench::removePrograms();
    return 0;
}
