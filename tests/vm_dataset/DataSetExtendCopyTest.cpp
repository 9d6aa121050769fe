// Extensions of host files on a file system that keeps no extended attributes (ramfs,
// mounted in a mount namespace of the test's own, which the steps it starts share): each is
// made on a copy of the file, renamed into place at CLOSE. The copy keeps every byte another
// program adds meanwhile (the step fails naming the file), the file's owner, group and mode
// (or the OPEN is refused naming what cannot be kept), and what a killed step leaves is
// removed by the next writer of its file, or named. A cataloged data set there is extended in
// place instead (DataSetExtendWithoutAttributesTest.cpp). Run as root only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DataSetStep.h"
#include "host/store/CatalogStore.h"
#include "support/OtherUsers.h"
#include "support/RamfsMount.h"
#include "support/StraceLine.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLrecl = 80;
const std::string kRecord = fixedRecord("EXTENDED RECORD", kLrecl);
const std::string kThreeRecords = kRecord + kRecord + kRecord;

void append(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

class DataSetExtendCopy : public testing::Test {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        ram_ = step_.dir().path() / "ram";
        fs::create_directory(ram_);
        if (!mounts_.emplace_back(ram_).mounted()) GTEST_SKIP() << mounts_.back().cannot();
        for (int i = 0; i < 1000; ++i) old_ += fixedRecord("OLD RECORD " + std::to_string(i), kLrecl);
        file_ = ram_ / "log.dat";
        std::ofstream(file_, std::ios::binary) << old_;
    }

    static std::string dd(const fs::path& file) { return file.string() + ",RECFM=FB,LRECL=" + std::to_string(kLrecl); }
    // EXTHOLD extending `dd` (as `user`, root by default), started.
    std::unique_ptr<BackgroundRun> started(const std::string& dd, const std::optional<User>& user) const {
        const RunOptions options = vmRunnerOptions(step_.dir().path().string(),
                                                   {{"TAVIX_DSROOT", step_.root()}, {"DD_OUT", dd}});
        return user ? std::make_unique<BackgroundRun>(findInPath("setpriv"), asUser(*user, {"EXTHOLD"}), options,
                                                      step_.dir().path())
                    : std::make_unique<BackgroundRun>(builtProgram("vm_runner"), std::vector<std::string>{"EXTHOLD"},
                                                      options, step_.dir().path());
    }
    // The same once it holds the file open, its records written.
    std::unique_ptr<BackgroundRun> holding(const std::string& dd) const {
        auto run = started(dd, std::nullopt);
        EXPECT_TRUE(run->waitForOutput("HELD", 60));
        return run;
    }
    // EXTHOLD extending `dd` to its end, or refused.
    RunResult extended(const std::string& dd, const std::optional<User>& user = {}) const {
        auto run = started(dd, user);
        run->waitForOutput("HELD", 60);
        return run->finish("GO\n");
    }

    DataSetStep step_{"EXTHOLD"};
    fs::path ram_;
    std::deque<RamfsMount> mounts_;
    std::string old_;
    fs::path file_;
};

// What another program does to the file while a step extends its copy is kept: the step
// fails at CLOSE naming the file, which stays as the other program left it. Untouched, the
// file takes the step's records.
TEST_F(DataSetExtendCopy, WhatAnotherProgramDidMeanwhileIsKept) {
    const fs::path replacement = ram_ / "new.dat";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        std::string after;
        std::string said;
    } cases[] = {
        {"Untouched", [] {}, old_ + kThreeRecords, ""},
        {"Appended", [&] { append(file_, "IMPORTANT\n"); }, old_ + "IMPORTANT\n",
         " was changed by another process while this one extended it: it is kept whole"},
        {"RewrittenInPlace",
         [&] {
             std::fstream(file_, std::ios::binary | std::ios::in | std::ios::out) << "NEW";
         },
         "NEW" + old_.substr(3), " was changed by another process while this one extended it: it is kept whole"},
        {"Replaced",
         [&] {
             std::ofstream(replacement, std::ios::binary) << "ROTATED\n";
             fs::rename(replacement, file_);
         },
         "ROTATED\n", " was replaced by another process while this one extended it: the new file is kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_;
        auto run = holding(dd(file_));
        c.meanwhile();
        const RunResult ended = run->finish("GO\n");
        EXPECT_EQ(ended.status, c.said.empty() ? 0 : 255) << ended.out << ended.err;
        if (!c.said.empty()) {
            EXPECT_NE(ended.out.find(file_.string() + c.said), std::string::npos) << ended.out << ended.err;
        }
        EXPECT_TRUE(sameBytes(readFile(file_), c.after));
        EXPECT_EQ(namesIn(ram_), std::set<std::string>{"log.dat"});
    }
}

