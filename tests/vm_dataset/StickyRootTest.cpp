// A sticky root (3770) shared by a group: Ann, who used it first and so owns its volume's
// folder, plants what she can at the names the layer needs beside Bob's data sets (an aside
// marked by hand, links at the journals, her old lock files made hers alone). Bob keeps
// his data sets and the next define of their names; where a name stays blocked, he is told
// what is there, whose it is, and who may remove it. Ann's delete or replacement of Bob's data
// set is refused, whoever owns the folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "common/files/RemoveTree.h"
#include "support/OtherUsers.h"
#include "support/TempDir.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

constexpr gid_t kTeam = 40000;
constexpr uid_t kAnn = 40001;
constexpr uid_t kBob = 40002;

const std::vector<std::string> kPs = {"--ps", "--recfm", "FB", "--lrecl", "20"};
const std::vector<std::string> kKsds = {"--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class StickyRoot : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = othersCannotRun(); !why.empty()) GTEST_SKIP() << why;
        umask_ = ::umask(022);
        step_ = std::make_unique<DataSetStep>("COPYMV");
        fs::permissions(step_->dir().path(), fs::perms::all);
        ASSERT_EQ(::chown(root().c_str(), 0, kTeam), 0);
        ASSERT_EQ(::chmod(root().c_str(), 03770), 0);
        records_ = step_->hostFile("records.txt", "010 ALPHA\n020 BRAVO\n");
        ::chmod(records_.c_str(), 0644);
        useFirst();
    }
    // Ann uses the fresh root first: the volume's folder, locks/ and the catalog are hers.
    virtual void useFirst() { ASSERT_EQ(tavixds(kAnn, joined({"define", "ANN.FIRST"}, kPs)).status, 0); }
    void TearDown() override {
        if (umask_ != static_cast<mode_t>(-1)) ::umask(umask_);
    }

    std::string root() const { return step_->root(); }
    std::string volume() const { return root() + "/volumes/TAVIX1"; }
    RunResult tavixds(uid_t uid, const std::vector<std::string>& args) const {
        RunOptions options;
        options.workDir = step_->dir().path();
        options.env = {{"TAVIX_DSROOT", root()}};
        return runProgram(findInPath("setpriv"),
                          setprivWords({uid, uid, std::to_string(kTeam)}, builtProgram("tavixds"), args), options);
    }
    // COPYMV as `uid`: SYSUT1 (a host file of FB 20 records) copied to SYSUT2.
    RunResult copyInto(uid_t uid, const std::string& target) const {
        const std::string input = step_->hostFile("in.dat", fixedRecord("THIRD", 20));
        ::chmod(input.c_str(), 0644);
        std::map<std::string, std::optional<std::string>> env = {{"TAVIX_DSROOT", root()},
                                                                   {"DD_SYSUT1", input + ",RECFM=FB,LRECL=20"},
                                                                   {"DD_SYSUT2", target}};
        const std::string dir = step_->dir().path().string();
        return runProgram(findInPath("setpriv"), asUser({uid, uid, std::to_string(kTeam)}, {step_->program()}),
                          vmRunnerOptions(dir, env));
    }
    // The log and shared-memory file of `database` removed, as an earlier version left them
    // once its last user closed it.
    static void asAnEarlierVersionLeftIt(const std::string& database) {
        for (const char* beside : {"-wal", "-shm"}) fs::remove(database + beside);
    }
    // Runs `plant` as Ann (her uid and the team's group), in a child process.
    static void asAnn(const std::function<void()>& plant) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::umask(007);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kTeam, kTeam, kTeam) != 0 ||
                ::setresuid(kAnn, kAnn, kAnn) != 0)
                ::_exit(2);
            plant();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Ann's link at `at` to a file of hers.
    void annLinks(const std::string& at) const {
        const std::string target = step_->hostFile("ann.txt", "ANN'S OWN\n");
        asAnn([&] { ::symlink(target.c_str(), at.c_str()); });
        ASSERT_TRUE(fs::is_symlink(at)) << at;
    }
    // Bob's KSDS P2.K, loaded.
    void bobsCluster() const {
        ASSERT_EQ(tavixds(kBob, joined({"define", "P2.K"}, kKsds)).status, 0);
        const RunResult loaded = tavixds(kBob, {"load", "P2.K", records_});
        ASSERT_EQ(loaded.status, 0) << loaded.err;
    }
    // What is said of the blocker at `at`, a link of Ann's in a folder of hers.
    static std::string namedAsAnns(const std::string& at) {
        return at + " is a symbolic link of user 40001, not this layer's: not used; its folder " +
               at.substr(0, at.rfind('/')) + " has the sticky bit, so only user 40001, its owner";
    }

    std::unique_ptr<DataSetStep> step_;
    std::string records_;
    mode_t umask_ = static_cast<mode_t>(-1);
};

