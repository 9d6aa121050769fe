// A host file extended by a step (OPEN EXTEND of a host path), where users found
// it going wrong: through another name of the file, beside a reader's lock, by
// a writer an ACL admits, under a truncation, around a write under way, beside
// another program appending, into a pipe closed early, on a file system without
// extended attributes. What a step appended and did not close is cut back only
// when the file is provably as the step left it; anything else keeps every byte
// and is named.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "support/ExtensionRecordOn.h"
#include "support/OtherUsers.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

// Records of 64 bytes: a write of the step's buffer (256 KiB) holds whole records.
constexpr std::size_t kLrecl = 64;
const std::string kRecord = fixedRecord("EXTENDED RECORD", kLrecl);
const std::string kThreeRecords = kRecord + kRecord + kRecord;

std::string changedDuring(const fs::path& file) {
    return "TAVIX: " + file.string() + " was changed by another process while this one extended it: it is kept whole";
}

void append(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

class DataSetExtendHostFile : public testing::Test {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        for (int i = 0; i < 1000; ++i) old_ += fixedRecord("OLD RECORD " + std::to_string(i), kLrecl);
        file_ = step_.hostFile("log.dat", old_);
    }

    // The DD of the host file `file`: FB records.
    static std::string dd(const fs::path& file) {
        return file.string() + ",RECFM=FB,LRECL=" + std::to_string(kLrecl);
    }
    std::map<std::string, std::optional<std::string>> stepEnv(const fs::path& file) const {
        return {{"TAVIX_DSROOT", step_.root()}, {"DD_OUT", dd(file)}};
    }
    RunOptions stepOptions(const fs::path& file) const {
        return vmRunnerOptions(step_.dir().path().string(), stepEnv(file));
    }
    // EXTEND E on `file`: three records appended.
    RunResult extend(const fs::path& file) const { return step_.run({{"OUT", dd(file)}}, {"--param-text", "E"}); }
    // `program` with `args` (EXTEND S behind them) in the background on `file_`, once it
    // spins: 5000 records appended, a buffer's worth of them on disk.
    std::unique_ptr<BackgroundRun> spinning(const std::string& program, const std::vector<std::string>& args) const {
        auto run = std::make_unique<BackgroundRun>(program, args, stepOptions(file_), step_.dir().path());
        EXPECT_TRUE(run->waitForOutput("SPINNING", 60));
        EXPECT_GT(fs::file_size(file_), old_.size());
        EXPECT_NE(extensionRecordOn(file_), "");
        return run;
    }
    std::unique_ptr<BackgroundRun> spinning() const {
        return spinning(builtProgram("vm_runner"), {"EXTEND", "--param-text", "S"});
    }
    // The environment of COPYMV copying `file` (FB, or lines) to copy.dat.
    std::map<std::string, std::optional<std::string>> copyEnv(const fs::path& file, bool lines) const {
        const std::string to = (reader().dir().path() / "copy.dat").string();
        return {{"TAVIX_DSROOT", step_.root()},
                {"DD_SYSUT1", lines ? file.string() : dd(file)},
                {"DD_SYSUT2", lines ? to : dd(to)}};
    }
    // A reading step copying `file`: what it copied, its run in `run`.
    std::string readingStep(const fs::path& file, RunResult& run, bool lines = false) const {
        fs::remove(reader().dir().path() / "copy.dat");
        run = runVmRunner(reader().dir().path().string(), {"COPYMV"}, copyEnv(file, lines));
        return reader().read("copy.dat");
    }

    // The step that reads, compiled when a test first needs it.
    const DataSetStep& reader() const {
        if (!reader_) reader_ = std::make_unique<DataSetStep>("COPYMV");
        return *reader_;
    }

    DataSetStep step_{"EXTEND"};
    mutable std::unique_ptr<DataSetStep> reader_;
    std::string old_;
    fs::path file_;
};

