// The punch file named after the assembler's input is removed after a
// successful assembly, unless --save-punch is given.
#include <gtest/gtest.h>

#include <filesystem>

#include "StandIns.h"

using namespace tavix::test;

namespace {

// kept says whether the file named in punch must still exist after the run.
struct PunchCase {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;
    std::string punch; // file created before the run
    int status;
    bool kept;
};

void PrintTo(const PunchCase& c, std::ostream* os) { *os << c.name; }


class DriverPunch : public ::testing::TestWithParam<PunchCase> {};

TEST_P(DriverPunch, RemovesOrKeepsThePunchFile) {
    const PunchCase& c = GetParam();
    StandInHome home;
    home.files().write(c.punch, "PUNCHED\n");
    const RunResult run = home.run(c.args, c.env);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(home.files().exists(c.punch), c.kept);
}

// The punch name is the input's path with the last extension replaced: a.b.asm gives a.b.punch,
// and src/x.asm gives src/x.punch. The name after -o plays no part, so with "-o n.asmo x.asm" an
// n.punch stays. Removal also needs an assembly that ran and succeeded, which is why -E and a
// failure in either phase leave the file.
INSTANTIATE_TEST_SUITE_P(
    Runs, DriverPunch,
    ::testing::Values(
        PunchCase{"RemovedAfterAssembly", {"x.asm"}, {}, "x.punch", 0, false},
        PunchCase{"SavePunchKeepsIt", {"--save-punch", "x.asm"}, {}, "x.punch", 0, true},
        PunchCase{"RemovedAfterAssemblyOnly", {"-S", "x.asmi"}, {}, "x.punch", 0, false},
        PunchCase{"NamedAfterInputNotOutput", {"-o", "out/n.asmo", "x.asm"}, {}, "x.punch", 0, false},
        PunchCase{"OutputStemUntouched", {"-o", "n.asmo", "x.asm"}, {}, "n.punch", 0, true},
        PunchCase{"SeveralDots", {"a.b.asm"}, {}, "a.b.punch", 0, false},
        PunchCase{"BesideTheInput", {"src/x.asm"}, {}, "src/x.punch", 0, false},
        PunchCase{"PreprocessOnlyKeepsIt", {"-E", "x.asm"}, {}, "x.punch", 0, true},
        PunchCase{"FailedAssemblyKeepsIt", {"x.asm"}, {{"STANDIN_TAVIXA_STATUS", "2"}}, "x.punch", 255, true},
        PunchCase{"FailedPreprocessingKeepsIt", {"x.asm"}, {{"STANDIN_TAVIXPP_STATUS", "2"}}, "x.punch", 255, true}),
    [](const ::testing::TestParamInfo<PunchCase>& info) { return std::string(info.param.name); });

TEST(DriverPunchFile, AbsentPunchIsNoError) {
    // Most sources punch nothing, so finding no file to remove must cause neither a message nor a
    // failing status.
    StandInHome home;
    const RunResult run = home.run({"x.asm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST(DriverPunchFile, DirectoryOfThatNameIsNotRemoved) {
    StandInHome home;
    // The directory is empty, and std::filesystem::remove would delete an empty directory; the
    // driver has to spare it and still end with 0.
    std::filesystem::create_directories(home.work() / "x.punch");
    const RunResult run = home.run({"x.asm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(home.work() / "x.punch"));
}

} // namespace
