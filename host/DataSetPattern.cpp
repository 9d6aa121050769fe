/*
 * Matches names against patterns by backtracking on two levels: matchesParts walks the qualifiers,
 * matchesQualifier the characters within one. Letters are compared as they stand, so a caller that
 * wants case ignored must bring both texts to one case first.
 */
#include "host/DataSetPattern.h"

#include <string>
#include <vector>

#include "host/DataSetName.h"

namespace tavix::host {

namespace {

std::vector<std::string_view> qualifiers(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == text.npos ? text.npos : dot - start));
        if (dot == text.npos) return parts;
        start = dot + 1;
    }
}

// One qualifier against a pattern qualifier where "*" matches any run.
bool matchesQualifier(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    // Tries each length for the star, none included: for A*C against ABBC the rest, C, is tried on
    // BBC, BC and C, and the last fits.
    if (pattern.front() == '*')
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (matchesQualifier(pattern.substr(1), name.substr(skip))) return true;
    return pattern.front() != '*' && !name.empty() && pattern.front() == name.front() &&
           matchesQualifier(pattern.substr(1), name.substr(1));
}

bool matchesParts(const std::vector<std::string_view>& pattern, std::size_t p,
                  const std::vector<std::string_view>& name, std::size_t n) {
    if (p == pattern.size()) return n == name.size();
    if (pattern[p] == "**") {
        // For A.**.C against A.B.C, taking no qualifier sets C against B and fails; taking B
        // succeeds. next may reach name.size(), so a closing "**" can match nothing.
        for (std::size_t next = n; next <= name.size(); ++next)
            if (matchesParts(pattern, p + 1, name, next)) return true;
        return false;
    }
    return n < name.size() && matchesQualifier(pattern[p], name[n]) && matchesParts(pattern, p + 1, name, n + 1);
}

} // namespace

bool isValidDataSetPattern(std::string_view pattern) {
    // A wildcard stands for a letter: the pattern must otherwise be a name.
    std::string name(pattern);
    // Each star counts as one character toward the limits, so ABCDEFGH* is refused for its nine.
    for (char& c : name)
        if (c == '*') c = 'A';
    return isValidDataSetName(name);
}

bool matchesDataSetPattern(std::string_view pattern, std::string_view name) {
    return matchesParts(qualifiers(pattern), 0, qualifiers(name), 0);
}

} // namespace tavix::host
