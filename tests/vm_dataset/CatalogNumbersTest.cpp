// A catalog row whose numbers another member wrote by hand (LRECL, BLKSIZE, KEYLEN, KEYOFF
// outside what define takes) is refused where the row is read, by tavixds and by a step's
// OPEN alike, naming the entry and the field, before anything is sized by it; the delete it
// names removes the entry, and the name is defined again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "support/CatalogColumn.h"

namespace tavix::test {
namespace {

struct RowOutOfBounds {
    const char* name;
    const char* dsname;  // MY.PS (FB 20) or MY.KSDS (key 3 at 0, LRECL 20)
    const char* column;
    const char* value;
    const char* said;
};

// (Every number and form of value is tried on the store alone in CatalogStoreTest.)
const RowOutOfBounds kRows[] = {
    {"LreclMinusOne", "MY.PS", "lrecl", "-1", "LRECL -1 is not 1 to 32760"},
    {"LreclZero", "MY.PS", "lrecl", "0", "LRECL 0 is not 1 to 32760"},
    {"LreclLargestInt", "MY.PS", "lrecl", "2147483647", "LRECL 2147483647 is not 1 to 32760"},
    {"BlksizeAboveTheLongestBlock", "MY.PS", "blksize", "32761", "BLKSIZE 32761 is not 1 to 32760"},
    {"KeylenAbove255", "MY.KSDS", "keylen", "256", "KEYLEN 256 is not 0 to 255"},
    {"KeyoffMinusOne", "MY.KSDS", "keyoff", "-1", "KEYOFF -1 is not 0 to 32759"},
};

// Where the build has the address sanitizer: any one allocation above 64 MiB ends the run.
const std::map<std::string, std::string> kNoBigAllocation = {
    {"ASAN_OPTIONS", "max_allocation_size_mb=64:allocator_may_return_null=0:detect_leaks=0"}};

void define(const DataSetStep& step, const std::vector<std::string>& args) {
    const RunResult defined = step.tavixds(args);
    ASSERT_EQ(defined.status, 0) << defined.out << defined.err;
}

// Each row on a fresh root: tavixds print and a step that opens the data set for input.
TEST(CatalogNumbers, ARowOutOfBoundsIsRefusedNamingTheEntryAndTheField) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tools not built";
    const DataSetStep copy("COPYMV");
    const DataSetStep read("KSREAD", TAVIX_VSAM_PROGRAMS);
    for (const RowOutOfBounds& c : kRows) {
        SCOPED_TRACE(c.name);
        const bool cluster = std::string(c.dsname) == "MY.KSDS";
        const DataSetStep& step = cluster ? read : copy;
        std::filesystem::remove_all(step.root());
        std::filesystem::create_directories(step.root());
        const std::vector<std::string> definition =
            cluster ? std::vector<std::string>{"define", c.dsname, "--ksds", "--keylen", "3", "--keyoff", "0",
                                               "--lrecl", "20"}
                    : std::vector<std::string>{"define", c.dsname, "--ps", "--recfm", "FB", "--lrecl", "20"};
        define(step, definition);
        define(step, {"load", c.dsname, step.hostFile("in.txt", "010 ALPHA\n")});
        setCatalogColumn(step.root(), c.dsname, c.column, c.value);
        const std::string said = "entry " + std::string(c.dsname) + ": " + c.said +
                                 " (what define takes): the entry was changed outside tavixds; delete it (tavixds "
                                 "delete " + c.dsname + ") and define it again";

        RunOptions options;
        options.env = {{"TAVIX_DSROOT", step.root()}};
        for (const auto& [name, value] : kNoBigAllocation) options.env[name] = value;
        const RunResult printed = runProgram(builtProgram("tavixds"), {"print", c.dsname}, options);
        EXPECT_EQ(printed.status, 255) << printed.out << printed.err;
        EXPECT_NE(printed.err.find("tavixds: catalog " + step.root() + "/catalog.db: " + said), std::string::npos)
            << printed.err;

        const std::string out = step.hostFile("out.txt");
        const RunResult opened = step.run({{cluster ? "KSDS" : "SYSUT1", std::string("DSN=") + c.dsname},
                                           {"SYSUT2", out + ",RECFM=FB,LRECL=20"}},
                                          {}, kNoBigAllocation);
        EXPECT_NE(opened.out.find(said), std::string::npos) << opened.out << opened.err;
        EXPECT_NE(opened.out.find(cluster ? "RC=16\n" : "RC=8\n"), std::string::npos) << opened.out << opened.err;
        EXPECT_EQ(step.read("out.txt"), "");

        // The way out named.
        const RunResult deleted = step.tavixds({"delete", c.dsname});
        EXPECT_EQ(deleted.status, 0) << deleted.out << deleted.err;
        define(step, definition);
    }
}

}  // namespace
}  // namespace tavix::test
