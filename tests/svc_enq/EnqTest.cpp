// ENQ and DEQ between processes: this test holds TAVIXQ/RESOURCE.ONE through
// the host's lock service while a step asks for it. An ENQ returns only
// holding its resource: ENQCOUNT's read, add 1 and rewrite of a counter keeps
// every update among steps of two users, and an ENQ that cannot be granted
// ends the step by an ABEND.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "DataSetStep.h"
#include "support/BackgroundRun.h"
#include "support/OtherUsers.h"
#include "support/VmRunnerRun.h"
#include "host/Brim.h"
#include "host/FieldText.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// The lock record the ENQHOLD and ENQSHR programs ask for.
brim_lock_record resourceOne(int type) {
    brim_lock_record record{};
    std::strcpy(record.lock_name, "TAVIXQ  RESOURCE.ONE");
    record.lock_type = type;
    return record;
}

class HeldResource {
public:
    HeldResource(const DataSetStep& step, int type) : record_(resourceOne(type)) {
        setenv("TAVIX_DSROOT", step.root().c_str(), 1);
        EXPECT_EQ(brim_lock_all(getpid(), 1, &record_, -2, 0), 0);
    }
    void release() {
        if (held_) {
            EXPECT_EQ(brim_unlock(&record_, getpid(), record_.lock_type), 0);
        }
        held_ = false;
    }
    ~HeldResource() {
        release();
        unsetenv("TAVIX_DSROOT");
    }

private:
    brim_lock_record record_;
    bool held_ = true;
};

