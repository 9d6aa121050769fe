#pragma once
// A test with a fresh data-set root and its own DD_ variables; helpers to
// catalog data sets and to open a DD.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/DataSets.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "support/TempRoot.h"

namespace tavix::test {

// Open-mode words of sequential access.
constexpr int kInput = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_INPUT;
constexpr int kOutput = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_OUTPUT;
constexpr int kExtend = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_EXTEND;
constexpr int kInout = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_INOUT;
// Open-mode words of direct and keyed access.
constexpr int kDirectInput = VEXA_OPEN_DIRECT | VEXA_OPEN_INPUT;
constexpr int kDirectOutput = VEXA_OPEN_DIRECT | VEXA_OPEN_OUTPUT;
constexpr int kDirectExtend = VEXA_OPEN_DIRECT | VEXA_OPEN_EXTEND;
constexpr int kDirectUpdate = VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT;

class HostIoTest : public TempRootTest {
protected:
    void TearDown() override {
        for (const std::string& name : ddVariables_) unsetenv(name.c_str());
        lorn_initialize();
        TempRootTest::TearDown();
    }

    // Sets DD_<ddname> and rereads the DD table.
    void setDd(const std::string& ddname, const std::string& value) {
        const std::string variable = "DD_" + ddname;
        setenv(variable.c_str(), value.c_str(), 1);
        ddVariables_.push_back(variable);
        ASSERT_EQ(lorn_initialize(), 0) << value;
    }

    lorn_dcbs* dcbs(const std::string& ddname) { return lorn_get_dcbs(lorn_get(ddname.c_str())); }

    // Catalogs a data set with its data.
    std::string define(const std::string& dsname, const std::string& dsorg, const std::string& recfm, int lrecl,
                       int blksize = 0) {
        host::CatalogEntry entry = newEntry(dsname, dsorg, recfm, lrecl, blksize);
        EXPECT_EQ(host::completeNewEntry(entry), "");
        EXPECT_EQ(host::defineDataSet(entry), 0);
        return host::dataSetPath(entry);
    }

    int open(const std::string& ddname, int mode) { return vexa_batch_open(dcbs(ddname), mode); }

    // Every record of an open descriptor until end of data (each as bytes).
    static std::vector<std::string> readAll(int fd, int capacity = 256) {
        std::vector<std::string> records;
        std::string area(capacity, '\0');
        while (true) {
            int length = capacity;
            const int result = vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, 0);
            if (result == VEXA_ERR_END_OF_DATA) return records;
            EXPECT_EQ(result, 0);
            if (result != 0) return records;
            records.push_back(area.substr(0, length));
        }
    }

    static int write(int fd, const std::string& record, int flags = 0) {
        return vexa_batch_write(fd, 0, nullptr, 0, record.data(), static_cast<int>(record.size()), flags);
    }

    std::vector<std::string> ddVariables_;
    // Host files a DD writes: outside the data-set root, where only the layer writes.
    TempDir files_;
};

// A V record: its descriptor word, then the data.
inline std::string vRecord(const std::string& data) {
    const int length = static_cast<int>(data.size()) + 4;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), '\0', '\0'} + data;
}

} // namespace tavix::test
