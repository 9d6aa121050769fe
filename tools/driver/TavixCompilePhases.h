#pragma once
// The phases of one compilation and the names of their outputs.
#include <string>

namespace tavix {

enum TavixCompilePhases {
    TAVIX_PHASE_PREPROC = 0,  // .asm to .asmi (tavixpp)
    TAVIX_PHASE_ASSEMBLE = 1, // .asmi to .asmo (tavixa)
    TAVIX_PHASE_END = 2,
};

// True when `text` ends with `suffix`, byte for byte.
bool has_suffix(const std::string& text, const std::string& suffix);

// The phase an input starts with: PREPROC for ".asm", ASSEMBLE for ".asmi".
TavixCompilePhases getStartPhase(const std::string& name);
// PREPROC -> ASSEMBLE -> END; any other value is returned unchanged.
TavixCompilePhases getNextPhase(TavixCompilePhases phase);

// `output` = `input` up to its last "." (all of it when there is none) + ".asmi".
void setPreprocInputOutputName(const std::string& input, std::string& output);
// The same with ".asmo".
void setAssembleInputOutputName(const std::string& input, std::string& output);

} // namespace tavix
