#pragma once
// The names that the headers a generated source includes already take at global
// scope: a function of that name would not compile, or would stand in for the C
// library's own function in every caller of the entry library.
#include <string_view>

namespace tavix::ifgen {

bool isDeclaredByIncludes(std::string_view name);

} // namespace tavix::ifgen
