// A data set another process writes: OPEN for output gets the lock message
// and register 15 = 8, and works once that process has closed it. The test
// process holds the lock through the host layer.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenRun.h"
#include "host/Kelp.h"
#include "host/Lorn.h"
#include "host/Vexa.h"

namespace tavix::test {
namespace {

TEST(Open, ADataSetWrittenByAnotherProcessIsLockedUntilItIsClosed) {
    OpenRun run;
    const std::string data = run.path("out.txt");
    setenv("TAVIX_DSROOT", run.path("root").c_str(), 1);
    setenv("DD_HOLD", data.c_str(), 1);
    ASSERT_GE(kelp_initialize(), 0);
    ASSERT_GE(lorn_initialize(), 0);
    const int handle = lorn_get("HOLD");
    ASSERT_GE(handle, 0);
    const int fd = vexa_batch_open(lorn_get_dcbs(handle), VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_OUTPUT);
    ASSERT_GE(fd, 0);

    // PUT move mode, OPEN OUTPUT.
    const std::vector<std::string> args = {"OPENONE", "--param-hex", "005040008F", "--param-len", "100"};
    const RunResult locked = run.run(args, {{"DD1", data}});
    ASSERT_EQ(locked.status, 0) << locked.out << locked.err;
    EXPECT_EQ(wordAt(paramBytes(locked.out, 1), 0), 8u);
    EXPECT_NE(locked.out.find("4007: DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(DD1)"), std::string::npos)
        << locked.out;

    ASSERT_GE(vexa_batch_close(fd, 0), 0);
    lorn_discard(handle);
    const RunResult free = run.run(args, {{"DD1", data}});
    ASSERT_EQ(free.status, 0) << free.out << free.err;
    EXPECT_EQ(wordAt(paramBytes(free.out, 1), 0), 0u) << free.out;
}

} // namespace
} // namespace tavix::test
