// A regular file extended in place: commit keeps the appended bytes, abandon and every
// end without commit (a killed process, a write over the file-size limit) leave the old
// bytes exactly. The record on the file gives every name of it the old length while the
// extender lives; what a dead one left is cut back only when the file is provably as it
// was left, else kept whole and named. A file system without extended attributes extends
// a copy, or in place when a store for the record is given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "common/files/CommittedFile.h"
#include "common/files/ContentHash.h"
#include "common/files/Extension.h"
#include "support/ChildProcess.h"
#include "support/ExtensionRecordOn.h"
#include "support/RamfsMount.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::CommittedFile;
using tavix::test::extensionRecordOn;
using tavix::test::namesIn;
using tavix::test::putExtensionRecord;
using tavix::test::putExtensionRecordText;
using tavix::test::readFile;
using tavix::test::TempDir;

// More than the output's buffer: the appended bytes reach the file before the end.
const std::string kLarge(3 << 20, 'N');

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

// In a child: openExtension, or false when it fails, which is said.
bool openedInChild(CommittedFile& file)
{
    if (openExtension(file)) {
        return true;
    }
    std::printf("open failed: %s\n", file.failure().c_str());
    return false;
}

void append(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// A child that extends `target` by kLarge, flushed, and is then killed.
void extendAndGetKilled(const fs::path& target)
{
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        CommittedFile file(target.string());
        if (openedInChild(file)) {
            file.write(kLarge);
            std::fflush(file.stream());
            ::raise(SIGKILL);
        }
    });
    ASSERT_EQ(child.signal, SIGKILL) << child.output;
}

// What recoverExtension(`path`) returns in a child, and what the child said.
struct Recovered {
    long oldLength = -2;
    std::string why;
    std::string said;
    int signal = 0; // that ended the child
};
Recovered recoveredInChild(const fs::path& path)
{
    char name[] = "/tmp/tavix-recovered-XXXXXX";
    const int fd = ::mkstemp(name);
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        const tavix::UnfinishedExtension left = tavix::recoverExtension(path.string());
        std::ofstream(name) << left.oldLength << "\n" << left.why;
    });
    ::close(fd);
    Recovered recovered;
    std::ifstream in(name);
    in >> recovered.oldLength;
    in.ignore();
    std::getline(in, recovered.why);
    ::unlink(name);
    recovered.said = child.output;
    recovered.signal = child.signal;
    return recovered;
}

// The hash that proves a write under way is the extender's: the same bytes hash alike
// however they are cut into pieces (the writer hashes a buffer, recovery what it reads
// back in chunks), and other bytes, or more of them, hash otherwise.
TEST(ContentHash, TheSameBytesHashAlikeHoweverTheyAreCut)
{
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        bytes += static_cast<char>(i * 7 % 251);
    }
    const std::uint64_t whole = tavix::contentHash(bytes.data(), bytes.size());
    for (const std::size_t piece : {1, 3, 7, 8, 9, 8195}) {
        SCOPED_TRACE(piece);
        tavix::ContentHash hash;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            hash.add(bytes.data() + at, std::min(piece, bytes.size() - at));
        }
        EXPECT_EQ(hash.value(), whole);
    }
    std::string changed = bytes;
    changed[12345] ^= 1;
    EXPECT_NE(tavix::contentHash(changed.data(), changed.size()), whole);
    const std::string longer = bytes + '\0';
    EXPECT_NE(tavix::contentHash(longer.data(), longer.size()), whole);
    EXPECT_NE(tavix::contentHash(bytes.data(), bytes.size() - 1), whole);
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
            EXPECT_NE(extensionRecordOn(target), "");
            EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"}) << "nothing is made beside it";
            file.write(c.appended);
            if (c.commit) {
                EXPECT_TRUE(file.commit()) << file.failure();
            }
        }
        EXPECT_TRUE(readFile(target) == c.expected) << fs::file_size(target) << " bytes";
        EXPECT_EQ(fs::status(target).permissions(), permissions);
        EXPECT_EQ(extensionRecordOn(target), "");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
    }
}

