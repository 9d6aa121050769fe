// Two members of a group sharing a folder (2770), one at umask 077 and one at
// 022, open the catalog and a store over and over, each open the last one
// after the other closed: the log and shared-memory file one of them makes are
// never found by the other with his umask's modes, so neither is ever refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/store/CatalogStore.h"
#include "host/store/RecordStore.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

constexpr gid_t kTeam = 40000;
constexpr int kOpens = 80;

// As the member `uid` at `umask`, opens the catalog of `root` and the store
// `store` kOpens times, each time reading and adding a record; the first
// refusal is written to `out` and ends the child with status 1.
[[noreturn]] void member(uid_t uid, mode_t umask, const std::string& root, const std::string& store, int out) {
    const gid_t groups[] = {kTeam};
    if (::setgroups(1, groups) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
        ::_exit(2);
    ::umask(umask);
    try {
        for (int open = 0; open < kOpens; ++open) {
            host::openSqliteCatalog(root)->find("NO.SUCH");
            host::openSqliteRecordStore(store)->add(std::to_string(uid) + "-" + std::to_string(open), "DATA");
        }
    } catch (const std::exception& refused) {
        const std::string said = refused.what();
        (void)!::write(out, said.data(), said.size());
        ::_exit(1);
    }
    ::_exit(0);
}

TEST(StoreSharing, MembersAtDifferentUmasksAreNeverRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to be two users";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path root = dir.path() / "root";
    fs::create_directory(root);
    ASSERT_EQ(::chown(root.c_str(), 0, kTeam), 0);
    ASSERT_EQ(::chmod(root.c_str(), 02770), 0);
    const std::string store = (root / "TEAM.KSDS").string();
    ASSERT_TRUE(host::createSqliteRecordStore(store));
    host::openSqliteCatalog(root.string());

    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    pid_t children[2];
    const std::pair<uid_t, mode_t> members[] = {{40001, 077}, {40002, 022}};
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) member(members[i].first, members[i].second, root.string(), store, out[1]);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        char said[1024] = {};
        const ssize_t got = ::read(out[0], said, sizeof said - 1);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << ": " << (got > 0 ? said : "");
    }
    ::close(out[0]);
    ::close(out[1]);
    EXPECT_EQ(host::openSqliteRecordStore(store)->count(), 2 * kOpens);
}

} // namespace
} // namespace tavix::test
