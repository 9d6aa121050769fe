// What a define or delete leaves aside of a data set's data proves itself, whoever made it:
// another member of the root settles it, at any umask, where the root lets him move it (a
// plain root open to all, a 2770 root); where it does not (a sticky root, a mark he may not
// read), it is kept and named with its owner, and the owner's next use settles it. Each kind
// a killed define or delete leaves: a store's temporary, a store or a file or a folder aside
// with or without the entry, a folder's temporary, marked or not yet. Something at an aside's
// name that the layer did not leave (another user's file, a folder, a file marked as another
// data set's) is kept whole and named, and keeps no define, delete, OPEN or tavixds of the
// name from its work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "support/OtherUsers.h"
#include "support/StraceLine.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

constexpr gid_t kTeam = 40000;
constexpr uid_t kAnn = 40001;  // the maker
constexpr uid_t kBob = 40002;  // the next member
constexpr uid_t kCarol = 40003;

const std::vector<std::string> kKsds = {"--ksds", "--keylen", "8", "--keyoff", "0", "--lrecl", "80"};
const std::vector<std::string> kPs = {"--ps", "--recfm", "FB", "--lrecl", "80"};
const std::vector<std::string> kPo = {"--po", "--recfm", "FB", "--lrecl", "80"};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> joined(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// A process id that no process has: a child's, reaped.
pid_t deadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class LeftAside : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = othersCannotRun(); !why.empty()) GTEST_SKIP() << why;
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        strace_ = usableStrace();
        fs::permissions(step_.dir().path(), fs::perms::all);
        records_ = step_.hostFile("records.txt", "RECORD ONE\n");
        fs::permissions(records_, fs::perms::all);
    }

    fs::path root() const { return step_.root(); }
    fs::path volume() const { return root() / "volumes" / "TAVIX1"; }
    // A fresh root of `mode` (the team's group).
    void freshRoot(mode_t mode) const {
        fs::remove_all(root());
        fs::create_directory(root());
        ASSERT_EQ(::chown(root().c_str(), 0, kTeam), 0);
        ASSERT_EQ(::chmod(root().c_str(), mode), 0);
    }

    // `program` with `args` as the member `uid` at `mask`.
    RunResult as(uid_t uid, mode_t mask, const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& dds = {}) const {
        char umask[8];
        std::snprintf(umask, sizeof umask, "%03o", static_cast<unsigned>(mask));
        RunOptions options = vmRunnerOptions(step_.dir().path().string(), {{"TAVIX_DSROOT", root().string()}});
        for (const auto& [name, value] : dds) options.env["DD_" + name] = value;
        options.env["ASAN_OPTIONS"] = "detect_leaks=0";  // LeakSanitizer cannot run under ptrace
        return runProgram(findInPath("setpriv"),
                          setprivWords({uid, uid, std::to_string(kTeam)}, "/bin/sh",
                                       joined({"-c", std::string("umask ") + umask + " && exec \"$0\" \"$@\"", program},
                                              args)),
                          options);
    }
    RunResult tavixds(uid_t uid, mode_t mask, const std::vector<std::string>& args) const {
        return as(uid, mask, builtProgram("tavixds"), args);
    }
    // tavixds killed at the `when`th `call` (of those on `path`, when given).
    RunResult killed(uid_t uid, mode_t mask, const std::string& call, int when, const std::vector<std::string>& args,
                     const std::string& path = "") const {
        std::vector<std::string> words = {"-f", "-qq", "-o", "/dev/null"};
        if (!path.empty()) words = joined(words, {"-P", path});
        words = joined(words, {"-e", "trace=" + call, "-e",
                               "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(when),
                               builtProgram("tavixds")});
        return as(uid, mask, strace_, joined(words, args));
    }
    std::set<std::string> listed(uid_t uid) const {
        std::set<std::string> names;
        const RunResult list = tavixds(uid, 022, {"list"});
        std::istringstream lines(list.out);
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) names.insert(line.substr(0, line.find(' ')));
        return names;
    }

    // Ann at `mask` leaves what a killed define or delete leaves, each of another name: the
    // names that end cataloged.
    std::set<std::string> leftByAnn(mode_t mask) const {
        const std::string wal = (root() / "catalog.db-wal").string();
        EXPECT_EQ(tavixds(kAnn, mask, {"define", "F.PS", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
        struct Kill {
            const char* call;
            int when;
            std::vector<std::string> args;
            std::string path;
        };
        const Kill kills[] = {
            {"renameat2", 1, joined({"define", "B.KS"}, kKsds), ""},             // a store aside, cataloged
            {"pwrite64", 1, joined({"define", "C.PS"}, kPs), wal},               // a file aside, not cataloged
            {"renameat2", 1, joined({"define", "D.PO"}, kPo), ""},               // a folder's temporary, marked
            {"renameat2", 2, joined({"define", "E.PO"}, kPo), ""},               // a folder aside, cataloged
            // deleted: its data aside are removed relative to the volume folder
            {"unlink,unlinkat", 1, {"delete", "F.PS"}, volume().string()},
            // a store's temporary (last: the next process's look through the folder removes it),
            // killed at its link in the volume folder (the first names the temporary)
            {"linkat", 2, joined({"define", "A.KS"}, kKsds), volume().string()},
        };
        for (const Kill& kill : kills) {
            const RunResult run = killed(kAnn, mask, kill.call, kill.when, kill.args, kill.path);
            EXPECT_EQ(run.signal, SIGKILL) << kill.args[1] << ": " << run.out << run.err;
        }
        // A folder's temporary killed before its mark: made as Ann's process makes it.
        const fs::path making = volume() / ("..G.PO.tavix-aside.tavix-" + std::to_string(deadProcess()) + "-1");
        fs::create_directory(making);
        EXPECT_EQ(::chown(making.c_str(), kAnn, kTeam), 0);
        fs::permissions(making, fs::perms::owner_all);
        return {"B.KS", "E.PO"};
    }
    // What lies in the volume besides `cataloged`' data (and the log and shared-memory file
    // SQLite keeps beside a store).
    std::set<std::string> leftIn(const std::set<std::string>& cataloged) const {
        std::set<std::string> left = namesIn(volume());
        for (const std::string& name : cataloged)
            for (const char* beside : {"", "-wal", "-shm"}) left.erase(name + beside);
        return left;
    }

    DataSetStep step_{"COPYMV"};
    std::string strace_;
    std::string records_;
};

// Bob settles what Ann's killed defines and deletes left, with one listing, where the root
// lets him (a shared root, or a plain one Ann's umask leaves open); where its sticky bit does
// not, he moves and removes nothing, is told whose it is, and Ann's own listing settles it.
TEST_F(LeftAside, AnyMemberSettlesWhatAKilledDefineOrDeleteLeft) {
    if (strace_.empty()) GTEST_SKIP() << "needs strace, allowed to trace";
    struct Row {
        const char* root;
        mode_t mode;
        mode_t annMask, bobMask;
        bool bobSettles;
        const char* told;  // what Bob is told when he does not
    };
    const Row rows[] = {
        {"plain", 0777, 000, 077, true, ""},
        {"2770", 02770, 022, 077, true, ""},
        {"2770", 02770, 077, 000, true, ""},
        {"sticky", 03770, 022, 077, false, "has the sticky bit, so only its owner may"},
        {"sticky", 03770, 000, 022, false, "has the sticky bit, so only its owner may"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.root) + " root, Ann at umask " + std::to_string(row.annMask));
        freshRoot(row.mode);
        ASSERT_EQ(tavixds(kAnn, row.annMask, {"list"}).status, 0);
        const std::set<std::string> cataloged = leftByAnn(row.annMask);
        const std::set<std::string> left = leftIn(cataloged);
        ASSERT_EQ(left.size(), 7u) << testing::PrintToString(left);

        if (row.bobSettles) {
            // Any use of a name settles it: the data a delete put aside of a name no longer
            // cataloged go with a print of it.
            const RunResult print = tavixds(kBob, row.bobMask, {"print", "F.PS"});
            EXPECT_TRUE(contains(print.err, "F.PS is not cataloged")) << print.err;
            EXPECT_FALSE(fs::exists(volume() / ".F.PS.tavix-aside"));
        }
        const RunResult bob = tavixds(kBob, row.bobMask, {"list"});
        EXPECT_EQ(bob.status, 0) << bob.err;
        if (row.bobSettles) {
            EXPECT_EQ(leftIn(cataloged), std::set<std::string>{}) << bob.err;
            EXPECT_EQ(listed(kBob), cataloged);
        } else {
            EXPECT_TRUE(contains(bob.err, row.told)) << bob.err;
            EXPECT_TRUE(contains(bob.err, "user " + std::to_string(kAnn))) << bob.err;
            for (const std::string& name : left) EXPECT_TRUE(fs::exists(volume() / name)) << name;
            const RunResult ann = tavixds(kAnn, row.annMask, {"list"});
            EXPECT_EQ(ann.err, "");
            EXPECT_EQ(leftIn(cataloged), std::set<std::string>{});
        }
        for (const std::string& name : cataloged) EXPECT_TRUE(fs::exists(volume() / name)) << name;
        for (const std::string& name : cataloged) EXPECT_EQ(tavixds(kAnn, row.annMask, {"delete", name}).status, 0);
        EXPECT_EQ(namesIn(volume()), std::set<std::string>{});
    }
}

// What is found at an aside's name that the layer did not leave.
struct Planted {
    const char* name;
    uid_t owner;
    bool folder;
    std::string mark;  // the data-set mark it carries, empty for none
};

// Ann's define, DISP=NEW step, print and delete of P2.DATA each end well with Carol's or her
// own thing at its aside: kept whole, named with its owner (and, in the sticky root, the
// sticky bit that keeps Ann from removing Carol's).
TEST_F(LeftAside, SomethingTheLayerDidNotLeaveIsKeptAndNamedAndStopsNoOne) {
    const Planted planted[] = {
        {"Carol's file", kCarol, false, ""},
        {"Carol's file marked as another data set's", kCarol, false, "volumes/TAVIX1/OTHER.DATA"},
        {"Ann's own folder of two files", kAnn, true, ""},
    };
    for (const mode_t mode : {mode_t{02770}, mode_t{03770}}) {
        for (const Planted& plant : planted) {
            SCOPED_TRACE(std::string(plant.name) + (mode == 03770 ? ", sticky root" : ""));
            freshRoot(mode);
            // The volume's folder is Bob's: its sticky bit lets Ann remove only her own there.
            ASSERT_EQ(tavixds(kBob, 022, joined({"define", "SET.UP"}, kPs)).status, 0);
            ASSERT_EQ(tavixds(kBob, 022, {"delete", "SET.UP"}).status, 0);
            const fs::path at = volume() / ".P2.DATA.tavix-aside";
            if (plant.folder) {
                fs::create_directory(at);
                std::ofstream(at / "one") << "ONE";
                std::ofstream(at / "two") << "TWO";
            } else {
                std::ofstream(at) << "PLANTED";
            }
            if (!plant.mark.empty())
                ASSERT_EQ(::setxattr(at.c_str(), "user.tavix.dataset", plant.mark.data(), plant.mark.size(), 0), 0);
            ASSERT_EQ(::chown(at.c_str(), plant.owner, kTeam), 0);
            const std::set<std::string> there = namesIn(plant.folder ? at : volume());
            const auto expectKeptAndNamed = [&](const RunResult& run, const std::string& told) {
                EXPECT_EQ(run.status, 0) << run.out << run.err;
                EXPECT_TRUE(contains(told, at.string() + ", a " + (plant.folder ? "folder" : "file") + " of user " +
                                               std::to_string(plant.owner) + ", is not data"))
                    << told;
                EXPECT_EQ(contains(told, "has the sticky bit"), mode == 03770 && plant.owner != kAnn) << told;
                EXPECT_EQ(namesIn(plant.folder ? at : volume()).count(plant.folder ? "two" : at.filename().string()),
                          1u);
                if (!plant.folder) EXPECT_EQ(readFile(at), "PLANTED");
            };
            const RunResult defined = tavixds(kAnn, 022, joined({"define", "P2.DATA"}, kPs));
            expectKeptAndNamed(defined, defined.err);
            const RunResult loaded = tavixds(kAnn, 022, {"load", "P2.DATA", records_});
            EXPECT_EQ(loaded.status, 0) << loaded.err;
            const RunResult printed = tavixds(kAnn, 022, {"print", "P2.DATA"});
            EXPECT_TRUE(contains(printed.out, "RECORD ONE")) << printed.out << printed.err;
            const RunResult deleted = tavixds(kAnn, 022, {"delete", "P2.DATA"});
            expectKeptAndNamed(deleted, deleted.err);
            EXPECT_FALSE(fs::exists(volume() / "P2.DATA"));
            const RunResult step = as(kAnn, 022, builtProgram("vm_runner"), {step_.program()},
                                      {{"SYSUT1", records_ + ",RECFM=FB,LRECL=80"},
                                       {"SYSUT2", "DSN=P2.DATA,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=80"}});
            expectKeptAndNamed(step, step.out);
            EXPECT_TRUE(fs::exists(volume() / "P2.DATA"));
            const RunResult gone = tavixds(kAnn, 022, {"delete", "P2.DATA"});
            EXPECT_EQ(gone.status, 0) << gone.err;
            std::set<std::string> left = namesIn(volume());
            EXPECT_EQ(left, std::set<std::string>{at.filename().string()});
            if (plant.folder) EXPECT_EQ(namesIn(at), there);
        }
    }
}

} // namespace