// A target that is missing is made as a new output is; no record is made.
TEST(ExtendInPlace, AMissingTargetStartsEmpty)
{
    TempDir dir;
    CommittedFile file((dir.path() / "DATA.SET").string());
    ASSERT_TRUE(openExtension(file)) << file.failure();
    file.write("NEW");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(readFile(dir.path() / "DATA.SET"), "NEW");
    EXPECT_EQ(extensionRecordOn(dir.path() / "DATA.SET"), "");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
}

// A killed extender leaves its record on the file; the next user, through any name of the
// file, cuts it back to its old bytes and removes the record, whether it recovers alone or
// opens the file to extend it.
TEST(ExtendInPlace, WhatAKilledExtenderAppendedIsCutOffByTheNextUserOfAnyName)
{
    const std::string old = oldBytes();
    for (const bool extendsAgain : {false, true}) {
        for (const char* name : {"DATA.SET", "OTHER.NAME"}) {
            SCOPED_TRACE(std::string(extendsAgain ? "extended again as " : "recovered as ") + name);
            TempDir dir;
            const fs::path target = dir.write("DATA.SET", old);
            fs::create_hard_link(target, dir.path() / "OTHER.NAME");
            extendAndGetKilled(target);
            ASSERT_NE(extensionRecordOn(dir.path() / "OTHER.NAME"), "");
            ASSERT_EQ(fs::file_size(target), old.size() + kLarge.size());
            const fs::path user = dir.path() / name;
            if (extendsAgain) {
                CommittedFile file(user.string());
                ASSERT_TRUE(openExtension(file)) << file.failure();
                file.write("AGAIN\n");
                ASSERT_TRUE(file.commit()) << file.failure();
                EXPECT_TRUE(readFile(target) == old + "AGAIN\n") << fs::file_size(target) << " bytes";
            } else {
                const Recovered left = recoveredInChild(user);
                EXPECT_EQ(left.oldLength, -1) << left.why;
                EXPECT_EQ(left.said, "");
                EXPECT_TRUE(readFile(target) == old) << fs::file_size(target) << " bytes";
            }
            EXPECT_EQ(extensionRecordOn(target), "");
            EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"DATA.SET", "OTHER.NAME"}));
        }
    }
}

// While a process extends the file, every name of it gives others its old length and they
// leave it alone; a second extension is refused.
TEST(ExtendInPlace, ALiveExtensionIsLeftAlone)
{
    TempDir dir;
    const std::string old = oldBytes();
    const fs::path target = dir.write("DATA.SET", old);
    fs::create_hard_link(target, dir.path() / "OTHER.NAME");
    CommittedFile file(target.string());
    ASSERT_TRUE(openExtension(file)) << file.failure();
    file.write(kLarge);
    std::fflush(file.stream());

    const std::string extended = "it is being extended by process " + std::to_string(::getpid());
    for (const char* name : {"DATA.SET", "OTHER.NAME"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir.path() / name;
        const tavix::UnfinishedExtension live = tavix::recoverExtension(path.string());
        EXPECT_EQ(live.oldLength, static_cast<long>(old.size()));
        EXPECT_EQ(live.why, extended);
        EXPECT_EQ(fs::file_size(target), old.size() + kLarge.size());
        CommittedFile second(path.string());
        EXPECT_FALSE(openExtension(second));
        EXPECT_EQ(second.failure(), "cannot extend " + path.string() + ": " + extended);
    }
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_TRUE(readFile(target) == old + kLarge) << fs::file_size(target) << " bytes";
    EXPECT_EQ(extensionRecordOn(target), "");
}

// A read lock, which any reader may take, is never taken for a live extender: the
// extension it keeps from beginning is refused naming it, a reader keeps to the old
// length meanwhile, and once it goes the extension undoes the dead one and goes ahead.
TEST(ExtendInPlace, AReadersLockIsNamedNeverTakenForAnExtender)
{
    TempDir dir;
    const std::string old = oldBytes();
    const fs::path target = dir.write("DATA.SET", old);
    extendAndGetKilled(target);
    const int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET; // the whole file, as far as it may ever grow
    ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &lock), 0);

    CommittedFile refused(target.string());
    EXPECT_FALSE(openExtension(refused));
    EXPECT_EQ(refused.failure(), "cannot extend " + target.string() + ": a read lock that another process holds on " +
                                     target.string() + " keeps it from being extended");
    const Recovered left = recoveredInChild(target);
    EXPECT_EQ(left.oldLength, static_cast<long>(old.size()));
    EXPECT_EQ(left.why, "a read lock that another process holds on " + target.string() +
                            " keeps its unfinished extension from being undone");
    EXPECT_EQ(fs::file_size(target), old.size() + kLarge.size());

    ::close(reader);
    CommittedFile file(target.string());
    ASSERT_TRUE(openExtension(file)) << file.failure();
    file.write("AGAIN\n");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_TRUE(readFile(target) == old + "AGAIN\n") << fs::file_size(target) << " bytes";
}