// The record of an unfinished extension is on the file, so every name of it
// finds it: what a step killed while extending log.dat appended is cut off by
// the next step through other.dat, which extends or reads it.
TEST_F(DataSetExtendHostFile, EveryNameOfTheFileUndoesAKilledExtension) {
    const fs::path other = step_.dir().path() / "other.dat";
    fs::create_hard_link(file_, other);
    const struct {
        const char* name;
        std::function<void()> use;
        std::string after;
    } users[] = {
        {"ExtendingStep",
         [&] {
             const RunResult run = extend(other);
             EXPECT_EQ(run.status, 0) << run.out << run.err;
         },
         old_ + kThreeRecords},
        {"ReadingStep",
         [&] {
             RunResult run;
             EXPECT_TRUE(sameBytes(readingStep(other, run), old_));
             EXPECT_EQ(run.status, 0) << run.out << run.err;
         },
         old_},
    };
    for (const auto& user : users) {
        SCOPED_TRACE(user.name);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_;
        spinning().reset();  // SIGKILL
        user.use();
        EXPECT_TRUE(sameBytes(readFile(file_), user.after));
        EXPECT_EQ(extensionRecordOn(other), "");
        EXPECT_EQ(namesIn(step_.dir().path()).count(".log.dat.tavix-extension"), 0u);
    }
}

// Nothing of the record is mapped into memory. The file truncated by its owner
// while a step extends it kills nothing: stopped, the step keeps the file as
// it is and names it. A record the owner empties before the extender is killed
// keeps the file whole for the next step, which names it.
TEST_F(DataSetExtendHostFile, ATruncatedFileOrAnEmptiedRecordKillsNothing) {
    {
        SCOPED_TRACE("FileTruncated");
        const auto run = spinning();
        fs::resize_file(file_, 0);
        run->sendSignal(SIGTERM);
        const RunResult ended = run->finish("");
        EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.out << ended.err;
        EXPECT_NE(ended.err.find(changedDuring(file_)), std::string::npos) << ended.err;
        EXPECT_EQ(fs::file_size(file_), 0u);
        EXPECT_EQ(extensionRecordOn(file_), "");
    }
    {
        SCOPED_TRACE("RecordEmptied");
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_;
        spinning().reset();  // SIGKILL
        putExtensionRecordText(file_, "");
        const std::string left = readFile(file_);
        RunResult run;
        EXPECT_TRUE(sameBytes(readingStep(file_, run), left));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.err.find("TAVIX: the extension record of " + file_.string() + " cannot be read: it is kept whole"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(sameBytes(readFile(file_), left));
        EXPECT_EQ(extensionRecordOn(file_), "");
    }
}

// A step killed in a write leaves on its record the state of the file before
// the write and the bytes under way. The file is cut back only when it is as
// the step left it: before the write, after all of it, or after a start of it
// that ends where a page ends (where the kernel cuts a killed write). Grown by
// a part ending elsewhere, or rewritten in place inside that window (seq 1
// 30000 > log.txt), it is kept whole and named.
TEST_F(DataSetExtendHostFile, AWriteUnderWayIsCutBackOnlyWhenTheFileIsAsTheStepLeftIt) {
    std::string old, pending, rewritten;
    for (int i = 0; old.size() < 3893; ++i) old += "OLD LINE " + std::to_string(i) + "\n";
    while (pending.size() < 262144) pending += "EXTENDED RECORD\n";
    for (int i = 1; i <= 30000; ++i) rewritten += std::to_string(i) + "\n";
    const fs::path text = step_.dir().path() / "log.txt";
    const struct {
        const char* name;
        std::function<void()> afterKill;
        std::string expected;
        bool named;
    } cases[] = {
        {"KilledBeforeTheWrite", [] {}, old, false},
        {"KilledAfterTheWrite", [&] { append(text, pending); }, old, false},
        {"KilledInTheWriteWhereAPageEnds", [&] { append(text, pending.substr(0, 3 * 4096 - old.size())); }, old,
         false},
        {"GrownByAPartOfTheWriteEndingInsideAPage", [&] { append(text, pending.substr(0, 3 * 4096 - old.size() - 10)); },
         old + pending.substr(0, 3 * 4096 - old.size() - 10), true},
        {"RewrittenInsideTheWindow",
         [&] { std::ofstream(text, std::ios::binary | std::ios::trunc) << rewritten; }, rewritten, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(text, std::ios::binary | std::ios::trunc) << old;
        putExtensionRecord(text, static_cast<long long>(old.size()), pending);
        c.afterKill();
        RunResult run;
        EXPECT_TRUE(sameBytes(readingStep(text, run, true), c.expected));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(sameBytes(readFile(text), c.expected));
        const std::string named = "TAVIX: " + text.string() +
                                  " was changed after an extension by process 2147483647 ended unfinished: "
                                  "it is kept whole";
        EXPECT_EQ(run.err.find(named) != std::string::npos, c.named) << run.err;
        EXPECT_EQ(extensionRecordOn(text), "");
    }
}

// Another program appending to the file during an extension (echo IMPORTANT >>
// log.txt) never loses its line: a step stopped by SIGTERM keeps the file
// whole and names it; of one killed, the next step does the same.
TEST_F(DataSetExtendHostFile, WhatAnotherProgramAppendedIsNeverCutAway) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_;
        auto run = spinning();
        append(file_, "IMPORTANT\n");
        const std::string before = readFile(file_);
        if (signal == SIGTERM) {
            run->sendSignal(SIGTERM);
            const RunResult ended = run->finish("");
            EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.out << ended.err;
            EXPECT_NE(ended.err.find(changedDuring(file_)), std::string::npos) << ended.err;
            EXPECT_TRUE(sameBytes(readFile(file_), before));
        } else {
            run.reset();
            const RunResult next = extend(file_);
            EXPECT_EQ(next.status, 0) << next.out << next.err;
            EXPECT_NE(next.err.find(" was changed after an extension by process "), std::string::npos) << next.err;
            EXPECT_TRUE(sameBytes(readFile(file_), before + kThreeRecords));
        }
        EXPECT_EQ(extensionRecordOn(file_), "");
    }
}

