// Temporaries beside their targets: names that fit however long the target's name,
// removal on a stop signal however many are registered, and what dead writers left
// removed by the next writer, only when it proves itself such a temporary.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
// (killed): its name. `made` is done with it first (its descriptor and path).
std::string deadWritersTemporary(const fs::path& target,
                                 const std::function<void(int fd, const std::string& path)>& made = {})
{
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::string path;
        const int fd = tavix::createTemporaryBeside(target.string(), path);
        if (fd >= 0 && made) {
            made(fd, path);
        }
        std::printf("%s", fs::path(path).filename().c_str());
        std::fflush(stdout);
        ::_exit(fd >= 0 ? 0 : 1);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    return child.output;
}

// A file made as bookgen makes its scratch files, by a writer that ended without removing
// it: `target` holding `content`, a hard link of the writer's temporary, its twin. The
// twin's name.
std::string deadWritersTwin(const fs::path& target, const std::string& content)
{
    return deadWritersTemporary(target, [&](int fd, const std::string& path) {
        if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
            ::link(path.c_str(), target.c_str()) != 0) {
            ::_exit(1);
        }
    });
}

// The mark a temporary carries, as the test puts it on other files.
constexpr const char* kMark = "user.tavix.temporary";

std::string markOf(const fs::path& file)
{
    char mark[512];
    const ssize_t length = ::getxattr(file.c_str(), kMark, mark, sizeof mark);
    return length < 0 ? "" : std::string(mark, static_cast<std::size_t>(length));
}

// The next OPEN that writes a target, a rewrite or an extension, removes what
// dead writers left in its folder: the target's temporaries, and another
// target's that have one name. A twin (a second name of another target's file)
// goes only when its own target is written, and only when it is one: a file of the
// user's linked under a temporary's name stays; a link, a folder or another name
// of the temporary form is no temporary.
class NextWriter : public testing::TestWithParam<CommittedFile::Start> {};

