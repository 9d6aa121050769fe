// Runs the seed sources and the saved reproducers through the miner's harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "VadedSourceFuzz.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(TAVIX_SOURCE_DIR) / "tests" / "fuzz";

tavix::fuzz::VadedOutcome replay(const fs::path& file)
{
    std::cerr << "mining " << file.string() << std::endl; // names the input of a crash
    const std::string bytes = tavix::test::readFile(file);
    return tavix::fuzz::mineSourceTwice(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(VadedSourceFuzzReplay, SeedsGiveTheDocumentTheirNameAsks)
{
    const std::vector<fs::path> seeds = tavix::test::corpusFiles(kFuzzDir / "corpus" / "vaded_source");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        const tavix::fuzz::VadedOutcome outcome = replay(seed);
        const bool expectError = seed.filename().string().rfind("error_", 0) == 0;
        EXPECT_EQ(outcome.document.find("<ERROR SOURCE=") != std::string::npos, expectError);
    }
}

TEST(VadedSourceFuzzReplay, RegressionsRunWithoutCrash)
{
    for (const fs::path& input : tavix::test::corpusFiles(kFuzzDir / "regressions" / "vaded_source")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
