// What another member of a shared root puts at a data set's name is never followed out of the
// root, nor opened when it is no data. Ann, a member (the root's owner in some rows), replaces
// Bob's data by a link to Bob's data set of the same name in his private root (its mark names
// the same data set, of another root), or to a private file of his that carries no mark; or by
// a FIFO. Bob's tavixds and steps are refused at once, naming the data set, the link and where
// it leads, or the FIFO and its owner; nothing outside the root is read or written. Data a link
// leads to that carry this root's mark (a data set kept on another disk) serve every member.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "support/OtherUsers.h"
#include "support/VmRunnerRun.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

constexpr gid_t kMembersGroup = 40000;
constexpr uid_t kLinkMaker = 40001;
constexpr uid_t kDataOwner = 40002;
const std::string kPrivateRecord = "PRIVATE RECORD\n";

bool told(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A shared root (2770, the team's) of the step APPEND; Bob's private root beside it (his, 0755);
// OPENIN's program for reading steps.
class MemberLink : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = othersCannotRun(); !why.empty()) GTEST_SKIP() << why;
        umask_ = ::umask(022);
        writer_ = std::make_unique<DataSetStep>("APPEND");
        reader_ = std::make_unique<DataSetStep>("OPENIN");
        for (const DataSetStep* step : {writer_.get(), reader_.get()})
            fs::permissions(step->dir().path(), fs::perms::all);
        ASSERT_EQ(::chown(root().c_str(), 0, kMembersGroup), 0);
        ASSERT_EQ(::chmod(root().c_str(), 02770), 0);
        fs::create_directories(privateRoot());
        ASSERT_EQ(::chown(privateRoot().c_str(), kDataOwner, kDataOwner), 0);
    }
    void TearDown() override {
        if (umask_ != static_cast<mode_t>(-1)) ::umask(umask_);
    }

    std::string root() const { return writer_->root(); }
    std::string privateRoot() const { return (writer_->dir().path() / "bob").string(); }
    std::string data(const std::string& root, const std::string& name) const { return root + "/volumes/TAVIX1/" + name; }

    RunResult as(uid_t uid, const std::string& dsroot, const std::string& program,
                 const std::vector<std::string>& args, const std::map<std::string, std::string>& dds = {},
                 const std::string& steplib = "") const {
        RunOptions options = steplib.empty() ? RunOptions{} : vmRunnerOptions(steplib, {});
        options.workDir = writer_->dir().path();
        options.env["TAVIX_DSROOT"] = dsroot;
        for (const auto& [name, value] : dds) options.env["DD_" + name] = value;
        options.timeoutSeconds = 30;
        return runProgram(findInPath("setpriv"), setprivWords({uid, uid, std::to_string(kMembersGroup)}, program, args),
                          options);
    }
    RunResult tavixds(uid_t uid, const std::vector<std::string>& args, const std::string& dsroot = "") const {
        return as(uid, dsroot.empty() ? root() : dsroot, builtProgram("tavixds"), args);
    }
    // A step of Bob's in the shared root: APPEND writing DD OUT, or OPENIN reading DD IN.
    RunResult step(const DataSetStep& program, const std::map<std::string, std::string>& dds) const {
        std::vector<std::string> args = {program.program()};
        if (&program == writer_.get()) args.insert(args.end(), {"--param-text", "E"});
        return as(kDataOwner, root(), builtProgram("vm_runner"), args, dds, program.dir().path().string());
    }
    // Bob defines `dsname` (`kind`: --ps, --po, --ksds) in `dsroot`.
    void define(const std::string& dsname, const std::string& kind, const std::string& dsroot) const {
        std::vector<std::string> args = {"define", dsname, kind};
        if (kind == "--ksds") args.insert(args.end(), {"--keylen", "7", "--keyoff", "0", "--lrecl", "20"});
        else args.insert(args.end(), {"--recfm", "FB", "--lrecl", "20"});
        const RunResult defined = tavixds(kDataOwner, args, dsroot);
        ASSERT_EQ(defined.status, 0) << dsname << ": " << defined.out << defined.err;
    }
    std::string hostFile(const std::string& name, const std::string& content) const {
        const std::string file = writer_->hostFile(name, content);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
        return file;
    }
    // Ann puts a link at `at` to `target`, in place of what is there.
    static void annLinks(const std::string& at, const std::string& target) {
        fs::remove_all(at);
        fs::create_symlink(target, at);
        ASSERT_EQ(::lchown(at.c_str(), kLinkMaker, kLinkMaker), 0);
    }
    // What a private file holds, or its folder's names for a folder.
    static std::string holds(const std::string& path) {
        if (!fs::is_directory(path)) return readFile(path);
        std::string names;
        for (const auto& entry : fs::directory_iterator(path))
            names += entry.path().filename().string() + "=" + readFile(entry.path()) + ";";
        return names;
    }

    std::unique_ptr<DataSetStep> writer_;
    std::unique_ptr<DataSetStep> reader_;
    mode_t umask_ = static_cast<mode_t>(-1);
};

