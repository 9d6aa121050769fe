// Phase jobs run as child processes of stand-in programs: argument lists,
// output names, pass-through options, failures and exit statuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "StandIns.h"

using namespace tavix::test;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

struct JobCase {
    const char* name;
    std::vector<std::string> args;
    Env env;
    std::string calls; // the stand-ins' log
    int status;
    std::string err;
};

// googletest finds this overload through the argument's type and prints the case name in place of
// a dump of the struct's bytes.
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }


// The log lines for a plain x.asm, one for each phase. The angle brackets mark where each argument
// starts and ends, so a split or joined word would show.
const std::string ppDefault = "tavixpp <-i> <x.asm> <-o> <x.asmi>\n";
const std::string asDefault = "tavixa <-i> <x.asmi> <-o> <x.asmo>\n";

// Has no members; it ties the test body to the table of cases. Each case builds its own
// StandInHome in the body, so logs do not mix.
class DriverJobs : public ::testing::TestWithParam<JobCase> {};

TEST_P(DriverJobs, StartsTheStandInsAsPlanned) {
    const JobCase& c = GetParam();
    StandInHome home;
    const RunResult run = home.run(c.args, c.env);
    // The whole log is compared, so an extra run, a missing one or a changed order fails as well
    // as a wrong argument.
    EXPECT_EQ(home.calls(), c.calls);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
}

