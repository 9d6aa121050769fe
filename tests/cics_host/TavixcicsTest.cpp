// tavixcics as a user meets it: a COMMAREA from a file, and the ways a run
// fails (status 255 with a message on standard error, nothing on standard
// output).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CicsStep.h"
#include "support/Occurrences.h"

namespace tavix::test {
namespace {

TEST(Tavixcics, CommareaComesFromAFileThatTheWordNames) {
    const CicsStep step({"CICSECH"});
    const std::string bytes = std::string("1234") + '\0' + "\x01\xFFtail";
    const std::string file = step.dir().write("commarea.bin", bytes);
    const RunResult run = step.run({"CICSECH", "--commarea", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "SEEN" + bytes.substr(4) + "\n");
}

struct FailureCase {
    std::string name;
    std::vector<std::string> programs; // compiled
    std::vector<std::string> args;
    std::vector<std::string> inMessage; // each found on standard error
};

const std::vector<FailureCase> kFailures = {
    {"MissingProgram", {}, {"NOPROG"}, {"NOPROG", "not found"}},
    {"CommareaOverTheLimit", {"CICSECH"}, {"CICSECH", "--commarea", std::string(32764, 'x')}, {"32764", "32763"}},
    {"AbendCommand", {"CICSABN"}, {"CICSABN"}, {"transaction CICS", "program CICSABN", "code ABC1"}},
    {"UnhandledCondition", {"CICSNHD"}, {"CICSNHD", "--transid", "NH"}, {"transaction NH", "CICSNHD", "code AEYH"}},
    // A program check ends the transaction as its abend ASRA, named with its place.
    {"ProgramCheck", {"CICSPCK"}, {"CICSPCK", "--commarea", "PCHK"},
     {"TAVIX: ABEND=S0C7 program check X'07': DATA EXCEPTION: INVALID PACKED DATA, at X'", "(CICSPCK+X'",
      "program CICSPCK", "code ASRA"}},
    {"NoProgramGiven", {}, {}, {"usage: tavixcics"}},
    {"UnknownOption", {}, {"CICSABN", "--verbose"}, {"--verbose", "usage: tavixcics"}},
    {"TransidTooLong", {}, {"CICSABN", "--transid", "TOOLONG"}, {"TRANSID", "usage: tavixcics"}},
    // Failures of the virtual machine itself.
    {"NestingLimit", {"CICSREC"}, {"CICSREC"}, {"TAVIX: ENTRY RUNS NESTED MORE THAN 256 DEEP: ENTRY [CICSREC]"}},
    {"HeapMeetsTheStack", {"CICSBIG"}, {"CICSBIG"}, {"TAVIX: STACK CORRUPTED! HEAP AREA OVERFLOWED STACK AREA"}},
};

class TavixcicsFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(TavixcicsFailure, EndsWith255AndAMessage) {
    const FailureCase& c = GetParam();
    const CicsStep step(c.programs);
    const RunResult run = step.run(c.args);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    for (const std::string& part : c.inMessage) EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
}

INSTANTIATE_TEST_SUITE_P(CicsHost, TavixcicsFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A READ of a FILE that cannot be opened answers a condition; the cause is
// told once on standard error, however often the command asks for the file.
TEST(Tavixcics, FileThatCannotBeOpenedIsToldOnce) {
    const CicsStep step({"CICSNOF"});
    ASSERT_TRUE(step.makeKsds("CICS.EMPTIED", 4, 40, step.dir().write("records.txt", "0002 SECOND\n").string()));
    std::filesystem::resize_file(step.dir().path() / "root/volumes/TAVIX1/CICS.EMPTIED", 0);
    const struct {
        std::string value;
        std::string cause;
    } cases[] = {
        {"DSN=NO.SUCH", "TAVIX: DD CICSKS: data set NO.SUCH is not cataloged\n"},
        {"DSN=CICS.EMPTIED", "CICS.EMPTIED: the file is empty (0 bytes), not a record store\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = step.run({"CICSNOF"}, {{"DD_CICSKS", c.value}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.size(), 5u) << "only the COMMAREA: " << run.out;
        EXPECT_EQ(occurrences(run.err, c.cause), 1u) << c.value << ": " << run.err;
    }
}

} // namespace
} // namespace tavix::test
