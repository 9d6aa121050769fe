// An output committed whole or not at all: what each kind of target gets (the process's
// own descriptors, paths through /proc, paths under the data-set root), failed writes,
// commit and abandon, permissions, data-set style random access, and temporaries removed
// when the process is stopped or was stopped earlier.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>

#include "common/files/CommFile.h"
#include "common/files/CommittedFile.h"
#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/TemporaryFiles.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::CommittedFile;
using tavix::test::namesIn;
using tavix::test::readFile;
using tavix::test::TempDir;

// Returns the path as a string so that a table's setUp can make its target and hand back the
// output's path in one expression. An existing file is emptied and rewritten under the same inode,
// so it keeps its mode and its links.
std::string put(const fs::path& file, const std::string& text)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the text can be read back before the path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

// Reads a FIFO to its end in the background, while the output writes it.
std::future<std::string> readFifo(const fs::path& fifo)
{
    // The async policy forces a thread. A deferred task would not open the FIFO until get(), while
    // the writer's open waits for a reader. The path is captured by copy because the thread may
    // outlive the argument.
    return std::async(std::launch::async, [fifo] { return readFile(fifo); });
}

// One kind of target and what the output must do with it. The test runs setUp, opens the returned
// path, writes and commits "NEW" if the open succeeded, and runs check in either case.
struct TargetCase {
    const char* name;
    // Makes the target in the directory; the path the output is given.
    std::function<std::string(const fs::path&)> setUp;
    // When false, commit() after the refused open must return false as well.
    bool opens;
    // Matched as the end of error() and as a part of failure(), since a longer explanation may
    // come before the system's text. It is not looked at when opens is true.
    std::string error; // the refusal's cause when it does not open
    // After "NEW" is committed: what must hold (the directory's names included).
    std::function<void(const fs::path&)> check;
};

// The checks compare the folder's complete set of names, so a temporary left behind fails a case
// even when the contents are right. The over-long name has 256 characters, one more than the 255
// bytes that common Linux file systems allow.
const TargetCase targetCases[] = {
    {"RegularFileIsReplaced",
     [](const fs::path& dir) { return put(dir / "out.txt", "OLD"); }, true, "",
     [](const fs::path& dir) {
         EXPECT_EQ(readFile(dir / "out.txt"), "NEW");
         EXPECT_EQ(namesIn(dir), std::set<std::string>{"out.txt"});
     }},
    {"MissingFileIsCreated", [](const fs::path& dir) { return (dir / "new.txt").string(); }, true, "",
     [](const fs::path& dir) {
         EXPECT_EQ(readFile(dir / "new.txt"), "NEW");
         EXPECT_EQ(namesIn(dir), std::set<std::string>{"new.txt"});
     }},
    {"CharacterDeviceIsWrittenInPlace", [](const fs::path&) { return std::string("/dev/null"); }, true, "",
     [](const fs::path& dir) {
         // Committing by rename would put a regular file where the device was; the device type
         // must survive.
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
         EXPECT_TRUE(namesIn(dir).empty());
     }},
    {"DirectoryIsRefused",
     [](const fs::path& dir) {
         fs::create_directory(dir / "d");
         return (dir / "d").string();
     },
     false, "it is a directory",
     [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_empty(dir / "d"));
         EXPECT_EQ(namesIn(dir), std::set<std::string>{"d"});
     }},
    {"LinkIsFollowed",
     [](const fs::path& dir) {
         put(dir / "real.txt", "OLD");
         // The link's text is relative, so it has to be resolved against the folder that holds the
         // link, not against the process's working directory.
         fs::create_symlink("real.txt", dir / "link.txt");
         return (dir / "link.txt").string();
     },
     true, "",
     [](const fs::path& dir) {
         // A rename onto the path as given would replace the link itself with a regular file and
         // leave real.txt at "OLD".
         EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
         EXPECT_EQ(readFile(dir / "real.txt"), "NEW");
         EXPECT_EQ(namesIn(dir), (std::set<std::string>{"link.txt", "real.txt"}));
     }},
    {"DanglingLinkCreatesItsFile",
     [](const fs::path& dir) {
         fs::create_directory(dir / "sub");
         // The link leads into another folder and its file does not exist yet, so the output has
         // to work out the destination from the link's text alone.
         fs::create_symlink("sub/made.txt", dir / "link.txt");
         return (dir / "link.txt").string();
     },
     true, "",
     [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
         EXPECT_EQ(readFile(dir / "sub" / "made.txt"), "NEW");
         // Looks in the folder of the real destination, where a temporary made beside that file
         // would be left.
         EXPECT_EQ(namesIn(dir / "sub"), std::set<std::string>{"made.txt"});
     }},
    {"LinkLoopIsRefused",
     [](const fs::path& dir) {
         // a leads to b and b back to a, so following the links never reaches a file; the refusal
         // carries the system's text for ELOOP.
         fs::create_symlink("b", dir / "a");
         fs::create_symlink("a", dir / "b");
         return (dir / "a").string();
     },
     false, "Too many levels of symbolic links",
     [](const fs::path& dir) { EXPECT_EQ(namesIn(dir), (std::set<std::string>{"a", "b"})); }},
    {"MissingFolderIsRefused", [](const fs::path& dir) { return (dir / "none" / "out.txt").string(); }, false,
     "No such file or directory",
     [](const fs::path& dir) { EXPECT_TRUE(namesIn(dir).empty()); }},
    {"NameTooLongIsRefusedAtOpen", [](const fs::path& dir) { return (dir / std::string(256, 'N')).string(); },
     false, "File name too long", [](const fs::path& dir) { EXPECT_TRUE(namesIn(dir).empty()); }},
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of the raw bytes of the struct.
void PrintTo(const TargetCase& c, std::ostream* out)
{
    *out << c.name;
}

