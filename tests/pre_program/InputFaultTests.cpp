// Input that cannot be read to its end fails the run with a message naming
// the file and line, never silently dropping the rest.
#include <gtest/gtest.h>

#include "PreprocessorRun.h"
#include "support/Occurrences.h"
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

// A continuation card is read from column 16: text before it is lost, so each such card is
// warned about, once, naming its file and line, in the source and in a library member alike. The run succeeds
// and reads the cards as before: its output is that of the same source with those columns blank.
TEST(InputWarnings, TextBeforeTheContinueColumnIsNamedOncePerCard)
{
    const std::string macro = "         MACRO\n"
                              "         MYMAC\n" +
                              card("         LA    15,1", 'X') + "\n"
                              "  +1\n"
                              "         MEND\n";
    const std::string badCards[] = {"            +2", "  LOST    X     REMARK"};
    const auto source = [&](const std::string& first, const std::string& second) {
        return "P        CSECT\n" +
               card("         LA    15,5", 'X') + "\n" + card(first, 'X') + "\n" + second + "\n" +
               // A comment's continuation cards are not read: nothing is lost.
               card("* A COMMENT", 'X') + "\n" + "TEXT OF THE COMMENT\n" +
               // Continued from column 16 as it should be.
               card("         DC    C'A',", 'X') + "\n" + "               C'B'\n"
               "         MYMAC\n"
               "         BR    14\n"
               "         END\n";
    };
    TempDir dir;
    dir.write("lib/MYMAC", macro);
    dir.write("blank/MYMAC", std::string(macro).replace(macro.find("  +1"), 4, "    "));
    const std::string input = dir.write("C.asm", source(badCards[0], badCards[1])).string();
    const std::string blanked = dir.write("B.asm", source("", std::string(15, ' ') + "     REMARK")).string();
    tavix::test::RunOptions options;
    options.env["TAVIX_MACLIB"] = (dir.path() / "lib").string();
    const auto result = runTavixpp({"-i", input, "-o", (dir.path() / "C.asmi").string()}, options);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string before = "continuation card has non-blank characters before the continue column (column 16)";
    const std::string warnings[] = {
        input + ":3 : column 13: " + before,
        input + ":4 : column 3: " + before,
        (dir.path() / "lib/MYMAC").string() + ":4 : column 3: " + before,
    };
    for (const std::string& warning : warnings) {
        EXPECT_EQ(tavix::test::occurrences(result.err, "[INPUT]-W- : " + warning), 1u) << warning << "\n"
                                                                                       << result.err;
    }
    EXPECT_EQ(tavix::test::occurrences(result.err, "[INPUT]-W-"), std::size(warnings)) << result.err;

    options.env["TAVIX_MACLIB"] = (dir.path() / "blank").string();
    const auto plain = runTavixpp({"-i", blanked, "-o", (dir.path() / "B.asmi").string()}, options);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(tavix::test::occurrences(plain.err, "[INPUT]-W-"), 0u) << plain.err;
    EXPECT_EQ(dir.read("C.asmi"), dir.read("B.asmi"));
}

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
