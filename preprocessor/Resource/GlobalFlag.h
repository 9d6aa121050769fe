#pragma once
// Reading a global B SET symbol the built-in macros use as a once-per-run flag.
#include <string>

namespace tavix::preprocessor {

// The first element of the global B symbol `name` (with its '&'); false when
// the symbol is not declared.
bool globalFlag(const std::string& name);

} // namespace tavix::preprocessor
