#include "VmRunnerRun.h"

namespace tavix::test {

RunResult runVmRunner(const std::string& steplib, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env) {
    RunOptions options;
    options.env = {{"STEPLIB", steplib}, {"TAVIX_HOME", std::nullopt}, {"TAVIX_LOG", std::nullopt}};
    for (const auto& [name, value] : env) options.env[name] = value;
    return runProgram(builtProgram("vm_runner"), args, options);
}

} // namespace tavix::test
