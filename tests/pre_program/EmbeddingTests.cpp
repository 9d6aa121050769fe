// The preprocessor run inside another program: the text is taken from
// memory, no file is written, and the result line still comes.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "preprocessor/Preprocessor/Preprocessor.h"

// Syntax trees and blocks of a run live until the process ends and are never
// freed; leak checking of sanitizer builds would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

TEST(EmbeddedRun, OutputComesFromMemory)
{
    tavix::test::TempDir dir;
    const std::string input = dir.write("E.asm", "E        CSECT\n         BR    14  RETURN\n").string();
    tavix::preprocessor::Preprocessor preprocessor;
    preprocessor.setInMemory(true);
    std::vector<const char*> argv = {"miner", "-i", input.c_str(), "--debug-miner"};
    ASSERT_EQ(preprocessor.parseArguments(4, argv.data()), 0);
    ::testing::internal::CaptureStderr();
    const int rc = preprocessor.preprocess();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(preprocessor.getOutput(), "E           CSECT\n            BR        14\n");
    EXPECT_EQ(err, "[TAVIXPP: SUCC(0)] " + input + "\n");
    EXPECT_FALSE(dir.exists("E.asmi"));
}

} // namespace