// What a dead extender left is cut back only when the file is provably as it left it:
// before the write under way, or grown by a start of the bytes of that write that ends
// where the kernel may cut a write (where a page ends) or where they end. A file changed
// since (also one of the size before that write but of a later time: rewritten in place)
// keeps every byte, and the next user names it; the record goes.
TEST(ExtendInPlace, OnlyAFileAsItsDeadExtenderLeftItIsCutBack)
{
    const std::string old = oldBytes();
    const std::string earlier = "EARLIER WRITES\n";
    std::string pending;
    for (int i = 0; pending.size() < 262144; ++i) {
        pending += "PENDING " + std::to_string(i) + "\n";
    }
    pending.resize(262144);
    // The pending bytes up to the end of the page that is `pages` pages after the one they start in.
    const auto toPageEnd = [&](std::size_t pages) {
        const std::size_t start = old.size() + earlier.size();
        return pending.substr(0, (start / 4096 + 1 + pages) * 4096 - start);
    };
    std::string rewritten;
    for (int i = 1; rewritten.size() < earlier.size() + pending.size() / 2; ++i) {
        rewritten += std::to_string(i) + "\n";
    }
    const std::string changed = " was changed after an extension by process 2147483647 ended unfinished: "
                                "it is kept whole";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> afterKill;
        bool cutBack;
        std::string said;
    } cases[] = {
        {"KilledBeforeItsWrite", [](const fs::path&) {}, true, ""},
        {"KilledAfterItsWrite", [&](const fs::path& file) { append(file, pending); }, true, ""},
        {"KilledInItsWriteWhereItsFirstPageEnds", [&](const fs::path& file) { append(file, toPageEnd(0)); }, true, ""},
        {"KilledInItsWriteWhereAPageEnds", [&](const fs::path& file) { append(file, toPageEnd(31)); }, true, ""},
        {"OfItsSizeBeforeItsWriteButOfALaterTime",
         [&](const fs::path& file) {
             const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
         },
         false, changed},

        {"GrownByItsBytesToInsideAPage",
         [&](const fs::path& file) { append(file, toPageEnd(31).substr(0, toPageEnd(31).size() - 100)); }, false,
         changed},
        {"GrownByOtherBytesToWhereAPageEnds",
         [&](const fs::path& file) { append(file, std::string(toPageEnd(3).size(), 'Q')); }, false, changed},
        {"GrownByItsBytesWithOneChangedToWhereAPageEnds",
         [&](const fs::path& file) {
             std::string bytes = toPageEnd(3);
             bytes[bytes.size() - 1000] ^= 1;
             append(file, bytes);
         },
         false, changed},
        {"RewrittenInsideTheWindowOfItsWrite",
         [&](const fs::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << old << rewritten; },
         false, changed},
        {"OtherBytesOfTheSizeOfItsWrite", [&](const fs::path& file) { append(file, std::string(262144, 'Q')); },
         false, changed},
        {"AppendedToByAnotherAfterItsWrite",
         [&](const fs::path& file) { append(file, pending + "IMPORTANT\n"); }, false, changed},
        {"ItsRecordGarbled", [](const fs::path& file) { putExtensionRecordText(file, "tavix extension\nlength twelve\n"); },
         false, " cannot be read: it is kept whole"},
        {"ItsRecordEmptied", [](const fs::path& file) { putExtensionRecordText(file, ""); }, false,
         " cannot be read: it is kept whole"},
        {"ItsRecordAHashShort",
         [](const fs::path& file) {
             const std::string text = extensionRecordOn(file);
             putExtensionRecordText(file, text.substr(0, text.rfind(' ')) + "\n");
         },
         false, " cannot be read: it is kept whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.write("DATA.SET", old + earlier);
        putExtensionRecord(target, static_cast<long long>(old.size()), pending);
        c.afterKill(target);
        const std::string before = readFile(target);
        const Recovered left = recoveredInChild(target);
        EXPECT_EQ(left.oldLength, -1) << left.why;
        EXPECT_TRUE(readFile(target) == (c.cutBack ? old : before)) << fs::file_size(target) << " bytes";
        if (c.said.empty()) {
            EXPECT_EQ(left.said, "");
        } else {
            EXPECT_NE(left.said.find("TAVIX: "), std::string::npos) << left.said;
            EXPECT_NE(left.said.find(target.string()), std::string::npos) << left.said;
            EXPECT_NE(left.said.find(c.said), std::string::npos) << left.said;
        }
        EXPECT_EQ(extensionRecordOn(target), "");
    }
}