// What Ann plants beside Bob's data sets that the layer serves without: Bob defines, loads,
// prints and deletes his data set, and defines it again; what she planted is kept.
struct Plant {
    const char* name;
    std::vector<std::string> kind;                          // Bob's data set's
    std::function<std::string(const StickyRoot&)> plant;   // what she plants: its path
    const char* told;                                       // what Bob's define is told, if anything
};

void PrintTo(const Plant& plant, std::ostream* os) { *os << plant.name; }

class StickyRootPlant : public StickyRoot, public testing::WithParamInterface<Plant> {
public:
    // Wrappers the table reaches the fixture by.
    static std::string forgedAside(const StickyRoot& fixture);
    static std::string catalogJournal(const StickyRoot& fixture);
    static std::string storeJournal(const StickyRoot& fixture);
};

std::string StickyRootPlant::forgedAside(const StickyRoot& fixture) {
    const auto& self = static_cast<const StickyRootPlant&>(fixture);
    const std::string at = self.volume() + "/.P2.X.tavix-aside";
    asAnn([&] {
        const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0664);
        ::write(fd, "ANN\n", 4);
        const std::string mark = "volumes/TAVIX1/P2.X";
        ::fsetxattr(fd, "user.tavix.dataset", mark.data(), mark.size(), 0);
        ::close(fd);
    });
    return at;
}

std::string StickyRootPlant::catalogJournal(const StickyRoot& fixture) {
    const auto& self = static_cast<const StickyRootPlant&>(fixture);
    self.annLinks(self.root() + "/catalog.db-journal");
    return self.root() + "/catalog.db-journal";
}

std::string StickyRootPlant::storeJournal(const StickyRoot& fixture) {
    const auto& self = static_cast<const StickyRootPlant&>(fixture);
    self.annLinks(self.volume() + "/P2.X-journal");
    return self.volume() + "/P2.X-journal";
}

const Plant kPlants[] = {
    {"AsideMarkedByHand", kPs, StickyRootPlant::forgedAside,
     "a file of user 40001 marked as the data a define or delete of it left, is kept: it belongs to user 40001 and "
     "its folder"},
    {"LinkAtTheCatalogsJournal", kKsds, StickyRootPlant::catalogJournal, ""},
    {"LinkAtTheStoresJournal", kKsds, StickyRootPlant::storeJournal, ""},
};

