// The reader's fuzz seeds and saved reproducers, replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ReaderFuzz.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReaderFuzzReplay, SeedsReadWithinTheGuarantees)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(TAVIX_SOURCE_DIR) / "tests/pre_reader/corpus")) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = tavix::test::readFile(file);
        EXPECT_GT(tavix::fuzz::readPreSource(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0u);
    }
}

} // namespace