// Whoever may write a file may write its record: one that is not whole, holds a number out
// of range or whose numbers overflow when added, or a hash too many or too few, proves
// nothing. Its next user, a reader (one kept from undoing by a read lock too) or an
// extender, keeps the file whole, names it, and goes on; a record of the file's size and a
// later time than the file's is read, and names the file as changed.
TEST(ExtendInPlace, ARecordWhoseNumbersAreOutOfRangeKeepsTheFileWholeAndNamed)
{
    const std::string old = oldBytes();
    const std::string now = old + "EARLIER WRITES\n";
    const long long room = static_cast<long long>(tavix::kMaxPendingPieces) * tavix::kExtensionPieceBytes -
                           static_cast<long long>(now.size()) % tavix::kExtensionPieceBytes;
    // The fields of a record, "{length}", "{size}" and "{mtime}" standing for what the file
    // holds: an old length and its size and time now (as a record that would cut it back).
    struct Forged {
        const char* name;
        std::string length = "{length}";
        std::string owner = "2147483647";
        std::string size = "{size}";
        std::string mtime = "{mtime}";
        std::string pending = "0";
        int hashes = 0;
        std::string hash = "0123456789abcdef";
        std::string tail = "";
        bool readable = false; // the file is then named as changed
    };
    const std::string largest = std::to_string(LLONG_MAX);
    const Forged cases[] = {
        {.name = "SizeOfTheLargestOffsetPendingTwoWithAHundredAndTenHashes", .size = largest, .pending = "2",
         .hashes = 110},
        {.name = "SizeOfTheLargestOffset", .size = largest},
        {.name = "SizeWhoseWriteEndsPastTheLargestOffset", .size = std::to_string(tavix::kMaxRecordedSize + 1),
         .pending = "1", .hashes = 1},
        {.name = "SizeBeyondAnyNumber", .size = "9223372036854775808"},
        {.name = "SizeNegative", .size = "-2"},
        {.name = "SizeWithAPlus", .size = "+{size}"},
        {.name = "LengthNegative", .length = "-1"},
        {.name = "LengthBeyondTheSize", .length = "{size}1"},
        {.name = "LengthAndSizeOfTheLargestOffset", .length = largest, .size = largest},
        {.name = "OwnerNegative", .owner = "-5"},
        {.name = "OwnerBeyondAnyProcess", .owner = "99999999999"},
        {.name = "MtimeBeyondAnyNumber", .mtime = "99999999999999999999"},
        {.name = "PendingNegative", .pending = "-1"},
        {.name = "PendingBeyondTheRoomOfAWrite", .pending = std::to_string(room + 1), .hashes = 66},
        {.name = "PendingAPiecePastTheRoomWithAHashForEachPieceItHolds", .pending = std::to_string(room + 1),
         .hashes = static_cast<int>(tavix::kMaxPendingPieces)},
        {.name = "PendingOfTheLargestOffset", .pending = largest, .hashes = 66},
        {.name = "PendingThoughChangedDuringTheExtension", .size = "-1", .pending = "1", .hashes = 1},
        {.name = "AHashTooMany", .pending = "1", .hashes = 2},
        {.name = "AHashTooFew", .pending = "5000", .hashes = 1},
        {.name = "AHashOfFifteenDigits", .pending = "1", .hashes = 1, .hash = "0123456789abcde"},
        {.name = "AHashThatIsNoNumber", .pending = "1", .hashes = 1, .hash = "0123456789abcdeg"},
        {.name = "BytesAfterItsEnd", .tail = "pending 0\n"},
        {.name = "MtimeOfTheLargestNumber", .mtime = largest, .readable = true},
    };
    // Each user of the file: a reader that may write it; one that a read lock keeps from
    // undoing and a next extender, with the first record and the last (their parse is the
    // reader's).
    enum class User { Reader, LockedOutReader, Extender };
    for (const User user : {User::Reader, User::LockedOutReader, User::Extender}) {
        for (const Forged& c : cases) {
            if (user != User::Reader && &c != &cases[0] && &c != &std::end(cases)[-1]) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(user)));
            TempDir dir;
            const fs::path target = dir.write("DATA.SET", now);
            struct stat info {};
            ASSERT_EQ(::stat(target.c_str(), &info), 0);
            const auto filled = [&](std::string field) {
                for (const auto& [name, value] :
                     {std::pair<std::string, std::string>{"{length}", std::to_string(old.size())},
                      {"{size}", std::to_string(info.st_size)},
                      {"{mtime}", std::to_string(info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec)}}) {
                    if (const std::size_t at = field.find(name); at != std::string::npos) {
                        field.replace(at, name.size(), value);
                    }
                }
                return field;
            };
            std::string text = "tavix extension\nlength " + filled(c.length) + "\nowner " + c.owner + "\nsize " +
                               filled(c.size) + "\nmtime " + filled(c.mtime) + "\npending " + c.pending + "\nhashes";
            for (int hash = 0; hash < c.hashes; ++hash) {
                text += " " + c.hash;
            }
            text += "\n" + c.tail;
            putExtensionRecordText(target, text);
            ASSERT_EQ(::stat(target.c_str(), &info), 0);
            std::string said;
            if (user == User::Extender) {
                const tavix::test::ChildResult child = tavix::test::runInChild([&] {
                    CommittedFile file(target.string());
                    if (openedInChild(file)) {
                        file.write("AGAIN\n");
                        std::printf("commit=%d\n", file.commit() ? 1 : 0);
                    }
                });
                EXPECT_EQ(child.signal, 0) << child.output;
                EXPECT_NE(child.output.find("commit=1"), std::string::npos) << child.output;
                EXPECT_TRUE(readFile(target) == now + "AGAIN\n") << fs::file_size(target) << " bytes";
                said = child.output;
            } else {
                const int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(reader, 0);
                struct flock lock {};
                lock.l_type = F_RDLCK;
                lock.l_whence = SEEK_SET;
                ASSERT_EQ(user == User::Reader || ::fcntl(reader, F_OFD_SETLK, &lock) == 0, true);
                const Recovered left = recoveredInChild(target);
                ::close(reader);
                EXPECT_EQ(left.signal, 0) << left.said;
                EXPECT_EQ(left.oldLength, -1) << left.why;
                EXPECT_TRUE(readFile(target) == now) << fs::file_size(target) << " bytes";
                EXPECT_EQ(extensionRecordOn(target), user == User::Reader ? "" : text);
                said = left.said;
            }
            const std::string named =
                c.readable ? target.string() + " was changed after an extension by process 2147483647 ended "
                                               "unfinished: it is kept whole"
                           : "the extension record of " + target.string() + " cannot be read: it is kept whole";
            EXPECT_NE(said.find("TAVIX: " + named), std::string::npos) << said;
        }
    }
}

