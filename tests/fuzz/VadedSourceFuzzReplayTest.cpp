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

tavix::fuzz::VadedOutcome replay(const fs::path& file)
{
    return tavix::test::replayFile(file, "mining", tavix::fuzz::mineSourceTwice);
}

TEST(VadedSourceFuzzReplay, SeedsGiveTheDocumentTheirNameAsks)
{
    const std::vector<fs::path> seeds = tavix::test::fuzzSeeds("vaded_source");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        const tavix::fuzz::VadedOutcome outcome = replay(seed);
        const bool expectError = tavix::test::seedNamed(seed, "error_");
        EXPECT_EQ(outcome.document.find("<ERROR SOURCE=") != std::string::npos, expectError);
    }
}

TEST(VadedSourceFuzzReplay, RegressionsRunWithoutCrash)
{
    for (const fs::path& input : tavix::test::fuzzRegressions("vaded_source")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
