// A failed OPEN is told once, in one place: the host layer's cause and the
// machine's message on standard output under vm_runner, on standard error
// under tavixcics (whose standard output carries only the transaction's).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "DataSetStep.h"
#include "support/Occurrences.h"
#include "support/ProgramRunner.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

// JOB.KSDS (key 3 bytes at 0, LRECL 100) holding one record; JOB.PS (FB 80).
void defineDataSets(const DataSetStep& step) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "100"},
          std::vector<std::string>{"load", "JOB.KSDS", step.hostFile("one.txt", "001 ONE\n")},
          std::vector<std::string>{"define", "JOB.PS", "--ps", "--recfm", "FB", "--lrecl", "80"}}) {
        const RunResult run = step.tavixds(args);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
}

std::filesystem::path storeOf(const DataSetStep& step, const std::string& dsname) {
    return std::filesystem::path(step.root()) / "volumes/TAVIX1" / dsname;
}

struct OpenFailure {
    const char* name;
    const char* program;  // OPENIN: a DCB for input on DD IN; PSHOLD: for output on DD OUT; KSHOLD: an ACB on DD KSDS
    const char* dd;
    std::string value;    // "{dir}/" stands for the step's directory
    std::function<void(const DataSetStep&)> prepare;
    std::string cause;    // the host layer's words
    std::string machine;  // the machine's coded message
};

const OpenFailure kFailures[] = {
    {"MissingCatalogedDataSet", "OPENIN", "IN", "DSN=NO.SUCH.DS", nullptr,
     "TAVIX: DD IN: data set NO.SUCH.DS is not cataloged", "4006: VEXA ERROR IN SVC 19."},
    {"MissingHostFile", "OPENIN", "IN", "{dir}/nofile", nullptr, "/nofile: No such file or directory",
     "4006: VEXA ERROR IN SVC 19."},
    {"RefusedDdValue", "OPENIN", "IN", "DSN=1BAD", nullptr, "TAVIX: DD_IN: '1BAD' is not a valid data-set name",
     "4005: DD NOT FOUND IN SVC 19. DDNAME(IN)"},
    {"DcbOnACluster", "OPENIN", "IN", "DSN=JOB.KSDS", defineDataSets,
     "TAVIX: DD IN: data set JOB.KSDS is a VSAM cluster: a DCB cannot open it", "4006: VEXA ERROR IN SVC 19."},
    {"MissingDataOfACatalogedDataSet", "OPENIN", "IN", "DSN=JOB.PS",
     [](const DataSetStep& step) {
         defineDataSets(step);
         ASSERT_TRUE(std::filesystem::remove(storeOf(step, "JOB.PS")));
     },
     "TAVIX1/JOB.PS): No such file or directory", "4006: VEXA ERROR IN SVC 19."},
    {"OutputToADirectory", "PSHOLD", "OUT", "{dir}/adir",
     [](const DataSetStep& step) { std::filesystem::create_directory(step.dir().path() / "adir"); },
     "/adir: it is a directory", "4006: VEXA ERROR IN SVC 19."},
    {"AttributeAHostPathDoesNotTake", "PSHOLD", "OUT", "{dir}/log.txt,DISP=MOD,RECFM=FB,LRECL=80", nullptr,
     "TAVIX: DD_OUT: unknown option 'DISP': a host path takes RECFM, LRECL and BLKSIZE",
     "4005: DD NOT FOUND IN SVC 19. DDNAME(OUT)"},
    {"EmptiedStoreOfACluster", "KSHOLD", "KSDS", "DSN=JOB.KSDS,DISP=OLD",
     [](const DataSetStep& step) {
         defineDataSets(step);
         std::filesystem::resize_file(storeOf(step, "JOB.KSDS"), 0);
     },
     "the file is empty (0 bytes), not a record store", "4006: VEXA ERROR IN SVC 19."},
};

// The step's program under vm_runner, then under tavixcics, with `env`: its
// OPEN fails, and the cause and the machine's message are told once each.
void expectToldOnce(const DataSetStep& step, const std::map<std::string, std::optional<std::string>>& env,
                    const std::string& cause, const std::string& machine) {
    const RunResult batch = runVmRunner(step.dir().path().string(), {step.program()}, env);
    EXPECT_NE(batch.out.find("RC=16\n"), std::string::npos) << batch.out << batch.err;
    EXPECT_EQ(occurrences(batch.out, cause), 1u) << batch.out;
    EXPECT_EQ(occurrences(batch.out, machine), 1u) << batch.out;
    EXPECT_EQ(occurrences(batch.err, cause), 0u) << batch.err;

    const RunResult transaction =
        runProgram(builtProgram("tavixcics"), {step.program()}, vmRunnerOptions(step.dir().path().string(), env));
    EXPECT_EQ(occurrences(transaction.err, cause), 1u) << transaction.err;
    EXPECT_EQ(occurrences(transaction.err, machine), 1u) << transaction.err;
    EXPECT_EQ(transaction.out, "");
}