// Holds no state; it ties the suite's name to the parameter type, and each test makes its own
// directory.
class Target : public testing::TestWithParam<TargetCase> {};

TEST_P(Target, GetsTheOneRuleForItsKind)
{
    const TargetCase& c = GetParam();
    TempDir dir;
    const std::string path = c.setUp(dir.path());
    CommittedFile file(path);
    // An ASSERT, because neither branch below makes sense if the open went the other way; its
    // message shows the unexpected refusal.
    ASSERT_EQ(file.open(), c.opens) << file.failure();
    if (c.opens) {
        file.write("NEW");
        ASSERT_TRUE(file.commit()) << file.failure();
    } else {
        // For a missing folder, error() reads "cannot create a temporary file in folder ...: No
        // such file or directory", so only its end is compared with the table.
        EXPECT_TRUE(file.error().ends_with(c.error)) << file.error();
        EXPECT_NE(file.failure().find(c.error), std::string::npos) << file.failure();
        EXPECT_FALSE(file.commit());
    }
    // Runs while the output object is still alive, so a temporary must already be gone through
    // commit() or the refused open, not through the destructor.
    c.check(dir.path());
}

// The last argument names each instance after its case, as in
// Kinds/Target.GetsTheOneRuleForItsKind/LinkIsFollowed. GoogleTest needs these names to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, Target, testing::ValuesIn(targetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedFile, AFifoIsWrittenInPlace)
{
    TempDir dir;
    const fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader has to be started before open(): a blocking open of a FIFO for writing waits
    // until the other end is opened for reading.
    std::future<std::string> read = readFifo(fifo);
    CommittedFile file(fifo.string());
    ASSERT_TRUE(file.open()) << file.failure();
    file.write("THROUGH THE PIPE");
    ASSERT_TRUE(file.commit()) << file.failure();
    // The reader sees the end of the data only when the last writing descriptor closes. The output
    // object still lives here, so commit() itself must close its end, or get() would wait without
    // end.
    EXPECT_EQ(read.get(), "THROUGH THE PIPE");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"pipe"});
}

TEST(CommittedFile, AnAbandonedOutputLeavesTheTargetAsItWas)
{
    TempDir dir;
    const fs::path target = dir.write("out.txt", "OLD");
    {
        // The inner scope ends this object's life before the next output opens the same target.
        CommittedFile file(target.string());
        ASSERT_TRUE(file.open());
        file.write("HALF");
        // One name would be out.txt alone; a second one shows that the text is going to a separate
        // file while the output is open.
        EXPECT_NE(namesIn(dir.path()).size(), 1u) << "the temporary lies beside the target";
        file.abandon();
        // An abandoned output cannot be committed later: the call has to report failure and leave
        // the target alone.
        EXPECT_FALSE(file.commit());
    }
    {
        // Neither committed nor abandoned, so the destructor at the end of this scope has to drop
        // the text and remove the temporary before the checks below.
        CommittedFile dropped(target.string());
        ASSERT_TRUE(dropped.open());
        dropped.write("NEVER COMMITTED");
    }
    EXPECT_EQ(readFile(target), "OLD");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.txt"});
}

TEST(CommittedFile, KeepsTheTargetsPermissions)
{
    TempDir dir;
    const fs::path target = dir.write("run.sh", "OLD");
    // The mode is 0740. A new file gets 0666 less the umask and so has no execute bit, which means
    // this mode can only come from the target.
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read);
    CommittedFile file(target.string());
    ASSERT_TRUE(file.open());
    file.write("NEW");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_all | fs::perms::group_read);
}

// A data set opened for update: the output starts as the target, is read back and
// rewritten in place, cut at its written end, and committed under another name.
TEST(CommittedFile, StartsAsACopyForRandomAccess)
{
    TempDir dir;
    const fs::path target = dir.write("data", "AAAABBBBCCCC");
    CommittedFile file(target.string());
    // Fills the output with the target's 12 bytes, so that reads through the stream see the old
    // contents before anything is written.
    ASSERT_TRUE(file.open(CommittedFile::Start::CopyOfTarget));
    std::FILE* stream = file.stream();
    // Four bytes are read into five zeroed ones; the last stays zero and ends the string for the
    // comparison below.
    char block[5] = {};
    ASSERT_EQ(std::fseek(stream, 4, SEEK_SET), 0);
    ASSERT_EQ(std::fread(block, 1, 4, stream), 4u);
    EXPECT_STREQ(block, "BBBB");
    // Goes back to offset 4 after the read moved to 8. C also demands a positioning call between
    // reading and writing on an update stream.
    ASSERT_EQ(std::fseek(stream, 4, SEEK_SET), 0);
    file.write("XXXX");
    // "XXXX" covers offsets 4 to 7, giving AAAAXXXXCCCC; cutting at 8 drops the last four bytes
    // and leaves AAAAXXXX.
    file.truncate(8);
    EXPECT_EQ(readFile(target), "AAAABBBBCCCC") << "nothing changes before the commit";
    // Gives the finished output a name other than the one it was opened for, so the data set it
    // was copied from must stay untouched.
    ASSERT_TRUE(file.commitAs((dir.path() / "renamed").string())) << file.failure();
    EXPECT_EQ(readFile(dir.path() / "renamed"), "AAAAXXXX");
    EXPECT_EQ(readFile(target), "AAAABBBBCCCC");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"data", "renamed"}));
}

