// The reader's fuzz seeds and saved reproducers, replayed.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReaderFuzz.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReaderFuzzReplay, SeedsReadWithinTheGuarantees)
{
    const std::vector<fs::path> files =
        tavix::test::corpusFiles(fs::path(TAVIX_SOURCE_DIR) / "tests/pre_reader/corpus");
    // Without this check a missing or empty corpus would pass with nothing replayed.
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = tavix::test::readFile(file);
        // Each seed has to give at least one record, so a file that the reader rejects at once
        // doesn't count as coverage. A broken rule aborts the whole test program.
        EXPECT_GT(tavix::fuzz::readPreSource(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0u);
    }
}

} // namespace
