#pragma once
// Identifiers that a generated function may not take: the keywords of C and
// C++ (the entry source is C++, its callers may be C), the names reserved to
// the implementation, and the names that the generated source declares itself.
#include <string_view>

namespace tavix::ifgen {

bool isKeyword(std::string_view name);
// A name beginning with an underscore or holding two in a row.
bool isReservedToImplementation(std::string_view name);
bool isDeclaredByEntrySource(std::string_view name);

} // namespace tavix::ifgen
