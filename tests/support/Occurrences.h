#pragma once
// How often a text holds a part, the matches not overlapping.
#include <cstddef>
#include <string>

namespace tavix::test {

inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

} // namespace tavix::test
