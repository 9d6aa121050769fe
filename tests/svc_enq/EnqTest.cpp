// ENQ and DEQ between processes: this test holds TAVIXQ/RESOURCE.ONE through
// the host's lock service while a step asks for it. An ENQ returns only
// holding its resource: an ENQ that cannot be granted ends the step by an
// ABEND.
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
#include <thread>

#include "DataSetStep.h"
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

} // namespace
} // namespace tavix::test
