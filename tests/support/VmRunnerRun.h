#pragma once
// Runs vm_runner, a process of its own, on object files.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace tavix::test {

// vm_runner with `args`, the objects found along `steplib`. TAVIX_HOME and
// TAVIX_LOG are unset unless `env`, which sets (a value) or unsets (nullopt)
// variables, gives them.
RunResult runVmRunner(const std::string& steplib, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env = {});
// The options runVmRunner runs vm_runner with.
RunOptions vmRunnerOptions(const std::string& steplib, const std::map<std::string, std::optional<std::string>>& env);

// The status vm_runner ends with when it printed `out`: the number of the last
// "RC=<n>" line cut to 0..255 as a shell cuts it; 0 when there is none.
int runnerStatus(const std::string& out);

} // namespace tavix::test
