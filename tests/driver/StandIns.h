#pragma once
// A temporary TAVIX_HOME whose bin/tavixpp and bin/tavixa are shell scripts
// that append their argument list to a log and end with a chosen status.
#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

class StandInHome {
public:
    // `programs`: which stand-ins to install ("tavixpp", "tavixa").
    explicit StandInHome(const std::vector<std::string>& programs = {"tavixpp", "tavixa"});

    const std::filesystem::path& work() const { return dir.path(); }
    std::string home() const { return (dir.path() / "home").string(); }
    // One line per started stand-in: its name, then each argument as <word>.
    std::string calls() const { return dir.read("calls.log"); }
    TempDir& files() { return dir; }

    // Runs bin/tavix in work() with TAVIX_HOME = home() and the log variable set;
    // `env` adds or overrides variables (STANDIN_TAVIXPP_STATUS,
    // STANDIN_TAVIXA_STATUS, STANDIN_TAVIXA_KILL, TAVIX_HOME).
    RunResult run(const std::vector<std::string>& args,
                  const std::map<std::string, std::optional<std::string>>& env = {}) const;

private:
    TempDir dir;
};

} // namespace tavix::test
