// ENQ and DEQ between processes: this test holds TAVIXQ/RESOURCE.ONE through
// the host's lock service while a step asks for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "DataSetStep.h"
#include "host/Brim.h"

namespace tavix::test {
namespace {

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

TEST(EnqLimits, RnameLongerThanTheLockNameIsRefusedWithALine) {
    DataSetStep step("ENQLONG");
    const RunResult run = step.run({});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("ENQ: RNAME LENGTH 121 LONGER THAN 120, REQUEST REFUSED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("DEQ: RNAME LENGTH 121 LONGER THAN 120, REQUEST REFUSED"), std::string::npos) << run.out;
}

} // namespace
} // namespace tavix::test
