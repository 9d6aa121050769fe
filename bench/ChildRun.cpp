/*
 * Starts benchmark programs as child processes and measures their wall time, peak memory and
 * effect on a folder's size. A WorkDir supplies the directory a child runs in, and runChild leaves
 * its output there in run.log, which WorkDir::log reads back. runSampled wraps runChild with a
 * second thread that polls bytesIn while the child runs. Failures come back as a false ok flag or
 * an empty directory name, so callers check these before using the figures.
 */
#include "ChildRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace tavix::bench {

std::uintmax_t bytesIn(const std::string& folder) {
    std::uintmax_t total = 0;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::uintmax_t size = entry.file_size(error);
        // A file that vanishes between the listing and the size query is skipped; a folder that
        // cannot be opened yields 0.
        if (!error) total += size;
    }
    return total;
}

SampledRun runSampled(const std::vector<std::string>& args, const std::string& dir,
                      const std::map<std::string, std::string>& env, const std::string& folder) {
    SampledRun sampled;
    sampled.before = bytesIn(folder);
    std::atomic<bool> running{true};
    // Starting from the size before the run keeps peak >= before, so callers can subtract the two
    // unsigned values.
    std::atomic<std::uintmax_t> peak{sampled.before};
    std::thread sampler([&] {
        while (running) {
            peak = std::max<std::uintmax_t>(peak, bytesIn(folder));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    sampled.run = runChild(args, dir, env);
    running = false;
    // After the join no sample can still change the peak read below.
    sampler.join();
    sampled.peak = peak;
    sampled.after = bytesIn(folder);
    return sampled;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // For 4, 1, 3, 2 the sorted middle is index 2, giving (2 + 3) / 2 = 2.5.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

ChildRun runChild(const std::vector<std::string>& args, const std::string& dir,
                  const std::map<std::string, std::string>& env) {
    ChildRun run;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string log = dir + "/run.log";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The log is opened before chdir, so a relative `dir` resolves from the parent's
        // directory. _exit avoids flushing stdio buffers copied from the parent.
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(dir.c_str()) != 0) _exit(127);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        unsetenv("TAVIX_LOG");
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child, not a maximum over all earlier ones.
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

WorkDir::WorkDir(const std::string& tag) {
    namespace fs = std::filesystem;
    const char* chosen = std::getenv("TAVIX_BENCH_DIR");
    const fs::path base = chosen != nullptr && *chosen != 0 ? fs::path(chosen)
                          : fs::is_directory("/dev/shm")   ? fs::path("/dev/shm")
                                                           : fs::temp_directory_path();
    std::string pattern = (base / (tag + "XXXXXX")).string();
    // mkdtemp replaces the X's in place; on failure dir_ stays empty, which ok() and the
    // destructor test.
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    fs::create_directories(root());
}

WorkDir::~WorkDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

bool WorkDir::compile(const std::string& name, const std::string& source, const std::string& bin,
                      const std::string& maclib) const {
    // The temporary stream closes at the end of this statement, so the source is flushed before
    // tavix reads it.
    std::ofstream(dir_ + "/" + name + ".asm") << source;
    return ok() && runChild({bin + "/tavix", name + ".asm"}, dir_, {{"TAVIX_HOME", bin + "/.."}, {"TAVIX_MACLIB", maclib}}).ok;
}

std::string WorkDir::log() const {
    std::ifstream in(dir_ + "/run.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tavix::bench
