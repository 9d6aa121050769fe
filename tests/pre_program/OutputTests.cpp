// Successful runs write the intermediate source and only then print the SUCC
// line; an output that cannot be written fails the run.
#include <gtest/gtest.h>

#include <filesystem>

#include "PreprocessorRun.h"
#include "support/TempDir.h"

using namespace pretest;
using tavix::test::readFile;
using tavix::test::TempDir;

namespace {

// Lists the fixture sources by name without extension. directory_iterator promises no order, so
// the names are sorted to keep the numbering of the generated tests the same from run to run.
std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PRE_PROGRAM_FIXTURES)) {
        if (entry.path().extension() == ".asm") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Fixtures : public ::testing::TestWithParam<std::string> {};

// Works on a copy in a temporary directory, so the .asmi file is written there and not among the
// fixtures. The error stream must equal the SUCC line exactly, which means that a stray diagnostic
// fails the test even when the output matches.
TEST_P(Fixtures, SourceGivesExpectedIntermediateSource)
{
    const std::string name = GetParam();
    const std::filesystem::path fixtures(PRE_PROGRAM_FIXTURES);
    TempDir dir;
    dir.write(name + ".asm", readFile(fixtures / (name + ".asm")));
    const auto result = runTavixpp({"-i", name + ".asm"}, {dir.path(), {}, "", 30});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, succLine(name + ".asm"));
    EXPECT_EQ(dir.read(name + ".asmi"), readFile(fixtures / (name + ".asmi")));
}

INSTANTIATE_TEST_SUITE_P(Tavixpp, Fixtures, ::testing::ValuesIn(fixtureNames()));

TEST(TavixppOutput, NamedByOptionOrAfterTheInput)
{
    TempDir dir;
    dir.write("A.asm", " BR 14\n");
    auto result = runTavixpp({"-i", "A.asm"}, {dir.path(), {}, "", 30});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(dir.exists("A.asmi"));
    // The same source is run again under another output name, and the first run's file serves as
    // the expected text.
    result = runTavixpp({"-o", "OUT.txt", "-i", "A.asm"}, {dir.path(), {}, "", 30});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("OUT.txt"), dir.read("A.asmi"));
    EXPECT_EQ(result.err, succLine("A.asm"));
}

TEST(TavixppOutput, ExistingOutputIsReplaced)
{
    TempDir dir;
    dir.write("A.asm", " BR 14\n");
    // The old file is far longer than the new output. Writing over it without truncating would
    // leave X characters at the end, which the search below would find.
    dir.write("A.asmi", std::string(5000, 'X'));
    const auto result = runTavixpp({"-i", "A.asm"}, {dir.path(), {}, "", 30});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("A.asmi").find('X'), std::string::npos);
}

struct UnwritableCase {
    const char* title;
    std::string output; // "@DIR" stands for the temporary directory
};

class UnwritableOutput : public ::testing::TestWithParam<UnwritableCase> {};

// Checks three things about a failed write: the exit status, a message with the output name and a
// FAIL line with the input name. The absence of SUCC shows that success isn't announced before the
// write has worked.
TEST_P(UnwritableOutput, FailsNamingTheFile)
{
    const UnwritableCase& c = GetParam();
    TempDir dir;
    dir.write("A.asm", " BR 14\n END\n");
    std::string output = c.output;
    // The temporary directory exists only once the test body runs, so the table can't hold its
    // path. Cutting the four characters of "@DIR" turns "@DIR/missing/A.asmi" into the directory
    // followed by "/missing/A.asmi"; a bare "@DIR" becomes the directory itself.
    if (output.rfind("@DIR", 0) == 0) {
        output = dir.path().string() + output.substr(4);
    }
    const auto result = runTavixpp({"-i", "A.asm", "-o", output}, {dir.path(), {}, "", 30});
    // An exit status keeps eight bits, so -1 arrives as 255, while the FAIL line below prints -1.
    EXPECT_EQ(result.status, 255) << c.title;
    EXPECT_NE(result.err.find("CANNOT WRITE OUTPUT FILE " + output), std::string::npos) << c.title << result.err;
    EXPECT_NE(result.err.find(failLine(-1, "A.asm")), std::string::npos) << c.title << result.err;
    EXPECT_EQ(result.err.find("SUCC"), std::string::npos) << c.title;
}

// The first two outputs can't be opened as files. /dev/full opens normally and fails when data is
// written, so that case needs the write itself to be checked.
INSTANTIATE_TEST_SUITE_P(Tavixpp, UnwritableOutput,
                         ::testing::Values(UnwritableCase{"missing directory", "@DIR/missing/A.asmi"},
                                           UnwritableCase{"a directory", "@DIR"},
                                           UnwritableCase{"device without space", "/dev/full"}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) {
                             // Test names allow no blanks, so the index is used and the title goes
                             // into the failure messages.
                             return "Case" + std::to_string(info.index);
                         });

} // namespace
