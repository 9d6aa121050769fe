#pragma once
// A counter that moves whenever the set of declarations a name lookup sees
// may have changed (a declaration added anywhere, a macro made, a new run).
// A name bound at one generation stays bound while the counter stands.
#include <cstdint>

namespace tavix::preprocessor {

class DeclarationGeneration {
public:
    static uint64_t current() { return Counter; }
    static void advance() { ++Counter; }

private:
    static inline uint64_t Counter = 1;
};

} // namespace tavix::preprocessor
