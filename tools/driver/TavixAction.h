/*
 * Holds a phase with its file names as a value fixed at construction, readable through getters.
 */
#pragma once
// One planned phase of a compilation: its input, its output and which phase it is.
#include <string>

#include "tools/driver/TavixCompilePhases.h"

namespace tavix {

class TavixAction {
public:
    // The names are taken by value and moved on; inside the initializers `input` and `output` mean
    // the parameters, not the members.
    TavixAction(std::string input, std::string output, TavixCompilePhases phase)
        : input(std::move(input)), output(std::move(output)), phase(phase) {}

    const std::string& getInput() const { return input; }
    const std::string& getOutput() const { return output; }
    TavixCompilePhases getPhase() const { return phase; }

private:
    std::string input;
    std::string output;
    TavixCompilePhases phase;
};

// Sets the phase and adds no state of its own, so a copy into a plain TavixAction loses nothing.
class TavixPreprocessAction : public TavixAction {
public:
    TavixPreprocessAction(std::string input, std::string output)
        : TavixAction(std::move(input), std::move(output), TAVIX_PHASE_PREPROC) {}
};

// The assembly counterpart, equally without state.
class TavixAssemblyAction : public TavixAction {
public:
    TavixAssemblyAction(std::string input, std::string output)
        : TavixAction(std::move(input), std::move(output), TAVIX_PHASE_ASSEMBLE) {}
};

} // namespace tavix
