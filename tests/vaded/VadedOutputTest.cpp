// Where documents go: standard output alone carries a "stdout" document,
// an output that cannot be written fails the run, the file-name comment is
// well-formed whatever the name, and the traces leave the document
// unchanged.
#include <gtest/gtest.h>

#include "MinerRun.h"

namespace vadedtest {
namespace {

using tavix::test::RunResult;
using tavix::test::TempDir;

// The document written to a file in the first run is the measure for the second run, which shares
// the directory.
TEST(VadedOutput, StdoutCarriesExactlyTheDocument)
{
    TempDir dir;
    // missing_macro: its run prints the preprocessor's report as well.
    for (const char* name : {"plain", "missing_macro"}) {
        const RunResult toFile = mineCase(dir, name);
        ASSERT_EQ(toFile.status, 0) << toFile.err;
        const RunResult toStdout = mineCase(dir, name, {"-o", "stdout"});
        ASSERT_EQ(toStdout.status, 0) << toStdout.err;
        // The comparison covers the whole of standard output, so a single line of a report or a
        // trace in front of the document fails it.
        EXPECT_EQ(toStdout.out, dir.read(std::string(name) + ".asm.xml")) << name;
    }
}

TEST(VadedOutput, StderrCarriesTheDocumentAfterTheStatusLine)
{
    TempDir dir;
    const RunResult toFile = mineCase(dir, "plain");
    const RunResult toStderr = mineCase(dir, "plain", {"-o", "stderr"});
    ASSERT_EQ(toStderr.status, 0);
    EXPECT_EQ(toStderr.out, "");
    const std::string document = dir.read("plain.asm.xml");
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw instead of reporting a failure.
    ASSERT_GE(toStderr.err.size(), document.size());
    // Only the tail is compared, because the status line comes first on the same stream.
    EXPECT_EQ(toStderr.err.substr(toStderr.err.size() - document.size()), document);
}

TEST(VadedOutput, UnwritableOutputFailsWithAMessage)
{
    TempDir dir;
    const RunResult run = mineCase(dir, "plain", {"-o", "no/such/dir/out.xml"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("no/such/dir/out.xml"), std::string::npos) << run.err;
    // Directories missing from the output path must not be created on the way to the failure.
    EXPECT_FALSE(dir.exists("no"));
}

TEST(VadedOutput, OutputIsReplacedWhole)
{
    TempDir dir;
    // An old file full of x stands in the way. If the miner wrote over its beginning without
    // truncating it, a tail of x would remain after the document.
    dir.write("plain.asm.xml", std::string(100000, 'x'));
    const RunResult run = mineCase(dir, "plain");
    ASSERT_EQ(run.status, 0);
    const std::string document = dir.read("plain.asm.xml");
    // Looks for a run of 21 x, long enough not to be confused with ordinary words in the document.
    EXPECT_EQ(document.find('x' + std::string(20, 'x')), std::string::npos);
    EXPECT_EQ(xmllintComplaint((dir.path() / "plain.asm.xml").string()), "");
}

TEST(VadedOutput, FileNameCommentStaysWellFormed)
{
    // XML allows neither "--" inside a comment nor "-" right before its end, and a name with "-->"
    // would close the comment early. The names cover these at the start, in the middle and at the
    // end.
    for (const std::string name : {"a--b-", "--", "x-", "-->&<'\"", "a---b"}) {
        TempDir dir;
        dir.write(name, tavix::test::readFile(casesDir() + "/cases/plain.asm"));
        // The output name is fixed, so the odd names affect only the input file and the comment.
        const RunResult run = runMiner(dir, {"-i", name, "-o", "out.xml"});
        ASSERT_EQ(run.status, 0) << name << "\n" << run.err;
        EXPECT_EQ(xmllintComplaint((dir.path() / "out.xml").string()), "") << name;
        const std::string document = dir.read("out.xml");
        const std::size_t open = document.find("<!--");
        const std::size_t close = document.find("-->", open + 4);
        ASSERT_NE(close, std::string::npos);
        // Takes the text between the two marks; the 4 is the length of "<!--".
        const std::string comment = document.substr(open + 4, close - open - 4);
        EXPECT_EQ(comment.find("--"), std::string::npos) << comment;
        EXPECT_NE(comment.back(), '-') << comment;
    }
}

// The two runs differ only in the output name and the trace option, so equal documents also show
// that the output name does not appear in them.
TEST(VadedOutput, TracesLeaveTheDocumentUnchanged)
{
    TempDir dir;
    ASSERT_EQ(mineCase(dir, "plain", {"-o", "plain.xml"}).status, 0);
    const RunResult traced = mineCase(dir, "plain", {"-o", "traced.xml", "--debug-vaded"});
    ASSERT_EQ(traced.status, 0);
    EXPECT_EQ(traced.out, "");
    EXPECT_EQ(dir.read("traced.xml"), dir.read("plain.xml"));
}

} // namespace
} // namespace vadedtest
