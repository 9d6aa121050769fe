// A define or a delete of a data set, killed by SIGKILL at each of its file system calls on
// the data-set root in turn (strace's fault injection), or failing at the catalog's commit
// or at one of its syncs, leaves both the catalog entry and the data or neither, as the next user of the name sees
// it; once that user has run, nothing else is left under the root. The next user is another
// member of the root's group at another umask (where the test may run as one), who settles
// what the killed one left. Each kind of data: a file (PS, a step's DISP=NEW), a folder with
// members (PO), a store (KSDS: ESDS and RRDS are made and removed alike). The kill points run
// a few at a time, each over its own copy of the root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DataSetStep.h"
#include "support/OtherUsers.h"
#include "support/StraceLine.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

// The calls through which a define or a delete changes files.
const char* const kFileCalls = "write,pwrite64,fsetxattr,fsync,fdatasync,ftruncate,rename,renameat,renameat2,unlink,unlinkat,"
                               "link,linkat,mkdir,mkdirat,rmdir,fchmod";

enum class Act { Define, Delete, NewStep };

struct Operation {
    const char* name;
    Act act;
    const char* dsname;
    std::vector<std::string> define;  // tavixds define's options
};

void PrintTo(const Operation& operation, std::ostream* out) { *out << operation.name; }

const std::vector<std::string> kPs = {"--ps", "--recfm", "FB", "--lrecl", "80"};
const std::vector<std::string> kPo = {"--po", "--recfm", "FB", "--lrecl", "80"};
const std::vector<std::string> kKsds = {"--ksds", "--keylen", "8", "--keyoff", "0", "--lrecl", "80"};
const char* const kMembers[] = {"M1", "M2", "M3"};

// The root's group, and the member who settles what the killed operation (run as root, at
// umask 022) left, at umask 077.
constexpr gid_t kTeam = 40000;
const User kNextMember{40002, 40002, std::to_string(kTeam)};