// A record goes with its file: a file replaced since has none, and whatever is at the
// name now is left as it is (a FIFO is never opened to wait for a writer).
TEST(ExtendInPlace, AFileReplacedSinceAKilledExtensionIsLeftAsItIs)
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
        if (!openedInChild(file)) {
            return;
        }
        file.write(std::string(10000, 'X'));
        std::printf("commit=%d failure=%s\n", file.commit() ? 1 : 0, file.failure().c_str());
    });
    EXPECT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.output, "commit=0 failure=cannot write " + target.string() + ": File too large\n");
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(extensionRecordOn(target), "");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
}

// A file so near the largest file offset that its extension's record could not describe
// a write (sparse files on a tmpfs, which holds any offset) is refused at the start as
// File too large, as the kernel would refuse the write; one just below that bound takes
// what one record describes, then refuses the rest alike, its old bytes kept and no
// record left. Never a write past the record's bounds, nor a record its reader refuses.
TEST(ExtendInPlace, AnExtensionNearTheLargestFileOffsetIsFileTooLarge)
{
    char folder[] = "/dev/shm/tavix-test-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        GTEST_SKIP() << "needs a tmpfs at /dev/shm";
    }
    const fs::path target = fs::path(folder) / "DATA.SET";
    const struct {
        long long below; // the file's size, below the largest offset by
        bool begins;
    } cases[] = {
        {100, false},
        {4097, false},
        {4095, false},
        {LLONG_MAX - tavix::kMaxRecordedSize + 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        const long long size = LLONG_MAX - c.below;
        {
            std::ofstream(target, std::ios::trunc);
        }
        ASSERT_EQ(::truncate(target.c_str(), size), 0) << std::strerror(errno);
        const tavix::test::ChildResult child = tavix::test::runInChild([&] {
            CommittedFile file(target.string());
            if (!openExtension(file)) {
                std::printf("open failed: %s\n", file.failure().c_str());
                return;
            }
            std::printf("record %s\n", tavix::parseExtensionRecord(extensionRecordOn(target)) ? "read" : "refused");
            file.write(kLarge);
            std::printf("commit=%d failure=%s\n", file.commit() ? 1 : 0, file.failure().c_str());
        });
        EXPECT_EQ(child.signal, 0) << child.output;
        EXPECT_EQ(child.output, c.begins ? "record read\ncommit=0 failure=cannot write " + target.string() +
                                                 ": File too large\n"
                                           : "open failed: cannot extend " + target.string() + ": File too large\n");
        EXPECT_EQ(fs::file_size(target), static_cast<std::uintmax_t>(size));
        EXPECT_EQ(extensionRecordOn(target), "");
    }
    fs::remove_all(folder);
}

