// What a step that does not end normally leaves of the outputs it has not
// closed: a normal end, an ABEND or a program check (a wild branch too) keeps
// the records put; a failure of the machine or a stop signal keeps the old
// contents and leaves no temporary. An output closed before is written either way.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "DataSetStep.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

const std::string kOld = fixedRecord("OLD FIRST", 80) + fixedRecord("OLD SECOND", 80) + fixedRecord("OLD THIRD", 80);
const std::string kNew = fixedRecord("NEW FIRST", 80) + fixedRecord("NEW SECOND", 80);

// The temporaries left in the step's directory and its data-set root.
std::vector<std::string> temporariesIn(const DataSetStep& step) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(step.dir().path()))
        if (entry.path().filename().string().find(".tavix-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// The largest temporary in the step's directory: its size, 0 when none.
std::uintmax_t largestTemporary(const DataSetStep& step) {
    std::uintmax_t largest = 0;
    for (const std::string& name : temporariesIn(step)) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(name, error);
        if (!error && size > largest) largest = size;
    }
    return largest;
}

// The step's program in the background (with a parameter, or none): its
// standard output and error read through a pipe, stopped by a signal the test
// sends.
class RunningStep {
public:
    RunningStep(const DataSetStep& step, const std::map<std::string, std::string>& dds,
                const char* parameter = nullptr) {
        std::map<std::string, std::optional<std::string>> env = {{"TAVIX_DSROOT", step.root()}};
        for (const auto& [name, value] : dds) env["DD_" + name] = value;
        RunOptions options = vmRunnerOptions(step.dir().path().string(), env);
        options.workDir = step.dir().path();
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe for the step's output";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int input = open("/dev/null", O_RDONLY);
            std::vector<std::string> args = {step.program()};
            if (parameter != nullptr) args.insert(args.end(), {"--param-text", parameter});
            execChild(builtProgram("vm_runner"), args, options, input, fds[1], fds[1]);
        }
        close(fds[1]);
        output_ = fds[0];
        fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    }
    ~RunningStep() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) close(output_);
    }
    RunningStep(const RunningStep&) = delete;
    RunningStep& operator=(const RunningStep&) = delete;

    // Waits up to 60 s until `ready` holds; false when the step ended first.
    template <typename Ready>
    bool waitUntil(Ready ready) {
        for (int tries = 0; pid_ > 0 && tries < 6000; ++tries) {
            drain();
            if (ready()) return true;
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                ended_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool said(const std::string& text) const { return seen_.find(text) != std::string::npos; }

    // Sends `signal` and waits up to 20 s for the end: the exit status, -1
    // when the step did not exit (killed, or still running).
    int stop(int signal) {
        if (pid_ <= 0) return -1;
        kill(pid_, signal);
        for (int tries = 0; tries < 200 && !ended_; ++tries) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
            else std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        drain();
        if (!ended_) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    const std::string& output() const { return seen_; }

private:
    void drain() {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(output_, buffer, sizeof buffer)) > 0) seen_.append(buffer, static_cast<std::size_t>(n));
    }

    pid_t pid_ = -1;
    int output_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string seen_;
};

struct Ending {
    const char* name;
    const char* parameter;  // STEPEND's parameter 1
    int status;
    const char* message;  // in the step's output
    bool putsKept;        // OUT holds the records put, else its old contents
};
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

const Ending kEndings[] = {
    {"NormalEnd", "N", 0, "RC=0", true},
    {"Abend", "A", 100, "- ABEND=U100", true},
    // A program check is the program's own abend S0Cx.
    {"ProgramCheck", "P", 0xC9, "TAVIX: ABEND=S0C9 program check X'09': FIXED-POINT-DIVIDE EXCEPTION", true},
    {"DataException", "D", 0xC7, "TAVIX: ABEND=S0C7 program check X'07': DATA EXCEPTION", true},
    {"LinkageStackEmpty", "R", 0xE0, "TAVIX: ABEND=S0E0 program check X'31': STACK-EMPTY EXCEPTION", true},
    {"MachineFailure", "F", 255, "SVC NOT SUPPORTED. SVC = 200", false},
    // A branch where no program is: a program check.
    {"WildBranch", "W", 255, "system program not found in given location = [92]: TARGET X'0000005C'", true},
    {"BranchToZero", "Z", 255,
     "system program not found in given location = [0]: TARGET X'00000000' (IN NO PROGRAM)", true},
    {"PutThroughAFailedOpen", "M", 255,
     "system program not found in given location = [80]: TARGET X'00000050' (IN NO PROGRAM)", true},
};

class DataSetStepEnd : public testing::TestWithParam<Ending> {};