TEST_P(NextWriter, RemovesTheLeftoversOfDeadWriters)
{
    TempDir dir;
    const fs::path target = dir.write("DATA.SET", "OLD");
    const fs::path twinned = dir.path() / "TWIN.SET";
    const std::string own = deadWritersTemporary(target);
    const std::string other = deadWritersTemporary(dir.path() / "OTHER.SET");
    const std::string twin = deadWritersTwin(twinned, "TWIN");
    const fs::path users = dir.write("USER.SET", "USER");
    const std::string usersLink = deadWritersTemporary(users);
    fs::remove(dir.path() / usersLink);
    fs::create_hard_link(users, dir.path() / usersLink);
    const std::set<std::string> kept = {"DATA.SET", "TWIN.SET", twin, "USER.SET", usersLink, ".DATA.SET.tavix-x-0",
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

    std::set<std::string> left = kept;
    for (const fs::path& written : {twinned, users}) {
        CommittedFile rewrite(written.string());
        ASSERT_TRUE(rewrite.open(GetParam())) << rewrite.failure();
        rewrite.abandon();
    }
    left.erase(twin);
    EXPECT_EQ(namesIn(dir.path()), left);
    EXPECT_EQ(readFile(twinned), "TWIN");
    EXPECT_EQ(readFile(users), "USER");
}

INSTANTIATE_TEST_SUITE_P(Starts, NextWriter,
                         testing::Values(CommittedFile::Start::Empty, CommittedFile::Start::ExtendInPlace),
                         [](const testing::TestParamInfo<CommittedFile::Start>& info) {
                             return info.param == CommittedFile::Start::Empty ? "Rewrite" : "Extension";
                         });

// What the next writer finds in its folder under a name of the temporary form, made from a
// real dead writer's temporary; only the temporary as it was left proves itself one.
struct FoundCase {
    const char* name;
    // Makes the file found in `dir` from the leftover `leftover`: its name.
    std::function<std::string(const fs::path& dir, const std::string& leftover)> make;
    bool removed;
    bool needsRoot = false; // to give a file to another user
};

const FoundCase foundCases[] = {
    {"TheLeftoverAsItWasLeft", [](const fs::path&, const std::string& leftover) { return leftover; }, true},
    {"AUsersFileOfThatName",
     [](const fs::path& dir, const std::string&) {
         std::ofstream(dir / ".notes.tavix-2147483647-1") << "USER";
         return std::string(".notes.tavix-2147483647-1");
     },
     false},
    {"AUsersFileWithTheMarkOfAnotherFile",
     [](const fs::path& dir, const std::string& leftover) {
         std::ofstream(dir / ".plan.tavix-2147483647-1") << "USER";
         const std::string mark = markOf(dir / leftover);
         EXPECT_EQ(::setxattr((dir / ".plan.tavix-2147483647-1").c_str(), kMark, mark.data(), mark.size(), 0), 0);
         return std::string(".plan.tavix-2147483647-1");
     },
     false},
    {"TheLeftoverUnderAnotherName",
     [](const fs::path& dir, const std::string& leftover) {
         fs::rename(dir / leftover, dir / ".DATA.SET.tavix-2147483647-7");
         return std::string(".DATA.SET.tavix-2147483647-7");
     },
     false},
    {"TheLeftoverWithoutItsMark",
     [](const fs::path& dir, const std::string& leftover) {
         EXPECT_EQ(::removexattr((dir / leftover).c_str(), kMark), 0);
         return leftover;
     },
     false},
    {"TheLeftoverOfAnotherUser",
     [](const fs::path& dir, const std::string& leftover) {
         EXPECT_EQ(::chown((dir / leftover).c_str(), 65534, 65534), 0);
         return leftover;
     },
     false, true},
};

void PrintTo(const FoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class Found : public testing::TestWithParam<FoundCase> {};

TEST_P(Found, IsRemovedOnlyWhenItIsADeadWritersTemporary)
{
    if (GetParam().needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "only root gives a file to another user";
    }
    TempDir dir;
    const fs::path target = dir.write("DATA.SET", "OLD");
    const std::string leftover = deadWritersTemporary(target, [](int fd, const std::string&) {
        if (::write(fd, "HALF", 4) != 4) {
            ::_exit(1);
        }
    });
    ASSERT_FALSE(markOf(dir.path() / leftover).empty()) << "the temporary carries its mark";
    const std::string found = GetParam().make(dir.path(), leftover);
    const std::string content = readFile(dir.path() / found);

    const tavix::test::ChildResult next = tavix::test::runInChild(
        [&] { std::printf("%d", tavix::removeLeftoverTemporaries(target.string())); });
    EXPECT_EQ(namesIn(dir.path()).count(found), GetParam().removed ? 0u : 1u) << next.output;
    if (!GetParam().removed) {
        EXPECT_EQ(readFile(dir.path() / found), content);
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, Found, testing::ValuesIn(foundCases),
                         [](const testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.name); });

// An output carries the mark while it is a temporary and loses it when committed: put back
// under its temporary's name once its writer has ended, it is kept.
TEST(TemporaryFiles, ACommittedOutputNeverPassesForATemporary)
{
    TempDir dir;
    const fs::path target = dir.path() / "out.txt";
    const tavix::test::ChildResult writer = tavix::test::runInChild([&] {
        CommittedFile file(target.string());
        if (!file.open()) {
            std::printf("%s", file.failure().c_str());
            return;
        }
        file.write("NEW");
        const std::string temporary = *namesIn(dir.path()).begin();
        const bool marked = !markOf(dir.path() / temporary).empty();
        if (file.commit()) {
            std::printf("%s%s", marked ? "" : "unmarked ", temporary.c_str());
        }
    });
    ASSERT_EQ(writer.output.rfind(".out.txt.tavix-", 0), 0u) << writer.output;
    EXPECT_EQ(markOf(target), "");
    fs::rename(target, dir.path() / writer.output);

    const tavix::test::ChildResult next = tavix::test::runInChild(
        [&] { std::printf("%d", tavix::removeLeftoverTemporaries(target.string())); });
    EXPECT_EQ(next.output, "0");
    EXPECT_EQ(readFile(dir.path() / writer.output), "NEW");
}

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