// A data set of Bob's, its organisation, its data's name under the volume, and the name a use
// gives it (a member for a PO).
struct LinkedDataSet {
    const char* label;
    const char* dsname;
    const char* kind;
    const char* named;
};
const LinkedDataSet kLinkedDataSets[] = {
    {"PS", "P2.X", "--ps", "P2.X"},
    {"KSDS", "P2.K", "--ksds", "P2.K"},
    {"PartitionedMember", "P2.PO", "--po", "P2.PO(MEM)"},
};

// Each use Bob makes of the name in the shared root; steps only for what they open.
struct MemberUse {
    const char* label;
    std::function<RunResult(const std::string& named)> run;
    bool forStores;  // a KSDS too
};

class MemberLinkUses : public MemberLink {
protected:
    std::vector<MemberUse> uses() const {
        return {
            {"load",
             [this](const std::string& named) {
                 return tavixds(kDataOwner, {"load", named, hostFile("new.txt", "OVERWRITTEN\n")});
             },
             true},
            {"print", [this](const std::string& named) { return tavixds(kDataOwner, {"print", named}); }, true},
            {"OPEN OUTPUT DISP=OLD",
             [this](const std::string& named) { return step(*writer_, {{"OUT", "DSN=" + named + ",DISP=OLD"}}); },
             false},
            {"OPEN INPUT",
             [this](const std::string& named) { return step(*reader_, {{"IN", "DSN=" + named + ",DISP=SHR"}}); },
             false},
        };
    }
};

// Ann replaces Bob's data set in the shared root by a link to his data set of the same name in
// his private root: its mark names the same data set, of another root. Every use of Bob's is
// refused naming the entry and the link; his private data stay as they were.
TEST_F(MemberLinkUses, ALinkToTheSameNamedDataSetOfAnotherRootIsRefused) {
    for (const LinkedDataSet& linked : kLinkedDataSets) {
        SCOPED_TRACE(linked.label);
        define(linked.dsname, linked.kind, privateRoot());
        define(linked.dsname, linked.kind, root());
        const std::string records = linked.kind == std::string("--ksds") ? "KEY0001 PRIVATE\n" : kPrivateRecord;
        const RunResult loaded = tavixds(kDataOwner, {"load", linked.named, hostFile("private.txt", records)}, privateRoot());
        ASSERT_EQ(loaded.status, 0) << loaded.out << loaded.err;
        const std::string target = data(privateRoot(), linked.dsname);
        const std::string before = holds(target);
        annLinks(data(root(), linked.dsname), target);
        for (const MemberUse& use : uses()) {
            if (linked.kind == std::string("--ksds") && !use.forStores) continue;
            SCOPED_TRACE(use.label);
            const RunResult run = use.run(linked.named);
            EXPECT_NE(run.status, 0) << run.out << run.err;
            const std::string said = run.out + run.err;
            EXPECT_TRUE(told(said, "volumes/TAVIX1/" + std::string(linked.dsname) + " that 40001 made leads to " +
                                           target + ", which carries the mark of data set " + linked.dsname) &&
                        told(said, " of another root"))
                << said;
            EXPECT_TRUE(holds(target) == before) << "the private data were changed";
        }
    }
}