// -S drops the first phase and -E the second, so both together run nothing and still end with 0.
// -o renames the output of the last phase alone: with "-o n a.asm b.asm" both assemblies write to
// n, while the .asmi names stay. A failing phase ends the whole run with 255, whatever the child's
// status: with tavixpp ending in 3, neither tavixa nor y.asm reaches the log. A killed tavixa is
// still logged, because the script writes its line before the signal.
INSTANTIATE_TEST_SUITE_P(
    Plans, DriverJobs,
    ::testing::Values(
        JobCase{"BothPhases", {"x.asm"}, {}, ppDefault + asDefault, 0, ""},
        JobCase{"PassThroughOptions", {"--enable-cics", "--debug", "-g", "x.asm"}, {},
                "tavixpp <-i> <x.asm> <-o> <x.asmi> <--enable-cics> <--debug>\n"
                "tavixa <-i> <x.asmi> <-o> <x.asmo> <--debug> <-g>\n",
                0, ""},
        JobCase{"OptionsAfterInput", {"x.asm", "-g", "--enable-cics"}, {},
                "tavixpp <-i> <x.asm> <-o> <x.asmi> <--enable-cics>\n"
                "tavixa <-i> <x.asmi> <-o> <x.asmo> <-g>\n",
                0, ""},
        JobCase{"DebugTwiceReachesBothTwice", {"--debug", "x.asm", "--debug"}, {},
                "tavixpp <-i> <x.asm> <-o> <x.asmi> <--debug> <--debug>\n"
                "tavixa <-i> <x.asmi> <-o> <x.asmo> <--debug> <--debug>\n",
                0, ""},
        JobCase{"UnknownAndDIgnored", {"-d", "--nothing", "-x", "x.asm"}, {}, ppDefault + asDefault, 0, ""},
        JobCase{"PreprocessOnly", {"-E", "x.asm"}, {}, ppDefault, 0, ""},
        JobCase{"PreprocessOnlyNamed", {"-E", "-o", "out.i", "x.asm"}, {},
                "tavixpp <-i> <x.asm> <-o> <out.i>\n", 0, ""},
        JobCase{"ONamesOnlyTheLastOutput", {"-o", "obj/out", "x.asm"}, {},
                ppDefault + "tavixa <-i> <x.asmi> <-o> <obj/out>\n", 0, ""},
        JobCase{"LaterOWins", {"-o", "a", "x.asm", "-o", "b"}, {},
                ppDefault + "tavixa <-i> <x.asmi> <-o> <b>\n", 0, ""},
        JobCase{"OTakesAnOptionWord", {"-o", "--list", "x.asm"}, {},
                ppDefault + "tavixa <-i> <x.asmi> <-o> <--list>\n", 0, ""},
        JobCase{"AssembleOnly", {"-S", "x.asmi"}, {}, asDefault, 0, ""},
        JobCase{"AssembleOnlyNamed", {"-S", "-o", "n.o", "x.asmi"}, {}, "tavixa <-i> <x.asmi> <-o> <n.o>\n", 0, ""},
        JobCase{"NoPhaseBetweenSAndE", {"-E", "-S", "x.asmi"}, {}, "", 0, ""},
        JobCase{"SeveralDots", {"a.b.asm"}, {},
                "tavixpp <-i> <a.b.asm> <-o> <a.b.asmi>\ntavixa <-i> <a.b.asmi> <-o> <a.b.asmo>\n", 0, ""},
        JobCase{"OutputsBesideTheInput", {"src.d/x.asm"}, {},
                "tavixpp <-i> <src.d/x.asm> <-o> <src.d/x.asmi>\ntavixa <-i> <src.d/x.asmi> <-o> <src.d/x.asmo>\n", 0,
                ""},
        JobCase{"InputsInOrder", {"b.asm", "a.asm"}, {},
                "tavixpp <-i> <b.asm> <-o> <b.asmi>\ntavixa <-i> <b.asmi> <-o> <b.asmo>\n"
                "tavixpp <-i> <a.asm> <-o> <a.asmi>\ntavixa <-i> <a.asmi> <-o> <a.asmo>\n",
                0, ""},
        JobCase{"OneNameForEveryInput", {"-o", "n", "a.asm", "b.asm"}, {},
                "tavixpp <-i> <a.asm> <-o> <a.asmi>\ntavixa <-i> <a.asmi> <-o> <n>\n"
                "tavixpp <-i> <b.asm> <-o> <b.asmi>\ntavixa <-i> <b.asmi> <-o> <n>\n",
                0, ""},
        JobCase{"ListAfterInputCompilesNothing", {"x.asm", "--list"}, {}, "", 0, ""},
        JobCase{"FailingPreprocessorStopsAll", {"x.asm", "y.asm"}, {{"STANDIN_TAVIXPP_STATUS", "3"}}, ppDefault, 255,
                "tavix: tavixpp failed\n"},
        JobCase{"FailingAssemblerStopsLaterInputs", {"x.asm", "y.asm"}, {{"STANDIN_TAVIXA_STATUS", "1"}},
                ppDefault + asDefault, 255, "tavix: tavixa failed\n"},
        JobCase{"StatusOf255", {"-S", "x.asmi"}, {{"STANDIN_TAVIXA_STATUS", "255"}}, asDefault, 255,
                "tavix: tavixa failed\n"},
        JobCase{"ChildKilledBySignal", {"x.asm"}, {{"STANDIN_TAVIXA_KILL", "1"}}, ppDefault + asDefault, 255,
                "tavix: tavixa failed\n"},
        JobCase{"HomeUnset", {"x.asm", "y.asm"}, {{"TAVIX_HOME", std::nullopt}}, "", 255, "can't find TAVIX_HOME\n"},
        JobCase{"HomeWithoutBin", {"x.asm"}, {{"TAVIX_HOME", "/nonexistent/home"}}, "", 255,
                "tavix: cannot run /nonexistent/home/bin/tavixpp: No such file or directory\n"
                "tavix: tavixpp failed\n"},
        JobCase{"HomeEmptyTakesSlashBin", {"x.asm"}, {{"TAVIX_HOME", ""}}, "", 255,
                "tavix: cannot run /bin/tavixpp: No such file or directory\ntavix: tavixpp failed\n"}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

TEST(DriverJobsHome, TrailingSlashInHomeIsAccepted) {
    StandInHome home;
    // /bin is joined to a home that already ends in a slash; the doubled slash must still lead to
    // the same programs.
    const RunResult run = home.run({"x.asm"}, {{"TAVIX_HOME", home.home() + "/"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(home.calls(), ppDefault + asDefault);
}

TEST(DriverJobsHome, ChildrenShareTheDriversOutput) {
    StandInHome home;
    const RunResult run = home.run({"x.asm"});
    EXPECT_EQ(run.status, 0);
    // The order of the two lines also shows that the phases run one after the other, and that the
    // driver adds nothing of its own on success.
    EXPECT_EQ(run.out, "tavixpp ran\ntavixa ran\n");
}

TEST(DriverJobsHome, MissingProgramFailsItsPhase) {
    // tavixpp is installed alone, so the first phase succeeds and is logged before the second
    // finds no program.
    StandInHome home({"tavixpp"});
    const RunResult run = home.run({"x.asm"});
    EXPECT_EQ(run.status, 255);
    // Two lines are expected: the reason why the program could not be run, then the same message
    // that a nonzero status gives.
    EXPECT_EQ(run.err, "tavix: cannot run " + home.home() + "/bin/tavixa: No such file or directory\n"
                       "tavix: tavixa failed\n");
    EXPECT_EQ(home.calls(), ppDefault);
}

TEST(DriverJobsHome, ProgramThatCannotBeStartedFailsItsPhase) {
    StandInHome home;
    // Takes the execute bit away but leaves the file in place, so the reason changes from a
    // missing file to a refused permission. This holds for root too, since running a file needs at
    // least one execute bit.
    std::filesystem::permissions(home.home() + "/bin/tavixpp", std::filesystem::perms::owner_read);
    const RunResult run = home.run({"x.asm"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, "tavix: cannot run " + home.home() + "/bin/tavixpp: Permission denied\n"
                       "tavix: tavixpp failed\n");
    EXPECT_EQ(home.calls(), "");
}

TEST(DriverJobsHome, ProgramIsNotSearchedAlongPath) {
    StandInHome home(std::vector<std::string>{});
    const auto onPath = home.files().write("path/tavixpp", "#!/bin/sh\necho on-path >> \"$STANDIN_LOG\"\n");
    // The decoy has to be executable, or a search along PATH would pass it over and the test would
    // prove nothing.
    std::filesystem::permissions(onPath, std::filesystem::perms::owner_all);
    const RunResult run = home.run({"x.asm"}, {{"PATH", (home.work() / "path").string() + ":/usr/bin:/bin"}});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, "tavix: cannot run " + home.home() + "/bin/tavixpp: No such file or directory\n"
                       "tavix: tavixpp failed\n");
    EXPECT_EQ(home.calls(), "");
}

} // namespace
