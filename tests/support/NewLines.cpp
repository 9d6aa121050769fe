#include "NewLines.h"

#include <algorithm>

namespace tavix::test {

std::vector<std::string> takeNewLines(std::vector<std::string>& seen, const std::vector<std::string>& now) {
    std::vector<std::string> added;
    std::vector<std::string> before = seen;
    for (const std::string& line : now) {
        const auto old = std::find(before.begin(), before.end(), line);
        if (old != before.end()) {
            before.erase(old);
        } else {
            added.push_back(line);
        }
    }
    seen = now;
    return added;
}

} // namespace tavix::test
