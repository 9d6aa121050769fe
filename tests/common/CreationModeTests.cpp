// The modes of what the data-set layer makes in a folder: a setgid folder its
// group may write gives its own, whatever the umask; any other folder leaves
// them to the umask.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/files/CommittedFile.h"
#include "common/files/CreationMode.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::test::TempDir;

std::string modeOf(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return "missing";
    }
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

// A folder's mode, the umask of the process, and what is made in the folder.
struct FolderCase {
    const char* name;
    mode_t folder;
    mode_t umask;
    const char* file;        // a file made there: lock file, data set, committed data set
    const char* subfolder;   // a folder made there, and each one made below it
    const char* userOutput;  // a tool's output committed there
};

const FolderCase folderCases[] = {
    {"SharedWithTheGroup", 02770, 022, "0660", "2770", "0644"},
    {"SharedReadableByAll", 02775, 077, "0664", "2775", "0600"},
    {"SharedWithTheGroupOnlyToRead", 02750, 022, "0644", "2755", "0644"},
    {"GroupWritableNotSetgid", 0770, 022, "0644", "0755", "0644"},
    {"Private", 0700, 077, "0600", "0700", "0600"},
    // A umask more open than the folder: bits it does not give are taken away.
    {"SharedWithTheGroupUmaskOpen", 02770, 000, "0660", "2770", "0666"},
    {"SharedWithTheGroupUmask002", 02770, 002, "0660", "2770", "0664"},
    {"SharedReadableByAllUmaskOpen", 02775, 000, "0664", "2775", "0666"},
    {"SharedReadableByAllUmask022", 02775, 022, "0664", "2775", "0644"},
    {"SharedWithTheGroupUmask077", 02770, 077, "0660", "2770", "0600"},
    // A sticky folder makes sticky folders.
    {"StickyUmaskOpen", 03770, 000, "0660", "3770", "0666"},
    {"StickyUmask002", 03770, 002, "0660", "3770", "0664"},
    {"StickyUmask022", 03770, 022, "0660", "3770", "0644"},
    {"StickyUmask077", 03770, 077, "0660", "3770", "0600"},
};

class MadeIn : public testing::TestWithParam<FolderCase> {};

TEST_P(MadeIn, TheFolderOrTheUmaskDecides)
{
    const FolderCase& c = GetParam();
    TempDir dir;
    const fs::path folder = dir.path() / "f";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
    const mode_t saved = ::umask(c.umask);

    const int fd = tavix::openMakingIn(tavix::FolderEntry((folder / "lock").string()), O_RDWR);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_EQ(tavix::makeFolder((folder / "pds").string()), 0);
    EXPECT_EQ(tavix::makeFolders((folder / "volumes/TAVIX1").string()), 0);
    tavix::CommittedFile member((folder / "pds/MEMBER").string(), tavix::CommittedFile::Writer::DataSetLayer);
    tavix::CommittedFile output((folder / "out.txt").string());
    for (tavix::CommittedFile* file : {&member, &output}) {
        EXPECT_TRUE(file->open()) << file->failure();
        EXPECT_TRUE(file->commit()) << file->failure();
    }
    ::umask(saved);

    EXPECT_EQ(modeOf(folder / "lock"), c.file);
    EXPECT_EQ(modeOf(folder / "pds/MEMBER"), c.file);
    for (const char* made : {"pds", "volumes", "volumes/TAVIX1"}) EXPECT_EQ(modeOf(folder / made), c.subfolder) << made;
    EXPECT_EQ(modeOf(folder / "out.txt"), c.userOutput);
}