// The rollback applies the same rule, abandoned or cut at once by a stop signal's
// handler: what another process appended during the extension, after this one's last
// write or between two of them, is never cut away, the file is kept whole and named; a
// file as this process left it is cut back.
TEST(ExtendInPlace, TheRollbackKeepsWhatAnotherProcessAppended)
{
    const std::string old = oldBytes();
    const std::string kept = " was changed by another process while this one extended it: it is kept whole\n";
    enum class Other { None, AfterTheLastWrite, BetweenTwoWrites };
    for (const bool atOnce : {false, true}) {
        for (const Other other : {Other::None, Other::AfterTheLastWrite, Other::BetweenTwoWrites}) {
            SCOPED_TRACE(std::string(atOnce ? "cut at once, " : "abandoned, ") + std::to_string(static_cast<int>(other)));
            TempDir dir;
            const fs::path target = dir.write("DATA.SET", old);
            const tavix::test::ChildResult child = tavix::test::runInChild([&] {
                CommittedFile file(target.string());
                if (!openedInChild(file)) {
                    return;
                }
                for (const bool first : {true, false}) {
                    file.write(kLarge);
                    std::fflush(file.stream());
                    if (first == (other == Other::BetweenTwoWrites) && other != Other::None) {
                        append(target, "IMPORTANT\n");
                    }
                }
                if (atOnce) {
                    tavix::cutBackActiveExtensions();
                    ::_exit(0);
                }
                file.abandon();
            });
            EXPECT_EQ(child.status, 0) << child.output;
            const std::string expected = other == Other::None              ? old
                                         : other == Other::BetweenTwoWrites ? old + kLarge + "IMPORTANT\n" + kLarge
                                                                            : old + kLarge + kLarge + "IMPORTANT\n";
            EXPECT_EQ(child.output, other == Other::None ? "" : "TAVIX: " + target.string() + kept);
            EXPECT_TRUE(readFile(target) == expected) << fs::file_size(target) << " bytes";
            EXPECT_EQ(extensionRecordOn(target), "");
        }
    }
}

