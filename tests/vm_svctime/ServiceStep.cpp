/*
 * Wraps a test's assembler statements in a complete program, gets it built once as PROG, and runs
 * it as often as the test likes. The constructor writes the source and hands its path to
 * DataSetStep; run then takes the data set root and the step library from that step and merges the
 * test's environment over fixed defaults.
 */
#include "ServiceStep.h"

#include "support/VmRunnerRun.h"

namespace tavix::test {

ServiceStep::ServiceStep(const std::string& body, const std::string& data) {
    source_.write("PROG.asm", "PROG     CSECT\n"
                              "         SAVE  (14,12)\n"
                              "         LR    12,15\n"
                              "         USING PROG,12\n" +
                                  body +
                                  "         RETURN (14,12),RC=(15)\n"
                                  "         LTORG\n" +
                                  data + "         END\n");
    step_ = std::make_unique<DataSetStep>("PROG", source_.path().string());
}

RunResult ServiceStep::run(const std::map<std::string, std::optional<std::string>>& env,
                           const std::string& redirection) const {
    // The defaults go in first, so an entry of env with the same name replaces them, TAVIX_DSROOT
    // included.
    std::map<std::string, std::optional<std::string>> all = {{"TAVIX_DSROOT", step_->root()},
                                                             {"TAVIX_CONSOLE", std::nullopt},
                                                             {"TAVIX_REPLY", std::nullopt},
                                                             {"JOBID", std::nullopt},
                                                             {"JOBNAME", std::nullopt},
                                                             {"STEPNAME", std::nullopt}};
    for (const auto& [name, value] : env) all[name] = value;
    const std::string steplib = step_->dir().path().string();
    if (redirection.empty()) return runVmRunner(steplib, {"PROG"}, all);
    // The shell binds the runner's path to $0 and PROG to "$@", so neither needs quoting in the
    // script. The redirection is spliced in bare because the shell has to parse it. With exec the
    // runner replaces the shell, and its exit status is the one reported.
    return runProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" " + redirection, builtProgram("vm_runner"), "PROG"},
                      vmRunnerOptions(steplib, all));
}

} // namespace tavix::test