// A step whose standard output is a pipe closed early (vm_runner ... | head -1)
// is stopped by SIGPIPE as by any stop signal: its message on standard error,
// status 141, the extension cut back. Never a silent end that leaves the
// records appended.
TEST_F(DataSetExtendHostFile, ABrokenPipeStopsTheStepAndCutsItsExtensionBack) {
    const std::string bash = findInPath("bash");
    if (bash.empty() || runProgram(findInPath("env"), {"--default-signal=PIPE", "true"}, {}).status != 0)
        GTEST_SKIP() << "needs bash and env --default-signal";
    const RunResult run = runProgram(
        bash,
        {"-c", "env --default-signal=PIPE \"$0\" EXTEND --param-text P | head -1 >/dev/null; exit \"${PIPESTATUS[0]}\"",
         builtProgram("vm_runner")},
        stepOptions(file_));
    EXPECT_EQ(run.status, 128 + SIGPIPE) << run.out << run.err;
    EXPECT_NE(run.err.find("TAVIX: step ended by signal SIGPIPE\n"), std::string::npos) << run.err;
    EXPECT_TRUE(sameBytes(readFile(file_), old_));
    EXPECT_EQ(extensionRecordOn(file_), "");
}

// Sets or clears the append-only flag of `file` (chattr +a, -a): 0, or the errno of the failure.
int setAppendOnly(const fs::path& file, bool appendOnly) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    int error = fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ? errno : 0;
    flags = appendOnly ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    if (error == 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
    if (fd >= 0) ::close(fd);
    return error;
}

// An append-only file (chattr +a, which the shell's >> appends to) cannot be cut
// back, so its extension could not be undone: OPEN EXTEND is refused naming the
// file and that cause, the file untouched. Needs a file system and a user that
// may set the flag (root on ext4, xfs, tmpfs); skipped elsewhere.
TEST_F(DataSetExtendHostFile, AnAppendOnlyFileIsRefusedNamingTheCause) {
    if (const int error = setAppendOnly(file_, true); error != 0)
        GTEST_SKIP() << "cannot make a file append-only here: " << std::strerror(error);
    const RunResult run = extend(file_);
    const int cleared = setAppendOnly(file_, false);  // else the folder cannot be removed
    ASSERT_EQ(cleared, 0) << std::strerror(cleared);
    EXPECT_EQ(run.status, 8) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("TAVIX: cannot extend " + file_.string() +
                           ": it is append-only (chattr +a), so an extension of it could not be undone"),
              std::string::npos)
        << run.out << run.err;
    EXPECT_TRUE(sameBytes(readFile(file_), old_));
    EXPECT_EQ(extensionRecordOn(file_), "");
}

