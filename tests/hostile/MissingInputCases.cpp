// Inputs that are not there.
#include "HostileInput.h"

namespace tavix::test {
namespace {

// exit(999), as the system ends on a missing input, reaches the parent as 999 % 256.
constexpr int kMissingInputStatus = 999 % 256;

const std::vector<HostileCase> missingInputCases = {
    {.name = "PreprocessorMissingSource", .tool = "tavixpp", .args = {"-i", "NOSUCH.asm"},
     .status = kMissingInputStatus, .message = "NOSUCH.asm"},
    {.name = "AssemblerMissingSource", .tool = "tavixa", .args = {"-i", "NOSUCH.asmi", "-o", "N.asmo"},
     .status = kMissingInputStatus, .message = "NOSUCH.asmi"},
};

} // namespace

TAVIX_HOSTILE_CASES(MissingInput, missingInputCases);

} // namespace tavix::test
