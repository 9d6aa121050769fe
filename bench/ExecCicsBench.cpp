// EXEC CICS translation through bin/tavixpp --enable-cics: a source of 600
// EXEC CICS LINK statements against the same source with a plain instruction
// in their place, run in turn. Reported from the medians of the runs: the
// time ratio EXEC CICS / plain (goal: at most 3), EXEC CICS statements per
// second of the whole run (goal: at least 20,000) and at the margin.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

using tavix::bench::ChildRun;
using tavix::bench::median;
using tavix::bench::runChild;

constexpr int kStatements = 600;

const std::string translatorHome = TAVIX_BENCH_QUARN_HOME;

bool writeSource(const std::string& path, bool cics)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    std::fputs("BENCHPGM DFHEIENT\n", out);
    for (int i = 0; i < kStatements; ++i) {
        std::fputs(cics ? "         EXEC CICS LINK PROGRAM('PROGB') COMMAREA(WORKA) LENGTH(100)\n"
                        : "         LA    1,WORKA\n",
                   out);
    }
    std::fputs("WORKA    DS    CL100\n         END   BENCHPGM\n", out);
    return std::fclose(out) == 0;
}

ChildRun preprocess(const std::string& dir, const std::string& name)
{
    return runChild({std::string(TAVIX_BIN_DIR) + "/tavixpp", "--enable-cics", "-i", name + ".asm"}, dir,
                    {{"STONEGATE_HOME", translatorHome}});
}

void BM_ExecCicsStatements(benchmark::State& state)
{
    static const tavix::bench::WorkDir dir("tavix_execcics_bench_");
    if (!dir.ok() || !writeSource(dir.path() + "/CICS.asm", true) || !writeSource(dir.path() + "/PLAIN.asm", false)) {
        state.SkipWithError("cannot write the sources");
        return;
    }
    std::vector<double> cicsSeconds;
    std::vector<double> plainSeconds;
    for (auto _ : state) {
        const ChildRun cics = preprocess(dir.path(), "CICS");
        const ChildRun plain = preprocess(dir.path(), "PLAIN");
        if (!cics.ok || !plain.ok) {
            state.SkipWithError(("tavixpp failed: " + dir.log().substr(0, 2000)).c_str());
            return;
        }
        cicsSeconds.push_back(cics.seconds);
        plainSeconds.push_back(plain.seconds);
        state.SetIterationTime(cics.seconds);
    }
    const double cics = median(cicsSeconds);
    const double plain = median(plainSeconds);
    state.counters["cics_statements_per_sec"] = kStatements / cics;
    state.counters["cics_statements_per_sec_margin"] = cics > plain ? kStatements / (cics - plain) : 0;
    state.counters["cics_to_plain_time_ratio"] = cics / plain;
}

BENCHMARK(BM_ExecCicsStatements)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

} // namespace

BENCHMARK_MAIN();
