// Which statements the EXEC handler replaces: the switch, EXEC SQL and other
// EXEC statements, the calls put before the first END, the debug dump.
#include <gtest/gtest.h>

#include "ExecRun.h"
#include "PreprocessorRun.h"

using namespace exectest;

namespace {

const std::string returnLine = scriptLine("EXEC CICS RETURN;", "0 0x0E08 0 0 0 0");

struct EndCase {
    const char* label;
    std::string source;
    // True when the source lacks the closing calls and the preprocessor is expected to supply
    // them.
    bool inserted;
};

const std::vector<EndCase> endCases = {
    {"BeforeFirstEndOnly", "PROG     DFHEIENT\n         END   PROG\n         END   PROG\n", true},
    {"NotAfterOwnDfheiend", "PROG     DFHEIENT\n         DFHEIRET\n         DFHEISTG\n         DFHEIEND\n         END   PROG\n",
     false},
};

class EndInsertion : public testing::TestWithParam<EndCase> {};

// Resumes one character past the start of each match, so overlapping matches would count as well.
std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

TEST_P(EndInsertion, CallsComeBeforeTheFirstEnd)
{
    const EndCase& end = GetParam();
    tavix::test::TempDir dir;
    const CicsRun result = runCics(dir, end.source, scripted({}, {"-d1"}));
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    // -d1 traces every model statement the interpreter runs: the inserted calls
    // show up once each, before the END statement that keeps its operand.
    const std::size_t first = result.run.out.find("DFHEIRET");
    // The source of this case names none of the three macros itself, so their order in the trace
    // is that of the inserted calls: DFHEIRET, DFHEISTG, DFHEIEND.
    if (end.inserted) {
        ASSERT_NE(first, std::string::npos) << result.run.out;
        EXPECT_LT(first, result.run.out.find("DFHEISTG"));
        EXPECT_LT(result.run.out.find("DFHEISTG"), result.run.out.find("DFHEIEND"));
    }
    // The expected number is that of the END statements in the source, 2 in the first case and 2 -
    // 1 = 1 in the second: insertion neither drops nor repeats an END.
    EXPECT_EQ(countOf(result.asmi, "END       PROG"), 2u - (end.inserted ? 0u : 1u)) << result.asmi;
}

INSTANTIATE_TEST_SUITE_P(Sources, EndInsertion, testing::ValuesIn(endCases),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.label; });

// Runs tavixpp directly with only -i, since the switch must be absent. EXEC is then looked up like
// any other operation and fails as an unknown macro.
TEST(ExecDispatch, WithoutSwitchExecCicsIsAMacroCall)
{
    tavix::test::TempDir dir;
    const auto input = dir.write("P.asm", "         EXEC CICS LINK PROGRAM('X')\n         END\n").string();
    tavix::test::RunOptions options;
    options.workDir = dir.path();
    // The translator home is set here too, so the result does not come from a missing setting.
    options.env["STONEGATE_HOME"] = translatorHome("scripted");
    const auto run = pretest::runTavixpp({"-i", input}, options);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("MACRO NOT FOUND - [EXEC]"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("9000"), std::string::npos) << run.out;
}

// Both statements end with status 255, so only the messages tell them apart: SQL is refused by
// name, while DLI falls through to the macro lookup.
TEST(ExecDispatch, ExecSqlIsRefusedAndOtherExecStaysWithoutMessage)
{
    tavix::test::TempDir dir;
    const CicsRun sql = runCics(dir, "         EXEC SQL SELECT 1\n         END\n", scripted({}));
    EXPECT_EQ(sql.run.status, 255);
    EXPECT_NE(sql.run.err.find("TAVIXPP: EXEC SQL not supported\n"), std::string::npos) << sql.run.err;

    // A directory of its own keeps the files of the SQL run out of this one.
    tavix::test::TempDir other;
    const CicsRun dli = runCics(other, "         EXEC DLI GU\n         END\n", scripted({}));
    EXPECT_EQ(dli.run.status, 255);
    EXPECT_EQ(dli.run.err.find("not supported"), std::string::npos) << dli.run.err;
    EXPECT_EQ(dli.run.out.find("INVALID SYNTAX"), std::string::npos) << dli.run.out;
    EXPECT_NE(dli.run.err.find("MACRO NOT FOUND - [EXEC]"), std::string::npos) << dli.run.err;
}

// The scripted reply stands for the translator's answer, and -d2 prints the record made from it.
TEST(ExecDispatch, DebugDumpShowsTheAdjustedRecord)
{
    tavix::test::TempDir dir;
    const CicsRun result = runCics(
        dir, "PROG     DFHEIENT\n         EXEC CICS HANDLE\nERR1     DS    0H\nREC      DS    CL9\n         END   PROG\n",
        scripted({scriptLine("EXEC CICS HANDLE;", "0 0x0204 0 3 0 2", {"2:1:13", "17:0:'ERR1'"})}, {"-d2"}));
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    // Values from the script line can be followed into the dump: 0x0204 is 2 * 256 + 4 = 516 as
    // fn, 3 is optargflag and 2 is argnum. An argument is given as type:move:name, so 2:1:13
    // prints move 1, type 2 and name 13. The type is printed in hexadecimal directly before its
    // name, so 17 appears as 11 followed by DA_VOID.
    const std::string dump = "------------- cics pp debug -------------\n"
                             "cics_stmt : EXEC CICS HANDLE;\n"
                             "fn : 516\nfn_sup : 0\noptargflag : 3\noptflag : 0\nargnum : 2\ntoomany : 0\n"
                             "args.move[0] : 1\nargs.type[0] : 2DV_INT32\nargs.name[0] : 13\n"
                             "args.move[1] : 0\nargs.type[1] : 11DA_VOID\nargs.name[1] : ERR1\n";
    // The dump is searched as one block, so a changed order of fields or an extra line between
    // them fails the test.
    EXPECT_NE(result.run.out.find(dump), std::string::npos) << result.run.out;
}
