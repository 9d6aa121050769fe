// Names, quoted arguments, untrusted translator records and labels across
// COPY members and library macros.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "ExecRun.h"
#include "PreprocessorRun.h"
#include "support/TavixaRun.h"

using namespace exectest;

namespace {

const std::string returnLine = scriptLine("EXEC CICS RETURN;", "0 0x0E08 0 0 0 0");

// The body is inserted as it stands, so it must end with a newline or AREA would be joined to its
// last line. AREA gives the scripted arguments a symbol that the assembler can resolve.
std::string program(const std::string& body)
{
    return "FLTPGM   DFHEIENT\n" + body + "AREA     DS    CL80\n         END   FLTPGM\n";
}

} // namespace

TEST(ExecCicsNames, EveryNameKeepsItsLabel)
{
    tavix::test::TempDir dir;
    const CicsRun result = runCics(dir,
                                   program("X        EXEC CICS RETURN\n"
                                           "AB       EXEC CICS RETURN\n"
                                           "         EXEC CICS RETURN\n"
                                           "         B     X\n"),
                                   scripted({returnLine}));
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    // A name follows the asterisk directly and is then defined by its own EQU. A statement without
    // arguments takes three labels, for the call, the header entry and the descriptor. The third
    // statement therefore owns #6 to #8, and its header entry is #7.
    EXPECT_TRUE(hasLinesInOrder(result.asmi, {"*X EXEC CICS RETURN", asmiLine("X", "EQU", "*"), "*AB EXEC CICS RETURN",
                                              asmiLine("AB", "EQU", "*"), "* EXEC CICS RETURN",
                                              asmiLine("", "OI", "TVXCICS#7,X'80'")}))
        << result.asmi;
    // An unnamed statement must not produce an EQU. The lines for X and AB cannot match this
    // search, because they have fewer than the 12 blanks it needs before the operation.
    EXPECT_EQ(result.asmi.find(asmiLine("", "EQU", "*")), std::string::npos) << result.asmi;
    // The branch to X in the source makes the assembler need the label that the EQU defines.
    const tavix::test::Assembly assembly = tavix::test::assemble(dir, "P", result.asmi);
    EXPECT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
}

TEST(ExecCicsQuotedArguments, NameOverEightCharactersIsRefusedWithItsLine)
{
    tavix::test::TempDir dir;
    // ABCDEFGHI has nine characters without its quotes, one more than the name constant holds. The
    // name is refused, not cut to eight.
    const CicsRun result = runCics(
        dir, program("         EXEC CICS LINK PROGRAM('ABCDEFGHI')\n"),
        scripted({scriptLine("EXEC CICS LINK PROGRAM('ABCDEFGHI');", "0 0x0E02 0 1 0 1", {"4:0:'ABCDEFGHI'"})}));
    EXPECT_EQ(result.run.status, 255);
    EXPECT_NE(result.run.err.find("TAVIXPP: " + result.input + ":2 : CICS ARGUMENT 'ABCDEFGHI' IS LONGER THAN 8"),
              std::string::npos)
        << result.run.err;
    EXPECT_TRUE(result.asmi.empty());
}

TEST(ExecCicsQuotedArguments, EightCharactersWithDoubledQuoteFit)
{
    tavix::test::TempDir dir;
    // Two quotes inside the literal stand for one character: ABCDEF, one quote and G make eight,
    // though nine are written.
    const CicsRun result = runCics(
        dir, program("         EXEC CICS LINK PROGRAM('ABCDEF''G')\n"),
        scripted({scriptLine("EXEC CICS LINK PROGRAM('ABCDEF''G');", "0 0x0E02 0 1 0 1", {"4:0:'ABCDEF''G'"})}));
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    // The constant keeps the doubled quote, as the assembler reads it the same way. Its label is
    // #2 because the call takes #0 and the argument's entry #1.
    EXPECT_TRUE(hasLinesInOrder(result.asmi, {asmiLine("TVXCICS#2", "DC", "CL8'ABCDEF''G'")})) << result.asmi;
}

TEST(ExecCicsQuotedArguments, DataConstantKeepsItsFullLength)
{
    tavix::test::TempDir dir;
    const std::string text = "'THIS MESSAGE IS LONGER THAN EIGHT'";
    // Kind 11 is data and not a name, so the limit of eight does not apply to these 33 characters.
    // The constant is written as C without a length, and the assembler takes the length from the
    // text.
    const CicsRun result =
        runCics(dir, program("         EXEC CICS SEND FROM(" + text + ")\n"),
                scripted({scriptLine("EXEC CICS SEND FROM(" + text + ");", "0 0x0404 0 1 0 1", {"11:0:" + text})}));
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_TRUE(hasLinesInOrder(result.asmi, {asmiLine("TVXCICS#2", "DC", "C" + text)})) << result.asmi;
    const tavix::test::Assembly assembly = tavix::test::assemble(dir, "P", result.asmi);
    EXPECT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
}

