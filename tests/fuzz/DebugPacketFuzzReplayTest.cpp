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

const fs::path kFuzzDir = fs::path(TAVIX_SOURCE_DIR) / "tests" / "fuzz";

bool replay(const fs::path& file) {
    std::cerr << "parsing " << file.string() << std::endl; // names the input of a crash
    const std::string bytes = tavix::test::readFile(file);
    return tavix::fuzz::parseDebugPacketInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Seeds named request_* are requests; the others are not.
TEST(DebugPacketFuzzReplay, SeedsParseAsTheirNamesSay) {
    const std::vector<fs::path> seeds = tavix::test::corpusFiles(kFuzzDir / "corpus" / "vm_debug_packet");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_EQ(replay(seed), seed.filename().string().rfind("request_", 0) == 0);
    }
}

TEST(DebugPacketFuzzReplay, RegressionsRunWithoutCrash) {
    for (const fs::path& input : tavix::test::corpusFiles(kFuzzDir / "regressions" / "vm_debug_packet")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
