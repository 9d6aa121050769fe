#pragma once
// The debug server's access token kept in a file (the one the program names
// when it starts, or the user's own): its first line, without the line end.
#include <cstddef>
#include <optional>
#include <string>

namespace tavix::dbg {

// The longest token read from a file.
constexpr std::size_t kMaxTokenLength = 4096;

// Nothing, with `error` naming the file and the cause, when the file cannot
// be read, is not a regular file, or holds no token or one that is too long.
std::optional<std::string> readTokenFile(const std::string& path, std::string& error);

} // namespace tavix::dbg