TEST_P(StickyRootPlant, KeepsNoMemberFromHisDataSetNorItsName) {
    const Plant& row = GetParam();
    const std::string planted = row.plant(*this);
    const std::string kept = fs::is_symlink(planted) ? fs::read_symlink(planted).string() : "";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first define" : "define again");
        const RunResult defined = tavixds(kBob, joined({"define", "P2.X"}, row.kind));
        ASSERT_EQ(defined.status, 0) << defined.out << defined.err;
        if (*row.told != '\0') {
            EXPECT_TRUE(contains(defined.err, planted + ", " + row.told)) << defined.err;
            EXPECT_TRUE(contains(defined.err, "has the sticky bit")) << defined.err;
        }
        const RunResult listed = tavixds(kBob, {"list"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_TRUE(contains(listed.out, "P2.X")) << listed.out;
        const RunResult loaded = tavixds(kBob, {"load", "P2.X", records_});
        EXPECT_EQ(loaded.status, 0) << loaded.err;
        const RunResult printed = tavixds(kBob, {"print", "P2.X"});
        EXPECT_EQ(printed.status, 0) << printed.err;
        EXPECT_TRUE(contains(printed.out, "020 BRAVO")) << printed.out;
        const RunResult deleted = tavixds(kBob, {"delete", "P2.X"});
        EXPECT_EQ(deleted.status, 0) << deleted.err;
    }
    // What Ann planted is hers still, untouched.
    if (kept.empty()) {
        EXPECT_EQ(readFile(planted), "ANN\n");
    } else {
        EXPECT_EQ(fs::read_symlink(planted).string(), kept);
        EXPECT_EQ(readFile(kept), "ANN'S OWN\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, StickyRootPlant, testing::ValuesIn(kPlants),
                         [](const testing::TestParamInfo<Plant>& info) { return std::string(info.param.name); });

// Ann made her old lock files of SH.X hers alone once Bob's data set has the name: Bob loads,
// prints, replaces it by a step, deletes and defines it again; her files are kept.
TEST_F(StickyRoot, LockFilesAnotherMemberMadeHisAloneTakeNoNameFromTheOthers) {
    ASSERT_EQ(tavixds(kAnn, joined({"define", "SH.X"}, kPs)).status, 0);
    ASSERT_EQ(tavixds(kAnn, {"load", "SH.X", records_}).status, 0);
    ASSERT_EQ(tavixds(kAnn, {"delete", "SH.X"}).status, 0);
    ASSERT_EQ(tavixds(kBob, joined({"define", "SH.X"}, kPs)).status, 0);
    std::vector<std::string> annsLocks;
    for (const auto& file : fs::directory_iterator(root() + "/locks")) {
        struct stat info {};
        ASSERT_EQ(::lstat(file.path().c_str(), &info), 0);
        if (info.st_uid == kAnn && file.path().string().ends_with("53482E58")) annsLocks.push_back(file.path());
    }
    ASSERT_EQ(annsLocks.size(), 2u);  // the name's and the data's
    asAnn([&] {
        for (const std::string& file : annsLocks) ::chmod(file.c_str(), 0);
    });

    const RunResult loaded = tavixds(kBob, {"load", "SH.X", records_});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    const RunResult printed = tavixds(kBob, {"print", "SH.X"});
    EXPECT_TRUE(contains(printed.out, "020 BRAVO")) << printed.out << printed.err;
    const RunResult step = copyInto(kBob, "DSN=SH.X,DISP=OLD");
    EXPECT_EQ(step.status, 0) << step.out << step.err;
    const RunResult unloaded = tavixds(kBob, {"unload", "SH.X", step_->hostFile("out.txt")});
    EXPECT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(step_->read("out.txt"), fixedRecord("THIRD", 20) + "\n");
    const RunResult deleted = tavixds(kBob, {"delete", "SH.X"});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    const RunResult again = tavixds(kBob, joined({"define", "SH.X"}, kPs));
    EXPECT_EQ(again.status, 0) << again.err;
    for (const std::string& file : annsLocks) EXPECT_TRUE(fs::exists(file)) << file;
}

// Ann, who owns the volume's folder, may neither delete Bob's data set nor replace it by a
// step: refused naming Bob and the sticky bit, as when Bob had used the root first. Bob's
// records are kept, and he deletes his own.
TEST_F(StickyRoot, TheMemberWhoUsedTheRootFirstKeepsNoOtherMembersDataSet) {
    struct stat folder {};
    ASSERT_EQ(::stat(volume().c_str(), &folder), 0);
    ASSERT_EQ(folder.st_uid, kAnn);
    ASSERT_EQ(tavixds(kBob, joined({"define", "P2.X"}, kPs)).status, 0);
    ASSERT_EQ(tavixds(kBob, {"load", "P2.X", records_}).status, 0);

    const std::string sticky = "it belongs to user 40002 and its folder " + volume() +
                               " has the sticky bit, so only its owner may ";
    const RunResult deleted = tavixds(kAnn, {"delete", "P2.X"});
    EXPECT_EQ(deleted.status, 255) << deleted.err;
    EXPECT_TRUE(contains(deleted.err, "P2.X: cannot delete it: " + sticky + "delete it")) << deleted.err;
    const RunResult replaced = copyInto(kAnn, "DSN=P2.X,DISP=OLD");
    EXPECT_NE(replaced.status, 0);
    EXPECT_TRUE(contains(replaced.out + replaced.err, sticky + "replace it")) << replaced.out << replaced.err;

    const RunResult printed = tavixds(kBob, {"print", "P2.X"});
    EXPECT_TRUE(contains(printed.out, "020 BRAVO")) << printed.out << printed.err;
    const RunResult own = tavixds(kBob, {"delete", "P2.X"});
    EXPECT_EQ(own.status, 0) << own.err;
    const RunResult annsOwn = tavixds(kAnn, {"delete", "ANN.FIRST"});
    EXPECT_EQ(annsOwn.status, 0) << annsOwn.err;
}

// A link of Ann's at the name of a log SQLite keeps beside the catalog or Bob's cluster, made
// by an earlier version (which kept no log while no one used them), which no member may
// remove but her and the folder's owner: what needs the log is refused naming the link, its
// owner, the sticky bit and who may remove it; nothing is made through it.
TEST_F(StickyRoot, ALinkAtALogsNameIsNamedWithWhoMayRemoveIt) {
    bobsCluster();
    struct Row {
        std::string at;
        std::vector<std::string> command;
    };
    const Row rows[] = {
        {root() + "/catalog.db-wal", {"list"}},
        {volume() + "/P2.K-wal", {"print", "P2.K"}},
        {volume() + "/P2.K-wal", {"load", "P2.K", records_}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        asAnEarlierVersionLeftIt(row.at.substr(0, row.at.size() - 4));
        annLinks(row.at);
        const RunResult refused = tavixds(kBob, row.command);
        EXPECT_EQ(refused.status, 255);
        EXPECT_TRUE(contains(refused.err, namedAsAnns(row.at))) << refused.err;
        EXPECT_EQ(readFile(step_->dir().path() / "ann.txt"), "ANN'S OWN\n");
        fs::remove(row.at);
    }
    // Planted once Bob deleted his cluster, it keeps him from defining it again, and says so.
    ASSERT_EQ(tavixds(kBob, {"delete", "P2.K"}).status, 0);
    for (const char* beside : {"-wal", "-shm"}) {
        const std::string at = volume() + "/P2.K" + beside;
        annLinks(at);
        const RunResult again = tavixds(kBob, joined({"define", "P2.K"}, kKsds));
        EXPECT_EQ(again.status, 255);
        EXPECT_TRUE(contains(again.err, "P2.K: " + namedAsAnns(at))) << again.err;
        fs::remove(at);
    }
}

// A sticky root made as the README says: its owner, Lee, makes its folders and, by his first
// `tavixds list`, the catalog.
class StickyRootByRecipe : public StickyRoot {
protected:
    static constexpr uid_t kLee = 40003;
    void useFirst() override {
        ASSERT_EQ(::chown(root().c_str(), kLee, kTeam), 0);
        for (const char* folder : {"/volumes", "/volumes/TAVIX1", "/locks"}) {
            const std::string made = root() + folder;
            ASSERT_EQ(::mkdir(made.c_str(), 0700), 0) << made;
            ASSERT_EQ(::chown(made.c_str(), kLee, kTeam), 0);
            ASSERT_EQ(::chmod(made.c_str(), 03770), 0);
        }
        const RunResult listed = tavixds(kLee, {"list"});
        ASSERT_EQ(listed.status, 0) << listed.err;
    }
    // The file at `at` is `owner`'s, regular, shared as the root shares what is made in it.
    static void expectKept(const std::string& at, uid_t owner) {
        struct stat info {};
        ASSERT_EQ(::lstat(at.c_str(), &info), 0) << at;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << at;
        EXPECT_EQ(info.st_uid, owner) << at;
        EXPECT_EQ(info.st_gid, kTeam) << at;
        EXPECT_EQ(info.st_mode & 07777, 0660u) << at;
    }
};

// The log and shared-memory file of the catalog (made by Lee's first list) and of Bob's cluster
// (made by his define, and by his first use of a cluster an earlier version made) stay beside
// them: Ann can neither put a link there, nor remove or replace them, and every member's
// commands go on; the log is emptied when its last user closes it.
TEST_F(StickyRootByRecipe, NoMemberPlantsAtALogsName) {
    const std::string cluster = volume() + "/P2.K";
    ASSERT_EQ(tavixds(kBob, joined({"define", "P2.K"}, kKsds)).status, 0);
    for (const char* beside : {"-wal", "-shm"}) expectKept(cluster + beside, kBob);
    asAnEarlierVersionLeftIt(cluster);
    // Those Ann's use makes go with her, as before; Bob's use makes them his for good.
    ASSERT_EQ(tavixds(kAnn, {"print", "P2.K"}).status, 0);
    for (const char* beside : {"-wal", "-shm"}) EXPECT_FALSE(fs::exists(cluster + beside)) << beside;
    ASSERT_EQ(tavixds(kBob, {"load", "P2.K", records_}).status, 0);
    const std::pair<std::string, uid_t> logs[] = {{root() + "/catalog.db-wal", kLee},
                                                  {root() + "/catalog.db-shm", kLee},
                                                  {cluster + "-wal", kBob},
                                                  {cluster + "-shm", kBob}};
    const std::string annsFile = step_->hostFile("ann.txt", "ANN'S OWN\n");
    for (const auto& [at, owner] : logs) {
        SCOPED_TRACE(at);
        expectKept(at, owner);
        asAnn([&] {
            const std::string hers = at + ".ann";
            ::close(::open(hers.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0660));
            const bool linked = ::symlink(annsFile.c_str(), at.c_str()) == 0;
            const int linkError = errno;
            const bool removed = ::unlink(at.c_str()) == 0;
            const int removeError = errno;
            const bool replaced = ::rename(hers.c_str(), at.c_str()) == 0;
            const int replaceError = errno;
            ::unlink(hers.c_str());
            ::_exit(!linked && linkError == EEXIST && !removed && removeError == EPERM && !replaced &&
                            replaceError == EPERM
                        ? 0
                        : 1);
        });
        expectKept(at, owner);
    }
    for (const uid_t member : {kBob, kAnn}) {
        const RunResult listed = tavixds(member, {"list"});
        EXPECT_TRUE(contains(listed.out, "P2.K")) << listed.out << listed.err;
        const RunResult printed = tavixds(member, {"print", "P2.K"});
        EXPECT_TRUE(contains(printed.out, "020 BRAVO")) << printed.out << printed.err;
    }
    const RunResult loaded = tavixds(kBob, {"load", "P2.K", records_});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    const RunResult defined = tavixds(kAnn, joined({"define", "ANN.K"}, kKsds));
    EXPECT_EQ(defined.status, 0) << defined.err;
    for (const auto& [at, owner] : logs) expectKept(at, owner);
    EXPECT_EQ(fs::file_size(cluster + "-wal"), 0u);
    EXPECT_EQ(fs::file_size(root() + "/catalog.db-wal"), 0u);
    // Deleted, the cluster takes them with it.
    EXPECT_EQ(tavixds(kBob, {"delete", "P2.K"}).status, 0);
    for (const char* beside : {"", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(cluster + beside)) << beside;
}

// A removal the sticky bit refuses says so ("Operation not permitted"), not what a second try
// of the file as a folder was told.
TEST_F(StickyRoot, AFailedRemovalNamesItsOwnCause) {
    // In the root's own folder, which is neither Ann's nor Bob's.
    const std::string file = root() + "/BOBS.FILE";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0660);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chown(file.c_str(), kBob, kTeam), 0);
    asAnn([&] {
        const int folder = ::open(root().c_str(), O_PATH | O_DIRECTORY);
        const int error = tavix::removeTreeAt(folder, "BOBS.FILE");
        ::_exit(error == EPERM ? 0 : 10 + error);
    });
    EXPECT_TRUE(fs::exists(file));
}

} // namespace
