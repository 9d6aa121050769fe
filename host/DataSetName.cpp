/*
 * Checks names character by character before they become paths or catalog keys, and splits a
 * member off a data-set name. Data-set, member and DD names share one qualifier rule; both letter
 * cases pass, so callers that need one spelling apply upperName themselves.
 */
#include "host/DataSetName.h"

#include <algorithm>

namespace tavix::host {

namespace {

constexpr std::size_t kMaxQualifier = 8;
constexpr std::size_t kMaxQualifiers = 8;
constexpr std::size_t kMaxDataSetName = 44;
constexpr std::size_t kMaxVolser = 6;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNational(char c) { return c == '@' || c == '#' || c == '$'; }

bool isQualifierChar(char c) { return isLetter(c) || isDigit(c) || isNational(c) || c == '-'; }

bool isValidQualifier(std::string_view q) {
    return !q.empty() && q.size() <= kMaxQualifier && !isDigit(q.front()) &&
           std::all_of(q.begin(), q.end(), isQualifierChar);
}

} // namespace

bool isValidDataSetName(std::string_view name) {
    // The length can bind before the count: five qualifiers of eight characters with four dots
    // make exactly 44.
    if (name.empty() || name.size() > kMaxDataSetName) return false;
    std::size_t qualifiers = 0;
    for (std::size_t start = 0;;) {
        const std::size_t dot = name.find('.', start);
        const std::string_view q = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        if (!isValidQualifier(q) || ++qualifiers > kMaxQualifiers) return false;
        if (dot == std::string_view::npos) return true;
        // After a trailing dot start equals the size and the next qualifier is empty, so "A." is
        // refused, as "A..B" is.
        start = dot + 1;
    }
}

bool isValidMemberName(std::string_view name) { return isValidQualifier(name); }

bool isValidDdName(std::string_view name) { return isValidQualifier(name); }

bool isValidVolser(std::string_view name) {
    return !name.empty() && name.size() <= kMaxVolser &&
           std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c) || isNational(c); });
}

bool splitMemberName(std::string_view text, std::string_view& name, std::string_view& member) {
    const std::size_t open = text.find('(');
    name = text.substr(0, open);
    member = {};
    if (open == std::string_view::npos) return text.find(')') == std::string_view::npos;
    const std::size_t close = text.find(')', open);
    // The first ')' after the '(' must end the text: A(B)C and A(B)(C) fail here, and so does A().
    // name is already set by then, so only the result tells failure.
    if (close != text.size() - 1 || close == open + 1) return false;
    member = text.substr(open + 1, close - open - 1);
    return member.find('(') == std::string_view::npos;
}

std::string upperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

} // namespace tavix::host
