#pragma once
// The program's own abend reported by one line: what went wrong and where the
// request returns to, status 255, the outputs kept (common/files/StepEnd.h).
#include <cstdint>
#include <string>

namespace tavix::vm {

class Interpreter;

// `what`, ", at " and the place of `returnAddress` (the address and the
// program with the offset in it) on one line.
[[noreturn]] void endByAbendAt(const Interpreter& interpreter, const std::string& what, uint64_t returnAddress);

} // namespace tavix::vm
