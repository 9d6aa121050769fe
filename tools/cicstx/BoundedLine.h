#pragma once
// One line of a host file or stream (a transient-data queue's file, the
// terminal's standard input), read no further than its line end and passed
// through a LineLimit: a line longer than the limit is never read whole, so an
// endless line (/dev/zero) ends in bounded time and memory.
#include <cstdio>
#include <string>

#include "common/LineLimit.h"

namespace tavix::cicstx {

enum class BoundedLine {
    Line,    // a line, without its LF (the last one may lack it)
    End,     // nothing more to read
    TooLong, // longer than the limit: `line` holds its first bytes; once cut, nothing more is read
    Failed   // the read failed: errno tells why
};

// Reads the next line of `file` into `line`. `lines` has seen the lines before it.
BoundedLine readBoundedLine(std::FILE* file, LineLimit& lines, std::string& line);

} // namespace tavix::cicstx
