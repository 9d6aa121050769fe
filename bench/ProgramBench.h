#pragma once
// One of our programs in bin/ run file to file on a generated source of
// `units` statements, as a user runs it in the source's directory: runs per
// second and the child's peak resident size.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>

namespace tavix::bench {

struct ProgramBenchSpec {
    const char* program;       // in bin/: "tavixa"
    const char* sourceName;    // generated input: "PGM.asmi"
    const char* outputName;    // "PGM.asmo"
    const char* successText;   // in the program's output when it succeeded
    const char* rateCounter;   // "stmts_per_sec"
    const char* memoryCounter; // "peak_rss_bytes_per_stmt"
    std::size_t units;         // statements in the generated source
    // Writes the source of `units` units; null: an assemblable program of
    // `units` statements (writeAssemblableSource).
    bool (*writeSource)(std::FILE* out, std::size_t units) = nullptr;
    // Counted items per unit for the rate and memory counters (output lines
    // per macro call, say).
    std::size_t itemsPerUnit = 1;
};

void runProgramBench(benchmark::State& state, const ProgramBenchSpec& spec);

} // namespace tavix::bench
