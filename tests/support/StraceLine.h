#pragma once

#include <optional>
#include <sstream>
#include <string>

#include "support/ProgramRunner.h"

namespace tavix::test {

// A call that a line of `strace -f -o <log>` starts: its process and its name. Lines that
// start none (a call resumed, a signal, an exit) give nothing. strace pads the process number
// to the widest seen so far, so the fields are split on any run of blanks.
struct StraceCall {
    std::string process;
    std::string name;
};

inline std::optional<StraceCall> straceCall(const std::string& line) {
    std::istringstream fields(line);
    std::string process, rest;
    if (!(fields >> process >> rest)) return std::nullopt;
    const std::size_t open = rest.find('(');
    if (open == std::string::npos || open == 0) return std::nullopt;
    return StraceCall{process, rest.substr(0, open)};
}

// strace's path when it is installed and may trace here; empty otherwise.
inline std::string usableStrace() {
    const std::string strace = findInPath("strace");
    if (strace.empty() || runProgram(strace, {"-qq", "-o", "/dev/null", "true"}).status != 0) return "";
    return strace;
}

} // namespace tavix::test
