/*
 * Builds column-aligned statement lines for test sources and answers small queries on program
 * output and on decoded objects.
 */
#include "AssemblerRun.h"

#include <algorithm>

namespace tavix::test {

std::string line(const std::string& name, const std::string& operation, const std::string& operands) {
    std::string text = name;
    // Size plus one guarantees a blank behind a name of 12 or more characters; shorter names fill
    // up to 12, so P gets 11 blanks.
    text.resize(std::max<size_t>(text.size() + 1, 12), ' ');
    text += operation;
    if (!operands.empty()) {
        text.resize(std::max<size_t>(text.size() + 1, 22), ' ');
        text += operands;
    }
    return text + "\n";
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Resuming behind each match prevents overlaps: "aaa" holds "aa" once.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

int64_t labelLocation(const AsmoObject& asmo, const std::string& text) {
    for (const AsmoLabel& label : asmo.labels) {
        if (label.text == text) {
            return label.location;
        }
    }
    return -1;
}

} // namespace tavix::test
