// The console: messages to standard output or the TAVIX_CONSOLE file, replies
// from standard input or the TAVIX_REPLY file.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HostIoTest.h"
#include "host/Console.h"
#include "support/ChildProcess.h"

namespace tavix::test {
namespace {

// Checks console calls by what reaches standard output, a file or the reply buffer. Calls expected
// to write to standard output run in a child process whose output is captured; the others run in
// the test process. TearDown unsets both variables before the base class cleans up, so no later
// test inherits them. accept() fills its buffer with '?' first, so a byte the call leaves unpadded
// shows in the comparison.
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
        // The length decides what is written: the first 28 characters end at U0013, so " and more"
        // is dropped. The second call, of length 0, still gives an empty line.
        console_display("ASM", 0, "IEF450I PAYJOB - ABEND=U0013 and more", 28, "JOB1", 0);
        console_display("ASM", 0, "", 0, nullptr, 0);
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "IEF450I PAYJOB - ABEND=U0013\n\n");
}

TEST_F(Console, TavixConsoleFileIsAppendedTo) {
    const auto file = files_.write("console.log", "earlier\n");
    setenv("TAVIX_CONSOLE", file.c_str(), 1);
    ASSERT_EQ(console_display("ASM", 0, "HELLO", 5, nullptr, 0), 0);
    ASSERT_EQ(console_display("ASM", 0, "WORLD", 5, nullptr, 0), 0);
    EXPECT_EQ(readFile(file), "earlier\nHELLO\nWORLD\n");
    EXPECT_EQ(console_display("ASM", 0, nullptr, 3, nullptr, 0), VEXA_ERR_BAD_REQUEST);
}

// A file under the data-set root, by its path or by another name, is never
// appended to: the lines go to standard output, the refusal said once.
TEST_F(Console, ADataSetsFileIsNeverTheConsole) {
    const std::string data = define("PAY.LOG", "PS", "FB", 4);
    std::ofstream(data) << "OLD\n";
    const std::string link = (files_.path() / "link.log").string();
    // The link sits in files_, so its path alone does not show that it is a data set's file; the
    // message then adds " as " and the data set's own path.
    std::filesystem::create_hard_link(data, link);
    for (const std::string& file : {data, link}) {
        SCOPED_TRACE(file);
        setenv("TAVIX_CONSOLE", file.c_str(), 1);
        const ChildResult child = runInChild([] {
            console_display("ASM", 0, "HELLO", 5, nullptr, 0);
            console_display("ASM", 0, "WORLD", 5, nullptr, 0);
        });
        EXPECT_EQ(child.output, "TAVIX: TAVIX_CONSOLE=" + file + " is not written: it lies under the data-set root " +
                                    rootPath() + (file == link ? " as " + data : "") +
                                    "; console messages go to standard output\nHELLO\nWORLD\n");
        EXPECT_EQ(readFile(data), "OLD\n");
    }
}

TEST_F(Console, RepliesAreSuccessiveLinesBlankPaddedThenEmpty) {
    setenv("TAVIX_REPLY", root_.write("replies.txt", "yes\nno way at all\n").c_str(), 1);
    EXPECT_EQ(accept(5), "yes  ");
    // Each call uses up a whole line: "no way at all" is cut to five characters and its rest is
    // not kept for the next call, which gets blanks.
    EXPECT_EQ(accept(5), "no wa");
    EXPECT_EQ(accept(5), "     ");
    EXPECT_EQ(accept(0), "");
}

} // namespace
} // namespace tavix::test
