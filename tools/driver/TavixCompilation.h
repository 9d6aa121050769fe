#pragma once
// One input file: one job per phase, run in phase order.
#include <string>
#include <vector>

#include "tools/driver/TavixCompileOption.h"
#include "tools/driver/TavixCompilePhases.h"
#include "tools/driver/TavixJob.h"

namespace tavix {

class TavixCompilation {
public:
    TavixCompilation(std::string fileName, TavixCompilePhases lastPhase, const TavixCompileOption& compileOption);

    // Plans the jobs of the phases from the input's own up to lastPhase;
    // `finalName` (the -o value, may be empty) names the last phase's output.
    void buildJobs(const std::string& finalName);
    // Runs the jobs in order and removes the punch file after a successful
    // assembly unless --save-punch was given; true when all succeeded.
    bool execute();

private:
    void removePunchFile(const std::string& assemblyInput) const;

    std::string fileName;
    TavixCompilePhases lastPhase;
    TavixCompileOption compileOption;
    std::vector<TavixJob> jobList;
};

} // namespace tavix
