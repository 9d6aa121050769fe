/*
 * Decides from a file's name where its compilation starts, which phase follows and what each
 * output is called.
 */
#include "tools/driver/TavixCompilePhases.h"

namespace tavix {

namespace {

std::string withExtension(const std::string& input, const char* extension) {
    const std::string::size_type dot = input.rfind('.');
    return (dot == std::string::npos ? input : input.substr(0, dot)) + extension;
}

} // namespace

bool has_suffix(const std::string& text, const std::string& suffix) {
    // The length test comes first, since the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TavixCompilePhases getStartPhase(const std::string& name) {
    // Every other name starts with preprocessing, whatever its extension; the driver checks
    // extensions beforehand.
    return has_suffix(name, ".asmi") ? TAVIX_PHASE_ASSEMBLE : TAVIX_PHASE_PREPROC;
}

TavixCompilePhases getNextPhase(TavixCompilePhases phase) {
    switch (phase) {
    case TAVIX_PHASE_PREPROC:
        return TAVIX_PHASE_ASSEMBLE;
    case TAVIX_PHASE_ASSEMBLE:
        return TAVIX_PHASE_END;
    default:
        return phase;
    }
}

void setPreprocInputOutputName(const std::string& input, std::string& output) {
    // Just the last extension goes: a.b.asm becomes a.b.asmi.
    output = withExtension(input, ".asmi");
}

void setAssembleInputOutputName(const std::string& input, std::string& output) {
    output = withExtension(input, ".asmo");
}

} // namespace tavix
