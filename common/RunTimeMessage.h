#pragma once
// The one way the virtual machine and the host layer print a run-time
// message: a line on the process's message stream, standard output unless the
// program in front (tavixcics) chooses another. What went to standard output
// before the line is flushed first, so the two keep their order.
#include <cstdio>
#include <string_view>

namespace tavix {

// Prints `line` and an end of line on the message stream and flushes it; when
// that stream cannot be written, on standard error as well.
void runTimeMessage(std::string_view line);

// The stream of the messages from now on (standard output by default).
void setRunTimeMessageStream(std::FILE* stream);

} // namespace tavix
