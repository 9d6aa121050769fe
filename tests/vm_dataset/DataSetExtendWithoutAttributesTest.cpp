// A cataloged data set extended (DISP=MOD) in a data-set root on a file system that keeps
// no extended attributes (ramfs, mounted in a mount namespace of the test's own, which the
// steps it starts share): the extension is made in place all the same, its record kept in
// the data set's catalog entry, and keeps every promise of the record on the file. Run as
// root only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "ForgedRecordUsers.h"
#include "host/store/CatalogStore.h"
#include "support/ExtensionRecordOn.h"
#include "support/RamfsMount.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

const char* const kModDd = "DSN=JOB.LOG,DISP=MOD";
const std::string kAppended = fixedRecord("APPENDED RECORD", 80);

ino_t inodeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

class DataSetExtendWithoutAttributes : public testing::Test {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        fs::create_directories(step_.root());
        if (!ramfs_.emplace(step_.root()).mounted()) GTEST_SKIP() << ramfs_->cannot();
        old_ = definedWithOldRecords(step_, "JOB.LOG", 1000);
        ASSERT_TRUE(sameBytes(dataBytes(), old_));
    }
    fs::path data() const { return fs::path(step_.root()) / "volumes" / "TAVIX1" / "JOB.LOG"; }
    std::string dataBytes() const { return readFile(data()); }
    // The record of the data set's unfinished extension in its catalog entry; empty when none.
    std::string recordLeft() const {
        const auto record =
            tavix::host::openSqliteCatalog(step_.root())->extensionRecord("JOB.LOG", inodeOf(data()));
        return record.value_or("");
    }
    std::set<std::string> namesBeside() const { return namesIn(data().parent_path()); }
    // APPEND S extending the data set: its records appended, at least a buffer's worth on disk.
    std::unique_ptr<BackgroundRun> spinningExtender() const {
        const std::string dir = step_.dir().path().string();
        auto run = std::make_unique<BackgroundRun>(
            builtProgram("vm_runner"), std::vector<std::string>{"APPEND", "--param-text", "S"},
            vmRunnerOptions(dir, {{"TAVIX_DSROOT", step_.root()}, {"DD_OUT", kModDd}}), dir);
        EXPECT_TRUE(run->waitForOutput("SPINNING", 60));
        return run;
    }
    // COPYMV copying the data set (DISP=SHR) to a host file: what it copied.
    std::string readingStep() const {
        DataSetStep reader("COPYMV");
        const std::string copy = reader.hostFile("copy.dat");
        const RunResult run = reader.run({{"SYSUT1", "DSN=JOB.LOG,DISP=SHR"}, {"SYSUT2", copy + ",RECFM=FB,LRECL=80"}},
                                         {}, {{"TAVIX_DSROOT", step_.root()}});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err.find("TAVIX:"), std::string::npos) << run.err;
        return readFile(copy);
    }

    DataSetStep step_{"APPEND"};
    std::optional<RamfsMount> ramfs_;
    std::string old_;
};

// The records are appended to the data set's file itself (the same inode, nothing made
// beside it), by a normal end and by the program's own ABEND alike; the record goes.
TEST_F(DataSetExtendWithoutAttributes, TheExtensionIsMadeInPlace) {
    const ino_t inode = inodeOf(data());
    std::string expected = old_;
    for (const auto& [parameter, status] : {std::pair{"E", 0}, std::pair{"A", 100}}) {
        SCOPED_TRACE(parameter);
        const RunResult run = step_.run({{"OUT", kModDd}}, {"--param-text", parameter});
        EXPECT_EQ(run.status, status) << run.out << run.err;
        expected += kAppended + kAppended + kAppended;
        EXPECT_TRUE(sameBytes(dataBytes(), expected));
        EXPECT_EQ(inodeOf(data()), inode);
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
        EXPECT_EQ(recordLeft(), "");
    }
}

