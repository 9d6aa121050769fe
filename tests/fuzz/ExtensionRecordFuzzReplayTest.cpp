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

const fs::path kFuzzDir = fs::path(TAVIX_SOURCE_DIR) / "tests" / "fuzz";

bool replay(const fs::path& file) {
    std::cerr << "parsing " << file.string() << std::endl; // names the input of a crash
    const std::string bytes = tavix::test::readFile(file);
    return tavix::fuzz::parseExtensionRecordInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Seeds named record_* are records an extender writes; the others are refused.
TEST(ExtensionRecordFuzzReplay, SeedsParseAsTheirNamesSay) {
    const std::vector<fs::path> seeds = tavix::test::corpusFiles(kFuzzDir / "corpus" / "extension_record");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_EQ(replay(seed), seed.filename().string().rfind("record_", 0) == 0);
    }
}

TEST(ExtensionRecordFuzzReplay, RegressionsRunWithoutCrash) {
    for (const fs::path& input : tavix::test::corpusFiles(kFuzzDir / "regressions" / "extension_record")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
