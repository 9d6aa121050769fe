#pragma once
// The operator console: messages to standard output (or appended to the file
// TAVIX_CONSOLE names, opened once and kept, never a data set's file nor one
// in a data-set folder), replies from standard input (or TAVIX_REPLY).
#include "host/HostWeak.h"

extern "C" {
// tag: 8 bytes ("ASM" NUL-padded). Shows one line of `length` bytes. 0 or negative.
TAVIX_HOST_WEAK int console_display(const char* tag, int flags, const char* text, int length, const char* jobid,
                                    int options);
// Reads one reply line into buffer (at most `length` bytes, blank-padded to
// length; an empty reply at end of input). 0 or negative.
TAVIX_HOST_WEAK int console_accept(const char* tag, int flags, char* buffer, int length, const char* jobid,
                                   int options);
}
