#pragma once
// Standard input, output and error that a process was started without are
// held on /dev/null, open for reading, before anything else is opened: the
// first socket or file would otherwise take descriptor 0, 1 or 2, and what
// the process prints would go into it. Reading a held input ends at once;
// writing a held output fails and can be told.
#include <string>

namespace tavix {

void holdStandardDescriptors();

// Why `descriptor` is not the stream the user gave: "standard input was closed
// when the program started" when it is one the process was started without and
// still holds on /dev/null; empty otherwise. A path naming it (/dev/stdin,
// /dev/fd/0 ...) is refused with these words rather than read as empty or written
// into nothing.
std::string closedAtStartCause(int descriptor);
// The same for the descriptor `path` leads to, as an output's path is followed
// (OutputPath.h); empty for a path that leads to none.
std::string closedAtStartCause(const std::string& path);

} // namespace tavix
