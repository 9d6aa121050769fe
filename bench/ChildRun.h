#pragma once
// A benchmark's child process: run, timed, its peak resident size taken.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavix::bench {

struct ChildRun {
    bool ok = false;     // exit status 0
    long maxRssKiB = 0;  // from wait4
    double seconds = 0;  // wall time from fork to exit
};

// args[0] with the arguments in `dir`, the environment extended by `env` and
// TAVIX_LOG unset; standard output and error to <dir>/run.log.
ChildRun runChild(const std::vector<std::string>& args, const std::string& dir,
                  const std::map<std::string, std::string>& env);

// The bytes of the files in `folder`.
std::uintmax_t bytesIn(const std::string& folder);

// A child run, with the bytes of the files in `folder` before it, at their most while it
// ran (sampled every millisecond) and after it.
struct SampledRun {
    ChildRun run;
    std::uintmax_t before = 0;
    std::uintmax_t peak = 0;
    std::uintmax_t after = 0;
};
SampledRun runSampled(const std::vector<std::string>& args, const std::string& dir,
                      const std::map<std::string, std::string>& env, const std::string& folder);

// The median of the timings of repeated runs (at least one).
double median(std::vector<double> values);

// A fresh directory <tag>XXXXXX under $TAVIX_BENCH_DIR when set, else under
// /dev/shm (the temporary directory when there is no /dev/shm), holding a
// data-set root "root"; removed with the object.
class WorkDir {
public:
    explicit WorkDir(const std::string& tag);
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    bool ok() const { return !dir_.empty(); }
    const std::string& path() const { return dir_; }
    std::string root() const { return dir_ + "/root"; }
    // Writes <name>.asm and compiles it with <bin>/tavix and the macro
    // library `maclib`: whether tavix succeeded.
    bool compile(const std::string& name, const std::string& source, const std::string& bin,
                 const std::string& maclib) const;
    // What the last child wrote (run.log).
    std::string log() const;

private:
    std::string dir_;
};

} // namespace tavix::bench
