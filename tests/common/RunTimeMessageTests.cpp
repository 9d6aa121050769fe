// The run-time message lines: standard output by default; on another stream
// chosen by the program, after what standard output already holds.
#include <gtest/gtest.h>

#include <cstdio>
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

} // namespace
} // namespace tavix::test
