#pragma once
// A command's progress line on standard output, kept in order with the
// interpreter's own output.
#include <cstdio>
#include <iostream>

namespace tavix::vm {

inline void PrintCommandLine(const char* text) {
    std::cout.flush();
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace tavix::vm
