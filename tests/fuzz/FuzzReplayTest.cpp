// Runs the seed corpora and the saved crash reproducers through the fuzz harnesses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "AsmAssembleFuzz.h"
#include "AsmParseFuzz.h"
#include "assembler/AST/NodePool.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs one file through the parse harness; true when the parse failed.
bool replay(const fs::path& file) {
    return tavix::test::replayFile(file, "replaying", tavix::fuzz::parseAsmInput);
}

// Runs one file through the whole-source harness.
tavix::fuzz::AssembleOutcome replayAssemble(const fs::path& file) {
    return tavix::test::replayFile(file, "assembling", tavix::fuzz::assembleAsmInput);
}

TEST(FuzzReplay, SeedsParseAndFreeEverything) {
    const std::vector<fs::path> seeds = tavix::test::fuzzSeeds("asm_parse");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_FALSE(replay(seed));
        EXPECT_EQ(tavix::assembler::NodePool::size(), 0u);
    }
}

TEST(FuzzReplay, AssembleSeedsAssembleAndFreeEverything) {
    const std::vector<fs::path> seeds = tavix::test::fuzzSeeds("asm_assemble");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_EQ(replayAssemble(seed), tavix::fuzz::AssembleOutcome::Assembled);
        EXPECT_EQ(tavix::assembler::NodePool::size(), 0u);
    }
}

TEST(FuzzReplay, RegressionsRunWithoutCrash) {
    for (const fs::path& input : tavix::test::fuzzRegressions("")) {
        SCOPED_TRACE(input.string());
        replay(input);
        EXPECT_EQ(tavix::assembler::NodePool::size(), 0u);
        replayAssemble(input);
        EXPECT_EQ(tavix::assembler::NodePool::size(), 0u);
    }
}

} // namespace
