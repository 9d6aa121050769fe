/*
 * Builds a temporary TAVIX_HOME with shell scripts in place of the phase programs and runs the
 * real tavix against it. Settings reach the scripts through environment variables that tavix
 * passes on to its children, and the scripts report back by appending to one log.
 */
#include "StandIns.h"

#include <filesystem>

namespace tavix::test {

namespace {

std::string standInScript(const std::string& name, const std::string& variable) {
    return "#!/bin/sh\n"
           "{ printf '%s' '" + name + "'; for a in \"$@\"; do printf ' <%s>' \"$a\"; done; printf '\\n'; } >> \"$STANDIN_LOG\"\n"
           "echo '" + name + " ran'\n"
           "if [ -n \"$" + variable + "_KILL\" ]; then kill -KILL $$; fi\n"
           "exit \"${" + variable + "_STATUS:-0}\"\n";
}

} // namespace

StandInHome::StandInHome(const std::vector<std::string>& programs) {
    std::filesystem::create_directories(dir.path() / "home" / "bin");
    for (const std::string& name : programs) {
        const std::string variable = name == "tavixpp" ? "STANDIN_TAVIXPP" : "STANDIN_TAVIXA";
        const auto script = dir.write("home/bin/" + name, standInScript(name, variable));
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
}

RunResult StandInHome::run(const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& env) const {
    RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_HOME"] = home();
    options.env["STANDIN_LOG"] = (dir.path() / "calls.log").string();
    // Applied after the defaults so that a test can replace TAVIX_HOME, or unset it with nullopt.
    for (const auto& [name, value] : env) options.env[name] = value;
    options.timeoutSeconds = 30;
    return runProgram(builtProgram("tavix"), args, options);
}

} // namespace tavix::test
