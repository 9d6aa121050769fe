#include "VmRunnerRun.h"

#include <string>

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

int runnerStatus(const std::string& out) {
    std::size_t line = out.rfind("RC=");
    while (line != std::string::npos && line > 0 && out[line - 1] != '\n')
        line = out.rfind("RC=", line - 1);
    if (line == std::string::npos) return 0;
    return static_cast<int>(static_cast<unsigned int>(std::stoi(out.substr(line + 3))) & 0xFFu);
}

} // namespace tavix::test
