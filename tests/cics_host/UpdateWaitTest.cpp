// Transactions that update a cluster in parallel processes: an update waits
// for the cluster while another process writes it (up to TAVIX_CICS_WAIT
// seconds, then RECORDBUSY), and readers are never kept out by a writer that
// makes no request.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CicsStep.h"
#include "host/DataSetRoot.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "support/BackgroundRun.h"

namespace tavix::test {
namespace {

const std::map<std::string, std::string> kDd = {{"DD_CICSKS", "DSN=CICS.KSDS"}};

// CICSUPD's COMMAREA: the fullword RESP of its first failed request.
constexpr char kNormal[] = {0, 0, 0, 0, '\n'};
constexpr char kRecordBusy[] = {0, 0, 0, 101, '\n'};

// A child process that opens the cluster of DD CICSKS for update, writes
// `record` and then makes no request (as a step that computes) until `holdFor`
// has passed or the object is destroyed; its end releases the cluster.
class IdleWriter {
public:
    IdleWriter(const CicsStep& step, const std::string& record, std::chrono::milliseconds holdFor) {
        if (pipe(ready_) != 0 || pipe(release_) != 0) return;
        host::resetProcessCatalog();  // no catalog connection crosses the fork
        pid_ = fork();
        if (pid_ == 0) {
            ::close(release_[1]);
            setenv("TAVIX_DSROOT", (step.dir().path() / "root").c_str(), 1);
            setenv("DD_CICSKS", "DSN=CICS.KSDS", 1);
            const int dd = lorn_get("CICSKS");
            const int fd = dd < 0 ? dd : vexa_batch_open(lorn_get_dcbs(dd), VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT);
            const bool written = fd >= 0 && vexa_batch_write(fd, -1, nullptr, 4, record.data(),
                                                             static_cast<int>(record.size()),
                                                             VEXA_VSAM_KEY_IN_RECORD) == 0;
            const char answer = written ? 'y' : 'n';
            (void)::write(ready_[1], &answer, 1);
            struct pollfd released = {release_[0], POLLIN, 0};
            ::poll(&released, 1, static_cast<int>(holdFor.count()));
            std::_Exit(0);
        }
        ::close(release_[0]);
        char answer = 'n';
        writing_ = ::read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    ~IdleWriter() {
        if (pid_ <= 0) return;
        ::close(release_[1]);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    IdleWriter(const IdleWriter&) = delete;
    IdleWriter& operator=(const IdleWriter&) = delete;

    bool writing() const { return writing_; }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool writing_ = false;
};

class UpdateWait : public testing::Test {
protected:
    void SetUp() override {
        const std::string records = step_.dir().write("records.txt", "0001000000\n0002000000\n0005000000\n");
        ASSERT_TRUE(step_.makeKsds("CICS.KSDS", 4, 10, records));
    }

    RunOptions options(const std::map<std::string, std::string>& env = {}) const {
        RunOptions run;
        run.workDir = step_.dir().path();
        run.env = {{"STEPLIB", step_.dir().path().string()},
                   {"TAVIX_DSROOT", (step_.dir().path() / "root").string()},
                   {"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"DD_CICSKS", "DSN=CICS.KSDS"},
                   {"TAVIX_LOG", std::nullopt}};
        for (const auto& [name, value] : env) run.env[name] = value;
        return run;
    }

    // The counter of record `key`, unloaded by tavixds (the digits' low
    // halves: CICSUPD writes them zoned).
    int counter(const std::string& key) const {
        const std::string unloaded = (step_.dir().path() / "unloaded.txt").string();
        const RunResult run = step_.tavixds({"unload", "CICS.KSDS", unloaded});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string text = "\n" + readFile(unloaded);
        const std::size_t at = text.find("\n" + key);
        if (at == std::string::npos || at + 11 > text.size()) return -1;
        int value = 0;
        for (std::size_t k = at + 5; k < at + 11; ++k) value = value * 10 + (text[k] & 0x0F);
        return value;
    }

    const CicsStep step_{{"CICSUPD", "CICSFIL"}};
};

// Every worker's transactions update the same record; none fails and none
// loses another's update.
TEST_F(UpdateWait, ParallelWorkersUpdateOneRecordWithoutFailureOrLoss) {
    constexpr int kWorkers = 8;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<BackgroundRun>> workers;
        for (int k = 0; k < kWorkers; ++k)
            workers.push_back(std::make_unique<BackgroundRun>(
                builtProgram("tavixcics"), std::vector<std::string>{"CICSUPD", "--commarea", "0001"}, options(),
                step_.dir().path()));
        for (auto& worker : workers) {
            const RunResult run = worker->finish("");
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, std::string(kNormal, sizeof kNormal)) << run.err;
        }
    }
    EXPECT_EQ(counter("0001"), kWorkers * kRounds);
    EXPECT_EQ(counter("0002"), 0);
}

struct WaitCase {
    std::string name;
    std::chrono::milliseconds holdFor;  // by the other writer
    std::string waitSetting;            // TAVIX_CICS_WAIT; empty: unset
    std::string answer;                 // CICSUPD's COMMAREA
    int counter;
    std::vector<std::string> onError;  // each on standard error
};

const WaitCase kWaitCases[] = {
    {"TheUpdateWaitsForTheOtherWriter", std::chrono::milliseconds(700), "", std::string(kNormal, 5), 1, {}},
    {"AWaitThatRunsOutAnswersRecordBusy", std::chrono::milliseconds(20000), "0.3", std::string(kRecordBusy, 5), 0,
     {"FILE CICSKS", "CICS.KSDS", "0.3 s"}},
    {"ABadSettingIsToldAndTheDefaultUsed", std::chrono::milliseconds(700), "soon", std::string(kNormal, 5), 1,
     {"TAVIX_CICS_WAIT=soon", "waiting 10 s"}},
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class UpdateWaitFor : public UpdateWait, public testing::WithParamInterface<WaitCase> {};

TEST_P(UpdateWaitFor, AnotherProcessWritingTheCluster) {
    const WaitCase& c = GetParam();
    std::map<std::string, std::string> env;
    if (!c.waitSetting.empty()) env["TAVIX_CICS_WAIT"] = c.waitSetting;
    {
        const IdleWriter writer(step_, "0009000000", c.holdFor);
        ASSERT_TRUE(writer.writing());
        const RunResult run = runProgram(builtProgram("tavixcics"), {"CICSUPD", "--commarea", "0001"}, options(env));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.answer) << run.err;
        for (const std::string& text : c.onError) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
    EXPECT_EQ(counter("0001"), c.counter);
}

INSTANTIATE_TEST_SUITE_P(CicsHost, UpdateWaitFor, testing::ValuesIn(kWaitCases),
                         [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// A writer that wrote and then makes no request keeps no reader out: tavixds
// print sees its record, a transaction reads and browses the cluster.
TEST_F(UpdateWait, ReadersGetInWhileAWriterComputes) {
    IdleWriter writer(step_, "0009000000", std::chrono::milliseconds(20000));
    ASSERT_TRUE(writer.writing());
    const RunResult printed = step_.tavixds({"print", "CICS.KSDS"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("0009000000"), std::string::npos) << printed.out;
    const RunResult read = step_.run({"CICSFIL"}, kDd);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out.substr(19, 5), "0002R") << read.out << read.err;
}

} // namespace
} // namespace tavix::test
