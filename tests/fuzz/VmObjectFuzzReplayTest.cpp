// Runs the seed objects and the saved reproducers through the object-loading harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "VmObjectFuzz.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
    return tavix::test::replayFile(file, "loading", tavix::fuzz::loadObjectInput);
}

TEST(VmObjectFuzzReplay, SeedsAreAcceptedAndLoaded) {
    const std::vector<fs::path> seeds = tavix::test::fuzzSeeds("vm_object");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_TRUE(replay(seed));
    }
}

TEST(VmObjectFuzzReplay, RegressionsRunWithoutCrash) {
    for (const fs::path& input : tavix::test::fuzzRegressions("vm_object")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
