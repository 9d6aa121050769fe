// The run-time message lines: standard output by default; on another stream
// chosen by the program, after what standard output already holds; on
// standard error too when the stream cannot be written.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "common/RunTimeMessage.h"
#include "support/ChildProcess.h"

namespace tavix::test {
namespace {

TEST(RunTimeMessage, IsALineOnStandardOutputByDefault) {
    testing::internal::CaptureStdout();
    runTimeMessage("TAVIX: DD IN: data set A.B is not cataloged");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TAVIX: DD IN: data set A.B is not cataloged\n");
}

// Both streams reach one pipe in the child: the buffered output comes first.
TEST(RunTimeMessage, OnAnotherStreamFollowsWhatStandardOutputHolds) {
    const ChildResult child = runInChild([] {
        std::printf("before ");
        setRunTimeMessageStream(stderr);
        runTimeMessage("message");
        std::printf("after\n");
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "before message\nafter\n");
}

// Standard output that a child's body spoils before the message: what it writes
// is lost, so all that reaches the pipe comes from standard error.
struct SpoiledOutput {
    const char* name;
    std::function<void()> spoil;
};

void PrintTo(const SpoiledOutput& spoiled, std::ostream* out) { *out << spoiled.name; }

class RunTimeMessageOnSpoiledOutput : public ::testing::TestWithParam<SpoiledOutput> {};

TEST_P(RunTimeMessageOnSpoiledOutput, ReachesStandardError) {
    const ChildResult child = runInChild([] {
        GetParam().spoil();
        runTimeMessage("TAVIX: first");
        runTimeMessage("TAVIX: second");
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "TAVIX: first\nTAVIX: second\n");
}

void onto(const char* path, int flags) {
    const int fd = ::open(path, flags | O_CLOEXEC);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Streams, RunTimeMessageOnSpoiledOutput,
                         ::testing::Values(SpoiledOutput{"Full", [] { onto("/dev/full", O_WRONLY); }},
                                           SpoiledOutput{"ReadOnly", [] { onto("/dev/null", O_RDONLY); }},
                                           SpoiledOutput{"Closed", [] { ::close(STDOUT_FILENO); }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavix::test
