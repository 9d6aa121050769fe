// A regular file extended in place: commit keeps the appended bytes, abandon and every
// end without commit (a killed process, a write over the file-size limit) leave the old
// bytes exactly; a live extender's journal is left alone, a stale one removed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "common/files/CommittedFile.h"
#include "common/files/ExtensionJournal.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::CommittedFile;
using tavix::test::readFile;
using tavix::test::TempDir;

constexpr const char* kJournal = ".DATA.SET.tavix-extension";
// More than the output's buffer: the appended bytes reach the file before the end.
const std::string kLarge(3 << 20, 'N');

std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Old bytes that are not all alike, so that a cut at the wrong place shows.
std::string oldBytes()
{
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        bytes += "RECORD " + std::to_string(i) + "\n";
    }
    return bytes;
}

bool openExtension(CommittedFile& file)
{
    return file.open(CommittedFile::Start::ExtendInPlace);
}

// A child that extends `target` by kLarge, flushed, and is then killed.
void extendAndGetKilled(const fs::path& target)
{
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        CommittedFile file(target.string());
        if (openExtension(file)) {
            file.write(kLarge);
            std::fflush(file.stream());
            ::raise(SIGKILL);
        }
        std::printf("%s\n", file.failure().c_str());
    });
    ASSERT_EQ(child.signal, SIGKILL) << child.output;
}

TEST(ExtendInPlace, CommitKeepsTheAppendedBytesAndAbandonCutsThemOff)
{
    const std::string old = oldBytes();
    const struct {
        const char* name;
        std::string appended;
        bool commit;
        std::string expected;
    } cases[] = {
        {"ThreeRecordsCommitted", "A\nB\nC\n", true, old + "A\nB\nC\n"},
        {"LargeCommitted", kLarge, true, old + kLarge},
        {"ThreeRecordsAbandoned", "A\nB\nC\n", false, old},
        {"LargeAbandoned", kLarge, false, old},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.write("DATA.SET", old);
        const fs::perms permissions = fs::status(target).permissions();
        {
            CommittedFile file(target.string());
            ASSERT_TRUE(openExtension(file)) << file.failure();
            EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"DATA.SET", kJournal}));
            file.write(c.appended);
            if (c.commit) {
                EXPECT_TRUE(file.commit()) << file.failure();
            }
        }
        EXPECT_TRUE(readFile(target) == c.expected) << fs::file_size(target) << " bytes";
        EXPECT_EQ(fs::status(target).permissions(), permissions);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
    }
}

// A target that is missing is made as a new output is; nothing is journalled.
TEST(ExtendInPlace, AMissingTargetStartsEmpty)
{
    TempDir dir;
    CommittedFile file((dir.path() / "DATA.SET").string());
    ASSERT_TRUE(openExtension(file)) << file.failure();
    file.write("NEW");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(readFile(dir.path() / "DATA.SET"), "NEW");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
}

// A killed extender leaves its journal; the next user cuts the file back to its old bytes
// and removes the journal, whether it recovers alone or opens the file to extend it.
TEST(ExtendInPlace, WhatAKilledExtenderAppendedIsCutOffByTheNextUser)
{
    const std::string old = oldBytes();
    for (const bool extendsAgain : {false, true}) {
        SCOPED_TRACE(extendsAgain ? "extended again" : "recovered");
        TempDir dir;
        const fs::path target = dir.write("DATA.SET", old);
        extendAndGetKilled(target);
        ASSERT_EQ(namesIn(dir.path()), (std::set<std::string>{"DATA.SET", kJournal}));
        ASSERT_EQ(fs::file_size(target), old.size() + kLarge.size());
        if (extendsAgain) {
            CommittedFile file(target.string());
            ASSERT_TRUE(openExtension(file)) << file.failure();
            file.write("AGAIN\n");
            ASSERT_TRUE(file.commit()) << file.failure();
            EXPECT_TRUE(readFile(target) == old + "AGAIN\n");
        } else {
            const tavix::UnfinishedExtension left = tavix::recoverExtension(target.string());
            EXPECT_EQ(left.oldLength, -1) << left.why;
            EXPECT_TRUE(readFile(target) == old) << fs::file_size(target) << " bytes";
        }
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
    }
}

// While a process extends the file, others find its old length and leave it alone; a
// second extension is refused.
TEST(ExtendInPlace, ALiveExtensionIsLeftAlone)
{
    TempDir dir;
    const std::string old = oldBytes();
    const fs::path target = dir.write("DATA.SET", old);
    CommittedFile file(target.string());
    ASSERT_TRUE(openExtension(file)) << file.failure();
    file.write(kLarge);
    std::fflush(file.stream());

    const tavix::UnfinishedExtension live = tavix::recoverExtension(target.string());
    EXPECT_EQ(live.oldLength, static_cast<long>(old.size()));
    EXPECT_EQ(live.why, "it is being extended by process " + std::to_string(::getpid()));
    EXPECT_EQ(fs::file_size(target), old.size() + kLarge.size());

    CommittedFile second(target.string());
    EXPECT_FALSE(openExtension(second));
    EXPECT_EQ(second.failure(),
              "cannot extend " + target.string() + ": it is being extended by process " + std::to_string(::getpid()));
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_TRUE(readFile(target) == old + kLarge) << fs::file_size(target) << " bytes";
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
}

// A journal whose file was replaced or removed since (a FIFO there is never opened to
// wait for a reader), or that names no length, is dropped; what is there stays as it is.
TEST(ExtendInPlace, AJournalThatDoesNotFitItsFileIsDropped)
{
    const std::string now = kLarge + kLarge;
    const struct {
        const char* name;
        std::function<void(TempDir&, const fs::path&)> afterKill;
        std::set<std::string> left;
    } cases[] = {
        {"Removed", [](TempDir&, const fs::path& target) { fs::remove(target); }, {}},
        {"Replaced", [&](TempDir& dir, const fs::path& target) { fs::rename(dir.write("NEW", now), target); },
         {"DATA.SET"}},
        {"Garbled",
         [&](TempDir& dir, const fs::path& target) {
             fs::rename(dir.write("NEW", now), target);
             dir.write(kJournal, "tavix extension\nlength twelve\n");
         },
         {"DATA.SET"}},
        {"NowAFifo",
         [](TempDir&, const fs::path& target) {
             fs::remove(target);
             ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
         },
         {"DATA.SET"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.write("DATA.SET", oldBytes());
        extendAndGetKilled(target);
        c.afterKill(dir, target);
        EXPECT_EQ(tavix::recoverExtension(target.string()).oldLength, -1);
        EXPECT_EQ(namesIn(dir.path()), c.left);
        EXPECT_TRUE(!fs::is_regular_file(target) || readFile(target) == now) << "the file now there is kept whole";
    }
}

// Passing the file-size limit fails the write with its cause; the old bytes stay.
TEST(ExtendInPlace, AWriteBeyondTheFileSizeLimitLeavesTheOldBytes)
{
    TempDir dir;
    const std::string old(3000, 'O');
    const fs::path target = dir.write("DATA.SET", old);
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CommittedFile file(target.string());
        if (!openExtension(file)) {
            std::printf("open failed: %s\n", file.failure().c_str());
            return;
        }
        file.write(std::string(10000, 'X'));
        std::printf("commit=%d failure=%s\n", file.commit() ? 1 : 0, file.failure().c_str());
    });
    EXPECT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.output, "commit=0 failure=cannot write " + target.string() + ": File too large\n");
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
}

} // namespace
