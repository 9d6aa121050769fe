// The console: messages to standard output or the TAVIX_CONSOLE file, replies
// from standard input or the TAVIX_REPLY file.
#include <cstdlib>

#include "HostIoTest.h"
#include "host/Console.h"
#include "support/ChildProcess.h"

namespace tavix::test {
namespace {

class Console : public HostIoTest {
protected:
    void TearDown() override {
        unsetenv("TAVIX_CONSOLE");
        unsetenv("TAVIX_REPLY");
        HostIoTest::TearDown();
    }

    static std::string accept(int length) {
        std::string reply(length, '?');
        EXPECT_EQ(console_accept("ASM", 0, reply.data(), length, nullptr, 0), 0);
        return reply;
    }
};

TEST_F(Console, MessagesGoToStandardOutputOneLineEach) {
    const ChildResult child = runInChild([] {
        console_display("ASM", 0, "IEF450I PAYJOB - ABEND=U0013 and more", 28, "JOB1", 0);
        console_display("ASM", 0, "", 0, nullptr, 0);
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "IEF450I PAYJOB - ABEND=U0013\n\n");
}

TEST_F(Console, TavixConsoleFileIsAppendedTo) {
    const auto file = root_.write("console.log", "earlier\n");
    setenv("TAVIX_CONSOLE", file.c_str(), 1);
    ASSERT_EQ(console_display("ASM", 0, "HELLO", 5, nullptr, 0), 0);
    ASSERT_EQ(console_display("ASM", 0, "WORLD", 5, nullptr, 0), 0);
    EXPECT_EQ(readFile(file), "earlier\nHELLO\nWORLD\n");
    EXPECT_EQ(console_display("ASM", 0, nullptr, 3, nullptr, 0), VEXA_ERR_BAD_REQUEST);
}

TEST_F(Console, RepliesAreSuccessiveLinesBlankPaddedThenEmpty) {
    setenv("TAVIX_REPLY", root_.write("replies.txt", "yes\nno way at all\n").c_str(), 1);
    EXPECT_EQ(accept(5), "yes  ");
    EXPECT_EQ(accept(5), "no wa");
    EXPECT_EQ(accept(5), "     ");
    EXPECT_EQ(accept(0), "");
}

} // namespace
} // namespace tavix::test