// Nothing of the record is mapped into memory: the file truncated under the extender, or
// its record removed or garbled by the file's owner, never kills it; a record its next
// write restores is believed, one left garbled keeps the file whole and is named.
TEST(ExtendInPlace, ATamperedFileOrRecordNeverKillsTheExtender)
{
    const std::string old = oldBytes();
    const struct {
        const char* name;
        std::function<void(const fs::path&)> tamper;
        bool writesAfter;
        std::string expected; // of the file after the next user; empty: as left
        std::string said;
    } cases[] = {
        {"FileTruncated", [](const fs::path& file) { fs::resize_file(file, 0); }, true, "",
         " was changed by another process while this one extended it: it is kept whole"},
        {"RecordRemovedThenWritten", [](const fs::path& file) { ::removexattr(file.c_str(), tavix::kExtensionAttribute); },
         true, old, ""},
        {"RecordEmptiedThenWritten", [](const fs::path& file) { putExtensionRecordText(file, ""); }, true, old, ""},
        {"RecordEmptiedLast", [](const fs::path& file) { putExtensionRecordText(file, ""); }, false, "",
         " cannot be read: it is kept whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.write("DATA.SET", old);
        const tavix::test::ChildResult child = tavix::test::runInChild([&] {
            CommittedFile file(target.string());
            if (!openedInChild(file)) {
                return;
            }
            file.write(kLarge);
            std::fflush(file.stream());
            c.tamper(target);
            if (c.writesAfter) {
                file.write(kLarge);
                std::fflush(file.stream());
            }
            if (c.expected.empty() && c.writesAfter) {
                file.abandon(); // the rollback finds the file changed
                return;
            }
            ::raise(SIGKILL);
        });
        const std::string left = readFile(target);
        const Recovered recovered = recoveredInChild(target);
        const std::string said = child.output + recovered.said;
        EXPECT_TRUE(c.writesAfter && c.expected.empty() ? child.status == 0 : child.signal == SIGKILL) << said;
        EXPECT_TRUE(readFile(target) == (c.expected.empty() ? left : c.expected)) << fs::file_size(target) << " bytes";
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(target.string() + c.said), std::string::npos) << said;
        }
        EXPECT_EQ(extensionRecordOn(target), "");
    }
}

// What `body` says, run in a child on the file `target` holding `old` on ramfs (a file system
// that keeps no extended attributes) mounted at `mount` in a mount namespace of the child's
// own: "SKIP <why>" where no such file system can be had (root only).
tavix::test::ChildResult onRamfs(const fs::path& mount, const std::string& old,
                                 const std::function<void(const fs::path&)>& body)
{
    fs::create_directory(mount);
    return tavix::test::runInChild([&] {
        if (const std::string cannot = tavix::test::mountRamfs(mount); !cannot.empty()) {
            std::printf("SKIP %s\n", cannot.c_str());
            return;
        }
        const fs::path target = mount / "DATA.SET";
        std::ofstream(target, std::ios::binary) << old;
        body(target);
    });
}

// A file system that keeps no extended attributes (ramfs, mounted in a mount namespace of
// its own) extends a copy: a temporary beside the file, renamed into place at commit. Run
// as root only; skipped where no such file system can be mounted.
TEST(ExtendInPlace, AFileSystemWithoutExtendedAttributesExtendsACopy)
{
    TempDir dir;
    const fs::path mount = dir.path() / "ramfs";
    const std::string old = oldBytes();
    const tavix::test::ChildResult child = onRamfs(mount, old, [&](const fs::path& target) {
        for (const bool commit : {true, false}) {
            const std::string before = readFile(target);
            CommittedFile file(target.string());
            if (!openedInChild(file)) {
                return;
            }
            file.write("NEW\n");
            std::fflush(file.stream());
            std::printf("names %zu unchanged %d ", namesIn(mount).size(), readFile(target) == before ? 1 : 0);
            if (commit) {
                std::printf("commit %d ", file.commit() ? 1 : 0);
            }
            file.abandon();
            std::printf("then %s %zu\n", readFile(target) == before ? "unchanged" : "extended",
                        namesIn(mount).size());
        }
    });
    if (child.output.rfind("SKIP ", 0) == 0) {
        GTEST_SKIP() << child.output;
    }
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "names 2 unchanged 1 commit 1 then extended 1\n"
                            "names 2 unchanged 1 then unchanged 1\n");
}


