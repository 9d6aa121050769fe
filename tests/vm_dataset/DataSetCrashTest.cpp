// A step killed at any point of writing a cataloged data set leaves it as it was committed
// before or after, as SQLite proves its own commits: an extension (DISP=MOD, in place) and
// a rewrite (DISP=OLD, written whole at CLOSE), each killed by SIGKILL at each of its file
// system calls on the data set's folder in turn (strace's fault injection), and in the
// middle of each of its writes where the kernel may cut one (a preloaded shim). After each
// kill a reader (tavixds unload) finds exactly the bytes of before or after, and once the
// next writer has run nothing is left beside the data set. The same in a data-set root on a
// file system that keeps no extended attributes (ramfs), where an extension keeps its
// record in the data set's catalog entry: every call on the root is swept there. What no
// kill can show, the syncs that keep a commit through a crash of the machine, is read from
// the order of a traced step's calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DataSetStep.h"
#include "host/store/CatalogStore.h"
#include "support/ExtensionRecordOn.h"
#include "support/RamfsMount.h"
#include "support/StraceLine.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

// The calls through which a step changes files.
const char* const kFileCalls = "write,pwrite64,fsetxattr,fremovexattr,fsync,fdatasync,ftruncate,rename,renameat2,"
                               "fchmod,unlink,unlinkat,link,linkat";

std::string records(const std::string& text, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += fixedRecord(text + " " + std::to_string(i), 80);
    return bytes;
}

// Old bytes that end inside a page; new ones that take two writes of the step.
const std::string kOld = records("OLD RECORD", 1000);
const std::string kNew = records("NEW RECORD", 4000);

struct Commit {
    const char* name;
    const char* dd;  // DD SYSUT2 of COPYMV
    std::string before, after;
    bool withoutAttributes = false;  // the root on ramfs
};

void PrintTo(const Commit& commit, std::ostream* out) { *out << commit.name; }

