#pragma once
// A file the test process holds open for update through the host layer, as
// another step writing it would: the writer's lock is held until destruction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/Kelp.h"
#include "host/Lorn.h"
#include "host/Vexa.h"

namespace tavix::test {

class HeldDataSet {
public:
    // `root`: the data-set root of the steps that meet the lock.
    HeldDataSet(const std::string& root, const std::string& path) {
        setenv("TAVIX_DSROOT", root.c_str(), 1);
        setenv("DD_HOLD", path.c_str(), 1);
        EXPECT_GE(kelp_initialize(), 0);
        EXPECT_GE(lorn_initialize(), 0);
        handle_ = lorn_get("HOLD");
        EXPECT_GE(handle_, 0);
        if (handle_ >= 0) fd_ = vexa_batch_open(lorn_get_dcbs(handle_), VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_INOUT);
        EXPECT_GE(fd_, 0) << "cannot hold " << path;
    }
    ~HeldDataSet() {
        if (fd_ >= 0) vexa_batch_close(fd_, 0);
        if (handle_ >= 0) lorn_discard(handle_);
        unsetenv("DD_HOLD");
    }
    HeldDataSet(const HeldDataSet&) = delete;
    HeldDataSet& operator=(const HeldDataSet&) = delete;

private:
    int handle_ = -1;
    int fd_ = -1;
};

// The line of the OPEN that met another writer's lock on DD `ddname`.
inline std::string lockedOpenLine(const std::string& ddname) {
    return "4007: DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(" + ddname + ")";
}

} // namespace tavix::test
