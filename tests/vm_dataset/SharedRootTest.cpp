// A data-set root shared by a group: two members (their own uid and primary
// group, the team's group besides) under one setgid folder of the group, each
// at umask 022. What one makes the other lists, loads, reads and updates with
// no chmod, for what is made there takes the folder's group and its modes;
// one outside the group reads nothing. A catalog or store a member may not
// write is refused naming the file, its owner and mode, and nothing is left
// beside it. A folder that is not shared leaves the modes to the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "common/files/AccountName.h"
#include "common/files/LockFile.h"
#include "support/OtherUsers.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

constexpr gid_t kTeam = 40000;
constexpr uid_t kAnn = 40001;
constexpr uid_t kBob = 40002;
constexpr uid_t kEve = 40003;  // of no group of the team's

const std::vector<std::string> kDefineKsds = {"define", "TEAM.KSDS", "--ksds", "--keylen", "3",
                                              "--keyoff", "0",         "--lrecl",  "20"};
const std::string kKeyed = "010 ALPHA\n020 BRAVO\n030 CHARLIE\n040 DELTA\n050 ECHO\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SharedRoot : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
        if (findInPath("setpriv").empty()) GTEST_SKIP() << "needs setpriv";
        umask_ = ::umask(022);
        update_ = std::make_unique<DataSetStep>("KSUPD", TAVIX_VSAM_PROGRAMS);
        openToAll(*update_);
        ASSERT_EQ(::chown(root().c_str(), 0, kTeam), 0);
        ASSERT_EQ(::chmod(root().c_str(), 02770), 0);  // the team's alone
    }
    void TearDown() override {
        if (umask_ != static_cast<mode_t>(-1)) ::umask(umask_);
    }

    // The step's directory open to both members, who write their outputs there.
    static void openToAll(const DataSetStep& step) { fs::permissions(step.dir().path(), fs::perms::all); }
    std::string root() const { return update_->root(); }
    std::string store(const std::string& dsname) const { return root() + "/volumes/TAVIX1/" + dsname; }
    std::string catalog() const { return root() + "/catalog.db"; }

    // setpriv's words that run `program` as the member `uid`.
    static std::vector<std::string> as(uid_t uid, const std::string& program, const std::vector<std::string>& args) {
        return setprivWords({uid, uid, std::to_string(kTeam)}, program, args);
    }
    RunResult tavixds(uid_t uid, const std::vector<std::string>& args) const {
        RunOptions options;
        options.workDir = update_->dir().path();
        options.env = {{"TAVIX_DSROOT", root()}};
        return runProgram(findInPath("setpriv"), as(uid, builtProgram("tavixds"), args), options);
    }
    std::map<std::string, std::optional<std::string>> stepEnv(const std::map<std::string, std::string>& dds) const {
        std::map<std::string, std::optional<std::string>> env = {{"TAVIX_DSROOT", root()}};
        for (const auto& [name, value] : dds) env["DD_" + name] = value;
        return env;
    }
    // The program of `step` run by vm_runner as the member `uid`.
    RunResult run(uid_t uid, const DataSetStep& step, const std::map<std::string, std::string>& dds) const {
        const std::string dir = step.dir().path().string();
        return runProgram(findInPath("setpriv"), as(uid, builtProgram("vm_runner"), {step.program()}),
                          vmRunnerOptions(dir, stepEnv(dds)));
    }
    std::unique_ptr<BackgroundRun> start(uid_t uid, const DataSetStep& step,
                                         const std::map<std::string, std::string>& dds) const {
        const std::string dir = step.dir().path().string();
        return std::make_unique<BackgroundRun>(findInPath("setpriv"),
                                               as(uid, builtProgram("vm_runner"), {step.program()}),
                                               vmRunnerOptions(dir, stepEnv(dds)), dir);
    }
    // Ann defines TEAM.PS (FB 20) and TEAM.KSDS (key 3 at 0, LRECL 20).
    void defineAsAnn() const {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"define", "TEAM.PS", "--ps", "--recfm", "FB", "--lrecl", "20"}, kDefineKsds}) {
            const RunResult defined = tavixds(kAnn, args);
            ASSERT_EQ(defined.status, 0) << defined.out << defined.err;
        }
    }
    static void expectShared(const std::string& file, uid_t owner) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 07777, 0660u) << file;
        EXPECT_EQ(info.st_gid, kTeam) << file;
        EXPECT_EQ(info.st_uid, owner) << file;
    }

    // What a user outside the team is told running `program`.
    RunResult asOutsider(const std::string& program, const std::vector<std::string>& args) const {
        RunOptions options;
        options.workDir = update_->dir().path();
        options.env = {{"TAVIX_DSROOT", root()}};
        return runProgram(findInPath("setpriv"), setprivWords({kEve, kEve, ""}, program, args), options);
    }

    // KSUPD: updates record 020 of DD KSDS, erases 030; its root is the team's.
    std::unique_ptr<DataSetStep> update_;
    mode_t umask_ = static_cast<mode_t>(-1);
};

