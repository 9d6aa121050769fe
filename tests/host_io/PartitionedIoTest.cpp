// Partitioned data sets: members through a member DD, and the directory
// through BLDL, FIND and STOW.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "HostIoTest.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

class PartitionedIo : public HostIoTest {
protected:
    void SetUp() override {
        HostIoTest::SetUp();
        folder_ = define("LIB.SRC", "PO", "FB", 4);
    }

    static int find(int fd, const char* name) {
        char member[8] = {};
        std::memcpy(member, name, std::min<std::size_t>(std::strlen(name), 8));
        return vexa_batch_find(fd, member, 1);
    }

    static int findTtr(int fd, int ttr) { return vexa_batch_find(fd, &ttr, 2); }

    static std::vector<std::string> bldl(int fd) {
        vexa_bldl_list list{};
        const int count = vexa_batch_bldl(fd, nullptr, &list);
        EXPECT_EQ(count, list.count);
        std::vector<std::string> names;
        for (int i = 0; i < list.count; ++i) names.emplace_back(list.members + i * VEXA_BLDL_RECORD_SIZE);
        return names;
    }

    // Every file in the folder, hidden ones included.
    std::size_t filesInFolder() const {
        return std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator());
    }

    std::string folder_;
};

TEST_F(PartitionedIo, MemberDdWritesAndReadsOneMember) {
    setDd("MEM", "DSN=LIB.SRC(PAYROLL)");
    const int out = open("MEM", kOutput);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, "AAAA"), 0);
    ASSERT_EQ(write(out, "BBBB"), 0);
    ASSERT_EQ(vexa_batch_close(out, 0), 0);
    EXPECT_EQ(readFile(folder_ + "/PAYROLL"), "AAAABBBB");

    const int in = open("MEM", kInput);
    ASSERT_GE(in, 0);
    EXPECT_EQ(readAll(in), (std::vector<std::string>{"AAAA", "BBBB"}));
    EXPECT_EQ(vexa_batch_close(in, 0), 0);

    setDd("NONE", "DSN=LIB.SRC(ABSENT)");
    EXPECT_EQ(open("NONE", kInput), VEXA_ERR_NOT_FOUND);
    define("PAY.FLAT", "PS", "FB", 4);
    setDd("FLATMEM", "DSN=PAY.FLAT(X)");
    EXPECT_EQ(open("FLATMEM", kInput), VEXA_ERR_BAD_REQUEST);
}

TEST_F(PartitionedIo, StowNamesWrittenMembersAndDropsAnUnnamedOne) {
    setDd("LIB", "DSN=LIB.SRC");
    const int out = open("LIB", kOutput);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, "ZZZZ"), 0);
    EXPECT_EQ(vexa_batch_stow(out, "ZED     ", VEXA_STOW_ADD), 0);
    ASSERT_EQ(write(out, "CCCCDDDD", VEXA_FLAG_BLOCK), 0);
    EXPECT_EQ(vexa_batch_stow(out, "ALPHA", VEXA_STOW_ADD), 0);
    ASSERT_EQ(write(out, "FFFF"), 0);
    EXPECT_GT(vexa_batch_stow(out, "ZED     ", VEXA_STOW_ADD), 0);  // exists: refused
    EXPECT_EQ(vexa_batch_stow(out, "ZED     ", VEXA_STOW_REPLACE), 0);
    EXPECT_EQ(vexa_batch_stow(out, "EMPTY", VEXA_STOW_ADD), 0);
    EXPECT_EQ(vexa_batch_stow(out, "1BAD", VEXA_STOW_ADD), VEXA_ERR_INVALID_NAME);
    EXPECT_EQ(vexa_batch_find(out, "ZED", 1), VEXA_ERR_BAD_REQUEST);
    ASSERT_EQ(write(out, "LOST"), 0);
    ASSERT_EQ(vexa_batch_close(out, 0), 0);
    EXPECT_EQ(filesInFolder(), 3u);

    const int in = open("LIB", kInput);
    ASSERT_GE(in, 0);
    EXPECT_EQ(bldl(in), (std::vector<std::string>{"ALPHA", "EMPTY", "ZED"}));
    char area[4];
    int length = 4;
    EXPECT_EQ(vexa_batch_read2(in, 0, nullptr, 0, area, &length, 0), VEXA_ERR_BAD_REQUEST);  // no FIND yet
    ASSERT_EQ(find(in, "ZED"), 0);
    EXPECT_EQ(readAll(in), std::vector<std::string>{"FFFF"});
    ASSERT_EQ(findTtr(in, 1), 0);
    EXPECT_EQ(readAll(in), (std::vector<std::string>{"CCCC", "DDDD"}));
    ASSERT_EQ(findTtr(in, 2), 0);
    EXPECT_TRUE(readAll(in).empty());
    EXPECT_EQ(find(in, "NOPE"), VEXA_ERR_NOT_FOUND);
    EXPECT_EQ(findTtr(in, 0), VEXA_ERR_NOT_FOUND);
    EXPECT_EQ(findTtr(in, 4), VEXA_ERR_NOT_FOUND);
    EXPECT_EQ(vexa_batch_find(in, "ZED", 3), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_stow(in, "NEW", VEXA_STOW_ADD), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_close(in, 0), 0);
}

