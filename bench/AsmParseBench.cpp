// Throughput and memory of the assembler front end (scanner, parser, module building)
// on a generated source of 200,000 mixed statements.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/TopLevel.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"
#include "bench/AsmSource.h"

namespace {

constexpr std::size_t kStatements = 200000;

// A field of /proc/self/status in bytes (the file gives kB); 0 when absent.
long long statusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            return std::atoll(line.c_str() + key.size()) * 1024;
        }
    }
    return 0;
}

// Resets VmHWM to the current RSS; false when the kernel refuses.
bool resetPeakRss() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// The generated source, written once per process and removed at exit.
class SourceFile {
public:
    SourceFile() {
        const std::filesystem::path dir =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path_ = (dir / ("tavix_asm_parse_bench_" + std::to_string(getpid()) + ".asmi")).string();
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        ok_ = out != nullptr && tavix::bench::writeMixedSource(out, kStatements);
        if (out != nullptr) {
            ok_ = std::fclose(out) == 0 && ok_;
        }
    }
    ~SourceFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

const SourceFile& source() {
    static const SourceFile file;
    return file;
}

// One createAst over the source on a fresh module, then everything is freed.
// Returns the seconds createAst took, or a negative value when the parse failed.
double parseOnce(const std::string& path) {
    tavix::assembler::TopLevel* top = tavix::assembler::TopLevel::getTopLevelInstance("asm_parse_bench");
    tavix::assembler::Module* module = top->getProgramInstance(path);
    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    {
        tavix::assembler::TavixAstFactory factory(*module);
        failed = factory.createAst(path);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    top->releaseProgramInstance();
    tavix::assembler::NodePool::release();
    return failed ? -1.0 : seconds.count();
}

// The first parse of the process, as the assembler does it: a cold heap whose pages are
// all faulted in. Measured once, with the peak RSS it causes.
struct FirstParse {
    double seconds = -1.0;
    long long peakRss = 0;    // VmHWM after the parse
    long long rssBefore = 0;  // VmRSS before it
    bool peakReset = false;   // VmHWM could be reset before the parse
};

const FirstParse& firstParse(const std::string& path) {
    static const FirstParse first = [&path] {
        FirstParse result;
        result.peakReset = resetPeakRss();
        result.rssBefore = statusBytes("VmRSS");
        result.seconds = parseOnce(path);
        result.peakRss = statusBytes("VmHWM");
        return result;
    }();
    return first;
}

void BM_AsmParse(benchmark::State& state) {
    const SourceFile& file = source();
    if (!file.ok()) {
        state.SkipWithError("cannot write the generated source");
        return;
    }
    const FirstParse& first = firstParse(file.path());
    // Warm-up: the timed loop measures the steady state, with the heap already mapped.
    if (first.seconds < 0 || parseOnce(file.path()) < 0) {
        state.SkipWithError("the generated source did not parse");
        return;
    }

    tavix::assembler::TopLevel* top = tavix::assembler::TopLevel::getTopLevelInstance("asm_parse_bench");
    bool failed = false;
    for (auto _ : state) {
        tavix::assembler::Module* module = top->getProgramInstance(file.path());
        {
            tavix::assembler::TavixAstFactory factory(*module);
            failed = factory.createAst(file.path()) || failed;
        }
        state.PauseTiming();
        top->releaseProgramInstance();
        tavix::assembler::NodePool::release();
        state.ResumeTiming();
    }
    if (failed) {
        state.SkipWithError("the generated source did not parse");
        return;
    }
    const double statements = static_cast<double>(kStatements);
    state.counters["stmts_per_sec"] =
        benchmark::Counter(statements * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["first_parse_stmts_per_sec"] = statements / first.seconds;
    state.counters["peak_rss_MiB"] = static_cast<double>(first.peakRss) / (1024.0 * 1024.0);
    // Peak RSS of the whole process divided by the statements of one parse.
    state.counters["peak_rss_bytes_per_stmt"] = static_cast<double>(first.peakRss) / statements;
    // What one parse adds to the RSS before it (exact when VmHWM could be reset).
    state.counters["parse_bytes_per_stmt"] = static_cast<double>(first.peakRss - first.rssBefore) / statements;
    if (!first.peakReset) {
        state.SetLabel("VmHWM not resettable: parse_bytes_per_stmt may be low");
    }
}

BENCHMARK(BM_AsmParse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
