// A cataloged data set extended by a step (DISP=MOD, APPEND): the records are
// appended in place. A step that ends normally or by its own ABEND keeps them;
// a step killed mid-run, or one passing the file-size limit, leaves the old
// contents byte for byte, and a reader while the step runs sees only those
// (tavixds too, which never makes the step fail).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "ForgedRecordUsers.h"
#include "support/ExtensionRecordOn.h"
#include "support/OtherUsers.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

const char* const kModDd = "DSN=JOB.LOG,DISP=MOD";

class DataSetExtend : public testing::Test {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        old_ = definedWithOldRecords(step_, "JOB.LOG", 1000);
        ASSERT_TRUE(sameBytes(dataBytes(), old_));
    }

    fs::path volume() const { return fs::path(step_.root()) / "volumes" / "TAVIX1"; }
    std::string dataBytes() const { return readFile(volume() / "JOB.LOG"); }
    bool recordLeft() const { return !extensionRecordOn(volume() / "JOB.LOG").empty(); }
    // The names in the data set's folder.
    std::set<std::string> namesBeside() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(volume())) names.insert(entry.path().filename().string());
        return names;
    }
    std::map<std::string, std::optional<std::string>> stepEnv(const std::string& dd = kModDd) const {
        return {{"TAVIX_DSROOT", step_.root()}, {"DD_OUT", dd}};
    }
    // APPEND S running on DD OUT `dd`: its records appended, at least a buffer's worth on disk.
    std::unique_ptr<BackgroundRun> spinningExtender(const std::string& dd = kModDd) const {
        const std::string dir = step_.dir().path().string();
        auto run = std::make_unique<BackgroundRun>(builtProgram("vm_runner"),
                                                   std::vector<std::string>{"APPEND", "--param-text", "S"},
                                                   vmRunnerOptions(dir, stepEnv(dd)), dir);
        EXPECT_TRUE(run->waitForOutput("SPINNING", 60));
        return run;
    }

    DataSetStep step_{"APPEND"};
    std::string old_;
};

const std::string kAppended = fixedRecord("APPENDED RECORD", 80);

// A normal end and the program's own ABEND keep the appended records.
TEST_F(DataSetExtend, AnEndOrAnAbendKeepsTheAppendedRecords) {
    const struct {
        const char* parameter;
        int status;
    } ends[] = {{"E", 0}, {"A", 100}};
    std::string expected = old_;
    for (const auto& end : ends) {
        SCOPED_TRACE(end.parameter);
        const RunResult run = step_.run({{"OUT", kModDd}}, {"--param-text", end.parameter});
        EXPECT_EQ(run.status, end.status) << run.out << run.err;
        expected += kAppended + kAppended + kAppended;
        EXPECT_TRUE(sameBytes(dataBytes(), expected));
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
    }
}

// A killed step leaves the record of its extension and what it appended; the
// next user cuts the data set back to its old contents: tavixds (print,
// unload) or a step opening it.
TEST_F(DataSetExtend, WhatAKilledStepAppendedIsCutOffByTheNextUser) {
    DataSetStep reader("COPYMV");
    const std::string copy = reader.hostFile("copy.dat");
    const struct {
        const char* name;
        std::function<void()> use;
    } users[] = {
        {"TavixdsPrint", [&] { EXPECT_EQ(step_.tavixds({"print", "JOB.LOG"}).status, 0); }},
        {"TavixdsUnload", [&] { EXPECT_TRUE(sameBytes(step_.unloadBinary("JOB.LOG"), old_)); }},
        {"ReadingStep",
         [&] {
             const RunResult run = reader.run({{"SYSUT1", "DSN=JOB.LOG,DISP=SHR"}, {"SYSUT2", copy + ",RECFM=FB,LRECL=80"}},
                                              {}, {{"TAVIX_DSROOT", step_.root()}});
             EXPECT_EQ(run.status, 0) << run.out << run.err;
             EXPECT_TRUE(sameBytes(readFile(copy), old_));
         }},
    };
    for (const auto& user : users) {
        SCOPED_TRACE(user.name);
        spinningExtender().reset();  // SIGKILL
        ASSERT_TRUE(recordLeft());
        ASSERT_GT(dataBytes().size(), old_.size());
        user.use();
        EXPECT_TRUE(sameBytes(dataBytes(), old_));
        EXPECT_FALSE(recordLeft());
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
    }
}