class OpenFailureMessage : public testing::TestWithParam<OpenFailure> {};

void PrintTo(const OpenFailure& c, std::ostream* out) { *out << c.name; }

TEST_P(OpenFailureMessage, IsToldOnceOnTheMessageStream) {
    const OpenFailure& c = GetParam();
    const std::string sourceDir = std::string(c.program) == "OPENIN" ? TAVIX_DATASET_PROGRAMS : TAVIX_VSAM_PROGRAMS;
    const DataSetStep step(c.program, sourceDir);
    if (c.prepare) c.prepare(step);
    std::string value = c.value;
    if (value.starts_with("{dir}")) value.replace(0, 5, step.dir().path().string());
    expectToldOnce(step, {{"TAVIX_DSROOT", step.root()}, {std::string("DD_") + c.dd, value}}, c.cause, c.machine);
}

INSTANTIATE_TEST_SUITE_P(OpenFailures, OpenFailureMessage, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<OpenFailure>& info) { return info.param.name; });

// A host path with an attribute it does not take writes nothing, wherever blanks
// stand around the attribute's ',' and '=': neither the file it names nor one whose
// name holds the attribute.
TEST(OpenFailureOfAHostPathAttribute, WritesNoFile) {
    const DataSetStep step("PSHOLD", TAVIX_VSAM_PROGRAMS);
    const std::string log = step.hostFile("log.txt", "OLD LINE\n");
    const auto before = namesIn(step.dir().path());
    for (const std::string attributes :
         {",DISP=MOD,RECFM=FB,LRECL=80", ", DISP=MOD", ",DISP =MOD", " , DISP = MOD", ",\tDISP=MOD", "\t,\tDISP\t=MOD"}) {
        SCOPED_TRACE(attributes);
        const RunResult run = step.run({{"OUT", log + attributes}});
        EXPECT_NE(run.out.find("RC=16\n"), std::string::npos) << run.out << run.err;
        EXPECT_EQ(occurrences(run.out, "TAVIX: DD_OUT: unknown option 'DISP'"), 1u) << run.out;
        EXPECT_EQ(step.read("log.txt"), "OLD LINE\n");
        EXPECT_EQ(namesIn(step.dir().path()), before);
    }
}

// The attributes a host path takes, written with blanks (a tab too) around their ','
// and '=', apply to the file the path names, and to no other.
TEST(HostPathAttributesWithBlanks, ApplyToTheFileNamed) {
    const DataSetStep step("COPYMV");
    const std::string in = step.hostFile("in.txt", "AB\nCD\n");
    const std::string out = step.dir().path().string() + "/out.bin";
    for (const std::string attributes : {" , RECFM = F ,LRECL= 4", ",\tRECFM=F,\tLRECL=4", " ,\tRECFM\t=F\t,LRECL=4"}) {
        SCOPED_TRACE(attributes);
        const RunResult run = step.run({{"SYSUT1", in}, {"SYSUT2", out + attributes}});
        EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
        EXPECT_EQ(step.read("out.bin"), "AB  CD  ");
        for (const std::string& name : namesIn(step.dir().path())) EXPECT_EQ(name.find(','), std::string::npos) << name;
        std::filesystem::remove(out);
    }
}

