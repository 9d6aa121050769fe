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

const fs::path kFuzzDir = fs::path(TAVIX_SOURCE_DIR) / "tests" / "fuzz";

bool replay(const fs::path& file) {
    std::cerr << "loading " << file.string() << std::endl; // names the input of a crash
    const std::string bytes = tavix::test::readFile(file);
    return tavix::fuzz::loadObjectInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(VmObjectFuzzReplay, SeedsAreAcceptedAndLoaded) {
    const std::vector<fs::path> seeds = tavix::test::corpusFiles(kFuzzDir / "corpus" / "vm_object");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        EXPECT_TRUE(replay(seed));
    }
}

TEST(VmObjectFuzzReplay, RegressionsRunWithoutCrash) {
    for (const fs::path& input : tavix::test::corpusFiles(kFuzzDir / "regressions" / "vm_object")) {
        SCOPED_TRACE(input.string());
        replay(input);
    }
}

} // namespace
