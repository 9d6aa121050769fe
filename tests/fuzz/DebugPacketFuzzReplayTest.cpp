// Runs the seed packets and the saved reproducers through the packet-parsing harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "DebugPacketFuzz.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
    return tavix::test::replayFile(file, "parsing", tavix::fuzz::parseDebugPacketInput);
}

// Seeds named request_* are requests; the others are not.
TEST(DebugPacketFuzzReplay, SeedsParseAsTheirNamesSay) {
    const std::vector<fs::path> seeds = tavix::test::fuzzSeeds("vm_debug_packet");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_EQ(replay(seed), tavix::test::seedNamed(seed, "request_"));
    }
}

TEST(DebugPacketFuzzReplay, RegressionsRunWithoutCrash) {
    for (const fs::path& input : tavix::test::fuzzRegressions("vm_debug_packet")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
