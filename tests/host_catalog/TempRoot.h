#pragma once
// A test whose data-set root is a fresh temporary folder (TAVIX_DSROOT).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "host/DataSetRoot.h"
#include "support/TempDir.h"

namespace tavix::test {

class TempRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TAVIX_DSROOT", root_.path().c_str(), 1);
        host::resetProcessCatalog();
    }
    void TearDown() override {
        host::resetProcessCatalog();
        unsetenv("TAVIX_DSROOT");
    }
    std::string rootPath() const { return root_.path().string(); }

    TempDir root_;
};

} // namespace tavix::test
