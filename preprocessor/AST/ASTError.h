#pragma once
// Error report of the syntax-tree and declaration guards: the message and a
// line end on standard error, and an error record (code -1, no location).

#include <string>

namespace tavix {

void reportASTError(const std::string& message);

} // namespace tavix
