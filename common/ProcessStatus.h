#pragma once
// What the kernel tells of this process in /proc/self/status.
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// The text after "<field>:" (blanks before it dropped) on the line of `field` ("Umask",
// "CapEff"); none when /proc cannot be read or has no such line.
std::optional<std::string> processStatusField(std::string_view field);

} // namespace tavix
