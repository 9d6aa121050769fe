// WTO and WTOR (SVC 35): lines on the console or in TAVIX_CONSOLE, replies
// from TAVIX_REPLY.
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ServiceStep.h"

namespace tavix::test {
namespace {

struct WtoCase {
    const char* name;
    std::string list;   // the DC statements of the WTO list
    int status;
    std::string output; // standard output, whole, with vm_runner's RC line
};

// The length field counts itself and the flags; a console line holds 126
// characters of text. A field below 4 or above 130 ends the step as ABEND D23:
// no storage past the line is shown, and a field of 256 or more, whose high
// byte would be a WTOR's reply length, is named as the WTO's.
TEST(Wto, ShowsTheTextOfTheList) {
    const WtoCase cases[] = {
        {"text", "         DC    AL2(17),AL2(0),C'HELLO CONSOLE'\n", 0, "HELLO CONSOLE\nRC=0\n"},
        {"empty", "         DC    AL2(4),AL2(0)\n", 0, "\nRC=0\n"},
        {"126 characters", "         DC    AL2(130),AL2(0),126C'X'\n", 0, std::string(126, 'X') + "\nRC=0\n"},
        // The list's own prefix missing: ABEND D23, its low byte the status.
        {"below 4", "         DC    AL2(2),AL2(0)\n", 0x23, "TAVIX: WTO LENGTH FIELD BELOW 4 = [2]\n"},
        {"3", "         DC    AL2(3),AL2(0),C'ABC'\n", 0x23, "TAVIX: WTO LENGTH FIELD BELOW 4 = [3]\n"},
        {"127 characters", "         DC    AL2(131),AL2(0),127C'X'\n", 0x23,
         "TAVIX: WTO LENGTH FIELD OVER 130 = [131]\n"},
        {"long", "         DC    AL2(604),AL2(0),600C'X'\n", 0x23, "TAVIX: WTO LENGTH FIELD OVER 130 = [604]\n"},
        {"1000", "         DC    AL2(1000),AL2(0),C'HELLO CONSOLE'\n", 0x23,
         "TAVIX: WTO LENGTH FIELD OVER 130 = [1000]\n"},
        {"32767", "         DC    AL2(32767),AL2(0),C'HELLO CONSOLE'\n", 0x23,
         "TAVIX: WTO LENGTH FIELD OVER 130 = [32767]\n"},
        {"X'FFFF'", "         DC    X'FFFF',AL2(0),C'HELLO CONSOLE'\n", 0x23,
         "TAVIX: WTO LENGTH FIELD OVER 130 = [65535]\n"},
        {"reply of 128", "         DC    AL1(128),AL3(0),A(0),AL2(4),AL2(0)\n", 255,
         "tavix: WTOR length over 128 is not supported\n"},
    };
    for (const WtoCase& c : cases) {
        ServiceStep program("         LA    1,LIST\n"
                            "         SVC   35\n",
                            "LIST     DS    0F\n" + c.list);
        const RunResult r = program.run();
        EXPECT_EQ(r.status, c.status) << c.name << r.err;
        if (c.status == 0x23) {
            EXPECT_EQ(r.out.rfind(c.output, 0), 0u) << c.name << r.out;
            EXPECT_NE(r.out.find("IEF450I - ABEND=SD23\n"), std::string::npos) << c.name << r.out;
        } else {
            EXPECT_EQ(r.out, c.output) << c.name;
        }
    }
}

TEST(Wto, MacroLinesGoToTheConsoleFile) {
    ServiceStep program("         WTO   'FIRST LINE'\n"
                        "         WTO   'SECOND LINE'\n"
                        "         SR    15,15\n");
    const std::string console = program.step().hostFile("console.txt", "EARLIER\n");
    const RunResult r = program.run({{"TAVIX_CONSOLE", console}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "RC=0\n");
    EXPECT_EQ(program.step().read("console.txt"), "EARLIER\nFIRST LINE\nSECOND LINE\n");
}

// A console line that cannot be written is named on standard error and fails the step,
// whatever its return code, as a report lost there does; so do vm_runner's own lines.
TEST(Wto, ALostConsoleLineIsNamedAndFailsTheStep) {
    struct LostCase {
        const char* redirection;
        const char* console;   // TAVIX_CONSOLE, or null
        std::string cause;     // of the console line
        std::string out;
    };
    const std::string full = "cannot write standard output: No space left on device";
    const std::string closed = "cannot write standard output: Bad file descriptor";
    const LostCase cases[] = {
        {">/dev/full", nullptr, full, ""},
        {">&-", nullptr, closed, ""},
        {"1</dev/null", nullptr, closed, ""},
        {"", "/dev/full", "cannot write TAVIX_CONSOLE=/dev/full: No space left on device", "RC=0\n"},
        {"", "/no/such/folder/console.log",
         "cannot open TAVIX_CONSOLE=/no/such/folder/console.log: No such file or directory", "RC=0\n"},
    };
    const ServiceStep program("         WTO   'THE NIGHTLY TOTAL IS 4711'\n"
                              "         SR    15,15\n");
    for (const LostCase& c : cases) {
        SCOPED_TRACE(std::string(c.redirection) + (c.console != nullptr ? c.console : ""));
        std::map<std::string, std::optional<std::string>> env;
        if (c.console != nullptr) env["TAVIX_CONSOLE"] = c.console;
        const RunResult r = program.run(env, c.redirection);
        EXPECT_EQ(r.status, 255) << r.err;
        EXPECT_EQ(r.out, c.out);
        std::string err = "TAVIX: console line lost (" + c.cause + "): THE NIGHTLY TOTAL IS 4711\n";
        if (c.out.empty()) err += "vm_runner: line lost (" + c.cause + "): RC=0\n";
        EXPECT_EQ(r.err, err);
    }
}

// WTOR reads a reply of the list's length into the reply area and posts the
// ECB; the program shows the reply and returns 4 when the ECB is not posted.
const std::string kCheckAndShow = "         CLI   ECB,X'7F'\n"
                                  "         BNE   NOPOST\n"
                                  "         LA    1,ANSWER\n"
                                  "         SVC   35\n"
                                  "         SR    15,15\n"
                                  "         B     DONE\n"
                                  "NOPOST   LA    15,4\n"
                                  "DONE     DS    0H\n";
const std::string kAskAndShow = "         WTOR  'WHAT NOW?',REPLY,5,ECB\n" + kCheckAndShow;
const char* kAskData = "ECB      DC    F'0'\n"
                       "ANSWER   DC    AL2(13),AL2(0),C'GOT '\n"
                       "REPLY    DC    CL5'-----'\n";

struct ReplyCase {
    const char* file;
    const char* shown;
};

TEST(Wtor, ReplyFromTheReplyFileLandsInTheReplyArea) {
    const ReplyCase cases[] = {{"GO AHEAD NOW\nSECOND\n", "GOT GO AH"}, {"OK\n", "GOT OK   "}, {"", "GOT      "}};
    for (const ReplyCase& c : cases) {
        ServiceStep program(kAskAndShow, kAskData);
        const std::string reply = program.step().hostFile("reply.txt", c.file);
        const RunResult r = program.run({{"TAVIX_REPLY", reply}});
        EXPECT_EQ(r.status, 0) << c.file << r.out << r.err;
        EXPECT_EQ(r.out, std::string("WHAT NOW?\n") + c.shown + "\nRC=0\n") << c.file;
    }
}

// The extended form: register 1 addresses a list with MCS flags X'0010' whose
// word at 4 addresses the message, register 14 the reply descriptor.
TEST(Wtor, ExtendedFormReadsTheReplyOfTheDescriptor) {
    ServiceStep program("         LA    1,XLIST\n"
                        "         LA    14,XDESC\n"
                        "         SVC   35\n" +
                            kCheckAndShow,
                        "XLIST    DC    X'0000',X'0010',A(XTEXT)\n"
                        "XTEXT    DC    AL2(5),C'READY'\n"
                        "XDESC    DC    X'0000',AL1(3),X'00',F'0',A(REPLY),A(ECB)\n"
                        "ECB      DC    F'0'\n"
                        "ANSWER   DC    AL2(11),AL2(0),C'GOT '\n"
                        "REPLY    DC    CL3'---'\n");
    const std::string reply = program.step().hostFile("reply.txt", "YESSIR\n");
    const RunResult r = program.run({{"TAVIX_REPLY", reply}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "READY\nGOT YES\nRC=0\n");
}

// The extended form's text is held to a console line as a WTO's is.
TEST(Wtor, ExtendedFormTextLongerThanALineEndsTheStepAsAbendD23) {
    ServiceStep program("         LA    1,XLIST\n"
                        "         LA    14,XDESC\n"
                        "         SVC   35\n",
                        "XLIST    DC    X'0000',X'0010',A(XTEXT)\n"
                        "XTEXT    DC    AL2(127),127C'X'\n"
                        "XDESC    DC    X'0000',AL1(0),X'00',F'0',A(0),A(0)\n");
    const RunResult r = program.run();
    EXPECT_EQ(r.status, 0x23) << r.err;
    EXPECT_EQ(r.out.rfind("TAVIX: WTO TEXT LENGTH OVER 126 = [127]\n", 0), 0u) << r.out;
}

// The list form holds the message; the execute form shows the list at a label or in a
// register. A list padded with the location counter shows its padding.
TEST(Wto, ListAndExecuteFormsShowTheListedMessage) {
    ServiceStep program("         WTO   MF=(E,FIRST)\n"
                        "         LA    4,SECOND\n"
                        "         WTO   MF=(E,(4))\n"
                        "         LA    1,PADDED\n"
                        "         SVC   35\n"
                        "         SR    15,15\n",
                        "FIRST    WTO   'LISTED ONCE',MF=L\n"
                        "SECOND   WTO   'LISTED TWICE',MF=L\n"
                        "PADDED   DC    AL2(PADEND-PADDED),AL2(0),C'PAD'\n"
                        "         DC    (PADDED+12-*)C'.'\n"
                        "PADEND   EQU   *\n");
    const RunResult r = program.run();
    EXPECT_EQ(r.out, "LISTED ONCE\nLISTED TWICE\nPAD.....\nRC=0\n") << r.err;
}

// The execute form of WTOR asks with the list at a label or in a register, after
// storing the reply area, its length and the ECB it is given into the list.
TEST(Wtor, ListAndExecuteFormsAskWithTheListedMessage) {
    ServiceStep program("         WTOR  MF=(E,ASK)\n"
                        "         LA    5,ASK2\n"
                        "         WTOR  ,REPLY2,3,ECB2,MF=(E,(5))\n"
                        "         CLI   ECB2,X'7F'\n"
                        "         BNE   NOPOST\n" +
                            kCheckAndShow,
                        "ASK      WTOR  'FIRST?',REPLY,2,ECB,MF=L\n"
                        "ASK2     WTOR  'SECOND?',MF=L\n"
                        "ECB      DC    F'0'\n"
                        "ECB2     DC    F'0'\n"
                        "ANSWER   DC    AL2(13),AL2(0),C'GOT '\n"
                        "REPLY    DC    CL2'--'\n"
                        "REPLY2   DC    CL3'---'\n");
    const std::string reply = program.step().hostFile("reply.txt", "AB\nCDE\n");
    const RunResult r = program.run({{"TAVIX_REPLY", reply}});
    EXPECT_EQ(r.out, "FIRST?\nSECOND?\nGOT ABCDE\nRC=0\n") << r.err;
}

} // namespace
} // namespace tavix::test
