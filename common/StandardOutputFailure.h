#pragma once
// Standard output is one stream for all its writers (a SYSOUT data set, the
// console, the run-time messages, the machine's own lines): a write of it that
// fails drops what its buffer held, whoever put it there, and the next flush
// finds nothing left to write. So the failure is kept for the process, with its
// cause when the writer that met it tells it: a SYSOUT data set that wrote to
// the stream fails whichever writer met the failure.
#include <string>

namespace tavix {

// Flushes standard output: true when it and every earlier write of it reached
// its file; a failure is noted.
bool flushStandardOutput();

// Notes that a write of standard output failed with `error` (an errno value);
// the first failure's cause is the one kept.
void noteStandardOutputFailure(int error);

// Empty while standard output has taken everything written to it, else why it
// has not ("Bad file descriptor", "No space left on device" ...).
std::string standardOutputFailure();

} // namespace tavix