class DefineOrDeleteKilled : public testing::TestWithParam<Operation> {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        strace_ = usableStrace();
        if (strace_.empty()) GTEST_SKIP() << "needs strace, allowed to trace";
        records_ = step_.hostFile("records.txt", "KEY00001 FIRST\nKEY00002 SECOND\n");
        umask_ = ::umask(022);
        if (othersCannotRun().empty()) {
            // A root the team shares, that the member settling may write.
            asMember_ = true;
            fs::permissions(step_.dir().path(), fs::perms::all);
            fs::create_directory(step_.root());
            ASSERT_EQ(::chown(step_.root().c_str(), 0, kTeam), 0);
            ASSERT_EQ(::chmod(step_.root().c_str(), 02770), 0);
        }
    }
    void TearDown() override { ::umask(umask_); }

    const Operation& operation() const { return GetParam(); }
    static fs::path volume(const fs::path& root) { return root / "volumes" / "TAVIX1"; }
    fs::path data(const fs::path& root) const { return volume(root) / operation().dsname; }
    // What lies in the data sets' folder, once made.
    static std::set<std::string> inVolume(const fs::path& root) {
        return fs::exists(volume(root)) ? namesIn(volume(root)) : std::set<std::string>{};
    }
    fs::path kept() const { return step_.dir().path() / "kept-root"; }
    std::string target() const {
        return std::string(operation().dsname) + (operation().define[0] == "--po" ? "(M1)" : "");
    }

    std::vector<std::string> defineArgs() const {
        std::vector<std::string> args = {"define", operation().dsname};
        args.insert(args.end(), operation().define.begin(), operation().define.end());
        return args;
    }
    // The data set defined with records (a PDS with its members), before a delete.
    void defineWithRecords() const {
        ASSERT_EQ(step_.tavixds(defineArgs()).status, 0);
        if (operation().define[0] == "--po") {
            for (const char* member : kMembers) {
                const RunResult loaded =
                    step_.tavixds({"load", std::string(operation().dsname) + "(" + member + ")", records_});
                ASSERT_EQ(loaded.status, 0) << loaded.err;
            }
        } else {
            const RunResult loaded = step_.tavixds({"load", operation().dsname, records_});
            ASSERT_EQ(loaded.status, 0) << loaded.err;
        }
    }
    // The root before the operation, as the first call made it and kept (`cp -a` keeps the
    // marks, owners and modes): nothing of the name, or the data set with its records. At
    // `root`, the step's own by default.
    void reset(const fs::path& root) {
        if (!fs::exists(kept())) {
            step_.tavixds({"list"});  // the root and its catalog
            if (operation().act == Act::Delete) {
                defineWithRecords();
                unloaded_ = step_.unloadBinary(target());
            }
            ASSERT_EQ(runProgram(findInPath("cp"), {"-a", step_.root(), kept().string()}).status, 0);
            return;
        }
        fs::remove_all(root);
        ASSERT_EQ(runProgram(findInPath("cp"), {"-a", kept().string(), root.string()}).status, 0);
    }
    void reset() { reset(step_.root()); }

    // tavixds run by the next user of the name over `root`: another member at another umask
    // where the test may run as one.
    RunResult nextUser(const fs::path& root, const std::vector<std::string>& args) const {
        RunOptions options;
        options.workDir = step_.dir().path();
        options.env = {{"TAVIX_DSROOT", root.string()}};
        if (!asMember_) return runProgram(builtProgram("tavixds"), args, options);
        std::vector<std::string> shell = {"-c", "umask 077 && exec \"$0\" \"$@\"", builtProgram("tavixds")};
        shell.insert(shell.end(), args.begin(), args.end());
        return runProgram(findInPath("setpriv"), setprivWords(kNextMember, "/bin/sh", shell), options);
    }

    // The operation over `root`, under `before` (strace and its options) when given.
    RunResult run(const std::vector<std::string>& before = {}) const { return run(step_.root(), before); }
    RunResult run(const fs::path& root, const std::vector<std::string>& before) const {
        std::vector<std::string> args;
        if (operation().act == Act::Define) args = defineArgs();
        if (operation().act == Act::Delete) args = {"delete", operation().dsname};
        std::map<std::string, std::optional<std::string>> env = {
            {"TAVIX_DSROOT", root.string()},
            {"DD_SYSUT1", records_ + ",RECFM=FB,LRECL=80"},
            {"DD_SYSUT2", "DSN=" + std::string(operation().dsname) + ",DISP=NEW,DSORG=PS,RECFM=FB,LRECL=80"},
            // LeakSanitizer cannot run under ptrace.
            {"ASAN_OPTIONS", "detect_leaks=0"}};
        std::string program = operation().act == Act::NewStep ? builtProgram("vm_runner") : builtProgram("tavixds");
        if (operation().act == Act::NewStep) args = {"COPYMV"};
        RunOptions options = vmRunnerOptions(step_.dir().path().string(), env);
        if (before.empty()) return runProgram(program, args, options);
        std::vector<std::string> command = {"-f", "-qq"};
        command.insert(command.end(), before.begin(), before.end());
        command.push_back(program);
        command.insert(command.end(), args.begin(), args.end());
        return runProgram(strace_, command, options);
    }

    // Each call of the operation under the root: its name and its number among the calls of
    // that name its process made, as strace counts them for injection.
    std::vector<std::pair<std::string, int>> callsUnderTheRoot() {
        const fs::path trace = step_.dir().path() / "trace.txt";
        // A first run makes what every later one finds made (the volume's folders).
        reset();
        run();
        step_.tavixds({"delete", operation().dsname});
        fs::remove_all(kept());
        reset();
        const RunResult traced = run({"-y", "-o", trace.string(), "-e", std::string("trace=") + kFileCalls});
        EXPECT_EQ(traced.status, 0) << traced.out << traced.err;
        std::map<std::string, int> seen;
        std::set<std::string> bySqlite;
        std::vector<std::pair<std::string, int>> calls;
        std::istringstream lines(readFile(trace));
        for (std::string line; std::getline(lines, line);) {
            const auto started = straceCall(line);
            if (!started) continue;
            int number = ++seen[started->process + " " + started->name];
            if (catalogCommit_ == 0 && started->name == "pwrite64" && line.find("/catalog.db-wal>") != std::string::npos)
                catalogCommit_ = number;
            // A call that changed nothing (it failed) is killed at as the next one is.
            if (line.find(step_.root() + "/") == std::string::npos || line.find(" = -1 ") != std::string::npos)
                continue;
            // SQLite proves its own commits: of its calls on the catalog and on a store it
            // builds aside, the first of each name.
            for (const char* file : {"/catalog.db", ".tavix-aside.tavix-"})
                if (line.find(file) != std::string::npos && !bySqlite.insert(file + started->name).second) number = 0;
            if (number == 0) continue;
            calls.emplace_back(started->name, number);
        }
        return calls;
    }

    // Each sync of a file or folder under the root the operation makes: its call, its number
    // as strace counts them for injection, and what it syncs.
    struct Sync {
        std::string call;
        int number;
        std::string path;
    };
    std::vector<Sync> syncsUnderTheRoot() {
        const fs::path trace = step_.dir().path() / "syncs.txt";
        reset();
        run();
        step_.tavixds({"delete", operation().dsname});
        fs::remove_all(step_.dir().path() / "kept-root");
        reset();
        const RunResult traced = run({"-y", "-o", trace.string(), "-e", "trace=fsync,fdatasync"});
        EXPECT_EQ(traced.status, 0) << traced.out << traced.err;
        std::map<std::string, int> seen;
        std::vector<Sync> syncs;
        std::istringstream lines(readFile(trace));
        for (std::string line; std::getline(lines, line);) {
            const auto started = straceCall(line);
            if (!started) continue;
            const int number = ++seen[started->process + " " + started->name];
            const std::size_t open = line.find('<'), close = line.find(">)");
            if (open == std::string::npos || close == std::string::npos) continue;
            const std::string path = line.substr(open + 1, close - open - 1);
            if (path == step_.root() || path.rfind(step_.root() + "/", 0) == 0)
                syncs.push_back({started->name, number, path});
        }
        return syncs;
    }

    // After a kill or a failure over `root`: the next user of the name finds the entry with
    // its data whole, or neither; once it has settled the name, nothing else is under the
    // root. `scratch`: a folder the next user writes.
    void expectBothOrNeither(const std::string& where, const fs::path& root, const fs::path& scratch) const {
        SCOPED_TRACE(where);
        if (operation().act == Act::Delete) {
            // A reader is the next user: the records as they were, or no data set.
            const fs::path out = scratch / "next.bin";
            fs::remove(out);
            const RunResult read = nextUser(root, {"unload", target(), out.string(), "--binary"});
            if (read.status == 0) {
                EXPECT_TRUE(sameBytes(readFile(out), unloaded_));
                if (operation().define[0] == "--po")
                    for (const char* member : kMembers) EXPECT_TRUE(fs::exists(data(root) / member)) << member;
            } else {
                EXPECT_NE(read.err.find("is not cataloged"), std::string::npos) << read.err;
                EXPECT_FALSE(fs::exists(data(root)));
            }
        } else {
            // Another define is the next user: the name is cataloged already with its data, or
            // it is defined now.
            const RunResult again = nextUser(root, defineArgs());
            if (again.status != 0)
                EXPECT_NE(again.err.find("is cataloged already"), std::string::npos) << again.err;
            EXPECT_TRUE(fs::exists(data(root)));
        }
        const RunResult deleted = nextUser(root, {"delete", operation().dsname});
        EXPECT_TRUE(deleted.status == 0 || deleted.err.find("is not cataloged") != std::string::npos) << deleted.err;
        EXPECT_EQ(inVolume(root), std::set<std::string>{});
    }
    void expectBothOrNeither(const std::string& where) const {
        expectBothOrNeither(where, step_.root(), step_.dir().path());
    }

    // Kills the operation at each of `calls` in turn, a few at a time, each over its own copy
    // of the root, and checks what the next user finds.
    void killAtEach(const std::vector<std::pair<std::string, int>>& calls) {
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> running;
        for (unsigned worker = 0; worker < workers; ++worker)
            running.emplace_back([&, worker] {
                const fs::path scratch = step_.dir().path() / ("worker" + std::to_string(worker));
                fs::create_directories(scratch);
                fs::permissions(scratch, fs::perms::all);
                const fs::path root = scratch / "root";
                for (std::size_t at; (at = next++) < calls.size();) {
                    const auto& [call, number] = calls[at];
                    const std::string where = call + " " + std::to_string(number);
                    reset(root);
                    const RunResult killed =
                        run(root, {"-o", "/dev/null", "-e", "trace=" + call, "-e",
                                   "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(number)});
                    EXPECT_EQ(killed.signal, SIGKILL) << where << ": " << killed.out << killed.err;
                    expectBothOrNeither(where, root, scratch);
                }
            });
        for (std::thread& thread : running) thread.join();
    }

    DataSetStep step_{"COPYMV"};
    std::string strace_;
    std::string records_;
    std::string unloaded_;
    int catalogCommit_ = 0;  // the number of the first write of the catalog's log, its commit
    bool asMember_ = false;  // the next user is another member of the root's group
    mode_t umask_ = 022;
};

TEST_P(DefineOrDeleteKilled, AtEachFileSystemCallLeavesBothOrNeither) {
    if (std::string(operation().name) == "DeletePs") GTEST_SKIP() << "swept as a folder's (DeletePo)";
    const auto calls = callsUnderTheRoot();
    EXPECT_FALSE(calls.empty());
    killAtEach(calls);
}

TEST_P(DefineOrDeleteKilled, WhenTheCatalogCannotBeWrittenLeavesBothOrNeither) {
    callsUnderTheRoot();
    ASSERT_NE(catalogCommit_, 0);
    reset();
    const RunResult failed = run({"-o", "/dev/null", "-e", "trace=pwrite64", "-e",
                                  "inject=pwrite64:error=EIO:when=" + std::to_string(catalogCommit_) + "+"});
    EXPECT_NE(failed.status, 0) << failed.out << failed.err;
    EXPECT_NE((failed.out + failed.err).find("catalog.db"), std::string::npos) << failed.out << failed.err;
    expectBothOrNeither("the catalog's writes failing");
}

// A sync that fails fails the operation, naming the folder (or the file) and the error,
// and leaves both or neither; only the catalog's own syncs once its change is committed (a
// checkpoint of its log) fail nothing, the change being in its synced log.
TEST_P(DefineOrDeleteKilled, WhenASyncFailsLeavesBothOrNeitherAndSaysSo) {
    if (std::string(operation().name) == "DeletePs") GTEST_SKIP() << "swept as a folder's (DeletePo)";
    const std::vector<Sync> syncs = syncsUnderTheRoot();
    EXPECT_GE(syncs.size(), 3u);
    for (const Sync& sync : syncs) {
        const std::string where = sync.call + " " + std::to_string(sync.number) + " of " + sync.path;
        reset();
        const RunResult failed = run({"-o", "/dev/null", "-e", "trace=" + sync.call, "-e",
                                      "inject=" + sync.call + ":error=EIO:when=" + std::to_string(sync.number)});
        const std::string said = failed.out + failed.err;
        if (fs::is_directory(sync.path)) {
            EXPECT_NE(failed.status, 0) << where << ": " << said;
            EXPECT_NE(said.find("cannot sync the folder " + sync.path + ": Input/output error"), std::string::npos)
                << where << ": " << said;
        } else if (failed.status == 0) {
            EXPECT_NE(sync.path.find("/catalog.db"), std::string::npos) << where;
        } else {
            EXPECT_NE(said.find("Input/output error"), std::string::npos) << where << ": " << said;
        }
        expectBothOrNeither(where);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, DefineOrDeleteKilled,
    testing::Values(Operation{"DefineKsds", Act::Define, "R.KSDS", kKsds},
                    Operation{"NewStep", Act::NewStep, "R.NEW", kPs}, Operation{"DeletePs", Act::Delete, "R.PS", kPs},
                    Operation{"DeletePo", Act::Delete, "R.PO", kPo},
                    Operation{"DeleteKsds", Act::Delete, "R.KSDS", kKsds}),
    [](const testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

} // namespace
