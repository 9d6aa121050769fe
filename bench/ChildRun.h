#pragma once
// A benchmark's child process: run, timed, its peak resident size taken.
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

} // namespace tavix::bench
