#pragma once
// The inputs of a fuzz corpus or of a directory of saved reproducers.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace tavix::test {

// Regular files of `dir`, sorted; dot files and READMEs are skipped. Empty
// when `dir` is not a directory.
std::vector<std::filesystem::path> corpusFiles(const std::filesystem::path& dir);

#ifdef TAVIX_SOURCE_DIR
// The seeds of the fuzz harness `harness` (tests/fuzz/corpus/<harness>), and the reproducers
// saved for it (tests/fuzz/regressions/<harness>).
inline std::vector<std::filesystem::path> fuzzSeeds(const std::string& harness) {
    return corpusFiles(std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / harness);
}
inline std::vector<std::filesystem::path> fuzzRegressions(const std::string& harness) {
    return corpusFiles(std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "fuzz" / "regressions" / harness);
}
#endif

// True when the name of `seed` starts with `prefix`: the outcome the seed asks for.
inline bool seedNamed(const std::filesystem::path& seed, std::string_view prefix) {
    return seed.filename().string().rfind(prefix, 0) == 0;
}

// The outcome of `harness` on the bytes of `file`, named on standard error first so that a
// crash names its input.
template <typename Harness>
auto replayFile(const std::filesystem::path& file, std::string_view doing, Harness harness) {
    std::cerr << doing << " " << file.string() << std::endl;
    const std::string bytes = readFile(file);
    return harness(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace tavix::test
