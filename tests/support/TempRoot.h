#pragma once
// A test whose data-set root is a fresh temporary folder (TAVIX_DSROOT), and
// the attributes of a data set to define there.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "host/DataSetRoot.h"
#include "host/store/CatalogEntry.h"
#include "support/TempDir.h"

namespace tavix::test {

inline host::CatalogEntry newEntry(const std::string& dsname, const std::string& dsorg, const std::string& recfm,
                                  int lrecl, int blksize = 0, int keyLength = 0, int keyOffset = 0) {
    host::CatalogEntry e;
    e.dsname = dsname;
    e.dsorg = dsorg;
    e.recfm = recfm;
    e.lrecl = lrecl;
    e.blksize = blksize;
    e.keyLength = keyLength;
    e.keyOffset = keyOffset;
    return e;
}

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
