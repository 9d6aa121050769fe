// An output committed whole or not at all: what each kind of target gets, failed writes,
// commit and abandon, data-set style random access, and temporaries removed when the
// process is stopped or was stopped earlier.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>

#include "common/CommFile.h"
#include "common/CommittedFile.h"
#include "common/TemporaryFiles.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::CommittedFile;
using tavix::test::readFile;
using tavix::test::TempDir;

// The names in `dir`, hidden temporaries included.
std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string put(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

// Reads a FIFO to its end in the background, while the output writes it.
std::future<std::string> readFifo(const fs::path& fifo)
{
    return std::async(std::launch::async, [fifo] { return readFile(fifo); });
}

struct TargetCase {
    const char* name;
    // Makes the target in the directory; the path the output is given.
    std::function<std::string(const fs::path&)> setUp;
    bool opens;
    std::string error; // the refusal's cause when it does not open
    // After "NEW" is committed: what must hold (the directory's names included).
    std::function<void(const fs::path&)> check;
};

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
         fs::create_symlink("real.txt", dir / "link.txt");
         return (dir / "link.txt").string();
     },
     true, "",
     [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
         EXPECT_EQ(readFile(dir / "real.txt"), "NEW");
         EXPECT_EQ(namesIn(dir), (std::set<std::string>{"link.txt", "real.txt"}));
     }},
    {"DanglingLinkCreatesItsFile",
     [](const fs::path& dir) {
         fs::create_directory(dir / "sub");
         fs::create_symlink("sub/made.txt", dir / "link.txt");
         return (dir / "link.txt").string();
     },
     true, "",
     [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
         EXPECT_EQ(readFile(dir / "sub" / "made.txt"), "NEW");
         EXPECT_EQ(namesIn(dir / "sub"), std::set<std::string>{"made.txt"});
     }},
    {"LinkLoopIsRefused",
     [](const fs::path& dir) {
         fs::create_symlink("b", dir / "a");
         fs::create_symlink("a", dir / "b");
         return (dir / "a").string();
     },
     false, "Too many levels of symbolic links",
     [](const fs::path& dir) { EXPECT_EQ(namesIn(dir), (std::set<std::string>{"a", "b"})); }},
    {"MissingFolderIsRefused", [](const fs::path& dir) { return (dir / "none" / "out.txt").string(); }, false,
     "No such file or directory",
     [](const fs::path& dir) { EXPECT_TRUE(namesIn(dir).empty()); }},
};

void PrintTo(const TargetCase& c, std::ostream* out)
{
    *out << c.name;
}

class Target : public testing::TestWithParam<TargetCase> {};

TEST_P(Target, GetsTheOneRuleForItsKind)
{
    const TargetCase& c = GetParam();
    TempDir dir;
    const std::string path = c.setUp(dir.path());
    CommittedFile file(path);
    ASSERT_EQ(file.open(), c.opens) << file.failure();
    if (c.opens) {
        file.write("NEW");
        ASSERT_TRUE(file.commit()) << file.failure();
    } else {
        EXPECT_EQ(file.error(), c.error);
        EXPECT_NE(file.failure().find(c.error), std::string::npos) << file.failure();
        EXPECT_FALSE(file.commit());
    }
    c.check(dir.path());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Target, testing::ValuesIn(targetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedFile, AFifoIsWrittenInPlace)
{
    TempDir dir;
    const fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> read = readFifo(fifo);
    CommittedFile file(fifo.string());
    ASSERT_TRUE(file.open()) << file.failure();
    file.write("THROUGH THE PIPE");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(read.get(), "THROUGH THE PIPE");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"pipe"});
}