// A commit that keeps what is at its target keeps a file made there after the output was
// opened (another writer's), drops what was written and leaves no temporary.
TEST(CommittedFile, ACommitKeepingTheTargetKeepsAFileMadeMeanwhile)
{
    TempDir dir;
    CommittedFile file((dir.path() / "pending").string());
    ASSERT_TRUE(file.open());
    file.write("MINE");
    // Made after open(), so a check for an existing file at open time could not have noticed it;
    // the decision has to fall at the commit.
    const fs::path target = dir.write("member", "THEIRS");
    // A kept target also returns false, as a failed commit does; targetKept() is what tells the
    // two apart.
    EXPECT_FALSE(file.commitAs(target.string(), CommittedFile::Existing::Keep));
    EXPECT_TRUE(file.targetKept());
    EXPECT_EQ(readFile(target), "THEIRS");
    // "pending" is absent too: opening an output does not create a file under its own name.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"member"});

    // The counterpart: with nothing at the target, the same Keep mode commits normally. A new
    // object is used because the first one's output was dropped.
    CommittedFile free((dir.path() / "pending").string());
    ASSERT_TRUE(free.open());
    free.write("MINE");
    ASSERT_TRUE(free.commitAs((dir.path() / "other").string(), CommittedFile::Existing::Keep)) << free.failure();
    EXPECT_EQ(readFile(dir.path() / "other"), "MINE");
}

// The file-size limit turns into a failed write that names its cause; the target keeps
// its old contents and no temporary is left.
TEST(CommittedFile, AWriteBeyondTheFileSizeLimitFailsWhole)
{
    TempDir dir;
    const fs::path target = dir.write("out.txt", "OLD");
    // The limit holds for the whole process, and a lowered hard limit cannot be raised again
    // without privilege, so it is set in a child.
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        // Soft and hard limits are both 4096 bytes, fewer than the 10000 written below.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CommittedFile file(target.string());
        if (!file.open()) {
            std::printf("open failed\n");
            return;
        }
        // The result of the write is not looked at here; the output has to remember the failure
        // and report it at the commit.
        file.write(std::string(10000, 'X'));
        std::printf("commit=%d failure=%s\n", file.commit() ? 1 : 0, file.failure().c_str());
    });
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. Signal 0 shows
    // that the child lived on to report an ordinary error.
    EXPECT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.output, "commit=0 failure=cannot write " + target.string() + ": File too large\n");
    EXPECT_EQ(readFile(target), "OLD");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.txt"});
}