// A file so near the largest file offset that no write to it can be recorded (a sparse
// file on a tmpfs) is refused at OPEN as File too large, never crashed on; it keeps its
// size and no record.
TEST_F(DataSetExtendHostFile, AFileNearTheLargestOffsetIsRefusedAtOpenAsTooLarge) {
    char folder[] = "/dev/shm/tavix-test-XXXXXX";
    if (::mkdtemp(folder) == nullptr) GTEST_SKIP() << "needs a tmpfs at /dev/shm";
    const fs::path file = fs::path(folder) / "big.dat";
    for (const long long below : {100LL, 4097LL, 4095LL}) {
        SCOPED_TRACE(below);
        std::ofstream(file, std::ios::trunc).close();
        ASSERT_EQ(::truncate(file.c_str(), INT64_MAX - below), 0) << std::strerror(errno);
        const RunResult run = extend(file);
        EXPECT_EQ(run.status, 8) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find("cannot extend " + file.string() + ": File too large"), std::string::npos)
            << run.out << run.err;
        EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(INT64_MAX - below));
        EXPECT_EQ(extensionRecordOn(file), "");
    }
    fs::remove_all(folder);
}

// A file system that keeps no extended attributes (ramfs, mounted by root in a
// mount namespace of its own) extends a copy of the file, renamed into place
// at CLOSE: the step goes ahead. Skipped where no such file system can be
// mounted.
TEST_F(DataSetExtendHostFile, AFileSystemWithoutExtendedAttributesExtendsACopy) {
    const std::string unshare = findInPath("unshare");
    if (::geteuid() != 0 || unshare.empty()) GTEST_SKIP() << "needs root and unshare to mount a file system";
    const fs::path ram = step_.dir().path() / "ram";
    fs::create_directory(ram);
    const fs::path after = step_.dir().path() / "after.dat";
    const fs::path names = step_.dir().path() / "names.txt";
    const std::string script =
        "mount -t ramfs tavix \"$1\" || exit 77; cp \"$2\" \"$1/log.dat\" || exit 1; "
        "\"$0\" EXTEND --param-text E; status=$?; cp \"$1/log.dat\" \"$3\"; ls -A \"$1\" > \"$4\"; exit $status";
    const RunResult run = runProgram(unshare,
                                     {"-m", "--propagation", "private", "sh", "-c", script, builtProgram("vm_runner"),
                                      ram.string(), file_.string(), after.string(), names.string()},
                                     vmRunnerOptions(step_.dir().path().string(), stepEnv(ram / "log.dat")));
    if (run.status == 77) GTEST_SKIP() << "no file system without extended attributes can be mounted here";
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(sameBytes(readFile(after), old_ + kThreeRecords));
    EXPECT_EQ(readFile(names), "log.dat\n");
}