TEST(CommittedFile, AnAbandonedOutputLeavesTheTargetAsItWas)
{
    TempDir dir;
    const fs::path target = dir.write("out.txt", "OLD");
    {
        CommittedFile file(target.string());
        ASSERT_TRUE(file.open());
        file.write("HALF");
        EXPECT_NE(namesIn(dir.path()).size(), 1u) << "the temporary lies beside the target";
        file.abandon();
        EXPECT_FALSE(file.commit());
    }
    {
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
    ASSERT_TRUE(file.open(CommittedFile::Start::CopyOfTarget));
    std::FILE* stream = file.stream();
    char block[5] = {};
    ASSERT_EQ(std::fseek(stream, 4, SEEK_SET), 0);
    ASSERT_EQ(std::fread(block, 1, 4, stream), 4u);
    EXPECT_STREQ(block, "BBBB");
    ASSERT_EQ(std::fseek(stream, 4, SEEK_SET), 0);
    file.write("XXXX");
    file.truncate(8);
    EXPECT_EQ(readFile(target), "AAAABBBBCCCC") << "nothing changes before the commit";
    ASSERT_TRUE(file.commitAs((dir.path() / "renamed").string())) << file.failure();
    EXPECT_EQ(readFile(dir.path() / "renamed"), "AAAAXXXX");
    EXPECT_EQ(readFile(target), "AAAABBBBCCCC");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"data", "renamed"}));
}

// The file-size limit turns into a failed write that names its cause; the target keeps
// its old contents and no temporary is left.
TEST(CommittedFile, AWriteBeyondTheFileSizeLimitFailsWhole)
{
    TempDir dir;
    const fs::path target = dir.write("out.txt", "OLD");
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CommittedFile file(target.string());
        if (!file.open()) {
            std::printf("open failed\n");
            return;
        }
        file.write(std::string(10000, 'X'));
        std::printf("commit=%d failure=%s\n", file.commit() ? 1 : 0, file.failure().c_str());
    });
    EXPECT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.output, "commit=0 failure=cannot write " + target.string() + ": File too large\n");
    EXPECT_EQ(readFile(target), "OLD");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.txt"});
}

TEST(CommittedFile, AFullDeviceNamesItsCause)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::string error;
    EXPECT_FALSE(tavix::writeFileWhole("/dev/full", "TEXT", error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// An output that is its own input is refused before anything is written.
TEST(CommittedFile, AnOutputThatIsTheInputIsRefused)
{
    TempDir dir;
    const fs::path input = dir.write("in.asm", "SOURCE");
    fs::create_symlink("in.asm", dir.path() / "alias.asm");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(tavix::refuseOutputOverInput("tool", input.string(), (dir.path() / "alias.asm").string()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is the input file"), std::string::npos);
    EXPECT_EQ(readFile(input), "SOURCE");
}

// SIGTERM, SIGINT and SIGHUP remove the live temporaries; the process still ends by the
// signal.
TEST(CommittedFile, AStoppedProcessLeavesNoTemporary)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempDir dir;
        const fs::path target = dir.write("out.txt", "OLD");
        const tavix::test::ChildResult child = tavix::test::runInChild([&] {
            CommittedFile file(target.string());
            if (file.open()) {
                file.write(std::string(100000, 'X'));
                ::raise(signal);
            }
            std::printf("not stopped\n");
        });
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
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::string path;
        const int fd = tavix::createTemporaryBeside(target.string(), path);
        std::printf("%s", fs::path(path).filename().c_str());
        std::fflush(stdout);
        ::_exit(fd >= 0 ? 0 : 1); // ends without removing it
    });
    ASSERT_EQ(child.status, 0);
    const std::string leftover = child.output;
    dir.write(".OTHER.SET.tavix-1-0", "not this data set's");
    dir.write(".DATA.SET.tavix-x-0", "no temporary name");
    CommittedFile live(target.string());
    ASSERT_TRUE(live.open());
    const std::set<std::string> before = namesIn(dir.path());
    ASSERT_EQ(before.count(leftover), 1u) << leftover;

    EXPECT_EQ(tavix::removeLeftoverTemporaries(target.string()), 1);
    std::set<std::string> expected = before;
    expected.erase(leftover);
    EXPECT_EQ(namesIn(dir.path()), expected);
    live.write("NEW");
    EXPECT_TRUE(live.commit()) << live.failure();
}

} // namespace