TEST(CommittedFile, AFullDeviceNamesItsCause)
{
    // The device exists on Linux, but a restricted environment may not provide it.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::string error;
    // Each write to /dev/full fails with ENOSPC. The error string receives the cause alone,
    // without the "cannot write" and path that failure() puts in front.
    EXPECT_FALSE(tavix::writeFileWhole("/dev/full", "TEXT", error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// An output that is its own input is refused before anything is written.
TEST(CommittedFile, AnOutputThatIsTheInputIsRefused)
{
    TempDir dir;
    const fs::path input = dir.write("in.asm", "SOURCE");
    // A second name for the input, so comparing the two path strings would not find the match; the
    // link has to be followed.
    fs::create_symlink("in.asm", dir.path() / "alias.asm");
    testing::internal::CaptureStderr();
    // True means refused: the caller must then not open the output. The message goes to standard
    // error, which is captured from the line above until it is fetched below.
    EXPECT_TRUE(tavix::refuseOutputOverInput("tool", input.string(), (dir.path() / "alias.asm").string()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is the input file"), std::string::npos);
    EXPECT_EQ(readFile(input), "SOURCE");
}

// SIGTERM, SIGINT and SIGHUP remove the live temporaries; the process still ends by the
// signal.
TEST(CommittedFile, AStoppedProcessLeavesNoTemporary)
{
    // Each signal gets a directory and a child of its own, so what one round leaves cannot hide a
    // failure in another.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempDir dir;
        const fs::path target = dir.write("out.txt", "OLD");
        const tavix::test::ChildResult child = tavix::test::runInChild([&] {
            CommittedFile file(target.string());
            if (file.open()) {
                file.write(std::string(100000, 'X'));
                ::raise(signal);
            }
            // Reached only if the open failed or the process outlived the signal; the text then
            // appears in the failure message below.
            std::printf("not stopped\n");
        });
        // The parent must see death by this very signal, not a normal exit after the cleanup, so
        // that a shell or a job control can tell that the process was stopped.
        EXPECT_EQ(child.signal, signal) << child.output;
        EXPECT_EQ(readFile(target), "OLD") << signal;
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.txt"}) << signal;
    }
}

// Temporaries left by processes that no longer run are removed; a live one is kept.
TEST(CommittedFile, LeftoverTemporariesOfStoppedProcessesAreRemoved)
{
    TempDir dir;
    const fs::path target = dir.write("DATA.SET", "DATA");
    // Stays open through the whole test, so its temporary belongs to a running process and must
    // survive the removal.
    CommittedFile live(target.string());
    ASSERT_TRUE(live.open());
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::string path;
        const int fd = tavix::createTemporaryBeside(target.string(), path);
        std::printf("%s", fs::path(path).filename().c_str());
        // _exit does not flush stdio buffers, so without this the name would never reach the
        // parent. It also skips exit handlers and destructors, which keeps the temporary in place.
        std::fflush(stdout);
        ::_exit(fd >= 0 ? 0 : 1); // ends without removing it
    });
    ASSERT_EQ(child.status, 0);
    const std::string leftover = child.output;
    // Two files that must stay: one has the form of a temporary but belongs to another data set,
    // the other has "x" where the first has a number.
    dir.write(".OTHER.SET.tavix-1-0", "not this data set's");
    dir.write(".DATA.SET.tavix-x-0", "no temporary name");
    const std::set<std::string> before = namesIn(dir.path());
    // Makes sure the leftover really lies there; otherwise its absence later would prove nothing.
    ASSERT_EQ(before.count(leftover), 1u) << leftover;

    // In a process that has not looked through the folder yet, as the next writer.
    const tavix::test::ChildResult next =
        tavix::test::runInChild([&] { std::printf("%d", tavix::removeLeftoverTemporaries(target.string())); });
    // One removal, the ended child's. The live temporary and the two look-alikes must not be
    // counted.
    EXPECT_EQ(next.output, "1");
    std::set<std::string> expected = before;
    // What remains must be exactly the earlier names less this one, so removing too much fails as
    // surely as removing too little.
    expected.erase(leftover);
    EXPECT_EQ(namesIn(dir.path()), expected);
    // Shows that the live output can still be finished after another process has cleaned the
    // folder.
    live.write("NEW");
    EXPECT_TRUE(live.commit()) << live.failure();
}

// One of the process's descriptors is written through a duplicate of it, as the shell
// opened it: an appending log keeps its lines, and the descriptor stays usable.
struct DescriptorCase {
    const char* name;
    // The path naming descriptor `fd`; made in `dir` when it is a link.
    std::function<std::string(int fd, const fs::path& dir)> path;
};

// Four spellings of the same descriptor, one of them through a link. All must be recognised as the
// process's own and not be opened anew as a file.
const DescriptorCase descriptorCases[] = {
    {"DevFd", [](int fd, const fs::path&) { return "/dev/fd/" + std::to_string(fd); }},
    {"ProcSelfFd", [](int fd, const fs::path&) { return "/proc/self/fd/" + std::to_string(fd); }},
    {"ProcPidFd",
     [](int fd, const fs::path&) { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd); }},
    {"LinkToDevFd",
     [](int fd, const fs::path& dir) {
         fs::create_symlink("/dev/fd/" + std::to_string(fd), dir / "out");
         return (dir / "out").string();
     }},
};

void PrintTo(const DescriptorCase& c, std::ostream* out)
{
    *out << c.name;
}

class Descriptor : public testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptor, IsWrittenAsTheShellOpenedIt)
{
    TempDir dir;
    const fs::path log = dir.write("log", "EARLIER\n");
    // With O_APPEND the kernel puts each write at the end of the file. Without it only the offset
    // shared between a descriptor and its duplicate does so, so the second round would show a file
    // opened anew, which starts at 0.
    for (const int flags : {O_WRONLY | O_APPEND, O_WRONLY}) {
        put(log, "EARLIER\n");
        // The link case makes "out" in each round, and creating a link over an existing name
        // fails. For the other cases there is nothing to remove, which is no error.
        fs::remove(dir.path() / "out");
        const int fd = ::open(log.c_str(), flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // "EARLIER\n" is 8 bytes long. Without O_APPEND, a write from offset 0 would cover that
        // line.
        ASSERT_EQ(::lseek(fd, 0, SEEK_END), 8);
        CommittedFile file(GetParam().path(fd, dir.path()));
        ASSERT_TRUE(file.open()) << file.failure();
        file.write("NEW\n");
        ASSERT_TRUE(file.commit()) << file.failure();
        // The duplicate moved the shared offset from 8 to 12, so these 6 bytes follow "NEW\n". It
        // also shows that commit() closed no descriptor but its own.
        EXPECT_EQ(::write(fd, "AFTER\n", 6), 6) << "the descriptor stays open";
        ::close(fd);
        EXPECT_EQ(readFile(log), "EARLIER\nNEW\nAFTER\n") << flags;
        // "out" exists only in the link case, so it is allowed but not demanded; a third name
        // would be a temporary.
        for (const std::string& name : namesIn(dir.path())) {
            EXPECT_TRUE(name == "log" || name == "out") << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Descriptor, testing::ValuesIn(descriptorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedFile, StandardOutputIsWrittenWhereTheShellPointsIt)
{
    TempDir dir;
    const fs::path log = dir.write("log", "EARLIER\n");
    for (const char* path : {"/dev/stdout", "/dev/stderr"}) {
        put(log, "EARLIER\n");
        // The redirection below replaces a standard stream, which must not happen to the process
        // that runs the tests.
        const tavix::test::ChildResult child = tavix::test::runInChild([&] {
            const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
            const int stream = std::string(path) == "/dev/stdout" ? 1 : 2;
            // The stream under test is about to point at the log, so the result is reported
            // through a copy of the other one: descriptor 2 for /dev/stdout, 1 for /dev/stderr.
            const int report = ::dup(stream == 1 ? 2 : 1);
            ::dup2(fd, stream);
            CommittedFile file(path);
            // The comma operator discards the result of write(), so the outcome is that of
            // commit(), reached only after a successful open.
            const bool done = file.open() && (file.write("NEW\n"), file.commit());
            ::dprintf(report, "%s", done ? "done" : file.failure().c_str());
        });
        EXPECT_EQ(child.output, "done") << path;
        EXPECT_EQ(readFile(log), "EARLIER\nNEW\n") << path;
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"log"});
    }
}

TEST(CommittedFile, ADescriptorThatIsAPipeIsWritten)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    CommittedFile file("/dev/fd/" + std::to_string(ends[1]));
    ASSERT_TRUE(file.open()) << file.failure();
    // These 16 bytes fit in the pipe's buffer, so the write does not wait even though nothing
    // reads until after the commit.
    file.write("THROUGH THE PIPE");
    ASSERT_TRUE(file.commit()) << file.failure();
    ::close(ends[1]);
    char text[32] = {};
    // One byte less than the zeroed array is asked for, which leaves a terminator for the string
    // comparison.
    EXPECT_EQ(::read(ends[0], text, sizeof text - 1), 16);
    EXPECT_STREQ(text, "THROUGH THE PIPE");
    ::close(ends[0]);
}

TEST(CommittedFile, ADescriptorNotOpenForWritingIsRefused)
{
    TempDir dir;
    const fs::path input = dir.write("in", "KEEP");
    const int readOnly = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    // One descriptor is open for reading only, and the number 999 is meant to be not open at all;
    // both must give the same cause, EBADF.
    for (const int fd : {readOnly, 999}) {
        const std::string path = "/dev/fd/" + std::to_string(fd);
        CommittedFile file(path);
        EXPECT_FALSE(file.open());
        EXPECT_EQ(file.failure(), "cannot write " + path + ": Bad file descriptor");
    }
    ::close(readOnly);
    // A refused output must not have emptied the file behind the descriptor.
    EXPECT_EQ(readFile(input), "KEEP");
}

// Another process's descriptor is reached through /proc: the file it names is written in
// place (emptied first), never replaced by rename.
TEST(CommittedFile, AFileReachedThroughProcIsWrittenInPlace)
{
    TempDir dir;
    // Longer than "NEW" on purpose: writing in place without emptying the file first would leave
    // "NEW AND LONGER".
    const fs::path target = dir.write("target", "OLD AND LONGER");
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    // Built in the parent, so the number is the parent's. Calling getpid() in the child would name
    // the child's own descriptor, which is the case tested further up. The parent keeps fd open
    // until the child has ended, or the path would lead nowhere.
    const std::string path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        CommittedFile file(path);
        const bool done = file.open() && (file.write("NEW"), file.commit());
        std::printf("%s", done ? "done" : file.failure().c_str());
    });
    ::close(fd);
    EXPECT_EQ(child.output, "done");
    EXPECT_EQ(readFile(target), "NEW");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // A rename would bring in a new inode; the same number shows that the existing file was
    // rewritten.
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"target"});
}

