// Runs the seed records and the saved reproducers through the record-parsing harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ExtensionRecordFuzz.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
    return tavix::test::replayFile(file, "parsing", tavix::fuzz::parseExtensionRecordInput);
}

// Seeds named record_* are records an extender writes; the others are refused.
TEST(ExtensionRecordFuzzReplay, SeedsParseAsTheirNamesSay) {
    const std::vector<fs::path> seeds = tavix::test::fuzzSeeds("extension_record");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_EQ(replay(seed), tavix::test::seedNamed(seed, "record_"));
    }
}

TEST(ExtensionRecordFuzzReplay, RegressionsRunWithoutCrash) {
    for (const fs::path& input : tavix::test::fuzzRegressions("extension_record")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