TEST(EnqContention, ExclusiveRequestWaitsUntilTheHolderReleases) {
    DataSetStep step("ENQHOLD");
    HeldResource held(step, BRIM_EXCLUSIVE);
    std::atomic<bool> finished{false};
    RunResult run;
    std::thread waiter([&] {
        run = step.run({});
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(finished) << "the step did not wait for the exclusive holder";
    held.release();
    waiter.join();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST(EnqContention, SharedRequestDoesNotWaitForASharedHolder) {
    DataSetStep step("ENQSHR");
    HeldResource held(step, BRIM_SHARED);
    const RunResult run = step.run({});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST(EnqContention, ReleasedResourceIsFreeForTheNextStep) {
    DataSetStep step("ENQHOLD");
    for (int i = 0; i < 2; ++i) {
        const RunResult run = step.run({});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
}

// The ABEND of an ENQ the system cannot grant, after the line naming the
// resource and the cause.
constexpr int kEnqAbendStatus = 0x738 & 0xFF;
const std::string kEnqAbend = "- ABEND=S738";

void expectEnqAbend(const RunResult& run, const std::string& line) {
    EXPECT_EQ(run.status, kEnqAbendStatus) << run.out << run.err;
    const std::size_t said = run.out.find(line + "\n");
    EXPECT_NE(said, std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find(kEnqAbend, said), std::string::npos) << run.out << run.err;
}

TEST(EnqLimits, RnameLongerThanTheLockNameEndsTheStepByAnAbend) {
    DataSetStep step("ENQLONG");
    const RunResult run = step.run({});
    EXPECT_NE(run.out.find("DEQ: RNAME LENGTH 121 LONGER THAN 120, REQUEST REFUSED\n"), std::string::npos) << run.out;
    expectEnqAbend(run, "TAVIX: ENQ TAVIXQ " + std::string(121, 'R') +
                            ": RNAME LENGTH 121 LONGER THAN 120, REQUEST REFUSED");
}

// What leaves an ENQ's lock unusable, and the cause its line gives.
struct UnusableLock {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& lockFile)> make;
    std::string cause;
    bool lockFolderUsable = true;  // else a host file cannot be written either: LOG goes to SYSOUT
};

// ENQCOUNT's lock file, in the root's locks folder.
fs::path counterLockFile(const fs::path& root) {
    return root / "locks" / ("enq-" + host::hexText(std::string("TESTQ   COUNTER")));
}

// An ENQ that cannot be granted never returns: the step ends by an ABEND at
// its first ENQ, the counter as it was, the LOG record put before kept.
TEST(EnqRefused, AnUnusableLockEndsTheStepByAnAbendNamingTheResourceAndTheCause) {
    const UnusableLock unusable[] = {
        {"a FIFO at the lock file's name",
         [](const fs::path& root, const fs::path& lockFile) {
             fs::create_directories(root / "locks");
             ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0);
         },
         "is a FIFO (named pipe): not used"},
        {"a directory at the lock file's name",
         [](const fs::path&, const fs::path& lockFile) { fs::create_directories(lockFile); },
         "is a directory: not used"},
        {"a regular file at the locks folder's name",
         [](const fs::path& root, const fs::path&) { std::ofstream(root / "locks") << "NOT A FOLDER"; },
         "no lock folder: ", false},
    };
    for (const UnusableLock& lock : unusable) {
        SCOPED_TRACE(lock.name);
        DataSetStep step("ENQCOUNT");
        const fs::path lockFile = counterLockFile(step.root());
        lock.make(step.root(), lockFile);
        const std::string log = lock.lockFolderUsable ? step.hostFile("log.txt") : "SYSOUT=*";
        const RunResult run =
            step.run({{"LOG", log}, {"COUNTER", step.hostFile("counter.dat", "00000041") + ",RECFM=FB,LRECL=8"}});
        const std::size_t line = run.out.find("TAVIX: ENQ TESTQ COUNTER: ");
        ASSERT_NE(line, std::string::npos) << run.out << run.err;
        expectEnqAbend(run, run.out.substr(line, run.out.find('\n', line) - line));
        EXPECT_NE(run.out.find(lock.cause, line), std::string::npos) << run.out;
        EXPECT_EQ(step.read("counter.dat"), "00000041");
        const std::string logged = lock.lockFolderUsable ? step.read("log.txt") : run.out.substr(0, line);
        EXPECT_EQ(logged.rfind("STARTED", 0), 0u) << logged;
    }
}

constexpr gid_t kTeamGroup = 65534;
// Two users of the team's group: daemon by a further group, nobody by its own.
const User kTeam[] = {kDaemon, kNobody};

// Makes `path` the team's folder: group kTeamGroup, setgid, group-writable.
void teamFolder(const fs::path& path) {
    fs::create_directories(path);
    ASSERT_EQ(::chown(path.c_str(), 0, kTeamGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 02775), 0);
}

// Two users of one group share a root at the usual umask 022: 16 steps, 8
// each, each adding 1 twenty times to a counter under ENQ, keep every update
// and end with RC 0. Lock files made 0644 by one user are locked by the other.
TEST(EnqSharedRoot, TwoUsersOfOneGroupKeepEveryUpdate) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run steps as two users";
    const std::string setpriv = findInPath("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "needs setpriv";
    DataSetStep step("ENQCOUNT");
    const fs::path dir = step.dir().path();
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // The root and its locks folder as the team sets them up; the counter in a folder of theirs.
    teamFolder(step.root());
    teamFolder(fs::path(step.root()) / "locks");
    teamFolder(dir / "team");
    const fs::path counter = dir / "team" / "counter.dat";
    std::ofstream(counter) << "00000000";
    ASSERT_EQ(::chown(counter.c_str(), 0, kTeamGroup), 0);
    ASSERT_EQ(::chmod(counter.c_str(), 0664), 0);

    RunOptions options = vmRunnerOptions(dir.string(), {{"TAVIX_DSROOT", step.root()},
                                                        {"DD_LOG", "DUMMY"},
                                                        {"DD_COUNTER", counter.string() + ",RECFM=FB,LRECL=8"}});
    options.timeoutSeconds = 300;
    const mode_t umask = ::umask(022);
    std::vector<std::unique_ptr<BackgroundRun>> runs;
    for (int i = 0; i < 16; ++i) {
        const User& user = kTeam[i % 2];
        const fs::path outputs = dir / ("run" + std::to_string(i));
        fs::create_directory(outputs);
        runs.push_back(std::make_unique<BackgroundRun>(setpriv, asUser(user, {"ENQCOUNT"}), options, outputs));
    }
    ::umask(umask);
    for (auto& run : runs) {
        const RunResult ended = run->finish("", options.timeoutSeconds);
        EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
    }
    EXPECT_EQ(readFile(counter), "00000320");
}

} // namespace
} // namespace tavix::test
