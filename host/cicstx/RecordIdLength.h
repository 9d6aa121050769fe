#pragma once
// How many RIDFLD bytes name a record of a file: the key length of a
// key-sequenced cluster, 4 (an address or a number) for the others.
#include <cstddef>
#include <optional>
#include <string_view>

namespace tavix::cicstx {

// nullopt when the FILE's DD does not name a VSAM cluster. Asked of the
// catalog once per file and process.
std::optional<std::size_t> recordIdLength(std::string_view file);

} // namespace tavix::cicstx