namespace {

// One bad translator answer and the reason expected in the message. The numbers and args go to
// scriptLine unchanged. The label becomes part of the test's name, so it must be unique and made
// of letters and digits.
struct RecordFault {
    const char* label;
    std::string numbers;
    std::vector<std::string> args;
    std::string reason;
};

// The cases lie outside the accepted ranges: argnum may be 0 to 96, so 97 and -1 fail, and a kind
// may not be above 20 or below zero. Arguments are numbered from 0, so the second field of
// NameWithoutEnd is reported as argument 1.
const std::vector<RecordFault> recordFaults = {
    {"ArgnumAboveSlots", "0 0x0E02 0 0 0 97", {}, "argnum 97 is outside 0..96"},
    {"ArgnumNegative", "0 0x0E02 0 0 0 -1", {}, "argnum -1 is outside 0..96"},
    {"NameWithoutEnd", "0 0x0E02 0 1 0 2", {"11:0:AREA", "4:0:@NONUL"}, "argument 1 has a name without its end"},
    {"KindAboveTwenty", "0 0x0E02 0 1 0 1", {"21:0:AREA"}, "argument 0 has the unknown kind 21"},
    {"KindNegative", "0 0x0E02 0 1 0 1", {"-3:0:AREA"}, "argument 0 has the unknown kind -3"},
};

class UntrustedRecord : public testing::TestWithParam<RecordFault> {};

} // namespace

TEST_P(UntrustedRecord, IsTranslatorErrorAtItsLine)
{
    const RecordFault& fault = GetParam();
    tavix::test::TempDir dir;
    const CicsRun result = runCics(dir, program("         EXEC CICS LINK\n"),
                                   scripted({scriptLine("EXEC CICS LINK;", fault.numbers, fault.args)}));
    EXPECT_EQ(result.run.status, 255);
    // The message ends with the statement as the translator got it, including the semicolon, and
    // the newline in the search shows that nothing follows.
    EXPECT_NE(result.run.err.find("TAVIXPP: " + result.input + ":2 : CICS TRANSLATOR ERROR: " + fault.reason +
                                  ": EXEC CICS LINK;\n"),
              std::string::npos)
        << result.run.err;
    EXPECT_TRUE(result.asmi.empty());
}

// The label replaces the running index in the test name, so a failing case can be recognised and
// selected by its name.
INSTANTIATE_TEST_SUITE_P(Faults, UntrustedRecord, testing::ValuesIn(recordFaults),
                         [](const testing::TestParamInfo<RecordFault>& info) { return info.param.label; });

TEST(UntrustedRecords, SlotsTheTranslatorLeavesAreEmpty)
{
    // The second statement's translator sets argnum 3 but fills slot 0 only:
    // the slots the first statement used must not come back.
    tavix::test::TempDir dir;
    // The first record fills slots 0, 1 and 2, with flags 7 = 1 + 2 + 4. The second keeps argnum 3
    // but supplies one field, which leaves slots 1 and 2 to be seen as empty.
    const CicsRun result =
        runCics(dir, program("         EXEC CICS ONE\n         EXEC CICS TWO\n"),
                scripted({scriptLine("EXEC CICS ONE;", "0 1 0 7 0 3", {"11:0:AREA", "11:0:AREA", "11:0:AREA"}),
                            scriptLine("EXEC CICS TWO;", "0 2 0 1 0 3", {"11:0:AREA"})}));
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    const std::size_t second = result.asmi.find("* EXEC CICS TWO");
    ASSERT_NE(second, std::string::npos) << result.asmi;
    // The search starts at the second statement, since the first one rightly contains AL1(1) and
    // AL1(2) for its own slots.
    const std::string tail = result.asmi.substr(second);
    EXPECT_EQ(tail.find("AL1(1)"), std::string::npos) << tail;
    EXPECT_EQ(tail.find("AL1(2)"), std::string::npos) << tail;
}

TEST(ExecCicsLabels, UniqueAcrossCopyMembersAndLibraryMacros)
{
    tavix::test::TempDir dir;
    dir.write("lib/CICSCPY.cpy", "         EXEC CICS RETURN\n");
    dir.write("lib/CICSMAC.mac", "         MACRO\n"
                                 "         CICSMAC\n"
                                 "         EXEC CICS RETURN\n"
                                 "         MEND\n");
    // The four statements come from the program, the COPY member, the macro and the program again.
    // One script line answers all of them because their text is the same. The -c option names the
    // directory holding the member and the macro.
    const CicsRun result = runCics(dir,
                                   program("         EXEC CICS RETURN\n"
                                           "         COPY  CICSCPY\n"
                                           "         CICSMAC\n"
                                           "         EXEC CICS RETURN\n"),
                                   scripted({returnLine}, {"-c", (dir.path() / "lib").string()}));
    ASSERT_EQ(result.run.status, 0) << result.run.out << result.run.err;
    // Only a label at the start of a line followed by a blank is a definition. The same names
    // inside operands are uses and must not be counted.
    const std::regex defined(R"(^(TVXCICS#\d+) )");
    std::set<std::string> labels;
    std::size_t count = 0;
    std::istringstream lines(result.asmi);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, defined)) {
            labels.insert(match[1]);
            ++count;
        }
    }
    // Four statements without arguments define three labels each, so 12 are expected. The set
    // drops duplicates, so equal sizes mean that no label was defined twice.
    EXPECT_EQ(count, 4u * 3u) << result.asmi;
    EXPECT_EQ(labels.size(), count) << result.asmi;
    const tavix::test::Assembly assembly = tavix::test::assemble(dir, "P", result.asmi);
    EXPECT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
}
