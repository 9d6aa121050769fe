#pragma once
// One input file: its planned phases (actions), one job per action, and the
// run of those jobs in phase order.
#include <memory>
#include <string>
#include <vector>

#include "tools/driver/TavixAction.h"
#include "tools/driver/TavixCompileOption.h"
#include "tools/driver/TavixJob.h"

namespace tavix {

class TavixCompilation {
public:
    TavixCompilation(std::string fileName, TavixCompilePhases lastPhase, const TavixCompileOption& compileOption);

    TavixCompilePhases getFinalPhase() const { return lastPhase; }
    TavixCompileOption getCompileOption() const { return compileOption; }
    const std::vector<std::unique_ptr<TavixAction>>& getActionList() const { return actionList; }

    // Plans the phases from the input's own up to lastPhase; `finalName` (the
    // -o value, may be empty) names the last phase's output. `args` is not used.
    bool buildAction(const std::string& finalName, const std::vector<std::string>& args);
    // One job per action, in the same order.
    bool buildJob();
    // Runs the jobs in order and removes the punch file after a successful
    // assembly unless --save-punch was given; true when all succeeded.
    bool execute();

private:
    void removePunchFile(const std::string& assemblyInput) const;

    std::string fileName;
    TavixCompilePhases lastPhase;
    std::vector<std::unique_ptr<TavixAction>> actionList;
    std::vector<std::unique_ptr<TavixJob>> jobList;
    TavixCompileOption compileOption;
};

} // namespace tavix
