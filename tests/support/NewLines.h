#pragma once
#include <string>
#include <vector>

namespace tavix::test {

// The lines of `now` that `seen` does not account for (each seen line cancels one equal line);
// `seen` becomes `now`. Lets a test see what a repeated report added since the last look.
std::vector<std::string> takeNewLines(std::vector<std::string>& seen, const std::vector<std::string>& now);

} // namespace tavix::test
