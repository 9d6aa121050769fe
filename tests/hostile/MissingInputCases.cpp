// Inputs that are not there.
#include "HostileInput.h"

namespace tavix::test {
namespace {

// A process's exit status keeps only its low eight bits, so an exit with 999 is seen as 999 % 256
// = 231; both messages name the missing file.
const std::vector<HostileCase> missingInputCases = {
    {.name = "PreprocessorMissingSource", .tool = "tavixpp", .args = {"-i", "NOSUCH.asm"},
     .status = 999 % 256, .message = "NOSUCH.asm"},
    {.name = "AssemblerMissingSource", .tool = "tavixa", .args = {"-i", "NOSUCH.asmi", "-o", "N.asmo"},
     .status = 999 % 256, .message = "NOSUCH.asmi"},
};

} // namespace

TAVIX_HOSTILE_CASES(MissingInput, missingInputCases);

} // namespace tavix::test
