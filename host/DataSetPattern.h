#pragma once
// Data-set name patterns of catalog listings: qualifiers joined by dots, where
// "*" within a qualifier matches any characters of that one qualifier and a
// qualifier "**" matches any number of qualifiers (none included).
#include <string_view>

namespace tavix::host {

// True when pattern is a valid data-set name once each "*" stands for a letter.
bool isValidDataSetPattern(std::string_view pattern);
// True when the name matches the pattern (both compared as given).
bool matchesDataSetPattern(std::string_view pattern, std::string_view name);

} // namespace tavix::host
