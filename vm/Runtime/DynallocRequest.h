#pragma once
// A DYNALLOC request read from storage: the request block, its text-unit
// pointer list and the text units, filled into the host's allocation record
// and the DD and data-set names.
#include <cstdint>
#include <string>

#include "host/Fenn.h"

namespace tavix::vm {

class Memory;

struct DynallocRequest {
    uint8_t verb = 0;
    std::string ddname;
    std::string dsname; // "NAME(MEMBER)" when a member was given
    fenn_request record{};
    // Why the request is not carried out (a value longer than its field);
    // empty when it is.
    std::string refusal;
};

// Reads the request whose pointer word is at `pointerWord`. A pointer word
// without its high bit, a verb or key not served and a disposition value
// outside the served ones print their line and end the process (status 255).
DynallocRequest readDynallocRequest(const Memory& memory, uint64_t pointerWord);

} // namespace tavix::vm
