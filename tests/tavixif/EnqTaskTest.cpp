// A native call through a generated entry library is a task: what its
// program's ENQ took and kept ends with the call, without TAVIX_VM_CLEAR.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/ResourceProbe.h"
#include "support/TempDir.h"

extern "C" int IFENQ(char* p0);

namespace tavix::test {
namespace {

// After each call another process takes the resource at once, and the next
// call in the same process is granted it again rather than ending the process
// by ABEND S138 (hence the calls run in a child).
TEST(EnqTask, AResourceACallKeepsEndsWithTheCall) {
    const TempDir root;
    setenv("STEPLIB", TAVIXIF_OBJECT_DIR, 1);
    setenv("TAVIX_DSROOT", root.path().c_str(), 1);
    unsetenv("TAVIX_LOG");
    const ChildResult calls = runInChild(
        [] {
            for (int call = 1; call <= 2; ++call) {
                char unused[4] = {};
                if (IFENQ(unused) != 0) std::_Exit(2);
                if (!anotherProcessIsGranted(resourceRecord("TAVIXQ", "IFENQ.HELD"))) {
                    std::printf("call %d: the resource is held after the call\n", call);
                    std::_Exit(3);
                }
            }
        },
        60);
    EXPECT_EQ(calls.status, 0) << calls.output;
    unsetenv("TAVIX_DSROOT");
}

} // namespace
} // namespace tavix::test
