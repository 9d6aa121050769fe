#pragma once
// A check of a hostile case: the files a run leaves in its directory.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace tavix::test {

// The run leaves exactly these files in its directory (no partial output, no temporary
// file); a file with a given content still holds it.
std::function<void(const std::filesystem::path&)> leaves(std::map<std::string, std::optional<std::string>> files);

} // namespace tavix::test
