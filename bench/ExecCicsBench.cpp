// EXEC CICS translation through bin/tavixpp: a source of 2,000 EXEC CICS LINK
// statements against the same source with a plain instruction in their place
// (statements per second at the margin; tavixpp opens and closes the
// translator library for each statement, which is most of that time), and
// the open/lookup/close round trip in this process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <string>

#include "ChildRun.h"

namespace {

using tavix::bench::ChildRun;
using tavix::bench::runChild;

constexpr int kStatements = 2000;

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
    double margin = 0;
    for (auto _ : state) {
        const ChildRun cics = preprocess(dir.path(), "CICS");
        const ChildRun plain = preprocess(dir.path(), "PLAIN");
        if (!cics.ok || !plain.ok) {
            state.SkipWithError(("tavixpp failed: " + dir.log().substr(0, 2000)).c_str());
            return;
        }
        margin += cics.seconds - plain.seconds;
        state.SetIterationTime(cics.seconds);
    }
    const double statements = static_cast<double>(kStatements) * static_cast<double>(state.iterations());
    state.counters["cics_statements_per_sec_margin"] = margin > 0 ? statements / margin : 0;
}

BENCHMARK(BM_ExecCicsStatements)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(3);

// The library round trip in this process. Here the library can stay mapped
// after the first close (its unique symbols bind to its own copies), so this
// is the lower bound of what tavixpp pays per statement, not that cost.
void BM_TranslatorOpenClose(benchmark::State& state)
{
    const std::string path = translatorHome + "/lib/libquarn.so";
    for (auto _ : state) {
        void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
        if (library == nullptr || dlsym(library, "quarn_translate") == nullptr) {
            state.SkipWithError(("cannot open " + path).c_str());
            return;
        }
        dlclose(library);
    }
    state.counters["open_close_per_sec"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                              benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TranslatorOpenClose)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