TEST_F(PartitionedIo, StowRenamesDeletesAndInitialises) {
    setDd("LIB", "DSN=LIB.SRC");
    const int out = open("LIB", kOutput);
    ASSERT_GE(out, 0);
    for (const char* name : {"ONE", "TWO"}) ASSERT_EQ(vexa_batch_stow(out, name, VEXA_STOW_ADD), 0);
    const std::pair<const char*, int> changes[] = {
        {"ONE     /THREE   ", 0}, {"ONE     /FOUR    ", 8}, {"TWO     /THREE   ", 4}, {"TWO/BAD NAME", 0},
        {"NOSLASH", VEXA_ERR_BAD_REQUEST},
    };
    for (const auto& [text, result] : changes) EXPECT_EQ(vexa_batch_stow(out, text, VEXA_STOW_CHANGE), result) << text;
    vexa_bldl_list list{};
    ASSERT_EQ(vexa_batch_bldl(out, nullptr, &list), 2);
    EXPECT_STREQ(list.members, "BAD");
    EXPECT_STREQ(list.members + VEXA_BLDL_RECORD_SIZE, "THREE");
    EXPECT_EQ(vexa_batch_stow(out, "THREE   ", VEXA_STOW_DELETE), 0);
    EXPECT_EQ(vexa_batch_stow(out, "THREE   ", VEXA_STOW_DELETE), 8);
    EXPECT_EQ(vexa_batch_stow(out, nullptr, VEXA_STOW_INIT), 0);
    EXPECT_EQ(vexa_batch_bldl(out, nullptr, &list), 0);
    EXPECT_EQ(vexa_batch_stow(out, "X", 99), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_close(out, 0), 0);
}

// A relative address stands for the member BLDL gave it for as long as the
// descriptor is open: with a member deleted and one added before it since,
// the address of each member still finds that member, the deleted one's finds
// none, and the new member is numbered after them all.
TEST_F(PartitionedIo, ARelativeAddressKeepsToItsMember) {
    for (const std::string name : {"BETA", "DELTA", "GAMMA"}) std::ofstream(folder_ + "/" + name) << name.substr(0, 4);
    setDd("LIB", "DSN=LIB.SRC");
    const int in = open("LIB", kInput);
    ASSERT_GE(in, 0);
    vexa_bldl_list list{};
    ASSERT_EQ(vexa_batch_bldl(in, nullptr, &list), 3);
    const auto ttrAt = [&](int index) {
        int ttr = 0;
        std::memcpy(&ttr, list.members + index * VEXA_BLDL_RECORD_SIZE + VEXA_BLDL_TTR_OFFSET, sizeof ttr);
        return ttr;
    };
    EXPECT_EQ(ttrAt(0), 1);
    EXPECT_EQ(ttrAt(2), 3);
    std::filesystem::remove(folder_ + "/BETA");
    std::ofstream(folder_ + "/ALPHA") << "ALPH";
    EXPECT_EQ(findTtr(in, 1), VEXA_ERR_NOT_FOUND);
    ASSERT_EQ(findTtr(in, 2), 0);
    EXPECT_EQ(readAll(in), std::vector<std::string>{"DELT"});
    ASSERT_EQ(vexa_batch_bldl(in, nullptr, &list), 3);
    EXPECT_STREQ(list.members, "ALPHA");
    EXPECT_EQ(ttrAt(0), 4);
    EXPECT_EQ(ttrAt(1), 2);
    ASSERT_EQ(findTtr(in, 4), 0);
    EXPECT_EQ(readAll(in), std::vector<std::string>{"ALPH"});
    EXPECT_EQ(vexa_batch_close(in, 0), 0);
}

