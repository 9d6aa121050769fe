// Input that cannot be read to its end fails the run with a message naming
// the file and line, never silently dropping the rest.
#include <gtest/gtest.h>

#include "PreprocessorRun.h"
#include "support/TempDir.h"

using namespace pretest;
using tavix::test::TempDir;

namespace {

std::string card(const std::string& text, char mark)
{
    std::string line = text;
    line.resize(71, ' ');
    return line + mark;
}

struct FaultCase {
    const char* title;
    std::string source;
    std::string message; // after "<file>:"
};

class InputFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(InputFaults, FailTheRunNamingFileAndLine)
{
    const FaultCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.write("F.asm", c.source).string();
    for (bool parseOnly : {true, false}) {
        std::vector<std::string> args = {"-i", input};
        if (parseOnly) {
            args.push_back("-op");
        }
        const auto result = runTavixpp(args);
        EXPECT_EQ(result.status, 255) << c.title;
        EXPECT_NE(result.err.find(input + ":" + c.message), std::string::npos) << c.title << "\n" << result.err;
        EXPECT_NE(result.err.find(failLine(-1, input)), std::string::npos) << c.title << "\n" << result.err;
        EXPECT_EQ(result.err.find("SUCC"), std::string::npos) << c.title;
        EXPECT_FALSE(dir.exists("F.asmi")) << c.title;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tavixpp, InputFaults,
    ::testing::Values(
        FaultCase{"line of 1024 characters", " BR 14\n BR 14\n" + std::string(1024, 'X') + "\n END\n",
                  "3 : line of 1024 characters or more"},
        FaultCase{"very long line", " BR 14\n" + std::string(100000, ' ') + "\n", "2 : line of 1024 characters or more"},
        FaultCase{"unfinished statement", " BR 14\n" + card(" MVC A,", 'X') + "\n",
                  "2 : statement not finished at end of input"},
        FaultCase{"unfinished statement without newline", card(" DC C'A'", 'X'),
                  "1 : statement not finished at end of input"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return "Case" + std::to_string(info.index); });

// DC/DS operands are scanned when their symbols are recorded, and in macro
// call texts when they run: a refused character names the statement's file and line.
TEST(InputFaults, ScannerErrorsInGeneratedTextsNameFileAndLine)
{
    TempDir dir;
    const std::string input = dir.write("S.asm", " BR 14\nX        DC    =CL8'LIT'\n").string();
    const auto result = runTavixpp({"-i", input});
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.err.find("Invalid Token [=] error!     (" + input + ":2."), std::string::npos) << result.err;
}

} // namespace
