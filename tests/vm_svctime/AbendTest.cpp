// ABEND (SVC 13): the IEF450I console line and the exit status; a program check
// without an exit: the same ending as ABEND S0Cx, naming the instruction's place.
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

// A program interruption is the program's own abend S0Cx (S0E0 for the
// linkage stack): a line naming the exception and the instruction's address
// and offset (the body starts at PROG+8, after SAVE, LR and SR 4,4), the IEF450I line,
// the abend's status. With an SPIE exit for its code the exit takes it.
struct CheckCase {
    const char* name;
    const char* body;       // the failing instruction first, after any set-up
    const char* data;
    int code;               // the interruption code an SPIE exit would get; 0: none takes it
    const char* completion;
    const char* line;       // the exception, in the line before IEF450I
    const char* offset;     // of the failing instruction in PROG
};
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

const char* const kData = "SUM      DC    PL3'0'\nTEXT     DC    C'ABC'\nPAT      DC    X'40202020'\n"
                          "QUOT     DC    PL4'100'\nZERO     DC    PL1'0'\nBAD      DC    XL8'FFFFFFFFFFFFFFFF'\n"
                          "BIG      DC    PL8'9999999999'\nHUGE     DC    PL4'9999999'\nONE      DC    PL1'1'\n"
                          "BADG     DC    XL16'11111111111111111111111111111111'\n"
                          "BIGG     DC    PL16'99999999999999999999'\n";

const CheckCase kChecks[] = {
    {"Operation", "         DC    X'0000'\n", kData, 1, "S0C1", "OPERATION EXCEPTION: OPCODE X'0' NOT SUPPORTED", "8"},
    {"Execute", "EXEC     EX    0,EXEC\n", kData, 3, "S0C3", "EXECUTE EXCEPTION", "8"},
    {"StorageOutsideTheImage", "         L     1,=A(X'7FFFFFF0')\n         SAM31\n         MVC   0(4,1),SUM\n", kData, 4,
     "S0C4", "PROTECTION EXCEPTION: ADDRESS OUTSIDE THE STORAGE", "E"},
    {"StorageOutsideTheImageUnderExecute",
     "         L     1,=A(X'7FFFFFF0')\n         SAM31\n         EX    0,STORE\n         B     PAST\n"
     "STORE    MVC   0(4,1),SUM\nPAST     DS    0H\n",
     kData, 4, "S0C4", "PROTECTION EXCEPTION: ADDRESS OUTSIDE THE STORAGE", "16"},
    {"OddPairRegister", "         DR    3,4\n", kData, 6, "S0C6", "SPECIFICATION EXCEPTION: ODD REGISTER 3", "8"},
    {"DataInDecimalAdd", "         AP    SUM,TEXT\n", kData, 7, "S0C7", "DATA EXCEPTION: INVALID PACKED DATA", "8"},
    {"DataInCompare", "         CP    TEXT,SUM\n", kData, 7, "S0C7", "DATA EXCEPTION: INVALID PACKED DATA", "8"},
    {"DataInEdit", "         ED    PAT,BAD\n", kData, 7, "S0C7", "DATA EXCEPTION: INVALID DIGIT", "8"},
    {"DataInConvertToBinary", "         CVB   1,BAD\n", kData, 7, "S0C7", "DATA EXCEPTION: INVALID PACKED DATA",
     "8"},
    {"DivideByZero", "         DR    2,4\n", kData, 9, "S0C9", "FIXED-POINT-DIVIDE EXCEPTION: DIVIDE BY ZERO", "8"},
    {"QuotientTooLarge", "         L     2,=F'1'\n         LA    5,1\n         DR    2,5\n", kData, 9, "S0C9",
     "FIXED-POINT-DIVIDE EXCEPTION: QUOTIENT TOO LARGE", "10"},
    {"ConvertToBinaryTooLarge", "         CVB   1,BIG\n", kData, 9, "S0C9", "FIXED-POINT-DIVIDE EXCEPTION", "8"},
    {"ConvertToBinaryYTooLarge", "         CVBY  1,BIG\n", kData, 9, "S0C9", "FIXED-POINT-DIVIDE EXCEPTION", "8"},
    {"DataInConvertToBinaryGrande", "         CVBG  1,BADG\n", kData, 7, "S0C7",
     "DATA EXCEPTION: INVALID PACKED DATA", "8"},
    {"ConvertToBinaryGrandeTooLarge", "         CVBG  1,BIGG\n", kData, 9, "S0C9", "FIXED-POINT-DIVIDE EXCEPTION",
     "8"},
    {"DecimalDivideByZero", "         DP    QUOT,ZERO\n", kData, 11, "S0CB", "DECIMAL-DIVIDE EXCEPTION: DIVIDE BY ZERO",
     "8"},
    {"DecimalQuotientTooLarge", "         DP    HUGE,ONE\n", kData, 11, "S0CB",
     "DECIMAL-DIVIDE EXCEPTION: QUOTIENT TOO LARGE", "8"},
    {"LinkageStackEmpty", "         PR\n", kData, 0, "S0E0", "X'31': STACK-EMPTY EXCEPTION: PR with an empty linkage stack",
     "8"},
};

class ProgramCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(ProgramCheck, EndsAsTheProgramsAbendAtTheInstruction) {
    const CheckCase& c = GetParam();
    ServiceStep program(std::string("         SR    4,4\n") + c.body, c.data);
    const RunResult r = program.run();
    const int status = std::stoi(std::string(c.completion).substr(1), nullptr, 16) & 0xFF;
    EXPECT_EQ(r.status, status) << r.out << r.err;
    const std::string at = std::string(", at X'[0-9A-F]{8}' \\(PROG\\+X'") + c.offset + "'\\)\n(EXECUTED INSTRUCTION COUNT = \\[\\d+\\]\n)?";
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex(std::string("TAVIX: ABEND=") + c.completion + " program check X'[0-9A-F]{2}': .*" + at +
                          "\\d\\d\\.\\d\\d\\.\\d\\d IEF450I - ABEND=" + c.completion + "\n$")))
        << r.out << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[ASSERT]"), std::string::npos) << r.out;
}

// The SPIE exit for the code takes the interruption: the run goes on there.
TEST_P(ProgramCheck, IsTakenByTheSpieExitForItsCode) {
    const CheckCase& c = GetParam();
    if (c.code == 0) GTEST_SKIP() << "no SPIE exit takes it";
    ServiceStep program(std::string("         SPIE  EXIT,(") + std::to_string(c.code) + ")\n         SR    4,4\n" +
                            c.body + "         LA    15,1\n         B     FIN\nEXIT     LA    15,77\nFIN      DS    0H\n",
                        c.data);
    const RunResult r = program.run();
    EXPECT_EQ(r.status, 77) << r.out << r.err;
    EXPECT_NE(r.out.find("], [" + std::to_string(c.code) + "]\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("IEF450I"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Interruptions, ProgramCheck, testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavix::test