// OUT a host file, then a cataloged data set.
TEST_P(DataSetStepEnd, OutputsNotClosedAreKeptOnlyWhenTheProgramEndedTheStep) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const Ending& ending = GetParam();
    for (const bool cataloged : {false, true}) {
        SCOPED_TRACE(cataloged ? "cataloged" : "host file");
        DataSetStep step("STEPEND");
        std::string out = step.hostFile("out.dat", kOld) + ",RECFM=FB,LRECL=80";
        if (cataloged) {
            ASSERT_EQ(step.tavixds({"define", "JOB.OUT", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
            const std::string text = step.hostFile("old.txt", "OLD FIRST\nOLD SECOND\nOLD THIRD\n");
            ASSERT_EQ(step.tavixds({"load", "JOB.OUT", text}).status, 0);
            out = "DSN=JOB.OUT,DISP=OLD";
        }
        const std::string done = step.hostFile("done.dat", kOld);
        const RunResult run =
            step.run({{"OUT", out}, {"DONE", done + ",RECFM=FB,LRECL=80"}}, {"--param-text", ending.parameter});
        EXPECT_EQ(run.status, ending.status) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(ending.message), std::string::npos) << run.out << run.err;
        EXPECT_EQ(cataloged ? step.unloadBinary("JOB.OUT") : step.read("out.dat"), ending.putsKept ? kNew : kOld);
        EXPECT_EQ(step.read("done.dat"), fixedRecord("NEW FIRST", 80));
        EXPECT_TRUE(temporariesIn(step).empty()) << temporariesIn(step)[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, DataSetStepEnd, testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopSignal {
    int number;
    const char* name;
};
const StopSignal kStopSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// A step in a loop after a PUT, stopped by SIGTERM, SIGINT or SIGHUP, ends
// with a message naming the signal and status 128 + signal; the output it
// did not close keeps its old contents and no temporary file is left.
TEST(DataSetStopped, AStepStoppedBySignalKeepsTheOldContents) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    for (const StopSignal& stop : kStopSignals) {
        SCOPED_TRACE(stop.name);
        DataSetStep step("SPIN");
        const std::string out = step.hostFile("out.txt", "OLD CONTENTS\n");
        RunningStep running(step, {{"OUT", out}});
        ASSERT_TRUE(running.waitUntil([&] { return running.said("SPINNING"); })) << running.output();
        EXPECT_EQ(running.stop(stop.number), 128 + stop.number) << running.output();
        EXPECT_TRUE(running.said(std::string("TAVIX: step ended by signal ") + stop.name + "\n")) << running.output();
        EXPECT_EQ(step.read("out.txt"), "OLD CONTENTS\n");
        EXPECT_TRUE(temporariesIn(step).empty()) << temporariesIn(step)[0];
    }
}

// A step rewriting a data set, stopped by SIGTERM, SIGINT or SIGHUP while it
// writes: the message naming the signal, status 128 + signal, the data set's
// old contents byte for byte and no temporary; the output it closed is written.
TEST(DataSetStopped, ARewriteStoppedBySignalKeepsTheOldContents) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    for (const StopSignal& stop : kStopSignals) {
        SCOPED_TRACE(stop.name);
        DataSetStep step("STEPEND");
        const std::string out = step.hostFile("out.dat", kOld);
        const std::string done = step.hostFile("done.dat", kOld);
        RunningStep running(step, {{"OUT", out + ",RECFM=FB,LRECL=80"}, {"DONE", done + ",RECFM=FB,LRECL=80"}},
                            "L");
        // Stopped in the middle of the rewrite: megabytes written to its temporary.
        ASSERT_TRUE(running.waitUntil([&] { return running.said("WRITING") && largestTemporary(step) > (4u << 20); }))
            << running.output();
        const int status = running.stop(stop.number);
        EXPECT_EQ(status, 128 + stop.number) << running.output();
        EXPECT_TRUE(running.said(std::string("TAVIX: step ended by signal ") + stop.name + "\n")) << running.output();
        EXPECT_TRUE(step.read("out.dat") == kOld) << step.read("out.dat").size() << " bytes";
        EXPECT_EQ(step.read("done.dat"), fixedRecord("NEW FIRST", 80));
        EXPECT_TRUE(temporariesIn(step).empty()) << temporariesIn(step)[0];
    }
}

// A step blocked writing a FIFO whose reader does not read is stopped by
// SIGTERM as any step is (the message, status 143), not failed by the
// interrupted write.
TEST(DataSetStopped, AStepBlockedOnAFifoEndsByTheSignal) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("STEPEND");
    const std::string fifo = (step.dir().path() / "out.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int capacity = fcntl(reader, F_SETPIPE_SZ, 65536);
    ASSERT_GT(capacity, 0);
    RunningStep running(step, {{"OUT", fifo + ",RECFM=FB,LRECL=80"}, {"DONE", step.hostFile("done.dat")}}, "L");
    // The output is written in writes of 1 MiB (its stream's buffer). All of
    // the first is read but the pipe's worth it leaves in the pipe: the next
    // write then waits on a full pipe without having written a byte, where a
    // signal interrupts it.
    std::size_t unread = (std::size_t{1} << 20) - static_cast<std::size_t>(capacity);
    std::string chunk(65536, '\0');
    int held = -1;
    int sameFor = 0;
    const bool blocked = running.waitUntil([&] {
        ssize_t n = 0;
        while (unread > 0 && (n = read(reader, chunk.data(), std::min(unread, chunk.size()))) > 0)
            unread -= static_cast<std::size_t>(n);
        int now = 0;
        ioctl(reader, FIONREAD, &now);
        sameFor = unread == 0 && now == capacity && now == held ? sameFor + 1 : 0;
        held = now;
        return running.said("WRITING") && sameFor >= 50;
    });
    ASSERT_TRUE(blocked) << running.output();
    const int status = running.stop(SIGTERM);
    close(reader);
    EXPECT_EQ(status, 128 + SIGTERM) << running.output();
    EXPECT_TRUE(running.said("TAVIX: step ended by signal SIGTERM\n")) << running.output();
    EXPECT_FALSE(running.said("Interrupted system call")) << running.output();
}

} // namespace
