#pragma once
// tavix --list: what the toolchain handles by itself.

namespace tavix {

// Writes the supported lists to standard output.
void printSupportedLists();

} // namespace tavix
