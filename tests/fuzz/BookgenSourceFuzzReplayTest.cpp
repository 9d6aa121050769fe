// Runs the seed sources and the saved reproducers through bookgen's harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "BookgenSourceFuzz.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

tavix::fuzz::BookgenOutcome replay(const fs::path& file)
{
    return tavix::test::replayFile(file, "converting", tavix::fuzz::convertSourceTwice);
}

// A seed named copybook_* converts; any other seed stops before a copybook is written.
TEST(BookgenSourceFuzzReplay, SeedsGiveTheOutcomeTheirNameAsks)
{
    const std::vector<fs::path> seeds = tavix::test::fuzzSeeds("bookgen_source");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        const tavix::fuzz::BookgenOutcome outcome = replay(seed);
        const bool expectCopybook = tavix::test::seedNamed(seed, "copybook_");
        EXPECT_EQ(outcome.writeStatus == 0 && !outcome.copybook.empty(), expectCopybook);
    }
}

TEST(BookgenSourceFuzzReplay, RegressionsRunWithoutCrash)
{
    for (const fs::path& input : tavix::test::fuzzRegressions("bookgen_source")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