// Sets TAVIX_DSROOT for the life of the object.
class DataSetRootSet {
public:
    // Copies the old value before changing the variable, because setenv may invalidate the pointer
    // that getenv returned.
    explicit DataSetRootSet(const fs::path& root)
    {
        if (const char* value = std::getenv("TAVIX_DSROOT")) {
            saved_ = value;
        }
        ::setenv("TAVIX_DSROOT", root.c_str(), 1);
    }
    ~DataSetRootSet()
    {
        // A variable that was not set before is removed again, not left as an empty string, since
        // the two can mean different things to a reader of the environment.
        if (saved_) {
            ::setenv("TAVIX_DSROOT", saved_->c_str(), 1);
        } else {
            ::unsetenv("TAVIX_DSROOT");
        }
    }
    // A copy would restore the variable a second time, possibly while the original is still meant
    // to hold it.
    DataSetRootSet(const DataSetRootSet&) = delete;
    DataSetRootSet& operator=(const DataSetRootSet&) = delete;

private:
    // Empty when the variable was not set at construction.
    std::optional<std::string> saved_;
};

// The data-set root {dir}/root holding catalog.db; each case names a path that reaches it.
struct UnderRootCase {
    const char* name;
    std::function<std::string(const fs::path& dir)> path;
};

// Each function may first make the link or descriptor that its path needs. The cases differ in
// where the root becomes visible: in the text, after ".." or links are resolved, or only by asking
// what a descriptor refers to.
const UnderRootCase underRootCases[] = {
    {"TheCatalog", [](const fs::path& dir) { return (dir / "root/catalog.db").string(); }},
    {"DotDotComponents", [](const fs::path& dir) { return (dir / "root/volumes/../volumes/../catalog.db").string(); }},
    {"RelativePath",
     [](const fs::path& dir) { return fs::relative(dir / "root/catalog.db", fs::current_path()).string(); }},
    {"LinkOutsideToTheCatalog",
     [](const fs::path& dir) {
         fs::create_symlink(dir / "root/catalog.db", dir / "cat");
         return (dir / "cat").string();
     }},
    {"LinkedFolder",
     [](const fs::path& dir) {
         // Here the last component is a plain file name and a folder on the way is the link, so
         // checking the final component alone would miss it.
         fs::create_directory_symlink("root", dir / "alias");
         return (dir / "alias/catalog.db").string();
     }},
    {"DanglingLinkIntoTheRoot",
     [](const fs::path& dir) {
         // Neither the link's own place nor an existing file points to the root; only the
         // destination the link would create does.
         fs::create_symlink(dir / "root/volumes/NEW.DS", dir / "new");
         return (dir / "new").string();
     }},
    {"ANewFile", [](const fs::path& dir) { return (dir / "root/volumes/NEW.DS").string(); }},
    {"TheRootItself", [](const fs::path& dir) { return (dir / "root").string(); }},
    {"ADescriptorOnTheCatalog",
     [](const fs::path& dir) {
         // Left open for the test's life: the process ends soon after.
         const int fd = ::open((dir / "root/catalog.db").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         return "/dev/fd/" + std::to_string(fd);
     }},
};

void PrintTo(const UnderRootCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnderRoot : public testing::TestWithParam<UnderRootCase> {};

TEST_P(UnderRoot, IsRefusedAtOpen)
{
    TempDir dir;
    const fs::path catalog = dir.write("root/catalog.db", "CATALOG");
    fs::create_directory(dir.path() / "root/volumes");
    // Declared after the directory, so it is destroyed first: the environment stops naming the
    // root before the folder is removed.
    const DataSetRootSet root(dir.path() / "root");
    const std::string path = GetParam().path(dir.path());
    CommittedFile file(path);
    EXPECT_FALSE(file.open());
    // The message repeats the path as the caller gave it, not its resolved form, and then names
    // the root.
    EXPECT_EQ(file.failure(),
              "cannot write " + path + ": it lies under the data-set root " + (dir.path() / "root").string());
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(readFile(catalog), "CATALOG");
    // The refusal has to come before a temporary is made, both here and in the volumes folder
    // checked next.
    EXPECT_EQ(namesIn(dir.path() / "root"), (std::set<std::string>{"catalog.db", "volumes"}));
    EXPECT_TRUE(fs::is_empty(dir.path() / "root/volumes"));
}

INSTANTIATE_TEST_SUITE_P(Paths, UnderRoot, testing::ValuesIn(underRootCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedFile, OnlyTheDataSetLayerWritesUnderTheRoot)
{
    TempDir dir;
    dir.write("root/volumes/MY.PS", "OLD");
    // "rootless" begins with "root", so comparing paths as plain text prefixes instead of whole
    // components would wrongly refuse it.
    dir.write("rootless/out.txt", "OLD");
    const DataSetRootSet root(dir.path() / "root");
    // The same kind of path that the cases above refuse is accepted once the writer declares
    // itself as the data-set layer.
    CommittedFile layer((dir.path() / "root/volumes/MY.PS").string(), CommittedFile::Writer::DataSetLayer);
    ASSERT_TRUE(layer.open()) << layer.failure();
    layer.write("NEW");
    ASSERT_TRUE(layer.commit()) << layer.failure();
    EXPECT_EQ(readFile(dir.path() / "root/volumes/MY.PS"), "NEW");
    // A folder whose name only begins as the root's lies outside it.
    std::string error;
    EXPECT_TRUE(tavix::writeFileWhole((dir.path() / "rootless/out.txt").string(), "NEW", error)) << error;
}

TEST(CommittedFile, AMissingRootHasNothingUnderIt)
{
    TempDir dir;
    const DataSetRootSet root(dir.path() / "none");
    // The variable names a folder that was never created; neither a path below it nor the folder
    // itself may count as under the root.
    EXPECT_FALSE(tavix::liesUnderDataSetRoot((dir.path() / "none/catalog.db").string()));
    EXPECT_FALSE(tavix::liesUnderDataSetRoot((dir.path() / "none").string()));
}

// The root's volumes folder links to another disk, and a data set's file has a second name
// outside the root (a hard link): a file written in place is refused by either name, and
// replacing the outside name leaves the data set's file as it was.
TEST(CommittedFile, ADataSetsFileByAnotherNameIsWrittenOnlyByReplacingThatName)
{
    TempDir dir;
    dir.write("disk/TAVIX1/MY.PS", "OLD");
    fs::create_directories(dir.path() / "root");
    // With volumes leading out of the root, the data's resolved path no longer begins with the
    // root's, so resolving links and comparing prefixes is not enough.
    fs::create_directory_symlink(dir.path() / "disk", dir.path() / "root/volumes");
    // A hard link is the same inode under a second name, and nothing in its path leads to the
    // root.
    fs::create_hard_link(dir.path() / "disk/TAVIX1/MY.PS", dir.path() / "link.ps");
    const DataSetRootSet root(dir.path() / "root");
    const std::string named = (dir.path() / "root/volumes/TAVIX1/MY.PS").string();
    tavix::markDataSetData(named); // as the data-set layer marks what it makes
    const std::string newNamed = (dir.path() / "root/volumes/TAVIX1/NEW.DS").string();
    // The common start of the expected causes. When the path given is not the data set's own, " as
    // " and the name under the root follow.
    const std::string under = "it lies under the data-set root " + (dir.path() / "root").string();
    const struct {
        std::string path;
        CommittedFile::Start start;
        std::string cause; // empty: written
    } cases[] = {
        {named, CommittedFile::Start::Empty, under},
        {named, CommittedFile::Start::ExtendInPlace, under},
        {(dir.path() / "disk/TAVIX1/MY.PS").string(), CommittedFile::Start::CopyOfTarget, under + " as " + named},
        {(dir.path() / "disk/TAVIX1/NEW.DS").string(), CommittedFile::Start::Empty, under + " as " + newNamed},
        {(dir.path() / "link.ps").string(), CommittedFile::Start::ExtendInPlace, under + " as " + named},
        {(dir.path() / "link.ps").string(), CommittedFile::Start::Empty, ""},
    };
    // The order matters: the one case that succeeds replaces link.ps by a new file and so ends the
    // hard link, which the case before it still needs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CommittedFile file(c.path);
        const bool opened = file.open(c.start);
        EXPECT_EQ(file.error(), c.cause);
        EXPECT_EQ(opened, c.cause.empty());
        if (opened) {
            file.write("NEW");
            EXPECT_TRUE(file.commit()) << file.failure();
        }
        // Checked after each case, including the successful one: renaming over link.ps changes
        // what that name leads to, not the inode that the data set's name still holds.
        EXPECT_EQ(readFile(dir.path() / "disk/TAVIX1/MY.PS"), "OLD");
    }
    EXPECT_EQ(readFile(dir.path() / "link.ps"), "NEW");
    // No temporary is left beside the data, and the refused NEW.DS was not created.
    EXPECT_EQ(namesIn(dir.path() / "disk/TAVIX1"), std::set<std::string>{"MY.PS"});
}

// The temporary is private from its creation; the committed file has the target's
// permissions, or a new file's (0666 less the umask).
struct ModeCase {
    // Two modes are expected from each case: one while the output is being written and one after
    // the commit.
    const char* name;
    std::optional<mode_t> target; // the existing target's mode; none: a new file
    mode_t umask;
    mode_t temporary; // the temporary's mode while open
    mode_t committed;
};

// The temporary starts from 0600 less the umask: 0277 takes away the owner's write bit and leaves
// 0400. A new file ends with 0666 less the umask: 022 gives 0644, 077 gives 0600. An existing
// target's mode is taken over without the umask, so 0755 stays 0755 under 077.
const ModeCase modeCases[] = {
    {"NewFileUnderTheUsualUmask", std::nullopt, 022, 0600, 0644},
    {"NewFileUnderAPrivateUmask", std::nullopt, 077, 0600, 0600},
    {"NewFileUnderAReadOnlyUmask", std::nullopt, 0277, 0400, 0400},
    {"SharedFileStaysShared", 0644, 022, 0600, 0644},
    {"PrivateFileStaysPrivate", 0600, 0, 0600, 0600},
    {"GroupFile", 0640, 022, 0600, 0640},
    {"ExecutableUnderAPrivateUmask", 0755, 077, 0600, 0755},
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class Mode : public testing::TestWithParam<ModeCase> {};

TEST_P(Mode, IsPrivateWhileWrittenAndTheTargetsOnceCommitted)
{
    const ModeCase& c = GetParam();
    TempDir dir;
    const fs::path target = dir.path() / "out.txt";
    if (c.target) {
        put(target, "OLD");
        // chmod ignores the umask, so the target has exactly the case's mode whatever umask the
        // tests run under.
        ASSERT_EQ(::chmod(target.c_str(), *c.target), 0);
    }
    // The umask belongs to the whole process, so it is changed around the open alone and restored
    // before the first ASSERT can leave the test. The commit then runs under the old umask, so a
    // new file's mode has to follow the one in force at the open.
    const mode_t saved = ::umask(c.umask);
    CommittedFile file(target.string());
    const bool opened = file.open();
    ::umask(saved);
    ASSERT_TRUE(opened) << file.failure();
    file.write("NEW");
    // The temporary's name is not known here, so each name other than the target's is examined.
    for (const std::string& name : namesIn(dir.path())) {
        if (name != "out.txt") {
            struct stat info {};
            ASSERT_EQ(::stat((dir.path() / name).c_str(), &info), 0);
            // The mask drops the file type from st_mode and keeps the permission, set-id and
            // sticky bits.
            EXPECT_EQ(info.st_mode & 07777, c.temporary) << name;
        }
    }
    ASSERT_TRUE(file.commit()) << file.failure();
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.committed);
    EXPECT_EQ(readFile(target), "NEW");
}

INSTANTIATE_TEST_SUITE_P(Permissions, Mode, testing::ValuesIn(modeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A writable file in a folder where no file can be created is refused at open, naming the
// folder. Root ignores permissions, so as root the child drops to user nobody.
TEST(CommittedFile, AFolderThatTakesNoNewFileIsNamed)
{
    constexpr uid_t nobody = 65534;
    TempDir dir;
    const fs::path folder = dir.path() / "locked";
    const fs::path target = dir.write("locked/out.txt", "OLD");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // Lets another user pass through the test's directory to the folder inside it. That folder
        // stays root's, so nobody can create no file there.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // The file itself belongs to nobody, so a refusal can only come from the folder.
        ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
    } else {
        // Without root, taking the owner's write permission from the folder has the same effect:
        // the file can be opened, but nothing can be created beside it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Giving up root cannot be undone, so it happens in a child.
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        // The user id goes last: once it is changed, the process may no longer change its groups.
        if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            std::printf("cannot drop privileges");
            return;
        }
        CommittedFile file(target.string());
        std::printf("%s", file.open() ? "opened" : file.failure().c_str());
    });
    // Restored before any check or skip can end the test, so that the directory can be removed
    // with its contents.
    fs::permissions(folder, fs::perms::owner_all);
    if (child.output == "cannot drop privileges") {
        GTEST_SKIP() << child.output;
    }
    EXPECT_EQ(child.output, "cannot write " + target.string() + ": cannot create a temporary file in folder " +
                                folder.string() + ": Permission denied");
    EXPECT_EQ(readFile(target), "OLD");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"out.txt"});
}