// A step started with standard input closed: a DD that reads it, by any of its
// names, is refused at OPEN naming the DD and the cause, never read as empty, and the
// step's output keeps its old contents. Given standard input, the step copies it.
TEST(OpenFailureOfAClosedStandardInput, IsToldAndTheOutputKept) {
    const DataSetStep step("COPYMV");
    const std::string out = step.hostFile("out.txt", "OLD\n");
    step.hostFile("in.txt", "NEW\n");
    const auto runWith = [&](const std::string& input, const std::string& redirection) {
        RunOptions options = vmRunnerOptions(step.dir().path().string(),
                                             {{"TAVIX_DSROOT", step.root()}, {"DD_SYSUT1", input}, {"DD_SYSUT2", out}});
        options.workDir = step.dir().path();
        return runProgram("/bin/sh", {"-c", "\"$0\" \"$@\" " + redirection, builtProgram("vm_runner"), step.program()},
                          options);
    };
    for (const std::string input : {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"}) {
        SCOPED_TRACE(input);
        const RunResult run = runWith(input, "<&-");
        EXPECT_NE(run.out.find("RC=8\n"), std::string::npos) << run.out << run.err;
        EXPECT_EQ(occurrences(run.out, "TAVIX: DD SYSUT1: " + input +
                                           ": standard input was closed when the program started\n"),
                  1u)
            << run.out;
        EXPECT_EQ(step.read("out.txt"), "OLD\n");
    }
    const RunResult given = runWith("/dev/stdin", "< in.txt");
    EXPECT_NE(given.out.find("RC=0\n"), std::string::npos) << given.out << given.err;
    EXPECT_EQ(step.read("out.txt"), "NEW\n");
}

// vm_runner on the step's program with standard input one end of a socket pair (as
// inetd gives it), into whose other end `input` was written before it was shut.
RunResult runOnSocket(const DataSetStep& step, const std::map<std::string, std::optional<std::string>>& env,
                      const std::string& input) {
    int pair[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_EQ(::write(pair[0], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::shutdown(pair[0], SHUT_WR);
    const std::filesystem::path out = step.dir().path() / "run.out", err = step.dir().path() / "run.err";
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    RunOptions options = vmRunnerOptions(step.dir().path().string(), env);
    options.workDir = step.dir().path();
    const pid_t pid = ::fork();
    if (pid == 0) execChild(builtProgram("vm_runner"), {step.program()}, options, pair[1], outFd, errFd);
    for (const int fd : {pair[0], pair[1], outFd, errFd}) ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1, .out = step.read("run.out"),
            .err = step.read("run.err")};
}

// Standard input a socket is read on the step's own descriptor (Linux does not reopen
// a socket by /dev/stdin), as a pipe is; standard input a directory, or a host path
// naming one, is refused at OPEN naming the DD and the cause, the output kept.
TEST(StandardInputOfAnyKind, IsReadOrRefusedByName) {
    const DataSetStep step("COPYMV");
    const std::string out = step.hostFile("out.txt", "OLD\n");
    std::filesystem::create_directory(step.dir().path() / "d");
    const std::map<std::string, std::optional<std::string>> env = {
        {"TAVIX_DSROOT", step.root()}, {"DD_SYSUT1", "/dev/stdin"}, {"DD_SYSUT2", out}};
    const RunResult socket = runOnSocket(step, env, "FROM THE SOCKET\nSECOND LINE\n");
    EXPECT_NE(socket.out.find("RC=0\n"), std::string::npos) << socket.out << socket.err;
    EXPECT_EQ(step.read("out.txt"), "FROM THE SOCKET\nSECOND LINE\n");

    step.hostFile("out.txt", "OLD\n");
    const std::string folder = step.dir().path().string() + "/d";
    const std::pair<std::string, std::string> directories[] = {{"/dev/stdin", "< ."}, {folder, ""}};
    for (const auto& [input, redirection] : directories) {
        SCOPED_TRACE(input);
        RunOptions options = vmRunnerOptions(step.dir().path().string(),
                                             {{"TAVIX_DSROOT", step.root()}, {"DD_SYSUT1", input}, {"DD_SYSUT2", out}});
        options.workDir = step.dir().path();
        const RunResult run = runProgram(
            "/bin/sh", {"-c", "\"$0\" \"$@\" " + redirection, builtProgram("vm_runner"), step.program()}, options);
        EXPECT_EQ(run.status, 8) << run.out << run.err;
        EXPECT_EQ(occurrences(run.out, "TAVIX: DD SYSUT1: " + input + ": Is a directory\n"), 1u) << run.out;
        EXPECT_EQ(run.out.find("ASSERT"), std::string::npos) << run.out;
        EXPECT_EQ(step.read("out.txt"), "OLD\n");
    }
}

// Another process holds the data set open for output: a line says so beside
// the machine's lock message.
TEST(OpenFailureMessageOfALock, IsToldOnceOnTheMessageStream) {
    const DataSetStep step("PSHOLD", TAVIX_VSAM_PROGRAMS);
    defineDataSets(step);
    const auto holder = step.start({{"OUT", "DSN=JOB.PS"}});
    ASSERT_TRUE(holder->waitForOutput("HELD", 60));
    const std::string lock = "4007: DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(OUT), DSNAME(JOB.PS)";
    expectToldOnce(step, {{"TAVIX_DSROOT", step.root()}, {"DD_OUT", "DSN=JOB.PS"}},
                   "TAVIX: DD OUT: JOB.PS: locked: in use by another process", lock);
    EXPECT_EQ(holder->finish("GO\n").status, 0);
}

} // namespace