// A step stopped from outside writes nothing it did not close: the extension
// is cut back at once, byte for byte, and its record goes.
TEST_F(DataSetExtend, AStepStoppedFromOutsideLeavesTheOldContents) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        const std::unique_ptr<BackgroundRun> run = spinningExtender();
        ASSERT_GT(dataBytes().size(), old_.size());
        run->sendSignal(number);
        const RunResult ended = run->finish("");
        EXPECT_EQ(ended.status, 128 + number) << ended.out << ended.err;
        EXPECT_TRUE(sameBytes(dataBytes(), old_));
        EXPECT_FALSE(recordLeft());
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
    }
}

// A step reading the data set while another extends it copies the old records
// only; the extender, killed, leaves them as they were.
TEST_F(DataSetExtend, AReaderDuringAnExtensionSeesTheOldRecords) {
    auto extender = spinningExtender();
    ASSERT_GT(dataBytes().size(), old_.size());
    DataSetStep reader("COPYMV");
    const std::string copy = reader.hostFile("copy.dat");
    const RunResult run = reader.run({{"SYSUT1", "DSN=JOB.LOG,DISP=SHR"}, {"SYSUT2", copy + ",RECFM=FB,LRECL=80"}}, {},
                                     {{"TAVIX_DSROOT", step_.root()}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(sameBytes(readFile(copy), old_));
    EXPECT_TRUE(recordLeft()) << "a live extender's record is left alone";
    extender.reset();
    EXPECT_TRUE(sameBytes(step_.unloadBinary("JOB.LOG"), old_));
    EXPECT_TRUE(sameBytes(dataBytes(), old_));
}

// Records that pass the file-size limit fail the step with the cause; the data
// set keeps its old contents.
TEST_F(DataSetExtend, AStepOverTheFileSizeLimitLeavesTheOldContents) {
    const std::string limit = "--fsize=" + std::to_string(old_.size() + 100);
    const RunResult run =
        runProgram("/usr/bin/prlimit", {limit, builtProgram("vm_runner"), "APPEND", "--param-text", "E"},
                   vmRunnerOptions(step_.dir().path().string(), stepEnv()));
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("JOB.LOG: File too large"), std::string::npos) << run.out << run.err;
    EXPECT_TRUE(sameBytes(dataBytes(), old_));
    EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
}

// A member of a partitioned data set is extended in place the same way; a
// killed step leaves nothing beside it that could pass for a member.
TEST_F(DataSetExtend, AMemberIsExtendedInPlaceToo) {
    ASSERT_EQ(step_.tavixds({"define", "JOB.LIB", "--po", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    const RunResult loaded = step_.tavixds({"load", "JOB.LIB(MEM)", step_.hostFile("mem.txt", "MEMBER RECORD\n")});
    ASSERT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    const char* const dd = "DSN=JOB.LIB(MEM),DISP=MOD";
    const RunResult run = step_.run({{"OUT", dd}}, {"--param-text", "E"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string extended = fixedRecord("MEMBER RECORD", 80) + kAppended + kAppended + kAppended;
    const fs::path member = volume() / "JOB.LIB" / "MEM";
    EXPECT_TRUE(sameBytes(readFile(member), extended));

    spinningExtender(dd).reset();  // SIGKILL
    EXPECT_NE(extensionRecordOn(member), "");
    EXPECT_GT(fs::file_size(member), extended.size());
    const RunResult printed = step_.tavixds({"print", "JOB.LIB(MEM)"});
    EXPECT_EQ(printed.status, 0) << printed.out << printed.err;
    EXPECT_EQ(printed.out.find("    5 |"), std::string::npos) << printed.out;
    EXPECT_TRUE(sameBytes(readFile(member), extended));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(volume() / "JOB.LIB")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"MEM"});
}

// tavixds during an extension reads what a reading step reads: the records
// committed before it, status 0; the extender goes on and keeps its record.
TEST_F(DataSetExtend, TavixdsDuringAnExtensionReadsTheCommittedRecords) {
    const auto extender = spinningExtender();
    ASSERT_GT(dataBytes().size(), old_.size());
    const RunResult printed = step_.tavixds({"print", "JOB.LOG"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'), 1000);
    EXPECT_NE(printed.out.find("    1000 |OLD RECORD 999 "), std::string::npos);
    EXPECT_TRUE(sameBytes(step_.unloadBinary("JOB.LOG"), old_));
    EXPECT_TRUE(extender->running());
    EXPECT_TRUE(recordLeft());
}

// Waits up to a minute for `fd` to have bytes to read (or its writer's end).
bool readable(int fd) {
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, 60000) == 1;
}

// What `tavixds unload <dsname> --binary` of `step`'s root copies into a pipe
// that is drained only once `write` has run: the copy has begun by then, and
// cannot end (it holds more than a pipe takes). Its status in `status`.
std::string copiedAround(const DataSetStep& step, const std::string& dsname, const std::function<void()>& write,
                         int& status) {
    const fs::path pipe = step.dir().path() / "copy.pipe";
    fs::remove(pipe);
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    RunOptions options;
    options.workDir = step.dir().path();
    options.env = {{"TAVIX_DSROOT", step.root()}};
    BackgroundRun unload(builtProgram("tavixds"), {"unload", dsname, pipe.string(), "--binary"}, options,
                         step.dir().path());
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string copied(1, '\0');
    if (fd < 0 || !readable(fd) || ::read(fd, copied.data(), 1) != 1) {
        ADD_FAILURE() << "tavixds copies nothing";
        return "";
    }
    write();
    char chunk[1 << 16];
    ssize_t got = 0;
    while (readable(fd) && (got = ::read(fd, chunk, sizeof chunk)) > 0) copied.append(chunk, got);
    ::close(fd);
    const RunResult copy = unload.finish("");
    EXPECT_EQ(copy.err, "");
    status = copy.status;
    return copied;
}

// A copy that only reads holds nothing a writer trips on: while tavixds unload
// is in the middle of its copy, a step opens the data set for output and goes
// ahead; the copy holds the records of before the step.
TEST_F(DataSetExtend, AStepWritesTheDataSetWhileTavixdsCopiesIt) {
    const struct {
        const char* dd;
        std::string after;
    } writers[] = {
        {"DSN=JOB.LOG,DISP=MOD", old_ + kAppended + kAppended + kAppended},
        {"DSN=JOB.LOG,DISP=OLD", kAppended + kAppended + kAppended},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.dd);
        const std::string before = dataBytes();
        int status = -1;
        const std::string copied = copiedAround(step_, "JOB.LOG", [&] {
            const RunResult run = step_.run({{"OUT", writer.dd}}, {"--param-text", "E"});
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        }, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(sameBytes(copied, before));
        EXPECT_TRUE(sameBytes(dataBytes(), writer.after));
    }
}

// The same for a VSAM cluster: a program loading records into it opens it for
// output and goes ahead while tavixds copies it.
TEST(TavixdsCopy, AVsamWriterGoesAheadWhileTavixdsCopiesTheCluster) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const DataSetStep step("KSLOAD", TAVIX_VSAM_PROGRAMS);
    std::string lines, before;
    for (int key = 100; key < 999; ++key) {
        const std::string record = fixedRecord(std::to_string(key) + " OLD", 100);
        lines += record + "\n";
        before += variableRecord(record);
    }
    ASSERT_EQ(step.tavixds({"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "100"}).status,
              0);
    ASSERT_EQ(step.tavixds({"load", "JOB.KSDS", step.hostFile("old.txt", lines)}).status, 0);
    int status = -1;
    const std::string copied = copiedAround(step, "JOB.KSDS", [&] {
        const RunResult run = step.run(
            {{"SYSIN", step.hostFile("in.txt", "999 NEW\n")}, {"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
        EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    }, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sameBytes(copied, before));
    EXPECT_TRUE(sameBytes(step.unloadBinary("JOB.KSDS"), before + variableRecord(fixedRecord("999 NEW", 20))));
}

} // namespace

namespace {

// Whether the process `pid` is stopped, waited for up to 30 s.
bool stopped(pid_t pid) {
    for (int poll = 0; poll < 3000; ++poll) {
        const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t end = stat.rfind(") ");
        if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T') return true;
        ::usleep(10000);
    }
    return false;
}

// A second stop signal while the first is handled (what `timeout` sends, to the
// step and to its process group) ends the step at once and still cuts the
// extension back.
TEST_F(DataSetExtend, ASecondStopSignalLeavesTheOldContents) {
    const struct {
        const char* name;
        std::function<void(BackgroundRun&, pid_t)> signal;
    } ways[] = {
        {"TwoInARow",
         [](BackgroundRun& run, pid_t) {
             run.sendSignal(SIGTERM);
             run.sendSignal(SIGTERM);
         }},
        // Both pending when the stopped step goes on: the second is handled
        // before the step can notice the first.
        {"TwoPendingTogether",
         [](BackgroundRun&, pid_t pid) {
             ASSERT_EQ(::kill(pid, SIGSTOP), 0);
             ASSERT_TRUE(stopped(pid));
             ::kill(pid, SIGINT);
             ::kill(pid, SIGTERM);
             ::kill(pid, SIGCONT);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::unique_ptr<BackgroundRun> run = spinningExtender();
        ASSERT_GT(dataBytes().size(), old_.size());
        const pid_t pid = extenderOn(volume() / "JOB.LOG");
        ASSERT_GT(pid, 0);
        way.signal(*run, pid);
        const RunResult ended = run->finish("");
        EXPECT_TRUE(ended.status == 128 + SIGTERM || ended.status == 128 + SIGINT) << ended.out << ended.err;
        EXPECT_NE(ended.out.find("TAVIX: step ended by signal SIG"), std::string::npos) << ended.out;
        EXPECT_TRUE(sameBytes(dataBytes(), old_));
        EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
    }
}

// The data set rewritten in place (same file, other records) after a killed
// extension is read whole, never cut to the length its record holds; the
// record goes, and the data set is named.
TEST_F(DataSetExtend, ADataSetRewrittenAfterAKilledExtensionIsKeptWhole) {
    spinningExtender().reset();  // SIGKILL
    ASSERT_TRUE(recordLeft());
    std::string rewritten;
    for (int i = 0; i < 500; ++i) rewritten += fixedRecord("NEW RECORD " + std::to_string(i), 80);
    std::ofstream(volume() / "JOB.LOG", std::ios::binary | std::ios::trunc) << rewritten;

    DataSetStep reader("COPYMV");
    const std::string copy = reader.hostFile("copy.dat");
    const RunResult run = reader.run({{"SYSUT1", "DSN=JOB.LOG,DISP=SHR"}, {"SYSUT2", copy + ",RECFM=FB,LRECL=80"}}, {},
                                     {{"TAVIX_DSROOT", step_.root()}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(sameBytes(readFile(copy), rewritten));
    EXPECT_NE(run.err.find("JOB.LOG was changed after an extension by process "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" ended unfinished: it is kept whole"), std::string::npos) << run.err;
    EXPECT_TRUE(sameBytes(dataBytes(), rewritten));
    EXPECT_FALSE(recordLeft());
    EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
}

// A record that proves nothing of the data set is named by its next user, which keeps the
// data set whole and goes on: one forged with numbers whose sum overflows, and one of the
// data set's size but of an earlier time than the data set's (the data set written since a
// step was killed before it wrote). tavixds print, a reading step and an extending step.
TEST_F(DataSetExtend, ARecordThatProvesNothingIsNamedAndTheDataSetKeptWhole) {
    const fs::path data = volume() / "JOB.LOG";
    DataSetStep reader("COPYMV");
    const std::string copy = reader.hostFile("copy.dat");
    const struct {
        const char* name;
        std::function<void()> leave;
        std::string said;
    } records[] = {
        {"Forged", [&] { putExtensionRecordText(data, forgedExtensionRecord()); },
         "TAVIX: the extension record of " + data.string() + " cannot be read: it is kept whole"},
        {"OfTheDataSetsSizeButAnEarlierTime",
         [&] {
             putExtensionRecord(data, static_cast<long long>(old_.size() / 2), kAppended);
             const struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 10, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, data.c_str(), later, 0), 0);
         },
         "TAVIX: " + data.string() + " was changed after an extension by process 2147483647 ended unfinished: it is "
                                     "kept whole"},
    };
    const std::vector<ForgedRecordUser> users = forgedRecordUsers(step_, reader, copy, kAppended + kAppended + kAppended);
    for (const auto& record : records) {
        for (const auto& user : users) {
            SCOPED_TRACE(std::string(record.name) + " " + user.name);
            std::ofstream(data, std::ios::binary | std::ios::trunc) << old_;
            record.leave();
            const RunResult run = user.use();
            EXPECT_EQ(run.signal, 0) << run.out << run.err;
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_NE(run.err.find(record.said), std::string::npos) << run.err;
            EXPECT_TRUE(sameBytes(dataBytes(), old_ + user.appended));
            if (std::string(user.name) == "ReadingStep") {
                EXPECT_TRUE(sameBytes(readFile(copy), old_));
            }
            EXPECT_FALSE(recordLeft());
            EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
        }
    }
}

// What lies where earlier versions kept an extension's journal is nothing to
// an extension now: the OPEN goes ahead and the thing is left alone.
TEST_F(DataSetExtend, AThingAtAnOldJournalsNameIsLeftAlone) {
    const fs::path journal = volume() / ".JOB.LOG.tavix-extension";
    const struct {
        const char* what;
        std::function<void()> make;
    } things[] = {
        {"a journal", [&] { std::ofstream(journal) << "tavix extension\nlength 0\n"; }},
        {"a directory", [&] { fs::create_directory(journal); }},
        {"a symbolic link", [&] { fs::create_symlink("elsewhere", journal); }},
    };
    std::string expected = old_;
    for (const auto& thing : things) {
        SCOPED_TRACE(thing.what);
        thing.make();
        const RunResult run = step_.run({{"OUT", kModDd}}, {"--param-text", "E"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        expected += kAppended + kAppended + kAppended;
        EXPECT_TRUE(sameBytes(dataBytes(), expected));
        EXPECT_EQ(namesBeside(), (std::set<std::string>{"JOB.LOG", journal.filename().string()}));
        fs::remove(journal);
    }
}

} // namespace

namespace {

// Steps of other users over data made by root: every file and folder of the
// step's directories open to them, new files made with the mode asked for.
class DataSetExtendByOthers : public DataSetExtend {
protected:
    void SetUp() override {
        if (const std::string cannot = othersCannotRun(); !cannot.empty()) GTEST_SKIP() << cannot;
        DataSetExtend::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openToAll(step_.dir().path());
        umask_ = ::umask(0);
    }
    void TearDown() override {
        if (umask_ != static_cast<mode_t>(-1)) ::umask(umask_);
    }

    RunResult extendAs(const User& user) const {
        return runProgram(findInPath("setpriv"), asUser(user, {"APPEND", "--param-text", "E"}),
                          vmRunnerOptions(step_.dir().path().string(), stepEnv()));
    }
    // APPEND S as `user`, killed once it spins.
    void killedExtensionAs(const User& user) const {
        const std::string dir = step_.dir().path().string();
        BackgroundRun run(findInPath("setpriv"), asUser(user, {"APPEND", "--param-text", "S"}),
                          vmRunnerOptions(dir, stepEnv()), dir);
        ASSERT_TRUE(run.waitForOutput("SPINNING", 60));
    }
    mode_t umask_ = static_cast<mode_t>(-1);
};

// A team's data set (0664, group 65534, in a 2775 folder of that group): the
// record of one member's killed extension, on the data set itself, is
// believed by another member's reading step and OPEN, which cut it back.
TEST_F(DataSetExtendByOthers, MembersOfTheFilesGroupUndoEachOthersKilledExtensions) {
    ASSERT_EQ(::chown(volume().c_str(), 0, 65534), 0);
    fs::permissions(volume(), fs::perms::set_gid | fs::perms::owner_all | fs::perms::group_all |
                                  fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(::chown((volume() / "JOB.LOG").c_str(), kDaemon.uid, 65534), 0);
    fs::permissions(volume() / "JOB.LOG", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::group_write | fs::perms::others_read);

    killedExtensionAs(kDaemon);
    EXPECT_GT(extenderOn(volume() / "JOB.LOG"), 0);

    DataSetStep reader("COPYMV");
    openToAll(reader.dir().path());
    const std::string copy = reader.hostFile("copy.dat");
    const RunResult read =
        runProgram(findInPath("setpriv"), asUser(kNobody, {"COPYMV"}),
                   vmRunnerOptions(reader.dir().path().string(),
                                   {{"TAVIX_DSROOT", step_.root()},
                                    {"DD_SYSUT1", "DSN=JOB.LOG,DISP=SHR"},
                                    {"DD_SYSUT2", copy + ",RECFM=FB,LRECL=80"}}));
    EXPECT_EQ(read.status, 0) << read.out << read.err;
    EXPECT_TRUE(sameBytes(readFile(copy), old_));
    EXPECT_TRUE(sameBytes(dataBytes(), old_));
    EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});

    const RunResult extended = extendAs(kNobody);
    EXPECT_EQ(extended.status, 0) << extended.out << extended.err;
    const std::string once = old_ + kAppended + kAppended + kAppended;
    EXPECT_TRUE(sameBytes(dataBytes(), once));

    killedExtensionAs(kNobody);
    EXPECT_GT(extenderOn(volume() / "JOB.LOG"), 0);
    const RunResult again = extendAs(kDaemon);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(sameBytes(dataBytes(), once + kAppended + kAppended + kAppended));
    EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
}

// A data set anyone may write in a folder its user may not write is extended
// in place all the same: nothing is made in the folder.
TEST_F(DataSetExtendByOthers, AnExtensionNeedsNoRightToTheFolder) {
    fs::permissions(volume(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const RunResult run = extendAs(kNobody);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(sameBytes(dataBytes(), old_ + kAppended + kAppended + kAppended));
    EXPECT_EQ(namesBeside(), std::set<std::string>{"JOB.LOG"});
}

} // namespace
