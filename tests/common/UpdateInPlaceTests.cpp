// An update in place (CommittedFile::Start::UpdateInPlace): the blocks rewritten are journaled
// after the file's data and put in place only at commit; abandoned, the file keeps every old
// byte. A committed update whose writer was killed is finished by the next user of the file when
// its journal is whole and the file of the size recorded; any other journal keeps the file whole,
// its record removed, and named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "common/files/CommittedFile.h"
#include "common/files/Extension.h"
#include "common/files/UpdateJournal.h"
#include "support/ChildProcess.h"
#include "support/ExtensionRecordOn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using tavix::CommittedFile;
using tavix::test::extensionRecordOn;
using tavix::test::readFile;
using tavix::test::TempDir;

constexpr std::size_t kBlock = 8000;

std::string blocks(char fill, int count)
{
    std::string bytes;
    for (int block = 0; block < count; ++block) {
        bytes += std::string(kBlock, static_cast<char>(fill + block));
    }
    return bytes;
}

const std::string kOld = blocks('a', 6);
const std::string kNewSecond(kBlock, 'X');
const std::string kNewFifth(kBlock, 'Y');
std::string newBytes()
{
    std::string bytes = kOld;
    bytes.replace(kBlock, kBlock, kNewSecond);
    bytes.replace(4 * kBlock, kBlock, kNewFifth);
    return bytes;
}

TEST(UpdateInPlace, CommitPutsTheBlocksInPlaceAndAbandonKeepsTheOld)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "abandoned");
        TempDir dir;
        const fs::path target = dir.write("DATA.SET", kOld);
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        {
            CommittedFile file(target.string());
            ASSERT_TRUE(file.open(CommittedFile::Start::UpdateInPlace)) << file.failure();
            ASSERT_GE(file.updatedDescriptor(), 0);
            EXPECT_EQ(file.updatedLength(), static_cast<long long>(kOld.size()));
            file.rewriteInPlace(kBlock, kNewSecond.data(), kBlock);
            file.rewriteInPlace(4 * kBlock, kNewFifth.data(), kBlock);
            // Beyond the old data: refused, the update failed.
            if (!commit) {
                file.rewriteInPlace(kOld.size() - 10, kNewFifth.data(), kBlock);
                EXPECT_TRUE(file.failed());
            }
            std::fflush(file.stream());
            // Until commit the data are the old ones, the journal after them.
            EXPECT_TRUE(readFile(target).starts_with(kOld));
            if (commit) {
                ASSERT_TRUE(file.commit()) << file.failure();
            } else {
                file.abandon();
            }
        }
        EXPECT_TRUE(readFile(target) == (commit ? newBytes() : kOld)) << fs::file_size(target) << " bytes";
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(extensionRecordOn(target), "");
        EXPECT_EQ(tavix::test::namesIn(dir.path()), std::set<std::string>{"DATA.SET"});
    }
}

// The file a killed writer of a committed update leaves: the old data (a block torn by the
// kill, or not), its journal after them, and the record marked "redo".
struct LeftCase {
    const char* name;
    std::function<void(std::string& file)> change;  // what else befell the file
    bool finished;                                  // the update is put in place
    const char* said;                               // part of what the next user says
};

std::string journalOf(long long offset, const std::string& block)
{
    const auto header = tavix::journalEntryHeader(offset, block.data(), block.size());
    return std::string(header.data(), header.size()) + block;
}

const LeftCase kLeftCases[] = {
    {"Whole", [](std::string&) {}, true, ""},
    {"ABlockTornByTheKill", [](std::string& file) { file.replace(kBlock, 4096, 4096, 'X'); }, true, ""},
    {"AJournalByteChanged",
     [](std::string& file) { file[kOld.size() + tavix::kJournalHeaderBytes + 100] ^= 1; }, false, "is not whole"},
    {"AnEntryPastTheData",
     [](std::string& file) {
         const long long past = static_cast<long long>(kOld.size());
         file.replace(kOld.size(), tavix::kJournalHeaderBytes + kBlock, journalOf(past, kNewSecond));
     },
     false, "is not whole"},
    {"AJournalCutShort", [](std::string& file) { file.resize(file.size() - 10); }, false, "was changed after"},
};

void PrintTo(const LeftCase& row, std::ostream* out) { *out << row.name; }

class KilledUpdate : public testing::TestWithParam<LeftCase> {};

TEST_P(KilledUpdate, IsFinishedByTheNextUserOnlyFromAWholeJournal)
{
    TempDir dir;
    std::string left = kOld + journalOf(kBlock, kNewSecond) + journalOf(4 * kBlock, kNewFifth);
    const fs::path target = dir.write("DATA.SET", left);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    tavix::ExtensionRecord record{static_cast<long long>(kOld.size()), 2147483647, static_cast<long long>(info.st_size),
                                  info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
    record.redo = true;
    GetParam().change(left);
    { std::fstream(target, std::ios::in | std::ios::out | std::ios::binary).write(left.data(), static_cast<long>(left.size())); }
    fs::resize_file(target, left.size());
    tavix::test::putExtensionRecordText(target, tavix::extensionRecordText(record));

    const tavix::test::ChildResult child = tavix::test::runInChild([&] { tavix::recoverExtension(target.string()); });
    EXPECT_EQ(child.signal, 0) << child.output;
    if (GetParam().finished) {
        EXPECT_TRUE(readFile(target) == newBytes()) << fs::file_size(target) << " bytes";
        EXPECT_EQ(child.output, "");
    } else {
        EXPECT_TRUE(readFile(target) == left) << fs::file_size(target) << " bytes";
        EXPECT_NE(child.output.find(GetParam().said), std::string::npos) << child.output;
    }
    EXPECT_EQ(extensionRecordOn(target), "");
}

INSTANTIATE_TEST_SUITE_P(Left, KilledUpdate, testing::ValuesIn(kLeftCases),
                         [](const testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

} // namespace
