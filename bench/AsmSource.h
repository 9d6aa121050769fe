#pragma once
// Deterministic generators of large .asmi sources for the benchmarks.
#include <cstddef>
#include <cstdio>

namespace tavix::bench {

// Writes exactly `statements` statements (at least 2) to out in the .asmi layout:
// name padded to 12 columns, operation to 10, then the operands.
// Returns false when writing fails.
bool writeMixedSource(std::FILE* out, std::size_t statements);

// The same layout and contract, but a program that the whole assembler translates
// without a diagnostic (module PGM, every statement in range of its base registers).
bool writeAssemblableSource(std::FILE* out, std::size_t statements);

} // namespace tavix::bench
