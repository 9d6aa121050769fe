// Options, usage text, argument errors and the statuses that need no
// interpretation (argument error, missing input, parse only).
#include <gtest/gtest.h>

#include "PreprocessorRun.h"
#include "support/TempDir.h"

using namespace pretest;
using tavix::test::TempDir;

namespace {

// Runs the preprocessor as a separate program on small sources in a temporary directory and checks
// its exit status, its two output streams and whether an .asmi file appears. Bad argument lists
// come from a table of ArgumentCase rows driven through one parameterized test; the other tests
// each set up one situation, such as a missing input, a parse-only run or a CICS option.
struct ArgumentCase {
    const char* title;
    // The text @SRC stands for the path of a real source. The table is built before the test has a
    // directory, so the path can only be filled in at run time.
    std::vector<std::string> args;
};

class ArgumentErrors : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentErrors, PrintUsageAndEndWith255)
{
    const ArgumentCase& c = GetParam();
    TempDir dir;
    // A copy, because the parameter is const and its placeholders are replaced below.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
        if (arg == "@SRC") {
            arg = dir.write("A.asm", " END\n").string();
        }
    }
    const auto result = runTavixpp(args, {dir.path(), {}, "", 30});
    // An exit status keeps only eight bits, so the -1 in the error message arrives as 255.
    EXPECT_EQ(result.status, 255) << c.title;
    EXPECT_EQ(result.out, UsageText) << c.title;
    EXPECT_EQ(result.err, "Argument Error => -1\n") << c.title;
    // Where the row names a readable source, this shows that the error stops the run before any
    // output is written.
    EXPECT_FALSE(dir.exists("A.asmi")) << c.title;
}

// Titles hold spaces and dashes, which test names may not, so tests are named by index, Case0 to
// Case11, and the title appears in failure messages. Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Tavixpp, ArgumentErrors,
    ::testing::Values(ArgumentCase{"no arguments", {}},
                      ArgumentCase{"-h", {"-h"}},
                      ArgumentCase{"second -i", {"-i", "@SRC", "-i", "B.asm"}},
                      ArgumentCase{"second -o", {"-i", "@SRC", "-o", "X", "-o", "Y"}},
                      ArgumentCase{"bare file name", {"@SRC"}},
                      ArgumentCase{"unknown option", {"-i", "@SRC", "-x"}},
                      ArgumentCase{"-i without value", {"-i"}},
                      ArgumentCase{"-o without value", {"-i", "@SRC", "-o"}},
                      ArgumentCase{"-c without value", {"-i", "@SRC", "-c"}},
                      ArgumentCase{"-copyroot without value", {"-i", "@SRC", "-copyroot"}},
                      ArgumentCase{"-macroroot without value", {"-i", "@SRC", "-macroroot"}},
                      ArgumentCase{"error stops reading: later -h not needed", {"-q", "-i", "@SRC"}}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TavixppStatuses, MissingInputAssertsWith999)
{
    TempDir dir;
    const std::string input = (dir.path() / "NOPE.asm").string();
    const auto result = runTavixpp({"-i", input});
    // Reduced to eight bits, 999 becomes 231.
    EXPECT_EQ(result.status, 999 % 256);
    EXPECT_EQ(result.out, "[ASSERT] TAVIXE1001: INPUT FILE NOT FOUND. INPUT FILE = " + input + "\n");
    EXPECT_FALSE(dir.exists("NOPE.asmi"));
}

// The path exists here, but only a file counts as input.
TEST(TavixppStatuses, DirectoryAsInputIsMissing)
{
    TempDir dir;
    const auto result = runTavixpp({"-i", dir.path().string()});
    EXPECT_EQ(result.status, 999 % 256);
    EXPECT_NE(result.out.find("TAVIXE1001"), std::string::npos);
}

TEST(TavixppStatuses, ParseOnlyEndsWith1AndWritesNothing)
{
    TempDir dir;
    const auto input = dir.write("P.asm", "* COMMENT\nP CSECT\n BR 14\n END\n").string();
    // Neither debug options nor a -c directory may change the parse-only result. Status 1 is the
    // expected end here, not a failure.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--debug-vaded", "--debug-miner"}, {"-c", dir.path().string()}}) {
        std::vector<std::string> args = {"-i", input, "-op"};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto result = runTavixpp(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(dir.exists("P.asmi"));
    }
}

TEST(TavixppStatuses, EnableCicsAnnouncesItself)
{
    TempDir dir;
    const auto input = dir.write("P.asm", " BR 14\n").string();
    const auto result = runTavixpp({"--enable-cics", "-i", input, "-op"});
    EXPECT_EQ(result.status, 1);
    // Compared whole, so parsing may add nothing else to this stream.
    EXPECT_EQ(result.out, "TAVIXPP: CICS PREPROCESSOR ENABLED\n");
}

TEST(TavixppStatuses, ExecCicsWithoutTranslatorFails)
{
    TempDir dir;
    const auto input = dir.write("P.asm", " EXEC CICS RETURN\n END\n").string();
    const auto result =
        runTavixpp({"--enable-cics", "-i", input}, {dir.path(), {{"STONEGATE_HOME", dir.path().string()}}, "", 30});
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.out.find("9000: CICS LIBRARY NOT FOUND IN FOLOWING PATH. " + dir.path().string() +
                              "/lib/libquarn.so\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.err.find(failLine(-1, input)), std::string::npos) << result.err;
    EXPECT_FALSE(dir.exists("P.asmi"));
}

TEST(TavixppStatuses, ExecSqlIsRefusedWithCics)
{
    TempDir dir;
    const auto input = dir.write("P.asm", " EXEC SQL SELECT 1\n END\n").string();
    const auto result = runTavixpp({"--enable-cics", "-i", input});
    EXPECT_EQ(result.status, 255);
    // Searched for, not compared whole, because the closing failure line is on the same stream.
    EXPECT_NE(result.err.find("TAVIXPP: EXEC SQL not supported\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(failLine(-1, input)), std::string::npos) << result.err;
    EXPECT_FALSE(dir.exists("P.asmi"));
}

} // namespace
