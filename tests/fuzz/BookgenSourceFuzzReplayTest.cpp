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

const fs::path kFuzzDir = fs::path(TAVIX_SOURCE_DIR) / "tests" / "fuzz";

tavix::fuzz::BookgenOutcome replay(const fs::path& file)
{
    std::cerr << "converting " << file.string() << std::endl; // names the input of a crash
    const std::string bytes = tavix::test::readFile(file);
    return tavix::fuzz::convertSourceTwice(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A seed named copybook_* converts; any other seed stops before a copybook is written.
TEST(BookgenSourceFuzzReplay, SeedsGiveTheOutcomeTheirNameAsks)
{
    const std::vector<fs::path> seeds = tavix::test::corpusFiles(kFuzzDir / "corpus" / "bookgen_source");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        const tavix::fuzz::BookgenOutcome outcome = replay(seed);
        const bool expectCopybook = seed.filename().string().rfind("copybook_", 0) == 0;
        EXPECT_EQ(outcome.writeStatus == 0 && !outcome.copybook.empty(), expectCopybook);
    }
}

TEST(BookgenSourceFuzzReplay, RegressionsRunWithoutCrash)
{
    for (const fs::path& input : tavix::test::corpusFiles(kFuzzDir / "regressions" / "bookgen_source")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
