/*
 * Turns one input file into a chain of jobs, each reading what the one before it wrote, and runs
 * them until one fails. buildJobs() must come before execute(), which has nothing to run otherwise
 * and reports success.
 */
#include "tools/driver/TavixCompilation.h"

#include <unistd.h>

namespace tavix {

TavixCompilation::TavixCompilation(std::string fileName, TavixCompilePhases lastPhase,
                                   const TavixCompileOption& compileOption)
    : fileName(std::move(fileName)), lastPhase(lastPhase), compileOption(compileOption) {}

void TavixCompilation::buildJobs(const std::string& finalName) {
    std::string input = fileName;
    for (TavixCompilePhases phase = getStartPhase(fileName); phase <= lastPhase; phase = getNextPhase(phase)) {
        // END has no job. It is also its own successor, so without this break a lastPhase of END
        // would loop forever.
        if (phase != TAVIX_PHASE_PREPROC && phase != TAVIX_PHASE_ASSEMBLE) {
            break;
        }
        std::string output;
        if (phase == lastPhase && !finalName.empty()) output = finalName;
        else if (phase == TAVIX_PHASE_PREPROC) setPreprocInputOutputName(input, output);
        else setAssembleInputOutputName(input, output);
        jobList.emplace_back(phase, input, output, compileOption);
        // Chains the phases: x.asm gives x.asmi, which the assembly job turns into x.asmo.
        input = output;
    }
}

bool TavixCompilation::execute() {
    for (const TavixJob& job : jobList) {
        // Later jobs need this one's output, so the first failure ends the run; a punch file of a
        // failed assembly stays.
        if (!job.execute()) {
            return false;
        }
        if (job.getPhase() == TAVIX_PHASE_ASSEMBLE && !compileOption.isSavePunch()) {
            removePunchFile(job.getInput());
        }
    }
    return true;
}

// The assembler writes PUNCH output to its input's name with the extension
// replaced by ".punch". Only a file is removed, never a directory; a failed
// removal is not reported.
void TavixCompilation::removePunchFile(const std::string& assemblyInput) const {
    const std::string::size_type dot = assemblyInput.rfind('.');
    const std::string punch = (dot == std::string::npos ? assemblyInput : assemblyInput.substr(0, dot)) + ".punch";
    if (access(punch.c_str(), F_OK) == 0) {
        unlink(punch.c_str());
    }
}

} // namespace tavix
