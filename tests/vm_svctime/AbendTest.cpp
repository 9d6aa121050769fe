// ABEND (SVC 13): the IEF450I console line and the exit status; a data exception
// without an exit: the message names the instruction and its place in the program.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ServiceStep.h"

namespace tavix::test {
namespace {

struct AbendCase {
    const char* registerOne;
    const char* reported;
    int status;
};

// The code is register 1 masked to 24 bits; the status is its low 8 bits, and
// 255 when those are 0 so that no ABEND ends as success.
TEST(Abend, CompletionCodeGivesTheLineAndTheExitStatus) {
    const AbendCase cases[] = {{"X'80000064'", "U100", 100}, {"X'00000000'", "U0", 255}, {"X'00000100'", "U256", 255},
                               {"X'000C7000'", "U815104", 255}, {"X'FF000FFF'", "U4095", 255}, {"X'00000101'", "U257", 1}};
    for (const AbendCase& c : cases) {
        ServiceStep program(std::string("         L     1,=A(") + c.registerOne + ")\n         SVC   13\n");
        const RunResult r = program.run();
        EXPECT_EQ(r.status, c.status) << c.registerOne << r.out << r.err;
        EXPECT_TRUE(std::regex_match(r.out, std::regex(std::string("\\d\\d\\.\\d\\d\\.\\d\\d IEF450I - ABEND=") +
                                                       c.reported + "\n")))
            << r.out;
    }
}

TEST(Abend, ConsoleLineNamesTheJobAndStepInTheConsoleFile) {
    ServiceStep program("         ABEND 12\n");
    const std::string console = program.step().hostFile("console.txt");
    const RunResult r = program.run(
        {{"TAVIX_CONSOLE", console}, {"JOBID", "JOB00042"}, {"JOBNAME", "PAYROLL"}, {"STEPNAME", "STEP1"}});
    EXPECT_EQ(r.status, 12) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::regex_match(program.step().read("console.txt"),
                                 std::regex(R"(\d\d\.\d\d\.\d\d JOB00042 IEF450I PAYROLL STEP1 - ABEND=U12\n)")))
        << program.step().read("console.txt");
}

// AP of a field that is no packed decimal is a data exception (code 7), CP of one an
// end of the run: both keep their coded text and name the instruction's address and
// its offset in the program (the body starts at PROG+6, after SAVE and LR).
TEST(DataException, NamesTheInstructionAddressAndProgramOffset) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"         AP    SUM,TEXT\n",
         R"(DATA EXCEPTION: INVALID PACKED DATA\. PC = \[\d+\] AT X'[0-9A-F]{8}' \(PROG\+X'6'\))"},
        {"         LA    1,1\n         CP    TEXT,SUM\n",
         R"(DATA EXCEPTION: INVALID PACKED DATA\. OP1 HAS INVALID SIGN VALUE\. PC = \[\d+\] AT X'[0-9A-F]{8}' )"
         R"(\(PROG\+X'A'\))"},
    };
    for (const auto& c : cases) {
        ServiceStep program(c.body, "SUM      DC    PL3'0'\nTEXT     DC    C'ABC'\n");
        const RunResult r = program.run();
        EXPECT_EQ(r.status, 255) << r.out << r.err;
        EXPECT_TRUE(std::regex_search(r.out + r.err, std::regex(c.message))) << c.body << r.out << r.err;
    }
}

} // namespace
} // namespace tavix::test