INSTANTIATE_TEST_SUITE_P(Folders, MadeIn, testing::ValuesIn(folderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// makeFolders takes a folder that is there (also through a link) and refuses
// a file in the way; openMakingIn opens a file that is there, never a link.
TEST(MakingIn, WhatIsThereAlready)
{
    TempDir dir;
    const fs::path file = dir.write("file", "DATA");
    fs::create_directory(dir.path() / "there");
    fs::create_directory_symlink(dir.path() / "there", dir.path() / "link");
    fs::create_symlink(file, dir.path() / "to-file");
    EXPECT_EQ(tavix::makeFolders((dir.path() / "there").string()), 0);
    EXPECT_EQ(tavix::makeFolders((dir.path() / "link/").string()), 0);
    EXPECT_EQ(tavix::makeFolders(file.string()), ENOTDIR);
    EXPECT_EQ(tavix::makeFolders((file / "below").string()), ENOTDIR);
    EXPECT_EQ(tavix::makeFolder((dir.path() / "there").string()), EEXIST);

    const int fd = tavix::openMakingIn(tavix::FolderEntry(file.string()), O_RDONLY);
    ASSERT_GE(fd, 0);
    char read[4] = {};
    EXPECT_EQ(::read(fd, read, sizeof read), 4);
    ::close(fd);
    EXPECT_EQ(tavix::openMakingIn(tavix::FolderEntry((dir.path() / "to-file").string()), O_RDONLY), -1);
    EXPECT_EQ(errno, ELOOP);
}

} // namespace

namespace race {

constexpr int kRounds = 150;
constexpr uid_t kOutsider = 40003; // of no group of the folder's
constexpr gid_t kTeam = 40000;

// What an outsider, spinning while the names appear, got: a descriptor to write a file,
// a file made in a folder; and the modes a member found at each name.
struct Seen {
    int writable = 0;
    int madeIn = 0;
};

// A user outside the folder's group spins, trying to write each file and to make a file in
// each folder, until `done` holds a byte; its findings come back through `out`.
void outsider(const fs::path& folder, int done, int out)
{
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kOutsider, kOutsider, kOutsider) != 0 ||
        ::setresuid(kOutsider, kOutsider, kOutsider) != 0) {
        ::_exit(2);
    }
    Seen seen;
    char byte;
    while (::read(done, &byte, 1) != 1) {
        for (int i = 0; i < kRounds; ++i) {
            const std::string n = std::to_string(i);
            const int fd = ::open((folder / ("file" + n)).c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++seen.writable;
                ::close(fd);
            }
            const int made = ::open((folder / ("dir" + n) / "x").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (made >= 0) {
                ++seen.madeIn;
                ::close(made);
            }
        }
    }
    ::_exit(::write(out, &seen, sizeof seen) == sizeof seen ? 0 : 3);
}

} // namespace race

// A member at umask 000 makes files and folders in a 2775 folder while a user outside its
// group spins on their names and a member looks at their modes: the outsider never gets a
// descriptor to write a file nor makes anything in a folder, and the member finds each only
// with its final mode (never wider, never narrower).
TEST(MakingIn, NoOneFindsAFileOrFolderBeforeItHasItsMode)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to be another user";
    }
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path folder = dir.path() / "root";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, race::kTeam), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    int done[2];
    int out[2];
    ASSERT_EQ(::pipe2(done, O_NONBLOCK), 0);
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        race::outsider(folder, done[0], out[1]);
    }
    std::atomic<bool> making{true};
    std::set<std::string> modesSeen;
    std::thread member([&] {
        while (making) {
            for (int i = 0; i < race::kRounds; ++i) {
                for (const char* kind : {"file", "dir"}) {
                    const std::string mode = modeOf(folder / (kind + std::to_string(i)));
                    if (mode != "missing") {
                        modesSeen.insert(mode);
                    }
                }
            }
        }
    });
    const mode_t saved = ::umask(0);
    for (int i = 0; i < race::kRounds; ++i) {
        const std::string n = std::to_string(i);
        const int fd = tavix::openMakingIn(tavix::FolderEntry((folder / ("file" + n)).string()), O_RDWR);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        EXPECT_EQ(tavix::makeFolder((folder / ("dir" + n)).string()), 0);
    }
    ::umask(saved);
    making = false;
    member.join();
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    race::Seen seen;
    EXPECT_EQ(::read(out[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(seen.writable, 0);
    EXPECT_EQ(seen.madeIn, 0);
    EXPECT_EQ(modesSeen, (std::set<std::string>{"0664", "2775"}));
    for (int fd : {done[0], done[1], out[0], out[1]}) {
        ::close(fd);
    }
}
