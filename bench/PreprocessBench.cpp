// End-to-end throughput and memory of the macro preprocessor: the tavixpp
// program reads a generated source of 200,000 statements without macros and
// writes its .asmi file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/AsmSource.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLines = 200000;
const std::string kPreprocessor = std::string(TAVIX_BIN_DIR) + "/tavixpp";

// A fresh directory with the generated PGM.asm; removed with everything in it at exit.
class Workspace {
public:
    Workspace() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tavix_preprocess_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern;
        std::FILE* out = std::fopen(source().c_str(), "wb");
        // The .asmi column layout is also a valid card layout (text within columns 1-71).
        ok_ = out != nullptr && tavix::bench::writeAssemblableSource(out, kLines);
        if (out != nullptr) {
            ok_ = std::fclose(out) == 0 && ok_;
        }
    }
    ~Workspace() {
        if (!dir_.empty()) {
            std::error_code ignored;
            fs::remove_all(dir_, ignored);
        }
    }
    bool ok() const { return ok_; }
    std::string dir() const { return dir_.string(); }
    std::string source() const { return (dir_ / "PGM.asm").string(); }
    std::string log() const { return (dir_ / "tavixpp.log").string(); }

private:
    fs::path dir_;
    bool ok_ = false;
};

const Workspace& workspace() {
    static const Workspace instance;
    return instance;
}

struct Run {
    bool exited = false;
    int status = -1;
    long maxRssKiB = 0; // peak resident set of the child (wait4)
};

// tavixpp -i PGM.asm -o PGM.asmi in the workspace; output and errors go to the log.
Run preprocess(const Workspace& ws) {
    Run run;
    const std::string dir = ws.dir();
    const std::string log = ws.log();
    char* const argv[] = {const_cast<char*>(kPreprocessor.c_str()), const_cast<char*>("-i"),
                          const_cast<char*>("PGM.asm"), const_cast<char*>("-o"), const_cast<char*>("PGM.asmi"),
                          nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        return run;
    }
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        close(fd);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_Preprocess(benchmark::State& state) {
    const Workspace& ws = workspace();
    if (!ws.ok()) {
        state.SkipWithError("cannot write the generated source");
        return;
    }
    // Setup: the source must preprocess, which also brings tavixpp and the source into the cache.
    const Run first = preprocess(ws);
    const std::string log = readAll(ws.log());
    if (!first.exited || first.status != 0 || log.find("[TAVIXPP: SUCC(0)]") == std::string::npos) {
        state.SkipWithError(("the generated source did not preprocess: " + log.substr(0, 2000)).c_str());
        return;
    }

    long peakKiB = 0;
    bool failed = false;
    for (auto _ : state) {
        const Run run = preprocess(ws);
        failed = failed || !run.exited || run.status != 0;
        peakKiB = std::max(peakKiB, run.maxRssKiB);
    }
    if (failed) {
        state.SkipWithError("tavixpp failed in the timed loop");
        return;
    }
    const double lines = static_cast<double>(kLines);
    state.counters["lines_per_sec"] =
        benchmark::Counter(lines * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["peak_rss_bytes_per_line"] = static_cast<double>(peakKiB) * 1024.0 / lines;
}

BENCHMARK(BM_Preprocess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
