#pragma once
// The inputs of a fuzz corpus or of a directory of saved reproducers.
#include <filesystem>
#include <vector>

namespace tavix::test {

// Regular files of `dir`, sorted; dot files and READMEs are skipped. Empty
// when `dir` is not a directory.
std::vector<std::filesystem::path> corpusFiles(const std::filesystem::path& dir);

} // namespace tavix::test
