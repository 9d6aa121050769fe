#pragma once
// Validation of the names that reach the file system or the catalog.
#include <string>
#include <string_view>

namespace tavix::host {

// 1 to 8 qualifiers of 1 to 8 characters (letters, digits, @ # $ -, the first
// not a digit) joined by dots, at most 44 characters. Case-insensitive.
bool isValidDataSetName(std::string_view name);
// 1 to 8 characters, the qualifier rule.
bool isValidMemberName(std::string_view name);
// DD names follow the member rule.
bool isValidDdName(std::string_view name);
// 1 to 6 letters, digits, @ # $.
bool isValidVolser(std::string_view name);
// Splits "NAME(MEMBER)" into its name and member; a text without parentheses
// is all name (member empty). False for unbalanced or empty parentheses or
// text after them. Neither part is validated.
bool splitMemberName(std::string_view text, std::string_view& name, std::string_view& member);
// The name in upper case.
std::string upperName(std::string_view name);

} // namespace tavix::host