class StepKilled : public testing::TestWithParam<Commit> {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        strace_ = usableStrace();
        if (strace_.empty()) GTEST_SKIP() << "needs strace, allowed to trace";
        if (GetParam().withoutAttributes) {
            fs::create_directories(step_.root());
            if (!ramfs_.emplace(step_.root()).mounted()) GTEST_SKIP() << ramfs_->cannot();
        }
        ASSERT_EQ(step_.tavixds({"define", "JOB.LOG", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
        input_ = step_.hostFile("in.dat", kNew);
    }

    fs::path volume() const { return fs::path(step_.root()) / "volumes" / "TAVIX1"; }
    // The record of an unfinished extension of the data set: on its file, or in its catalog
    // entry; empty when there is none.
    std::string recordLeft() const {
        if (!GetParam().withoutAttributes) return extensionRecordOn(data());
        struct stat info {};
        if (::stat(data().c_str(), &info) != 0) return "";
        return tavix::host::openSqliteCatalog(step_.root())->extensionRecord("JOB.LOG", info.st_ino).value_or("");
    }
    fs::path data() const { return volume() / "JOB.LOG"; }
    // The data set as committed before, alone in its folder.
    void reset() const {
        for (const std::string& name : namesIn(volume()))
            if (name != "JOB.LOG") fs::remove(volume() / name);
        std::ofstream(data(), std::ios::binary | std::ios::trunc) << kOld;
        ::removexattr(data().c_str(), tavix::kExtensionAttribute);
    }
    // The step's environment; `extra` added.
    std::map<std::string, std::optional<std::string>> env(
        const std::map<std::string, std::optional<std::string>>& extra = {}) const {
        std::map<std::string, std::optional<std::string>> vars = {
            {"TAVIX_DSROOT", step_.root()},
            {"DD_SYSUT1", input_ + ",RECFM=FB,LRECL=80"},
            {"DD_SYSUT2", GetParam().dd},
            // LeakSanitizer cannot run under ptrace; a preloaded library comes before its runtime.
            {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"}};
        for (const auto& [name, value] : extra) vars[name] = value;
        return vars;
    }
    RunResult step(const std::vector<std::string>& before = {},
                   const std::map<std::string, std::optional<std::string>>& extra = {}) const {
        if (before.empty()) return runVmRunner(step_.dir().path().string(), {"COPYMV"}, env(extra));
        std::vector<std::string> args(before.begin() + 1, before.end());
        args.insert(args.end(), {builtProgram("vm_runner"), "COPYMV"});
        return runProgram(before.front(), args, vmRunnerOptions(step_.dir().path().string(), env(extra)));
    }
    std::vector<std::string> straced(const std::vector<std::string>& options) const {
        std::vector<std::string> command = {strace_, "-f", "-qq"};
        command.insert(command.end(), options.begin(), options.end());
        return command;
    }

    // Each call of the step on the data set's folder or a file in it (without attributes,
    // anywhere under the root, the catalog's too): its name and its number among the calls
    // of that name its process made, as strace counts them for injection.
    std::vector<std::pair<std::string, int>> callsOnTheFolder() const {
        const fs::path trace = step_.dir().path() / "trace.txt";
        // A first step makes what every later one finds made.
        reset();
        EXPECT_EQ(step().status, 0);
        reset();
        const RunResult traced = step(straced({"-y", "-o", trace.string(), "-e", std::string("trace=") + kFileCalls}));
        EXPECT_EQ(traced.status, 0) << traced.out << traced.err;
        std::map<std::string, int> seen;
        std::vector<std::pair<std::string, int>> calls;
        std::istringstream lines(readFile(trace));
        for (std::string line; std::getline(lines, line);) {
            const auto started = straceCall(line);
            if (!started) continue;
            const std::string& call = started->name;
            const int number = ++seen[started->process + " " + call];
            const std::string swept = GetParam().withoutAttributes ? step_.root() + "/" : volume().string();
            if (line.find(swept) != std::string::npos) calls.emplace_back(call, number);
        }
        return calls;
    }

    // After a kill: a reader finds the bytes of before or after; the next writer goes ahead
    // from them and leaves nothing beside the data set.
    void expectCommittedBeforeOrAfter(const std::string& where) const {
        SCOPED_TRACE(where);
        const std::string read = step_.unloadBinary("JOB.LOG");
        const Commit& commit = GetParam();
        EXPECT_TRUE(read == commit.before || read == commit.after) << read.size() << " bytes";
        EXPECT_TRUE(sameBytes(readFile(data()), read));
        const RunResult next = step();
        EXPECT_EQ(next.status, 0) << next.out << next.err;
        const bool extends = commit.after.size() > commit.before.size() && commit.after.starts_with(commit.before);
        EXPECT_TRUE(sameBytes(readFile(data()), extends ? read + kNew : kNew));
        EXPECT_EQ(namesIn(volume()), std::set<std::string>{"JOB.LOG"});
        EXPECT_EQ(recordLeft(), "");
    }

    DataSetStep step_{"COPYMV"};
    std::optional<RamfsMount> ramfs_;
    std::string strace_;
    std::string input_;
};

TEST_P(StepKilled, AtEachFileSystemCallLeavesTheBytesCommittedBeforeOrAfter) {
    const auto calls = callsOnTheFolder();
    std::set<std::string> names;
    for (const auto& [call, number] : calls) names.insert(call);
    const std::vector<const char*> swept = GetParam().withoutAttributes
                                               ? std::vector<const char*>{"write", "pwrite64", "fsync"}
                                               : std::vector<const char*>{"write", "fsetxattr", "fsync"};
    for (const char* call : swept) EXPECT_EQ(names.count(call), 1u) << call << " is swept";
    for (const auto& [call, number] : calls) {
        const std::string where = call + " " + std::to_string(number);
        reset();
        const RunResult killed = step(straced(
            {"-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(number)}));
        EXPECT_EQ(killed.signal, SIGKILL) << where << ": " << killed.out << killed.err;
        expectCommittedBeforeOrAfter(where);
    }
}

// The order of a commit's calls, read from a traced step, where a kill cannot see it (the
// page cache outlives the process): the data's last write is synced before the data is
// kept, by the temporary's rename onto the data set (a rewrite) or by the removal of the
// extension's record (on the file, or in the catalog entry); after that, the folder of the
// renamed temporary, or the record's removal, is synced before the step ends.
TEST_P(StepKilled, ItsDataIsSyncedBeforeItIsKeptAndWhatKeepsItBeforeTheStepEnds) {
    const fs::path trace = step_.dir().path() / "order.txt";
    reset();
    const RunResult traced = step(straced({"-y", "-o", trace.string(), "-e",
                                           "trace=write,pwrite64,fsync,fdatasync,fremovexattr,rename,renameat,renameat2,"
                                           "exit_group"}));
    ASSERT_EQ(traced.status, 0) << traced.out << traced.err;
    // Each call strace began: its name, the descriptor it was made on as -y shows it
    // ("14</root/volumes/TAVIX1/JOB.LOG>", empty for a call on paths) and its line.
    struct Call {
        std::string name, descriptor, line;
    };
    std::vector<Call> calls;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        const auto started = straceCall(line);
        if (!started) continue;
        const std::size_t open = line.find('(');
        const std::size_t close = line.find('>', open);
        const bool onDescriptor = std::isdigit(static_cast<unsigned char>(line[open + 1])) && close != std::string::npos;
        calls.push_back({started->name, onDescriptor ? line.substr(open + 1, close - open) : "", line});
    }
    const auto isWrite = [](const Call& call) { return call.name == "write" || call.name == "pwrite64"; };
    const auto isSync = [](const Call& call) { return call.name == "fsync" || call.name == "fdatasync"; };
    const std::string folder = volume().string();
    std::size_t last = calls.size();
    for (std::size_t at = 0; at < calls.size(); ++at)
        if (isWrite(calls[at]) && calls[at].descriptor.find("<" + folder + "/") != std::string::npos) last = at;
    ASSERT_LT(last, calls.size()) << "no write of the data";
    const std::string written = calls[last].descriptor;
    const bool extends = std::string(GetParam().name) == "Extension";
    const bool inCatalog = GetParam().withoutAttributes;
    // What keeps the data, and what makes that durable.
    const auto keeps = [&](const Call& call) {
        // By its path, or by its name in the folder's descriptor.
        if (!extends)
            return (call.name == "rename" || call.name == "renameat" || call.name == "renameat2") &&
                   (call.line.find(", \"" + data().string() + "\"") != std::string::npos ||
                    call.line.find("<" + folder + ">, \"" + data().filename().string() + "\"") != std::string::npos);
        if (inCatalog) return isWrite(call) && call.descriptor.find("/catalog.db") != std::string::npos;
        return call.name == "fremovexattr" && call.descriptor == written;
    };
    const auto makesDurable = [&](const Call& call) {
        if (!isSync(call)) return false;
        if (!extends) return call.descriptor.ends_with("<" + folder + ">");
        return inCatalog ? call.descriptor.find("/catalog.db") != std::string::npos : call.descriptor == written;
    };
    const auto kept = std::find_if(calls.begin() + static_cast<long>(last), calls.end(), keeps);
    ASSERT_NE(kept, calls.end()) << "the data is never kept: " << written;
    EXPECT_TRUE(std::any_of(calls.begin() + static_cast<long>(last), kept,
                            [&](const Call& call) { return isSync(call) && call.descriptor == written; }))
        << "no sync of " << written << " between its last write and " << kept->line;
    const auto end = std::find_if(kept, calls.end(), [](const Call& call) { return call.name == "exit_group"; });
    EXPECT_TRUE(std::any_of(kept, end, makesDurable)) << "nothing synced after " << kept->line << " before the step ends";
}

TEST_P(StepKilled, InTheMiddleOfEachWriteLeavesTheBytesCommittedBeforeOrAfter) {
    if (std::string(GetParam().name) != "Extension")
        GTEST_SKIP() << "stdio writes the temporary inside the C library, out of the shim's reach; a temporary "
                        "cut anywhere is one never committed, as one killed at its write";
    int cut = 0;
    for (int at = 1;; ++at) {
        reset();
        const RunResult run = step({}, {{"LD_PRELOAD", TAVIX_CUT_WRITE}, {"CUT_WRITE_UNDER", volume().string() + "/"},
                                        {"CUT_WRITE_AT", std::to_string(at)}});
        if (run.signal != SIGKILL) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_TRUE(sameBytes(readFile(data()), GetParam().after));
            break;
        }
        ++cut;
        expectCommittedBeforeOrAfter("write " + std::to_string(at) + " cut");
        ASSERT_LT(at, 100) << "the step never ends unkilled";
    }
    EXPECT_EQ(cut, 2) << "both writes of the extension are cut";
}

INSTANTIATE_TEST_SUITE_P(DataSet, StepKilled,
                         testing::Values(Commit{"Extension", "DSN=JOB.LOG,DISP=MOD", kOld, kOld + kNew},
                                         Commit{"Rewrite", "DSN=JOB.LOG,DISP=OLD", kOld, kNew}),
                         [](const testing::TestParamInfo<Commit>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(DataSetWithoutAttributes, StepKilled,
                         testing::Values(Commit{"Extension", "DSN=JOB.LOG,DISP=MOD", kOld, kOld + kNew, true},
                                         Commit{"Rewrite", "DSN=JOB.LOG,DISP=OLD", kOld, kNew, true}),
                         [](const testing::TestParamInfo<Commit>& info) { return std::string(info.param.name); });

}  // namespace
