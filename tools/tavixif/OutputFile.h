#pragma once
// Outputs of tavixif, written whole (a temporary file in the same directory,
// renamed over the target) or not at all.
#include <string>
#include <vector>

namespace tavix::ifgen {

void writeWhole(const std::string& path, const std::string& bytes);
// Each line followed by "\n".
void writeLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace tavix::ifgen