// The root's owner is a member like any other: Ann, who owns the root's folder, links Bob's
// data set to his private diary (0600, no mark). Bob's load and step are refused, the diary
// kept; the volume Ann keeps on another disk, its folder and data marked as this root's, serves
// Bob.
TEST_F(MemberLink, TheRootOwnersLinkLeadsOnlyToDataMarkedForThisRoot) {
    ASSERT_EQ(::chown(root().c_str(), kLinkMaker, kMembersGroup), 0);
    ASSERT_EQ(::chmod(root().c_str(), 02770), 0);
    define("P2.X", "--ps", root());
    const std::string diary = (writer_->dir().path() / "bob-home/diary.txt").string();
    writer_->dir().write("bob-home/diary.txt", "DEAR DIARY\n");
    ASSERT_EQ(::chown(diary.c_str(), kDataOwner, kDataOwner), 0);
    ASSERT_EQ(::chmod(diary.c_str(), 0600), 0);
    annLinks(data(root(), "P2.X"), diary);
    for (const RunResult& run : {tavixds(kDataOwner, {"load", "P2.X", hostFile("new.txt", "OVERWRITTEN\n")}),
                                 step(*writer_, {{"OUT", "DSN=P2.X,DISP=OLD"}})}) {
        EXPECT_NE(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(told(run.out + run.err, "volumes/TAVIX1/P2.X that 40001 made leads to " + diary +
                                                    ", which carries no mark of this root's data set P2.X"))
            << run.out << run.err;
    }
    EXPECT_EQ(readFile(diary), "DEAR DIARY\n");

    // Ann keeps the volume on another disk of hers, linked back: its folder and its data sets
    // carry this root's mark, and Bob defines, loads and prints there.
    const fs::path disk = writer_->dir().path() / "disk";
    fs::create_directories(disk);
    ASSERT_EQ(::chown(disk.c_str(), kLinkMaker, kMembersGroup), 0);
    ASSERT_EQ(::chmod(disk.c_str(), 02770), 0);
    fs::rename(fs::path(root()) / "volumes", disk / "volumes");
    annLinks(root() + "/volumes", (disk / "volumes").string());
    define("P3.X", "--ps", root());
    const RunResult loaded = tavixds(kDataOwner, {"load", "P3.X", hostFile("p3.txt", "SHARED\n")});
    EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    const RunResult printed = tavixds(kDataOwner, {"print", "P3.X"});
    EXPECT_TRUE(told(printed.out, "|SHARED")) << printed.out << printed.err;
    EXPECT_TRUE(fs::is_regular_file(disk / "volumes/TAVIX1/P3.X"));
}

// A data set kept on another disk by an earlier version, its mark naming no root: Ann's link
// to it serves no one else until Ann's own use, for which her link is hers, marks it as this
// root's.
TEST_F(MemberLink, AnEarlierVersionsMarkServesOthersOnceTheLinksMakerUsedIt) {
    const RunResult defined = as(kLinkMaker, root(), builtProgram("tavixds"), {"define", "P4.X", "--ps", "--recfm", "FB",
                                                                         "--lrecl", "20"});
    ASSERT_EQ(defined.status, 0) << defined.err;
    const fs::path disk = writer_->dir().path() / "disk";
    fs::create_directories(disk);
    ASSERT_EQ(::chown(disk.c_str(), kLinkMaker, kMembersGroup), 0);
    ASSERT_EQ(::chmod(disk.c_str(), 02770), 0);
    fs::rename(data(root(), "P4.X"), disk / "P4.X");
    const std::string earlier = "volumes/TAVIX1/P4.X";
    ASSERT_EQ(::setxattr((disk / "P4.X").c_str(), "user.tavix.dataset", earlier.data(), earlier.size(), 0), 0);
    annLinks(data(root(), "P4.X"), (disk / "P4.X").string());

    const RunResult refused = tavixds(kDataOwner, {"print", "P4.X"});
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(told(refused.err, "which carries the mark of data set P4.X of an earlier version, which names no "
                                      "root; the link's maker's next use of it marks it as this root's"))
        << refused.err;
    const RunResult annPrinted = tavixds(kLinkMaker, {"print", "P4.X"});
    EXPECT_EQ(annPrinted.status, 0) << annPrinted.err;
    const RunResult bobPrinted = tavixds(kDataOwner, {"print", "P4.X"});
    EXPECT_EQ(bobPrinted.status, 0) << bobPrinted.err;
}

// Ann puts a FIFO (0660, the team's) at Bob's data set's name. Every use ends at once, naming
// the FIFO and its owner; a delete names it and leaves it.
TEST_F(MemberLinkUses, AFifoAtADataSetsNameEndsEveryUseAtOnce) {
    for (const LinkedDataSet& linked : kLinkedDataSets) {
        SCOPED_TRACE(linked.label);
        define(linked.dsname, linked.kind, root());
        const std::string at = data(root(), linked.dsname);
        fs::remove_all(at);
        ASSERT_EQ(::mkfifo(at.c_str(), 0660), 0);
        ASSERT_EQ(::chown(at.c_str(), kLinkMaker, kMembersGroup), 0);
        ASSERT_EQ(::chmod(at.c_str(), 0660), 0);
        const std::string fifo = at + " is a FIFO (named pipe) of 40001";
        for (const MemberUse& use : uses()) {
            if (linked.kind == std::string("--ksds") && !use.forStores) continue;
            SCOPED_TRACE(use.label);
            const RunResult run = use.run(linked.named);
            EXPECT_FALSE(run.timedOut);
            EXPECT_NE(run.status, 0) << run.out << run.err;
            // A load names it as what it would write.
            EXPECT_TRUE(told(run.out + run.err, fifo) ||
                        told(run.out + run.err, "it is a FIFO (named pipe) of 40001, no data set's file"))
                << run.out << run.err;
        }
        const RunResult deleted = tavixds(kDataOwner, {"delete", linked.dsname});
        EXPECT_NE(deleted.status, 0);
        EXPECT_TRUE(told(deleted.err, "cannot delete it: at its data's name " + at +
                                              " there is a FIFO (named pipe) of 40001, no data set's file or folder: "
                                              "left there"))
            << deleted.err;
        EXPECT_TRUE(fs::is_fifo(at));
    }
}

// Ann replaces Bob's data by a file of hers that only she may change (0640): Bob's delete names
// that file and its owner, and keeps it.
TEST_F(MemberLink, ADeleteNamesAnotherMembersFileAtTheDataName) {
    define("P2.X", "--ps", root());
    const std::string at = data(root(), "P2.X");
    fs::remove(at);
    writer_->dir().write("root/volumes/TAVIX1/P2.X", "ANNS OWN\n");
    ASSERT_EQ(::chown(at.c_str(), kLinkMaker, kMembersGroup), 0);
    ASSERT_EQ(::chmod(at.c_str(), 0640), 0);
    const RunResult deleted = tavixds(kDataOwner, {"delete", "P2.X"});
    EXPECT_NE(deleted.status, 0);
    EXPECT_TRUE(told(deleted.err, "cannot delete it: its data " + at + ", a regular file of 40001, cannot be set aside "
                                  "(this user may not mark it as set aside): ") &&
                told(deleted.err, "(owner 40001, group 40000, mode 0640)"))
        << deleted.err;
    EXPECT_EQ(readFile(at), "ANNS OWN\n");
}

} // namespace
} // namespace tavix::test
