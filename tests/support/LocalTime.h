#pragma once
// The host's local time as the tests compare it with the texts of the tools.
#include <string>

namespace tavix::test {

// The local time now, written by strftime in `format`.
std::string localTimeText(const char* format);

} // namespace tavix::test
