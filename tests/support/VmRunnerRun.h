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

} // namespace tavix::test