// The copy keeps the file's owner, group and mode, or the OPEN is refused, before any
// record is written, naming the file and why: another user's file, which a user may not
// give away, and one in a folder with the sticky bit. The file and its folder stay as they
// were.
TEST_F(DataSetExtendCopy, TheCopyKeepsOwnerGroupAndModeOrIsRefusedAtOpen) {
    if (const std::string cannot = othersCannotRun(); !cannot.empty()) GTEST_SKIP() << cannot;
    openToAll(step_.dir().path());
    const mode_t umask = ::umask(0);
    const struct {
        const char* name;
        std::optional<User> extender; // root when none
        uid_t owner;
        gid_t group;
        mode_t mode;
        mode_t folderMode;
        std::string refusal;
    } cases[] = {
        {"RootExtendsAMembersFile", std::nullopt, kDaemon.uid, kDaemon.gid, 0664, 0777, ""},
        {"AMemberExtendsHisFileOfASharedGroup", kDaemon, kDaemon.uid, 65534, 0664, 0777, ""},
        {"AMemberExtendsAnothersFile", kNobody, kDaemon.uid, kDaemon.gid, 0666, 0777,
         ": it belongs to user daemon and group daemon, which a copy made by user nobody cannot keep"},
        {"AMemberExtendsAnothersFileInAStickyFolder", kNobody, kDaemon.uid, kDaemon.gid, 0666, 01777,
         ": it belongs to user daemon and its folder " + ram_.string() +
             " has the sticky bit, so only its owner may replace it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(ram_.c_str(), c.folderMode), 0);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_;
        ASSERT_EQ(::chown(file_.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file_.c_str(), c.mode), 0);
        const RunResult run = extended(dd(file_), c.extender);
        struct stat after {};
        ASSERT_EQ(::stat(file_.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        if (c.refusal.empty()) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_TRUE(sameBytes(readFile(file_), old_ + kThreeRecords));
        } else {
            EXPECT_EQ(run.status, 8) << run.out << run.err;
            EXPECT_NE(run.out.find("cannot extend " + file_.string() + c.refusal), std::string::npos) << run.out;
            EXPECT_TRUE(sameBytes(readFile(file_), old_));
        }
        EXPECT_EQ(namesIn(ram_), std::set<std::string>{"log.dat"});
    }
    ::umask(umask);
}

// A killed step's copy of the file is removed by the next step that writes the file. Found
// first by a step writing another file of the folder, it is named there and kept.
TEST_F(DataSetExtendCopy, AKilledStepsCopyGoesWithTheNextWriterOfItsFile) {
    const fs::path other = ram_ / "other.dat";
    std::ofstream(other, std::ios::binary) << old_;
    holding(dd(file_)).reset(); // SIGKILL
    std::set<std::string> left = namesIn(ram_);
    ASSERT_EQ(left.size(), 3u);
    left.erase("log.dat");
    left.erase("other.dat");
    const std::string copy = *left.begin();
    EXPECT_EQ(copy.rfind(".log.dat.tavix-", 0), 0u) << copy;

    const RunResult elsewhere = extended(dd(other));
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.out << elsewhere.err;
    EXPECT_NE(elsewhere.err.find("TAVIX: " + (ram_ / copy).string() + ", left by process "), std::string::npos)
        << elsewhere.out << elsewhere.err;
    EXPECT_EQ(namesIn(ram_).count(copy), 1u);

    const RunResult next = extended(dd(file_));
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ((next.out + next.err).find("left by process"), std::string::npos) << next.out << next.err;
    EXPECT_TRUE(sameBytes(readFile(file_), old_ + kThreeRecords));
    EXPECT_EQ(namesIn(ram_), (std::set<std::string>{"log.dat", "other.dat"}));
}

// The file system calls a traced step makes (strace's log `log`) from its first on a path
// under `under` to the two after its first rename: each as its kind and its number among the
// calls of that kind its process made (strace counts them for injection by process).
std::vector<std::pair<std::string, int>> callsFrom(const std::string& log, const std::string& under) {
    std::vector<std::pair<std::string, int>> calls;
    std::map<std::string, int> counted;
    bool started = false;
    int afterRename = -1;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line) && afterRename < 2;) {
        const auto startedCall = straceCall(line);
        if (!startedCall) continue;
        const std::string& call = startedCall->name;
        const int number = ++counted[startedCall->process + " " + call];
        started = started || line.find(under) != std::string::npos;
        if (!started) continue;
        calls.emplace_back(call, number);
        if (afterRename >= 0 || call == "rename") ++afterRename;
    }
    return calls;
}