TEST(CommittedFile, AMissingFolderIsNamed)
{
    TempDir dir;
    const std::string target = (dir.path() / "none/out.txt").string();
    CommittedFile file(target);
    EXPECT_FALSE(file.open());
    // The missing folder is named apart from the target, with the system's reason at the end.
    EXPECT_EQ(file.failure(), "cannot write " + target + ": cannot create a temporary file in folder " +
                                  (dir.path() / "none").string() + ": No such file or directory");
}

// The next writer of a target removes what a killed writer left; a temporary still locked
// by a live writer stays.
TEST(CommittedFile, OpeningRemovesLeftoversOfKilledWriters)
{
    TempDir dir;
    const fs::path target = dir.write("out.txt", "OLD");
    // A writer killed while it writes: the name of the temporary it left.
    const auto killedWritersTemporary = [&] {
        // The temporary's name is found by difference: what lies in the folder after the child's
        // death and did not before.
        const std::set<std::string> before = namesIn(dir.path());
        const tavix::test::ChildResult killed = tavix::test::runInChild([&] {
            CommittedFile file(target.string());
            if (file.open()) {
                // SIGKILL cannot be caught, so unlike the signals tested above it leaves no chance
                // to remove the temporary.
                file.write(std::string(100000, 'X'));
                ::raise(SIGKILL);
            }
        });
        EXPECT_EQ(killed.signal, SIGKILL);
        std::set<std::string> left = namesIn(dir.path());
        for (const std::string& name : before) {
            left.erase(name);
        }
        // Anything but exactly one new name gives an empty string, which the callers treat as a
        // failure.
        return left.size() == 1 ? *left.begin() : std::string();
    };
    ASSERT_NE(killedWritersTemporary(), "") << "the killed writer left its temporary";
    // As a live writer's temporary seen from another PID namespace: its process is gone
    // here, its lock keeps it.
    const std::string held = killedWritersTemporary();
    ASSERT_NE(held, "");
    const int lock = ::open((dir.path() / held).c_str(), O_RDONLY | O_CLOEXEC);
    // A flock lock belongs to the open file description, so it also stands against another open of
    // the same file within this process. The output opened below therefore meets it as it would a
    // stranger's lock.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    CommittedFile file(target.string());
    ASSERT_TRUE(file.open()) << file.failure();
    file.write("NEW");
    ASSERT_TRUE(file.commit()) << file.failure();
    // The first killed writer's temporary is gone, the locked one is still there, and the output's
    // own was renamed to the target.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"out.txt", held}));
    ::close(lock);
}

