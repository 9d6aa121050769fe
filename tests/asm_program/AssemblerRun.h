#pragma once
// Statement lines and object queries of the tavixa tests; the runs are in
// support/TavixaRun.h.
#include <cstdint>
#include <string>

#include "support/AsmoReader.h"
#include "support/TavixaRun.h"

namespace tavix::test {

// A statement line of the intermediate source: name and operation padded to 12 and 10.
std::string line(const std::string& name, const std::string& operation, const std::string& operands = "");

// Count of non-overlapping occurrences of `what` in `text`.
size_t occurrences(const std::string& text, const std::string& what);

// The label record's location, or -1 when the object has no label of that text.
int64_t labelLocation(const AsmoObject& asmo, const std::string& text);

} // namespace tavix::test
