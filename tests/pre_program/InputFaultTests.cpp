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
               // A comment's continuation card from column 16 is part of it: nothing is lost.
               card("* A COMMENT", 'X') + "\n" + "               TEXT OF THE COMMENT\n" +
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

// A card that is read otherwise than it looks, one row a way: a warning naming file, line and
// column, from tavixpp and from tavix, which go on with the cards read as they are laid out.
struct CardWarningCase {
    const char* title;
    std::vector<std::string> cards; // between the program's CSECT and its BR 14
    int line;                       // of the warning, in the whole source
    int column;
    const char* text;
};

const char* const BeforeContinueColumn =
    "continuation card has non-blank characters before the continue column (column 16): they are not part of the "
    "statement";

class CardWarnings : public ::testing::TestWithParam<CardWarningCase> {};

TEST_P(CardWarnings, NameFileLineAndColumnInTavixppAndTavix)
{
    const CardWarningCase& c = GetParam();
    // EXEC is a macro of the source, so that an EXEC statement needs no CICS translator.
    std::string source = "         MACRO\n"
                         "         EXEC  &A\n"
                         "         MEND\n"
                         "         MACRO\n"
                         "         MYRC  &X=0,&RC=3\n"
                         "         LA    15,&RC\n"
                         "         MEND\n"
                         "P        CSECT\n";
    for (const std::string& line : c.cards) {
        source += line + "\n";
    }
    source += "         BR    14\n"
              "         END\n";
    TempDir dir;
    const std::string input = dir.write("W.asm", source).string();
    // The file is named as the tool was given it.
    const auto warningIn = [&](const std::string& file) {
        return "[INPUT]-W- : " + file + ":" + std::to_string(c.line) + " : column " + std::to_string(c.column) +
               ": " + c.text + "\n";
    };
    const std::string warning = warningIn(input);

    const auto pre = runTavixpp({"-i", input});
    EXPECT_EQ(pre.status, 0) << pre.err;
    EXPECT_EQ(tavix::test::occurrences(pre.err, warning), 1u) << warning << pre.err;
    EXPECT_EQ(tavix::test::occurrences(pre.err, "[INPUT]-W-"), 1u) << pre.err;

    tavix::test::RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_HOME"] = std::string(TAVIX_BUILD_DIR);
    options.env["TAVIX_MACLIB"] = std::nullopt;
    const auto driver = tavix::test::runProgram(tavix::test::builtProgram("tavix"), {"W.asm"}, options);
    EXPECT_EQ(driver.status, 0) << driver.out << driver.err;
    EXPECT_EQ(tavix::test::occurrences(driver.err, warningIn("W.asm")), 1u) << driver.out << driver.err;
    EXPECT_TRUE(dir.exists("W.asmo"));
}

INSTANTIATE_TEST_SUITE_P(
    Tavixpp, CardWarnings,
    ::testing::Values(
        CardWarningCase{"TextInColumn15", {card("         DC    C'A',", 'X'), "              XC'B'"}, 10, 15,
                        BeforeContinueColumn},
        CardWarningCase{"TextInColumn1", {card("         DC    C'A',", 'X'), "X              C'B'"}, 10, 1,
                        BeforeContinueColumn},
        CardWarningCase{"ExecCardBlankButColumn1", {card("         EXEC  CICS RETURN", 'X'), "X"}, 10, 1,
                        "continuation card of an EXEC statement has a non-blank column 1: it is not part of the "
                        "statement"},
        CardWarningCase{"StatementAfterAContinuedComment", {card("* A COMMENT THAT REACHES COLUMN 72", 'X'),
                                                            "C1       CSECT"},
                        10, 1,
                        "card continues the comment before it (non-blank column 72 there): it is part of the "
                        "comment, not a statement"},
        CardWarningCase{"ContinuedOperandAfterColumn16", {card("         MYRC  X=1,", 'X'), "                RC=5"},
                        10, 17,
                        "continuation card has a blank continue column (column 16): the text from here is read as "
                        "remarks, not as part of the statement"}),
    [](const ::testing::TestParamInfo<CardWarningCase>& info) { return std::string(info.param.title); });

// A library member of the called name that gives no macro of that name fails the run with a
// message naming the member and why, not as a name that was not found.
TEST(LibraryMemberFaults, MemberWithoutTheMacroIsNamed)
{
    struct Case {
        const char* member;
        std::string text;
        std::string why; // after "<member's path> "
    };
    const Case cases[] = {
        {"MYREC.mac", "MYREC    DSECT\nNAME     DS    CL8\n", "does not begin with MACRO, so it defines no macro"},
        {"MYREC", "", "does not begin with MACRO, so it defines no macro"},
        {"MYREC.MAC", "* A RECORD\n         MACRO\n         OTHER\n         MEND\n", "defines no macro MYREC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        TempDir dir;
        const std::string member = dir.write(std::string("lib/") + c.member, c.text).string();
        const std::string input = dir.write("U.asm", "P        CSECT\n         MYREC\n         END\n").string();
        tavix::test::RunOptions options;
        options.env["TAVIX_MACLIB"] = (dir.path() / "lib").string();
        const auto result = runTavixpp({"-i", input}, options);
        EXPECT_EQ(result.status, 255);
        EXPECT_NE(result.err.find(input + ":2: MYREC is not a supported instruction, and library member " + member +
                                  " " + c.why + "\n"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(failLine(-1, input)), std::string::npos) << result.err;
    }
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