// A mark set by a data set's name goes on what the root's descriptor proves lies there: put
// in place of the data or of a folder on the way, another member's link to a file outside
// the root leaves that file unmarked.
TEST(DataSetMarkByName, MarksOnlyWhatTheRootProves)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a link of another member";
    }
    // Each function puts a link where the data or their folder should be and gives the link to
    // user 1, so it belongs to neither root nor the process.
    const std::pair<const char*, std::function<void(const fs::path& root, const fs::path& outside)>> swaps[] = {
        {"TheData",
         [](const fs::path& root, const fs::path& outside) {
             fs::create_symlink(outside / "MY.PS", root / "volumes/TAVIX1/MY.PS");
             // lchown changes the owner of the link itself; chown would follow it and change the
             // file outside.
             ASSERT_EQ(::lchown((root / "volumes/TAVIX1/MY.PS").c_str(), 1, 1), 0);
         }},
        {"ItsFolder",
         [](const fs::path& root, const fs::path& outside) {
             // Succeeds because the folder is still empty; the link then takes its name.
             fs::remove(root / "volumes/TAVIX1");
             fs::create_symlink(outside, root / "volumes/TAVIX1");
             ASSERT_EQ(::lchown((root / "volumes/TAVIX1").c_str(), 1, 1), 0);
         }},
    };
    char value[256];
    for (const auto& [name, swap] : swaps) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path root = dir.path() / "root";
        const fs::path outside = dir.path() / "home2";
        fs::create_directories(root / "volumes/TAVIX1");
        fs::create_directories(outside);
        // The file must exist outside, or a mark that wrongly followed the link would find nothing
        // to land on and the check would prove nothing.
        std::ofstream(outside / "MY.PS") << "PRIVATE";
        const DataSetRootSet rootSet(root);
        swap(root, outside);
        tavix::markDataSetData((root / "volumes/TAVIX1/MY.PS").string());
        // A negative result means that the attribute is not there to be read.
        EXPECT_LT(::getxattr((outside / "MY.PS").c_str(), tavix::kDataSetMarkAttribute, value, sizeof value), 0)
            << "the file outside was marked";
        fs::remove_all(root / "volumes/TAVIX1"); // the link, not what it leads to
        fs::create_directories(root / "volumes/TAVIX1");
        std::ofstream(root / "volumes/TAVIX1/MY.PS") << "DATA";
        // The same call on the real file must leave a mark; this shows that the missing mark above
        // came from the link and not from a file system without such attributes.
        tavix::markDataSetData((root / "volumes/TAVIX1/MY.PS").string());
        const ssize_t length =
            ::getxattr((root / "volumes/TAVIX1/MY.PS").c_str(), tavix::kDataSetMarkAttribute, value, sizeof value);
        // The mark names the data and their root.
        const int rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat rootInfo {};
        ASSERT_EQ(::fstat(rootFd, &rootInfo), 0);
        // The attribute's value has no terminating zero, so the string is built from the returned
        // length; a failed read gives an empty string and a plain mismatch. The path in the mark
        // is relative to the root, whose identity follows it.
        EXPECT_EQ(std::string(value, length > 0 ? static_cast<std::size_t>(length) : 0),
                  "volumes/TAVIX1/MY.PS in root " + tavix::rootIdentity(rootFd, rootInfo));
        ::close(rootFd);
    }
}

} // namespace