// A record store kept in a file outside the file system extended, as a data set's catalog is.
class RecordsInAFile : public tavix::ExtensionRecordStore {
public:
    explicit RecordsInAFile(fs::path file) : file_(std::move(file)) {}
    int read(int, std::string& text) override
    {
        if (!fs::exists(file_)) {
            return ENODATA;
        }
        text = readFile(file_);
        return 0;
    }
    int write(int, const std::string& text) override
    {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
        return 0;
    }
    int remove(int) override
    {
        fs::remove(file_);
        return 0;
    }

private:
    fs::path file_;
};

// Where the file system keeps no extended attributes, a store given for the record serves
// instead of the copy: the file is extended in place (nothing made beside it), its record in
// the store while the extension lasts; a killed extender's extension is cut back by the next
// user; a stop signal cuts it back at once, its record left in the store naming a file of its
// old length, which the next user drops without a word. Run as root only.
TEST(ExtendInPlace, ARecordKeptElsewhereServesAFileSystemWithoutExtendedAttributes)
{
    TempDir dir;
    const fs::path mount = dir.path() / "ramfs";
    const fs::path kept = dir.path() / "record";
    const std::string old = oldBytes();
    const tavix::test::ChildResult child = onRamfs(mount, old, [&](const fs::path& target) {
        const auto records = std::make_shared<RecordsInAFile>(kept);
        const auto state = [&] {
            return std::to_string(fs::file_size(target)) + (fs::exists(kept) ? " recorded" : "") + " names " +
                   std::to_string(namesIn(mount).size());
        };
        const struct {
            const char* name;
            std::function<void(CommittedFile&)> end;
        } ends[] = {
            {"abandoned", [](CommittedFile& file) { file.abandon(); }},
            // As a stop signal's handler does, the process then ending at once.
            {"stopped",
             [&](CommittedFile&) {
                 tavix::cutBackActiveExtensions();
                 std::printf("after %s, ", state().c_str());
                 std::fflush(stdout);
                 ::_exit(0);
             }},
            {"killed", [](CommittedFile&) { ::raise(SIGKILL); }},
            {"committed", [](CommittedFile& file) { file.commit(); }},
        };
        for (const auto& end : ends) {
            const tavix::test::ChildResult extender = tavix::test::runInChild([&] {
                CommittedFile file(target.string(), CommittedFile::Writer::User, records);
                if (openedInChild(file)) {
                    file.write(kLarge);
                    std::fflush(file.stream());
                    std::printf("%s: during %s, ", end.name, state().c_str());
                    std::fflush(stdout);
                    end.end(file);
                    std::printf("after %s, ", state().c_str());
                }
            });
            std::printf("%s", extender.output.c_str());
            const tavix::UnfinishedExtension left = tavix::recoverExtension(target.string(), records.get());
            std::printf("next user %ld %s\n", left.oldLength, state().c_str());
        }
    });
    if (child.output.rfind("SKIP ", 0) == 0) {
        GTEST_SKIP() << child.output;
    }
    EXPECT_EQ(child.status, 0) << child.output;
    const std::string oldSize = std::to_string(old.size());
    const std::string during = std::to_string(old.size() + kLarge.size()) + " recorded names 1";
    EXPECT_EQ(child.output, "abandoned: during " + during + ", after " + oldSize + " names 1, next user -1 " +
                                oldSize + " names 1\n" +
                                "stopped: during " + during + ", after " + oldSize + " recorded names 1, next user -1 " +
                                oldSize + " names 1\n" +
                                "killed: during " + during + ", next user -1 " + oldSize + " names 1\n" +
                                "committed: during " + during + ", after " +
                                std::to_string(old.size() + kLarge.size()) + " names 1, next user -1 " +
                                std::to_string(old.size() + kLarge.size()) + " names 1\n");
}

} // namespace