// Ann defines a PS data set and a KSDS; Bob lists and loads them; while
// Ann's step holds the cluster open (its log and shared-memory file made by
// Ann), Bob prints it; then Bob reads the PS data set and updates the
// cluster by key through steps, and Ann reads Bob's update.
TEST_F(SharedRoot, MembersShareDataSetsWithNoChmod) {
    const DataSetStep copy("COPYMV");
    const DataSetStep hold("KSHOLD", TAVIX_VSAM_PROGRAMS);
    for (const DataSetStep* step : {&copy, &hold}) openToAll(*step);
    defineAsAnn();
    for (const std::string& file : {catalog(), store("TEAM.PS"), store("TEAM.KSDS")}) expectShared(file, kAnn);

    const RunResult listed = tavixds(kBob, {"list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(contains(listed.out, "TEAM.PS") && contains(listed.out, "TEAM.KSDS")) << listed.out;
    for (const auto& [dsname, lines] : {std::pair{"TEAM.KSDS", kKeyed}, {"TEAM.PS", "FIRST\nSECOND\n"}}) {
        const RunResult loaded = tavixds(kBob, {"load", dsname, copy.hostFile(std::string(dsname) + ".txt", lines)});
        EXPECT_EQ(loaded.status, 0) << dsname << ": " << loaded.err;
    }

    const auto holder = start(kAnn, hold, {{"KSDS", "DSN=TEAM.KSDS,DISP=OLD"}});
    ASSERT_TRUE(holder->waitForOutput("HELD", 60));
    for (const char* beside : {"-wal", "-shm"}) expectShared(store("TEAM.KSDS") + beside, kAnn);
    const RunResult printed = tavixds(kBob, {"print", "TEAM.KSDS"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(contains(printed.out, "|030 CHARLIE|")) << printed.out;
    EXPECT_EQ(holder->finish("GO\n").status, 0);

    const std::string copied = copy.hostFile("copy.txt");
    const RunResult read = run(kBob, copy, {{"SYSUT1", "DSN=TEAM.PS"}, {"SYSUT2", copied + ",RECFM=FB,LRECL=20"}});
    EXPECT_EQ(read.status, 0) << read.out << read.err;
    EXPECT_EQ(copy.read("copy.txt"), fixedRecord("FIRST", 20) + fixedRecord("SECOND", 20));
    const RunResult updated = run(kBob, *update_, {{"KSDS", "DSN=TEAM.KSDS,DISP=OLD"}});
    EXPECT_EQ(updated.status, 0) << updated.out << updated.err;

    const RunResult unloaded = tavixds(kAnn, {"unload", "TEAM.KSDS", copy.hostFile("ksds.txt")});
    ASSERT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(copy.read("ksds.txt"),
              "010 ALPHA\n020 BRAVO2\n040 DELTA\n050 ECHO\n" + fixedRecord("060 HELD", 20) + "\n");
    for (const std::string& file : {catalog(), store("TEAM.KSDS")}) expectShared(file, kAnn);
}

// Every file and folder under `root` (the root left out), by its path there:
// its type and mode, and its group.
struct Made {
    mode_t mode;
    gid_t group;
};
std::map<std::string, Made> madeUnder(const std::string& root) {
    std::map<std::string, Made> made;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0)
            made[fs::relative(entry.path(), root).string()] = {info.st_mode, info.st_gid};
    }
    return made;
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// What a user makes in the root while a step of hers holds a cluster open:
// the catalog, stores and their logs, a PS data set, a PDS and a member of
// it, volumes/ and locks/ and the lock files; each file has the mode `file`,
// each folder `folder`, and all the group `group`.
void expectMadeAs(const std::string& root, mode_t file, mode_t folder, gid_t group) {
    const std::map<std::string, Made> made = madeUnder(root);
    for (const char* name : {"catalog.db", "locks", "volumes", "volumes/TAVIX1", "volumes/TAVIX1/TEAM.PS",
                             "volumes/TAVIX1/TEAM.KSDS", "volumes/TAVIX1/TEAM.KSDS-wal",
                             "volumes/TAVIX1/TEAM.KSDS-shm", "volumes/TAVIX1/TEAM.LIB",
                             "volumes/TAVIX1/TEAM.LIB/FIRST"})
        EXPECT_TRUE(made.count(name)) << name << " is not made";
    int lockFiles = 0;
    for (const auto& [name, what] : made) {
        lockFiles += name.starts_with("locks/");
        const mode_t wanted = S_ISDIR(what.mode) ? folder : file;
        EXPECT_EQ(octal(what.mode), octal(wanted)) << name;
        EXPECT_EQ(what.group, group) << name;
    }
    EXPECT_GT(lockFiles, 0);
}

// Bob, at umask 022 as Ann is, defines a PDS and loads a member of it,
// replaces Ann's PS data set by a step, and adds a record to Ann's cluster by
// a step; while that step holds the cluster, everything in the root, whoever
// made it, is 0660 or 2770 and the team's. Eve, of no group of the team's, is
// refused the catalog and the stores.
TEST_F(SharedRoot, WhatMembersMakeTakesTheFoldersGroupAndModes) {
    const DataSetStep copy("COPYMV");
    const DataSetStep hold("KSHOLD", TAVIX_VSAM_PROGRAMS);
    for (const DataSetStep* step : {&copy, &hold}) openToAll(*step);
    defineAsAnn();
    const RunResult defined = tavixds(kBob, {"define", "TEAM.LIB", "--po", "--recfm", "FB", "--lrecl", "20"});
    ASSERT_EQ(defined.status, 0) << defined.err;
    const RunResult loaded = tavixds(kBob, {"load", "TEAM.LIB(FIRST)", copy.hostFile("member.txt", "MEMBER\n")});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const std::string input = copy.hostFile("in.dat", fixedRecord("THIRD", 20));
    const RunResult replaced =
        run(kBob, copy, {{"SYSUT1", input + ",RECFM=FB,LRECL=20"}, {"SYSUT2", "DSN=TEAM.PS,DISP=OLD"}});
    ASSERT_EQ(replaced.status, 0) << replaced.out << replaced.err;

    const auto holder = start(kBob, hold, {{"KSDS", "DSN=TEAM.KSDS,DISP=OLD"}});
    ASSERT_TRUE(holder->waitForOutput("HELD", 60));
    expectMadeAs(root(), 0660, 02770, kTeam);
    EXPECT_EQ(holder->finish("GO\n").status, 0);

    const RunResult listed = tavixds(kAnn, {"list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    for (const char* dsname : {"TEAM.PS", "TEAM.KSDS", "TEAM.LIB"}) EXPECT_TRUE(contains(listed.out, dsname)) << listed.out;
    const RunResult unloaded = tavixds(kAnn, {"unload", "TEAM.PS", copy.hostFile("ps.txt")});
    EXPECT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(copy.read("ps.txt"), fixedRecord("THIRD", 20) + "\n");

    const RunResult refused = asOutsider(builtProgram("tavixds"), {"list"});
    EXPECT_EQ(refused.status, 255) << refused.out;
    EXPECT_TRUE(contains(refused.err, "Permission denied")) << refused.err;
    // Not even by the store's own name, were the root's folder opened to her.
    ASSERT_EQ(::chmod(root().c_str(), 02775), 0);
    for (const std::string& file : {catalog(), store("TEAM.KSDS"), store("TEAM.LIB") + "/FIRST"}) {
        const RunResult read = asOutsider("/bin/cat", {file});
        EXPECT_NE(read.status, 0) << file;
        EXPECT_TRUE(contains(read.err, "Permission denied")) << read.err;
    }
}

// A root's folder, the umask of the one user who works in it, and the modes
// of the files and folders made there.
struct RootMode {
    const char* name;
    mode_t root;
    mode_t umask;
    mode_t file;
    mode_t folder;
};

const RootMode kRootModes[] = {
    {"SharedWithTheGroup", 02770, 022, 0660, 02770},
    {"SharedReadableByAll", 02775, 077, 0664, 02775},
    // A umask more open than the folder takes nothing from it.
    {"SharedWithTheGroupUmaskOpen", 02770, 000, 0660, 02770},
    {"StickyUmask002", 03770, 002, 0660, 03770},
    {"GroupWritableNotSetgid", 0770, 022, 0644, 0755},
    {"Private", 0700, 077, 0600, 0700},
};

class SharedRootModes : public SharedRoot, public testing::WithParamInterface<RootMode> {};

// Ann alone, in a root of hers of the team's group: a setgid folder the
// group may write gives its modes whatever her umask; any other follows it.
TEST_P(SharedRootModes, TheRootsFolderDecides) {
    const RootMode& c = GetParam();
    const DataSetStep hold("KSHOLD", TAVIX_VSAM_PROGRAMS);
    openToAll(hold);
    ASSERT_EQ(::chown(root().c_str(), kAnn, kTeam), 0);
    ASSERT_EQ(::chmod(root().c_str(), c.root), 0);
    const std::string member = hold.hostFile("member.txt", "MEMBER\n");
    ::umask(c.umask);
    defineAsAnn();
    const RunResult defined = tavixds(kAnn, {"define", "TEAM.LIB", "--po", "--recfm", "FB", "--lrecl", "20"});
    ASSERT_EQ(defined.status, 0) << defined.err;
    const RunResult loaded = tavixds(kAnn, {"load", "TEAM.LIB(FIRST)", member});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const auto holder = start(kAnn, hold, {{"KSDS", "DSN=TEAM.KSDS,DISP=OLD"}});
    ASSERT_TRUE(holder->waitForOutput("HELD", 60));
    // Made in a folder that is not setgid, a file takes its maker's own group.
    expectMadeAs(root(), c.file, c.folder, (c.root & S_ISGID) != 0 ? kTeam : kAnn);
    EXPECT_EQ(holder->finish("GO\n").status, 0);
}

INSTANTIATE_TEST_SUITE_P(Roots, SharedRootModes, testing::ValuesIn(kRootModes),
                         [](const testing::TestParamInfo<RootMode>& info) { return info.param.name; });

// What keeps Bob out of a file, Bob's command, and the words of its refusal
// ({root} stands for the data-set root).
struct Refusal {
    const char* name;
    std::function<void(const std::string& root)> prepare;
    std::vector<std::string> command;
    std::string said;
    std::string stepSaid;  // when the step's OPEN says it otherwise
};

const Refusal kRefusals[] = {
    {"CatalogMadeUnreadable",
     [](const std::string& root) { fs::permissions(root + "/catalog.db", fs::perms::owner_read | fs::perms::owner_write); },
     {"list"},
     "catalog {root}/catalog.db: cannot be opened for writing: Permission denied (owner 40001, group 40000, "
     "mode 0600)",
     ""},
    {"CatalogMadeReadOnlyForTheGroup",
     [](const std::string& root) {
         fs::permissions(root + "/catalog.db", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
     },
     {"list"},
     "catalog {root}/catalog.db: cannot be opened for writing: Permission denied (owner 40001, group 40000, "
     "mode 0640)",
     ""},
    {"StoreMadeUnreadable",
     [](const std::string& root) {
         fs::permissions(root + "/volumes/TAVIX1/TEAM.KSDS", fs::perms::owner_read | fs::perms::owner_write);
     },
     {"print", "TEAM.KSDS"},
     "record store {root}/volumes/TAVIX1/TEAM.KSDS: cannot be opened for writing: Permission denied (owner 40001, "
     "group 40000, mode 0600)",
     // Its lock on the store's own file refuses it first.
     "TAVIX: cannot lock {root}/volumes/TAVIX1/TEAM.KSDS: {root}/volumes/TAVIX1/TEAM.KSDS: Permission denied "
     "(owner 40001, group 40000, mode 0600)"},
    {"VolumeFolderMadeUnwritable",
     [](const std::string& root) {
         // The cluster's log and shared-memory file not kept beside it, as an earlier version left them.
         for (const char* beside : {"-wal", "-shm"}) fs::remove(root + "/volumes/TAVIX1/TEAM.KSDS" + beside);
         fs::permissions(root + "/volumes/TAVIX1", fs::perms::set_gid | fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec);
     },
     {"define", "TEAM.NEW", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"},
     "record store {root}/volumes/TAVIX1/TEAM.NEW: cannot be made: folder {root}/volumes/TAVIX1: Permission denied "
     "(owner 40001, group 40000, mode 2755)",
     // The cluster's log cannot be made beside it.
     "record store {root}/volumes/TAVIX1/TEAM.KSDS: cannot be opened for writing: folder {root}/volumes/TAVIX1: "
     "Permission denied (owner 40001, group 40000, mode 2755)"},
    {"SharedMemoryFileLeftUnwritable",
     [](const std::string& root) {
         const std::string shm = root + "/volumes/TAVIX1/TEAM.KSDS-shm";
         std::ofstream{shm};
         ASSERT_EQ(::chown(shm.c_str(), kAnn, kTeam), 0);
         fs::permissions(shm, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
     },
     {"load", "TEAM.KSDS", "/dev/null"},
     "record store {root}/volumes/TAVIX1/TEAM.KSDS: cannot be opened for writing: "
     "{root}/volumes/TAVIX1/TEAM.KSDS-shm: Permission denied (owner 40001, group 40000, mode 0644)",
     ""},
};

class SharedRootRefusal : public SharedRoot, public testing::WithParamInterface<Refusal> {};

// tavixds and a step of Bob's fail naming the file, its owner and mode;
// nothing is made beside the catalog or the store (their logs are Ann's, if there).
TEST_P(SharedRootRefusal, NamesTheFileItsOwnerAndMode) {
    const Refusal& c = GetParam();
    defineAsAnn();
    if (c.prepare) c.prepare(root());
    const auto inRoot = [this](std::string text) {
        for (std::size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root());
        return text;
    };
    const std::string said = inRoot(c.said);

    const RunResult command = tavixds(kBob, c.command);
    EXPECT_EQ(command.status, 255) << command.out << command.err;
    EXPECT_TRUE(contains(command.err, said)) << command.err;
    const RunResult step = run(kBob, *update_, {{"KSDS", "DSN=TEAM.KSDS,DISP=OLD"}});
    EXPECT_EQ(step.status, 16) << step.out << step.err;
    EXPECT_TRUE(contains(step.out, c.stepSaid.empty() ? said : inRoot(c.stepSaid))) << step.out;

    for (const std::string& file : {catalog(), store("TEAM.KSDS")}) {
        EXPECT_FALSE(fs::exists(file + "-journal")) << file;
        struct stat log {};
        if (::lstat((file + "-wal").c_str(), &log) == 0) {
            EXPECT_EQ(log.st_uid, kAnn) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, SharedRootRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// A file of the root Ann made hers alone (0600), and what Bob is refused by it: each
// refusal names the file, its owner and mode, and the commands that share the root again.
enum class Use { Load, Delete, StepDispOld, Enq, Print, Unload, StepReading };
struct WayOut {
    const char* name;
    std::string file;  // under the root; "lock of TEAM.PS": the data set's lock file
    Use use;
};

const WayOut kWaysOut[] = {
    {"LoadOfADataSetMadePrivate", "volumes/TAVIX1/TEAM.PS", Use::Load},
    {"DeleteOfADataSetMadePrivate", "volumes/TAVIX1/TEAM.PS", Use::Delete},
    {"StepWritingADataSetMadePrivate", "volumes/TAVIX1/TEAM.PS", Use::StepDispOld},
    {"EnqWithItsLockFileMadePrivate", "locks/enq", Use::Enq},
    {"LoadWithTheDataSetsLockFileMadePrivate", "lock of TEAM.PS", Use::Load},
    {"StepWithTheDataSetsLockFileMadePrivate", "lock of TEAM.PS", Use::StepDispOld},
    {"PrintOfADataSetMadePrivate", "volumes/TAVIX1/TEAM.PS", Use::Print},
    {"UnloadOfADataSetMadePrivate", "volumes/TAVIX1/TEAM.PS", Use::Unload},
    {"StepReadingADataSetMadePrivate", "volumes/TAVIX1/TEAM.PS", Use::StepReading},
};

TEST_F(SharedRoot, ARefusalNamesTheFileItsOwnerModeAndTheWayOut) {
    const DataSetStep copy("COPYMV");
    const DataSetStep enq("ENQHOLD", TAVIX_ENQ_PROGRAMS);
    for (const DataSetStep* step : {&copy, &enq}) openToAll(*step);
    defineAsAnn();
    const std::string input = copy.hostFile("in.dat", fixedRecord("THIRD", 20));
    const RunResult loaded = tavixds(kAnn, {"load", "TEAM.PS", copy.hostFile("ps.txt", "FIRST\n")});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const std::string canonicalRoot = fs::canonical(root()).string();
    for (const WayOut& c : kWaysOut) {
        SCOPED_TRACE(c.name);
        const std::string file =
            c.file == "lock of TEAM.PS"
                ? canonicalRoot + "/locks/" +
                      tavix::lockFileName(tavix::LockKind::Data, canonicalRoot + "/volumes/TAVIX1/TEAM.PS")
                : root() + "/" + c.file;
        if (!fs::exists(file)) std::ofstream{file};
        ASSERT_EQ(::chown(file.c_str(), kAnn, kTeam), 0) << file;
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);

        RunResult refused;
        switch (c.use) {
        case Use::Load: refused = tavixds(kBob, {"load", "TEAM.PS", input}); break;
        case Use::Delete: refused = tavixds(kBob, {"delete", "TEAM.PS"}); break;
        case Use::StepDispOld:
            refused = run(kBob, copy, {{"SYSUT1", input + ",RECFM=FB,LRECL=20"}, {"SYSUT2", "DSN=TEAM.PS,DISP=OLD"}});
            break;
        case Use::Enq: refused = run(kBob, enq, {}); break;
        case Use::Print: refused = tavixds(kBob, {"print", "TEAM.PS"}); break;
        case Use::Unload: refused = tavixds(kBob, {"unload", "TEAM.PS", copy.hostFile("bob.txt")}); break;
        case Use::StepReading:
            refused =
                run(kBob, copy, {{"SYSUT1", "DSN=TEAM.PS"}, {"SYSUT2", copy.hostFile("bob.dat") + ",RECFM=FB,LRECL=20"}});
            break;
        }
        const std::string said = refused.out + refused.err;
        EXPECT_NE(refused.status, 0) << said;
        const bool step = c.use == Use::StepDispOld || c.use == Use::StepReading;
        if (step) {
            EXPECT_EQ(refused.status, 8) << said;  // its OPEN fails
        }
        if (c.use == Use::Enq) {
            EXPECT_TRUE(contains(said, "- ABEND=S738")) << said;
        }
        // A read names the data set with its file: "TEAM.PS (<file>): ...".
        const std::string refusal = "Permission denied (owner 40001, group 40000, mode 0600); the root " + root() +
                                    " is shared by its group";
        EXPECT_TRUE(contains(said, file + ": " + refusal) || contains(said, file + "): " + refusal)) << said;
        EXPECT_TRUE(contains(said, "(chgrp -R 40000 " + root() + "; chmod -R g+rwX " + root() + ")")) << said;
        ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    }
    // Nothing was changed: Ann's records are there.
    const RunResult unloaded = tavixds(kAnn, {"unload", "TEAM.PS", copy.hostFile("out.txt")});
    EXPECT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(copy.read("out.txt"), fixedRecord("FIRST", 20) + "\n");
}

// A root that is not there yet, in a folder a member may not write (the README's /srv/tavix
// before it is made): said so, with the folder that refused it, and how it is made.
TEST_F(SharedRoot, ARootThatIsNotThereIsSaidSoWithHowToMakeIt) {
    const fs::path srv = update_->dir().path() / "srv";
    fs::create_directory(srv);
    fs::permissions(srv, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const std::string missing = (srv / "tavix").string();
    RunOptions options;
    options.env = {{"TAVIX_DSROOT", missing}};
    const RunResult refused = runProgram(findInPath("setpriv"), as(kBob, builtProgram("tavixds"), {"list"}), options);
    EXPECT_EQ(refused.status, 255);
    EXPECT_EQ(refused.err, "tavixds: data-set root " + missing +
                               " does not exist, and this user cannot make it: folder " + srv.string() +
                               ": Permission denied (owner " + tavix::accountName(::geteuid(), false) + ", group " +
                               tavix::accountName(::getegid(), true) + ", mode 0755); whoever may write " +
                               srv.string() + " makes it (mkdir -p " + missing +
                               "), for a team a folder of its group (chgrp <team> " + missing + "; chmod 2770 " +
                               missing + "), or TAVIX_DSROOT names another folder\n");
    EXPECT_FALSE(fs::exists(missing));
}

// In a sticky root (3770) the folders made are sticky too: Bob may neither
// delete Ann's data set nor replace it by a step; each is refused before any
// work, naming Ann and the sticky bit, and her data set is kept whole. Ann
// deletes her own.
TEST_F(SharedRoot, AStickyRootKeepsEachMembersDataSets) {
    const DataSetStep copy("COPYMV");
    openToAll(copy);
    ASSERT_EQ(::chmod(root().c_str(), 03770), 0);
    defineAsAnn();
    const RunResult loaded = tavixds(kAnn, {"load", "TEAM.PS", copy.hostFile("ps.txt", "FIRST\n")});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    for (const char* folder : {"volumes", "volumes/TAVIX1", "locks"})
        EXPECT_EQ(octal(madeUnder(root())[folder].mode), "3770") << folder;

    const RunResult deleted = tavixds(kBob, {"delete", "TEAM.PS"});
    EXPECT_NE(deleted.status, 0);
    const std::string sticky = "it belongs to user 40001 and its folder " + root() +
                               "/volumes/TAVIX1 has the sticky bit, so only its owner may ";
    EXPECT_TRUE(contains(deleted.out + deleted.err, "TEAM.PS: cannot delete it: " + sticky + "delete it"))
        << deleted.out << deleted.err;
    const std::string input = copy.hostFile("in.dat", fixedRecord("THIRD", 20));
    const RunResult replaced =
        run(kBob, copy, {{"SYSUT1", input + ",RECFM=FB,LRECL=20"}, {"SYSUT2", "DSN=TEAM.PS,DISP=OLD"}});
    EXPECT_NE(replaced.status, 0);
    EXPECT_TRUE(contains(replaced.out + replaced.err, sticky + "replace it")) << replaced.out << replaced.err;
    const RunResult unloaded = tavixds(kAnn, {"unload", "TEAM.PS", copy.hostFile("out.txt")});
    EXPECT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(copy.read("out.txt"), fixedRecord("FIRST", 20) + "\n");
    const RunResult own = tavixds(kAnn, {"delete", "TEAM.PS"});
    EXPECT_EQ(own.status, 0) << own.err;
}

// A root Ann used privately (folders 0755, files 0644), then shared as its
// top folder only: Bob's new data set is his, and Ann's load of it is
// refused naming its owner and mode and the way to share the root; once
// every folder is setgid, what Bob makes next is the team's.
TEST_F(SharedRoot, ARootSharedAfterPrivateUseSaysHowToShareIt) {
    const DataSetStep copy("COPYMV");
    openToAll(copy);
    ASSERT_EQ(::chown(root().c_str(), kAnn, kAnn), 0);
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    const RunResult first = tavixds(kAnn, {"define", "ANN.PS", "--ps", "--recfm", "FB", "--lrecl", "20"});
    ASSERT_EQ(first.status, 0) << first.err;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
        ::lchown(entry.path().c_str(), kAnn, kTeam);
        if (!entry.is_symlink()) ::chmod(entry.path().c_str(), entry.is_directory() ? 0775 : 0664);
    }
    ASSERT_EQ(::chown(root().c_str(), kAnn, kTeam), 0);
    ASSERT_EQ(::chmod(root().c_str(), 02770), 0);

    const RunResult defined = tavixds(kBob, {"define", "BOB.PS", "--ps", "--recfm", "FB", "--lrecl", "20"});
    ASSERT_EQ(defined.status, 0) << defined.err;
    const RunResult refused = tavixds(kAnn, {"load", "BOB.PS", copy.hostFile("ps.txt", "FIRST\n")});
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(contains(refused.err, "Permission denied (owner 40002, group 40002, mode 0644)")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "find " + root() + " -type d -exec chmod g+s {} +")) << refused.err;

    const RunResult shared = runProgram("/bin/sh", {"-c", "find \"$0\" -type d -exec chmod g+s {} +", root()});
    ASSERT_EQ(shared.status, 0) << shared.err;
    const RunResult next = tavixds(kBob, {"define", "BOB.NEXT", "--ps", "--recfm", "FB", "--lrecl", "20"});
    ASSERT_EQ(next.status, 0) << next.err;
    struct stat made {};
    ASSERT_EQ(::stat(store("BOB.NEXT").c_str(), &made), 0);
    EXPECT_EQ(octal(made.st_mode), "0664");  // its folder, 2775 now, decides
    EXPECT_EQ(made.st_gid, kTeam);
}

} // namespace
