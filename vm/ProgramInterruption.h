#pragma once
// A program interruption met where the instruction cannot be given back to
// its exit in place (inside a storage accessor): thrown to the run that is
// executing the instruction, which takes the SPIE exit there.
#include <string>

namespace tavix::vm {

struct ProgramInterruption {
    int code;         // interruption code, 1 to 15
    std::string what; // what the instruction met
};

} // namespace tavix::vm
