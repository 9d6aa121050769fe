// End-to-end throughput and memory of the macro preprocessor: the tavixpp
// program reads a generated source of 200,000 statements without macros and
// writes its .asmi file.
#include "bench/ProgramBench.h"

namespace {

const tavix::bench::ProgramBenchSpec kSpec{"tavixpp", "PGM.asm", "PGM.asmi", "[TAVIXPP: SUCC(0)]",
                                           "lines_per_sec", "peak_rss_bytes_per_line", 200000};

void BM_Preprocess(benchmark::State& state) { tavix::bench::runProgramBench(state, kSpec); }

BENCHMARK(BM_Preprocess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
