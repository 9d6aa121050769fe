// Temporaries beside their targets: names that fit however long the target's name,
// removal on a stop signal however many are registered, and what dead writers left
// removed by the next writer.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/files/CommittedFile.h"
#include "common/files/TemporaryFiles.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::CommittedFile;
using tavix::test::namesIn;
using tavix::test::readFile;
using tavix::test::TempDir;

// A target's name up to the longest a file name may be; "é" makes sure a shortened name
// keeps whole characters.
class LongName : public testing::TestWithParam<std::size_t> {};

TEST_P(LongName, GetsATemporaryAndIsCommitted)
{
    TempDir dir;
    std::string name;
    while (name.size() < GetParam()) {
        name += name.size() % 3 == 1 && name.size() + 2 <= GetParam() ? "é" : "N";
    }
    const fs::path target = dir.path() / name;
    CommittedFile file(target.string());
    ASSERT_TRUE(file.open()) << file.failure();
    file.write("NEW");
    std::set<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    const std::string temporary = *names.begin();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_NE(temporary.find(".tavix-" + std::to_string(::getpid()) + "-"), std::string::npos) << temporary;
    EXPECT_EQ(temporary.rfind("." + name.substr(0, 60), 0), 0u) << temporary;
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(readFile(target), "NEW");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongName, testing::Values(1, 200, 226, 227, 232, 240, 255));

// A killed writer's temporary of a long name is recognised as its leftover.
TEST(TemporaryFiles, ALeftoverOfALongNameIsRemoved)
{
    TempDir dir;
    const fs::path target = dir.write(std::string(250, 'L'), "OLD");
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::string path;
        ::_exit(tavix::createTemporaryBeside(target.string(), path) >= 0 ? 0 : 1);
    });
    ASSERT_EQ(child.status, 0);
    ASSERT_EQ(namesIn(dir.path()).size(), 2u);
    EXPECT_EQ(tavix::removeLeftoverTemporaries(target.string()), 1);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{target.filename().string()});
}

// The temporary a writer of `target` left when it ended without removing it
// (killed): its name.
std::string deadWritersTemporary(const fs::path& target)
{
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::string path;
        const int fd = tavix::createTemporaryBeside(target.string(), path);
        std::printf("%s", fs::path(path).filename().c_str());
        std::fflush(stdout);
        ::_exit(fd >= 0 ? 0 : 1);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    return child.output;
}

// The next OPEN that writes a target, a rewrite or an extension, removes what
// dead writers left in its folder: the target's temporaries, and another
// target's that have one name. A twin (a second name of another target's file)
// goes only when its own target is written; a link, a folder or another name
// of the temporary form is no temporary.
class NextWriter : public testing::TestWithParam<CommittedFile::Start> {};

TEST_P(NextWriter, RemovesTheLeftoversOfDeadWriters)
{
    TempDir dir;
    const fs::path target = dir.write("DATA.SET", "OLD");
    const fs::path twinned = dir.write("TWIN.SET", "TWIN");
    const std::string own = deadWritersTemporary(target);
    const std::string other = deadWritersTemporary(dir.path() / "OTHER.SET");
    const std::string twin = deadWritersTemporary(twinned);
    fs::remove(dir.path() / twin);
    fs::create_hard_link(twinned, dir.path() / twin);
    const std::set<std::string> kept = {"DATA.SET", "TWIN.SET", twin, ".DATA.SET.tavix-x-0",
                                        ".DATA.SET.tavix-2147483647-1", ".DATA.SET.tavix-2147483647-2"};
    dir.write(".DATA.SET.tavix-x-0", "no temporary name");
    fs::create_symlink("DATA.SET", dir.path() / ".DATA.SET.tavix-2147483647-1");
    fs::create_directory(dir.path() / ".DATA.SET.tavix-2147483647-2");
    ASSERT_EQ(namesIn(dir.path()).size(), kept.size() + 2);

    CommittedFile file(target.string());
    ASSERT_TRUE(file.open(GetParam())) << file.failure();
    file.write("NEW");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(namesIn(dir.path()), kept);
    EXPECT_EQ(readFile(target), GetParam() == CommittedFile::Start::ExtendInPlace ? "OLDNEW" : "NEW");

    CommittedFile twinsTarget(twinned.string());
    ASSERT_TRUE(twinsTarget.open(GetParam())) << twinsTarget.failure();
    twinsTarget.abandon();
    std::set<std::string> left = kept;
    left.erase(twin);
    EXPECT_EQ(namesIn(dir.path()), left);
    EXPECT_EQ(readFile(twinned), "TWIN");
}

INSTANTIATE_TEST_SUITE_P(Starts, NextWriter,
                         testing::Values(CommittedFile::Start::Empty, CommittedFile::Start::ExtendInPlace),
                         [](const testing::TestParamInfo<CommittedFile::Start>& info) {
                             return info.param == CommittedFile::Start::Empty ? "Rewrite" : "Extension";
                         });

// A temporary of a process that still runs is kept, whoever writes its target;
// once the process has ended, the next writer removes it.
TEST(TemporaryFiles, ALiveWritersTemporaryIsKept)
{
    TempDir dir;
    const fs::path target = dir.write("DATA.SET", "OLD");
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(release[1]);
        std::string path;
        const bool made = tavix::createTemporaryBeside(target.string(), path) >= 0;
        const char said = made ? 'Y' : 'N';
        char go = 0;
        ::_exit(::write(ready[1], &said, 1) == 1 && ::read(release[0], &go, 1) >= 0 && made ? 0 : 1);
    }
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, 'Y');
    const std::set<std::string> live = namesIn(dir.path());
    ASSERT_EQ(live.size(), 2u);

    CommittedFile file(target.string());
    ASSERT_TRUE(file.open()) << file.failure();
    file.write("NEW");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(namesIn(dir.path()), live);

    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_EQ(status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(release[0]);
    const tavix::test::ChildResult next = tavix::test::runInChild([&] {
        CommittedFile again(target.string());
        std::printf("%s", again.open() && again.commit() ? "" : again.failure().c_str());
    });
    EXPECT_EQ(next.output, "");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
}

// No fixed table decides what a stop signal removes.
TEST(TemporaryFiles, AStopSignalRemovesEveryRegisteredTemporary)
{
    constexpr int outputs = 300;
    TempDir dir;
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::vector<std::unique_ptr<CommittedFile>> files;
        for (int n = 0; n < outputs; ++n) {
            files.push_back(std::make_unique<CommittedFile>((dir.path() / ("out" + std::to_string(n))).string()));
            if (!files.back()->open()) {
                std::printf("%s\n", files.back()->failure().c_str());
                return;
            }
        }
        std::printf("%zu\n", namesIn(dir.path()).size());
        std::fflush(stdout);
        ::raise(SIGTERM);
        std::printf("not stopped\n");
    });
    EXPECT_EQ(child.signal, SIGTERM) << child.output;
    EXPECT_EQ(child.output, std::to_string(outputs) + "\n");
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

} // namespace
