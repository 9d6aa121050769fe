#pragma once
// Operator console lines and replies as the system services show and read
// them: tagged "ASM", with the step's JOBID.
#include <cstddef>
#include <string>

namespace tavix::vm {

// The longest text shown in one console line.
constexpr std::size_t kConsoleLineMax = 511;

// Shows `text` (cut to kConsoleLineMax) as one console line.
void showConsoleLine(const std::string& text);

// Reads one reply; its first `length` bytes (blank-padded), length at most 511.
std::string readConsoleReply(std::size_t length);

} // namespace tavix::vm
