#include "VmRunnerRun.h"

namespace tavix::test {

RunOptions vmRunnerOptions(const std::string& steplib, const std::map<std::string, std::optional<std::string>>& env) {
    RunOptions options;
    options.env = {{"STEPLIB", steplib}, {"TAVIX_HOME", std::nullopt}, {"TAVIX_LOG", std::nullopt}};
    for (const auto& [name, value] : env) options.env[name] = value;
    return options;
}

RunResult runVmRunner(const std::string& steplib, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env) {
    return runProgram(builtProgram("vm_runner"), args, vmRunnerOptions(steplib, env));
}

} // namespace tavix::test
