#pragma once
// Deterministic generator of a large mixed .asmi source for the parser benchmark.
#include <cstddef>
#include <cstdio>

namespace tavix::bench {

// Writes exactly `statements` statements (at least 2) to out in the .asmi layout:
// name padded to 12 columns, operation to 10, then the operands.
// Returns false when writing fails.
bool writeMixedSource(std::FILE* out, std::size_t statements);

} // namespace tavix::bench
