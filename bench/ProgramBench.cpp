/*
 * Times a command-line program as a child process on a source generated once per spec. One untimed
 * run must exit with 0 and leave the success text in its log; after that each timed iteration
 * forks a new child in the same directory. The peak resident size is read per child, and the
 * counters use the largest peak and the iteration count. A failure at any stage skips the
 * benchmark before any counter is set.
 */
#include "bench/ProgramBench.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "bench/AsmSource.h"

namespace tavix::bench {
namespace {

namespace fs = std::filesystem;

// A fresh directory with the generated source; removed with everything in it at exit.
class Workspace {
public:
    explicit Workspace(const ProgramBenchSpec& spec) : spec_(spec) {
        // /dev/shm is backed by memory on Linux, which keeps disk speed out of the timings.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / (std::string("tavix_") + spec.program + "_bench_XXXXXX")).string();
        // mkdtemp writes the final name into pattern. If it fails, dir_ stays empty, and the
        // destructor then has nothing to remove.
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern;
        std::FILE* out = std::fopen((dir_ / spec.sourceName).c_str(), "wb");
        // The .asmi column layout is also a valid card layout (text within columns 1-71).
        const auto write = spec.writeSource != nullptr ? spec.writeSource : writeAssemblableSource;
        ok_ = out != nullptr && write(out, spec.units);
        if (out != nullptr) {
            // fclose flushes the last buffered data, so a full file system may show only here. It
            // stands first in the && so that the stream is closed even after a failed write.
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
    std::string log() const { return (dir_ / (std::string(spec_.program) + ".log")).string(); }

private:
    // Held by reference, and the workspace lives until exit, so the spec needs static storage.
    const ProgramBenchSpec& spec_;
    fs::path dir_;
    bool ok_ = false;
};

// The defaults describe a run that could not be forked or waited for, and callers count it as
// failed.
struct Run {
    bool exited = false;
    int status = -1;
    long maxRssKiB = 0; // peak resident set of the child (wait4)
};

// <program> -i <source> -o <output> in the workspace; output and errors go to the log.
Run runOnce(const ProgramBenchSpec& spec, const Workspace& ws) {
    Run run;
    // The strings are built before fork, so the child makes only plain system calls between fork
    // and exec.
    const std::string program = std::string(TAVIX_BIN_DIR) + "/" + spec.program;
    const std::string dir = ws.dir();
    const std::string log = ws.log();
    char* const argv[] = {const_cast<char*>(program.c_str()),    const_cast<char*>("-i"),
                          const_cast<char*>(spec.sourceName),    const_cast<char*>("-o"),
                          const_cast<char*>(spec.outputName),    nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        return run;
    }
    if (pid == 0) {
        // O_TRUNC leaves only the latest run's output in the log.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(dir.c_str()) != 0) {
            // _exit skips the static destructors; a plain exit here would destroy the parent's
            // workspaces and delete their directories.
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
    // A child killed by a signal has no exit status and gets -1.
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

void runProgramBench(benchmark::State& state, const ProgramBenchSpec& spec) {
    // One workspace per benchmark of the process.
    static std::map<const ProgramBenchSpec*, std::unique_ptr<const Workspace>> workspaces;
    // The library may call a benchmark function several times while it settles the iteration
    // count; later calls find the source already written. The key is the spec's address.
    auto& slot = workspaces[&spec];
    if (slot == nullptr) {
        slot = std::make_unique<const Workspace>(spec);
    }
    const Workspace& ws = *slot;
    if (!ws.ok()) {
        state.SkipWithError("cannot write the generated source");
        return;
    }
    // Setup: the source must go through, which also brings the program and the source into the cache.
    const Run first = runOnce(spec, ws);
    const std::string log = readAll(ws.log());
    if (!first.exited || first.status != 0 || log.find(spec.successText) == std::string::npos) {
        state.SkipWithError((std::string(spec.program) + " failed on the generated source: " + log.substr(0, 2000)).c_str());
        return;
    }

    long peakKiB = 0;
    bool failed = false;
    for (auto _ : state) {
        const Run run = runOnce(spec, ws);
        failed = failed || !run.exited || run.status != 0;
        peakKiB = std::max(peakKiB, run.maxRssKiB);
    }
    if (failed) {
        state.SkipWithError((std::string(spec.program) + " failed in the timed loop").c_str());
        return;
    }
    // With 200,000 units of one item, 10 iterations in 2 s give 1,000,000 items per second, and a
    // peak of 100,000 KiB gives 512 bytes per item.
    const double units = static_cast<double>(spec.units) * static_cast<double>(spec.itemsPerUnit);
    state.counters[spec.rateCounter] =
        benchmark::Counter(units * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    // Peak RSS of one run divided by its counted items.
    state.counters[spec.memoryCounter] = static_cast<double>(peakKiB) * 1024.0 / units;
}

} // namespace tavix::bench
