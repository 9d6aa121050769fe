#include "tools/driver/TavixCompilation.h"

#include <unistd.h>

namespace tavix {

TavixCompilation::TavixCompilation(std::string fileName, TavixCompilePhases lastPhase,
                                   const TavixCompileOption& compileOption)
    : fileName(std::move(fileName)), lastPhase(lastPhase), compileOption(compileOption) {}

bool TavixCompilation::buildAction(const std::string& finalName, const std::vector<std::string>& /*args*/) {
    std::string input = fileName;
    for (TavixCompilePhases phase = getStartPhase(fileName); phase <= lastPhase; phase = getNextPhase(phase)) {
        std::string output;
        const bool last = phase == lastPhase && !finalName.empty();
        if (phase == TAVIX_PHASE_PREPROC) {
            if (last) output = finalName;
            else setPreprocInputOutputName(input, output);
            actionList.push_back(std::make_unique<TavixPreprocessAction>(input, output));
        } else if (phase == TAVIX_PHASE_ASSEMBLE) {
            if (last) output = finalName;
            else setAssembleInputOutputName(input, output);
            actionList.push_back(std::make_unique<TavixAssemblyAction>(input, output));
        } else {
            break;
        }
        input = output;
    }
    return true;
}

bool TavixCompilation::buildJob() {
    for (const auto& action : actionList) {
        if (action->getPhase() == TAVIX_PHASE_PREPROC) {
            jobList.push_back(std::make_unique<TavixPreprocessJob>(action->getInput(), action->getOutput(), compileOption));
        } else {
            jobList.push_back(std::make_unique<TavixAssemblyJob>(action->getInput(), action->getOutput(), compileOption));
        }
    }
    return true;
}

bool TavixCompilation::execute() {
    for (std::size_t i = 0; i < jobList.size(); ++i) {
        if (!jobList[i]->execute()) {
            return false;
        }
        if (actionList[i]->getPhase() == TAVIX_PHASE_ASSEMBLE && !compileOption.isSavePunch()) {
            removePunchFile(jobList[i]->getInput());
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