// A member another writer made under the new name (a file put in the folder
// beside this descriptor) is kept, and so is the member to be renamed.
TEST_F(PartitionedIo, StowChangeNeverReplacesAMemberAnotherWriterMade) {
    setDd("LIB", "DSN=LIB.SRC");
    const int out = open("LIB", kOutput);
    ASSERT_GE(out, 0);
    ASSERT_EQ(vexa_batch_stow(out, "ONE", VEXA_STOW_ADD), 0);
    std::ofstream(folder_ + "/OTHER") << "MADE";
    EXPECT_EQ(vexa_batch_stow(out, "ONE     /OTHER   ", VEXA_STOW_CHANGE), 4);
    EXPECT_EQ(readFile(folder_ + "/OTHER"), "MADE");
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/ONE"));
    EXPECT_EQ(vexa_batch_close(out, 0), 0);
}

// A name taken by the time STOW ADD puts the member in place (here a link that
// the check for an existing member does not see) is kept: STOW answers 4 and
// the records written are dropped with no temporary left.
TEST_F(PartitionedIo, StowAddNeverReplacesWhatIsAtTheName) {
    setDd("LIB", "DSN=LIB.SRC");
    const int out = open("LIB", kOutput);
    ASSERT_GE(out, 0);
    std::filesystem::create_symlink("NOWHERE", folder_ + "/TAKEN");
    ASSERT_EQ(write(out, "ABCD"), 0);
    EXPECT_EQ(vexa_batch_stow(out, "TAKEN", VEXA_STOW_ADD), 4);
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/TAKEN"));
    EXPECT_EQ(filesInFolder(), 1u);
    EXPECT_EQ(vexa_batch_close(out, 0), 0);
}

// The library's folder is opened once at OPEN: put in its place afterwards, a link to another
// folder (a member's private files) is never listed, read, written, renamed or emptied, and
// a link in the folder is no member; a library whose folder is missing is refused at OPEN.
TEST_F(PartitionedIo, RequestsStayInTheFolderOpenedAtOpen) {
    TempDir outside;
    const std::filesystem::path home = outside.path();
    using Request = std::function<void(int fd)>;
    const std::pair<const char*, Request> requests[] = {
        {"BLDL", [](int fd) { EXPECT_EQ(bldl(fd), std::vector<std::string>{"MEM"}); }},
        {"FIND", [](int fd) {
             ASSERT_EQ(find(fd, "MEM"), 0);
             EXPECT_EQ(readAll(fd), std::vector<std::string>{"OURS"});
             EXPECT_EQ(find(fd, "SECRET"), VEXA_ERR_NOT_FOUND);
             EXPECT_EQ(find(fd, "LINKED"), VEXA_ERR_NOT_FOUND);
         }},
        // A member is written beside its name in the folder: one no longer at its path is refused.
        {"STOW ADD", [](int fd) {
             EXPECT_EQ(write(fd, "NEWS"), VEXA_ERR_IO);
             EXPECT_EQ(vexa_batch_stow(fd, "MEM2", VEXA_STOW_ADD), VEXA_ERR_IO);
         }},
        {"STOW REPLACE", [](int fd) { EXPECT_EQ(vexa_batch_stow(fd, "SECRET", VEXA_STOW_REPLACE), VEXA_ERR_IO); }},
        {"STOW CHANGE", [](int fd) { EXPECT_EQ(vexa_batch_stow(fd, "SECRET  /OTHER   ", VEXA_STOW_CHANGE), 8); }},
        {"STOW DELETE", [](int fd) { EXPECT_EQ(vexa_batch_stow(fd, "SECRET  ", VEXA_STOW_DELETE), 8); }},
        {"STOW INIT", [](int fd) { EXPECT_EQ(vexa_batch_stow(fd, nullptr, VEXA_STOW_INIT), 0); }},
    };
    setDd("LIB", "DSN=LIB.SRC");
    const std::string moved = folder_ + ".moved";
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(moved);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ + "/MEM") << "OURS";
        std::filesystem::create_symlink(home / "SECRET", folder_ + "/LINKED");
        std::ofstream(home / "SECRET") << "KEEP";
        std::ofstream(home / "MEM") << "KEEP";
        const int fd = open("LIB", std::string(name).starts_with("STOW") ? kOutput : kInput);
        ASSERT_GE(fd, 0);
        std::filesystem::rename(folder_, moved);
        std::filesystem::create_symlink(home, folder_);
        request(fd);
        EXPECT_EQ(vexa_batch_close(fd, 0), 0);
        EXPECT_EQ(namesIn(home), (std::set<std::string>{"MEM", "SECRET"}));
        EXPECT_EQ(readFile(home / "SECRET"), "KEEP");
        EXPECT_EQ(readFile(home / "MEM"), "KEEP");
        std::filesystem::remove(folder_);
        std::filesystem::rename(moved, folder_);
    }
    std::filesystem::remove_all(folder_);
    const int missing = open("LIB", kInput);
    EXPECT_EQ(missing, VEXA_ERR_NOT_FOUND);
}

} // namespace
} // namespace tavix::test