// A step killed at each of its file system calls in turn, from its first on the file's
// folder to just after its commit (strace's fault injection: the call never runs), leaves
// the file as it was or as the step would have left it, never anything between; the next
// step extends it and leaves nothing else in the folder.
TEST_F(DataSetExtendCopy, AStepKilledAtEachFileSystemCallLeavesTheOldBytesOrTheNew) {
    const std::string strace = findInPath("strace");
    if (strace.empty()) GTEST_SKIP() << "needs strace";
    const std::string traced = "trace=openat,copy_file_range,pread64,write,fchown,fchmod,fsync,fdatasync,rename,renameat,"
                               "renameat2,unlink,unlinkat,ftruncate,getdents64,flock";
    const RunOptions options =
        vmRunnerOptions(step_.dir().path().string(), {{"TAVIX_DSROOT", step_.root()}, {"DD_OUT", dd(file_)}});
    const auto tracedStep = [&](const std::vector<std::string>& how) {
        std::vector<std::string> args = {"-f", "-e", traced};
        args.insert(args.end(), how.begin(), how.end());
        args.insert(args.end(), {builtProgram("vm_runner"), "EXTHOLD"});
        BackgroundRun run(strace, args, options, step_.dir().path());
        run.waitForOutput("HELD", 60);
        return run.finish("GO\n");
    };
    // A first step makes what every later one finds made (the root's lock folder), so that
    // the traced one makes the calls of each step after it.
    tracedStep({"-o", "/dev/null"});
    const fs::path log = step_.dir().path() / "strace.log";
    tracedStep({"-o", log.string()});
    const auto calls = callsFrom(readFile(log), ram_.string());
    EXPECT_GE(calls.size(), 6u);
    int killed = 0;
    for (const auto& [call, when] : calls) {
        SCOPED_TRACE(call + " " + std::to_string(when));
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_;
        const RunResult ended =
            tracedStep({"-o", "/dev/null", "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(when)});
        killed += ended.signal == SIGKILL ? 1 : 0;
        const std::string left = readFile(file_);
        EXPECT_TRUE(left == old_ || left == old_ + kThreeRecords) << left.size() << " bytes";
        const RunResult next = extended(dd(file_));
        EXPECT_EQ(next.status, 0) << next.out << next.err;
        EXPECT_TRUE(sameBytes(readFile(file_), left + kThreeRecords));
        EXPECT_EQ(namesIn(ram_), std::set<std::string>{"log.dat"});
    }
    EXPECT_EQ(killed, static_cast<int>(calls.size()));
}

// In a data-set root on such a file system, a cataloged data set is extended in place, its
// record in its catalog entry: a killed step leaves no copy, and `tavixds delete` removes
// the data set with its record.
TEST_F(DataSetExtendCopy, DeletingADataSetRemovesAKilledStepsRecord) {
    const fs::path root = step_.root();
    fs::create_directories(root);
    ASSERT_EQ(mounts_.emplace_back(root).cannot(), "");
    ASSERT_EQ(step_.tavixds({"define", "LOG.DATA", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    const std::string records = step_.hostFile("old.txt", "OLD RECORD\n");
    ASSERT_EQ(step_.tavixds({"load", "LOG.DATA", records}).status, 0);
    holding("DSN=LOG.DATA,DISP=MOD").reset(); // SIGKILL
    const fs::path volume = root / "volumes" / "TAVIX1";
    EXPECT_EQ(namesIn(volume), std::set<std::string>{"LOG.DATA"});
    struct stat data {};
    ASSERT_EQ(::stat((volume / "LOG.DATA").c_str(), &data), 0);
    const auto recordOf = [&] { return tavix::host::openSqliteCatalog(root)->extensionRecord("LOG.DATA", data.st_ino); };
    EXPECT_TRUE(recordOf().has_value());

    const RunResult deleted = step_.tavixds({"delete", "LOG.DATA"});
    EXPECT_EQ(deleted.status, 0) << deleted.out << deleted.err;
    EXPECT_EQ(namesIn(volume), std::set<std::string>{});
    EXPECT_FALSE(recordOf().has_value());
}

} // namespace