// Readers during an extension (a step, tavixds unload and print) see the records of
// before it; the live extender's record is left alone.
TEST_F(DataSetExtendWithoutAttributes, AReaderDuringAnExtensionSeesTheOldRecords) {
    const auto extender = spinningExtender();
    ASSERT_GT(dataBytes().size(), old_.size());
    EXPECT_NE(recordLeft(), "");
    EXPECT_TRUE(sameBytes(readingStep(), old_));
    EXPECT_TRUE(sameBytes(step_.unloadBinary("JOB.LOG"), old_));
    const RunResult printed = step_.tavixds({"print", "JOB.LOG"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'), 1000);
    EXPECT_TRUE(extender->running());
    EXPECT_NE(recordLeft(), "");
    EXPECT_GT(dataBytes().size(), old_.size());
}

// What a killed step appended is cut off by the next user of the data set, silently: a
// reading step, tavixds unload, the next extending step.
TEST_F(DataSetExtendWithoutAttributes, WhatAKilledStepAppendedIsCutOffByTheNextUser) {
    const struct {
        const char* name;
        std::function<void()> use;
        std::string after;
    } users[] = {
        {"ReadingStep", [&] { EXPECT_TRUE(sameBytes(readingStep(), old_)); }, old_},
        {"TavixdsUnload", [&] { EXPECT_TRUE(sameBytes(step_.unloadBinary("JOB.LOG"), old_)); }, old_},
        {"NextExtension",
         [&] {
             const RunResult run = step_.run({{"OUT", kModDd}}, {"--param-text", "E"});
             EXPECT_EQ(run.status, 0) << run.out << run.err;
             EXPECT_EQ((run.out + run.err).find("TAVIX:"), std::string::npos) << run.out << run.err;
         },
         old_ + kAppended + kAppended + kAppended},
    };
    for (const auto& user : users) {
        SCOPED_TRACE(user.name);
        std::ofstream(data(), std::ios::binary | std::ios::trunc) << old_;
        spinningExtender().reset(); // SIGKILL
        ASSERT_NE(recordLeft(), "");
        ASSERT_GT(dataBytes().size(), old_.size());
        user.use();
        EXPECT_TRUE(sameBytes(dataBytes(), user.after));
        EXPECT_EQ(recordLeft(), "");
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
    }
}

// A step stopped from outside cuts its extension back at once. A second stop signal ends it
// in the signal's handler, which cannot remove a record kept in the catalog: that record
// names a file of its old length, which the next user drops without a word.
TEST_F(DataSetExtendWithoutAttributes, AStepStoppedFromOutsideLeavesTheOldContents) {
    const struct {
        const char* name;
        std::vector<int> signals;
    } stops[] = {{"Terminated", {SIGTERM}}, {"Interrupted", {SIGINT}}, {"TerminatedTwice", {SIGTERM, SIGTERM}}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.name);
        const std::unique_ptr<BackgroundRun> run = spinningExtender();
        ASSERT_GT(dataBytes().size(), old_.size());
        for (const int number : stop.signals) run->sendSignal(number);
        const RunResult ended = run->finish("");
        EXPECT_EQ(ended.status, 128 + stop.signals.front()) << ended.out << ended.err;
        EXPECT_TRUE(sameBytes(dataBytes(), old_));
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
        if (stop.signals.size() == 1) {
            EXPECT_EQ(recordLeft(), "");
        }
        EXPECT_TRUE(sameBytes(readingStep(), old_));
        EXPECT_EQ(recordLeft(), "");
    }
}

// A data set another program changed after a killed extension is kept whole and named:
// grown by other bytes, or rewritten; replaced by another file, the record (of the file
// replaced) is nothing to it.
TEST_F(DataSetExtendWithoutAttributes, ADataSetChangedAfterAKilledExtensionIsKeptWholeAndNamed) {
    std::string rewritten;
    for (int i = 0; i < 1500; ++i) rewritten += fixedRecord("NEW RECORD " + std::to_string(i), 80);
    const fs::path replacement = data().parent_path() / "new";
    const struct {
        const char* name;
        std::function<void()> change;
        std::string after;
        bool named;
    } changes[] = {
        // Whole records again after the extender's last, torn one.
        {"Appended",
         [&] {
             const std::string pad((80 - dataBytes().size() % 80) % 80, 'X');
             std::ofstream(data(), std::ios::binary | std::ios::app) << pad + kAppended;
         },
         "", true},
        {"Rewritten", [&] { std::ofstream(data(), std::ios::binary | std::ios::trunc) << rewritten; }, rewritten, true},
        {"Replaced",
         [&] {
             std::ofstream(replacement, std::ios::binary) << rewritten;
             fs::rename(replacement, data());
         },
         rewritten, false},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        std::ofstream(data(), std::ios::binary | std::ios::trunc) << old_;
        spinningExtender().reset(); // SIGKILL
        change.change();
        const std::string after = change.after.empty() ? dataBytes() : change.after;
        ASSERT_TRUE(sameBytes(dataBytes(), after));

        DataSetStep reader("COPYMV");
        const std::string copy = reader.hostFile("copy.dat");
        const RunResult run = reader.run({{"SYSUT1", "DSN=JOB.LOG,DISP=SHR"}, {"SYSUT2", copy + ",RECFM=FB,LRECL=80"}},
                                         {}, {{"TAVIX_DSROOT", step_.root()}});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(sameBytes(readFile(copy), after));
        EXPECT_EQ(run.err.find(data().string() + " was changed after an extension by process ") != std::string::npos,
                  change.named)
            << run.err;
        EXPECT_TRUE(sameBytes(dataBytes(), after));
        EXPECT_EQ(recordLeft(), "");
    }
}

// A record forged into the data set's catalog entry (numbers whose sum overflows, more
// hashes than a record has room for) is named by the next user, who keeps the data set
// whole and goes on: tavixds print, a reading step, an extending step.
TEST_F(DataSetExtendWithoutAttributes, AForgedRecordInTheCatalogEntryIsNamedAndTheDataSetKeptWhole) {
    DataSetStep reader("COPYMV");
    const std::string copy = reader.hostFile("copy.dat");
    const std::vector<ForgedRecordUser> users = forgedRecordUsers(step_, reader, copy, kAppended + kAppended + kAppended);
    for (const auto& user : users) {
        SCOPED_TRACE(user.name);
        std::ofstream(data(), std::ios::binary | std::ios::trunc) << old_;
        ASSERT_TRUE(tavix::host::openSqliteCatalog(step_.root())
                        ->keepExtensionRecord("JOB.LOG", inodeOf(data()), forgedExtensionRecord()));
        const RunResult run = user.use();
        EXPECT_EQ(run.signal, 0) << run.out << run.err;
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.err.find("TAVIX: the extension record of " + data().string() + " cannot be read: it is kept whole"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(sameBytes(dataBytes(), old_ + user.appended));
        EXPECT_EQ(recordLeft(), "");
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
    }
}

} // namespace