// Gives `uid` read and write on `file` by an entry of its access ACL, the file's
// mode 0664 besides: false when the file system keeps no ACL.
bool grantReadWriteByAcl(const fs::path& file, uid_t uid) {
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    // The owner, the named user, the owning group, the mask and the others, in that order.
    const Entry entries[] = {{0x01, 6, kNoId}, {0x02, 6, uid}, {0x04, 6, kNoId}, {0x10, 6, kNoId}, {0x20, 4, kNoId}};
    std::string value = {2, 0, 0, 0};  // the format's version
    for (const Entry& entry : entries) value.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return ::setxattr(file.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

// A process of `user` holding a lock on `file` (opened only for reading) until
// it is destroyed: a read lock (fcntl) or an exclusive flock.
class LockHolder {
public:
    LockHolder(const fs::path& file, const User& user, bool readLock) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            struct flock lock {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            const int fd = ::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
                                   ::setresuid(user.uid, user.uid, user.uid) == 0
                               ? ::open(file.c_str(), O_RDONLY)
                               : -1;
            const bool held = fd >= 0 && (readLock ? ::fcntl(fd, F_SETLK, &lock) == 0 : ::flock(fd, LOCK_EX) == 0);
            (void)!::write(ready[1], held ? "1" : "0", 1);
            char byte;
            (void)!::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char answer = '0';
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~LockHolder() {
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// Steps of other users over a host file of user 1 (daemon).
class DataSetExtendHostFileByOthers : public DataSetExtendHostFile {
protected:
    void SetUp() override {
        if (const std::string cannot = othersCannotRun(); !cannot.empty()) GTEST_SKIP() << cannot;
        DataSetExtendHostFile::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openToAll(step_.dir().path());
        openToAll(reader().dir().path());
        umask_ = ::umask(0);
        ASSERT_EQ(::chown(file_.c_str(), kDaemon.uid, kDaemon.gid), 0);
    }
    void TearDown() override {
        if (umask_ != static_cast<mode_t>(-1)) ::umask(umask_);
    }

    RunResult extendAs(const User& user) const {
        return runProgram(findInPath("setpriv"), asUser(user, {"EXTEND", "--param-text", "E"}), stepOptions(file_));
    }
    // EXTEND S as `user`, killed once it spins.
    void killedExtensionAs(const User& user) const {
        spinning(findInPath("setpriv"), asUser(user, {"EXTEND", "--param-text", "S"})).reset();
    }
    // A reading step of `user` copying file_: what it copied, its run in `run`.
    std::string readingStepAs(const User& user, RunResult& run) const {
        fs::remove(reader().dir().path() / "copy.dat");
        run = runProgram(findInPath("setpriv"), asUser(user, {"COPYMV"}),
                         vmRunnerOptions(reader().dir().path().string(), copyEnv(file_, false)));
        return reader().read("copy.dat");
    }

    mode_t umask_ = static_cast<mode_t>(-1);
};

// A reader's lock never passes for a live extension. User B, who may only
// read A's 0644 file, holds a lock on it after A's extension was killed: B's
// reading step keeps to the old records and changes nothing; A's OPEN is
// refused naming what holds the file, never a dead extender; once B lets go,
// A's OPEN undoes the dead extension and goes ahead.
TEST_F(DataSetExtendHostFileByOthers, AReadersLockNeverPassesForALiveExtension) {
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    const struct {
        const char* name;
        bool readLock;
        std::string refusal;
    } locks[] = {
        {"ReadLock", true, "a read lock that another process holds on " + file_.string()},
        {"Flock", false, "locked"},
    };
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.name);
        killedExtensionAs(kDaemon);
        const std::string killed = readFile(file_);
        {
            const LockHolder holder(file_, kNobody, lock.readLock);
            ASSERT_TRUE(holder.held());
            RunResult read;
            EXPECT_TRUE(sameBytes(readingStepAs(kNobody, read), old_));
            EXPECT_EQ(read.status, 0) << read.out << read.err;
            EXPECT_TRUE(sameBytes(readFile(file_), killed));
            EXPECT_NE(extensionRecordOn(file_), "");

            const RunResult refused = extendAs(kDaemon);
            EXPECT_EQ(refused.status, 8) << refused.out << refused.err;
            EXPECT_NE(refused.out.find(lock.refusal), std::string::npos) << refused.out << refused.err;
            EXPECT_EQ((refused.out + refused.err).find("it is being extended"), std::string::npos) << refused.out;
            EXPECT_TRUE(sameBytes(readFile(file_), killed));
        }
        const RunResult extended = extendAs(kDaemon);
        EXPECT_EQ(extended.status, 0) << extended.out << extended.err;
        EXPECT_TRUE(sameBytes(readFile(file_), old_ + kThreeRecords));
        EXPECT_EQ(extensionRecordOn(file_), "");
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_;
    }
}

// Who may write a file is what the kernel answers, ACLs included: B, given
// read and write by an ACL entry on A's 0664 file, is killed extending it; A's
// next reading step believes B's record, undoes the extension and copies the
// old records only.
TEST_F(DataSetExtendHostFileByOthers, AWriterAnAclAdmitsIsBelieved) {
    if (!grantReadWriteByAcl(file_, kNobody.uid)) GTEST_SKIP() << "the file system keeps no ACL";
    killedExtensionAs(kNobody);
    RunResult read;
    EXPECT_TRUE(sameBytes(readingStepAs(kDaemon, read), old_));
    EXPECT_EQ(read.status, 0) << read.out << read.err;
    EXPECT_EQ(read.err, "");
    EXPECT_TRUE(sameBytes(readFile(file_), old_));
    EXPECT_EQ(extensionRecordOn(file_), "");

    const RunResult extended = extendAs(kNobody);
    EXPECT_EQ(extended.status, 0) << extended.out << extended.err;
    EXPECT_TRUE(sameBytes(readFile(file_), old_ + kThreeRecords));
}

} // namespace
