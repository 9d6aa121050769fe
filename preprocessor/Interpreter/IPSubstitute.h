#pragma once
// IPSubstitute: replaces the variable-symbol references in a text by their
// character values; the text is scanned once, inserted values are not rescanned.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavix::preprocessor {

class IPSubstitute {
public:
    IPSubstitute() = default;

    std::string interpret(std::string text);

private:
    // Length of the reference at the start of text (which begins with "&").
    size_t getDelimiterPos(std::string_view text);
    // Character value of one reference.
    std::string substitute(const std::string& reference);
};

} // namespace tavix::preprocessor
