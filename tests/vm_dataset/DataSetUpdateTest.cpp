// A data set opened UPDAT is rewritten in place, block by block: programs/UPDSOME.asm rewrites
// the blocks of DD DATA (a cataloged data set, a host file, a member) whose first byte is 'U'. The blocks it does not write keep every byte,
// the file stays the same file (never replaced by a copy), and what the step writes to the
// data set's folder is about twice the blocks it rewrites (their journal, then the blocks
// themselves), however large the data set. A normal end or an abend keeps the blocks rewritten;
// a failure of the machine or a stop signal keeps the old ones.
//
// Killed by SIGKILL at each of its file system calls on the data set's folder (strace's fault
// injection), and in the middle of each write or pwrite where the kernel may cut one (a
// preloaded shim), the step leaves the data set as it was or as the whole pass makes it: a
// reader (tavixds unload) finds exactly the old blocks or the new, and once the next writer
// has run nothing is left beside the data set and no record on it. The same in a data-set root
// on a file system that keeps no extended attributes (ramfs), where the record lives in the
// data set's catalog entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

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
#include "support/BackgroundRun.h"
#include "support/ExtensionRecordOn.h"
#include "support/RamfsMount.h"
#include "support/StraceLine.h"
#include "support/VmRunnerRun.h"

using namespace tavix::test;

namespace {

namespace fs = std::filesystem;

constexpr int kRecordsPerBlock = 100;  // FB 80, BLKSIZE 8000
constexpr int kBlockBytes = 80 * kRecordsPerBlock;

// `blocks` blocks of FB 80 records; those numbered in `marked` begin with 'U' (`rewritten`:
// with the '*' UPDSOME puts there).
std::string blocksOf(int blocks, const std::set<int>& marked, bool rewritten) {
    std::string bytes;
    for (int block = 0; block < blocks; ++block) {
        for (int record = 0; record < kRecordsPerBlock; ++record) {
            std::string text = "RECORD " + std::to_string(block) + "." + std::to_string(record);
            if (record == 0 && marked.count(block) != 0) text = (rewritten ? "*" : "U") + text;
            bytes += fixedRecord(text, 80);
        }
    }
    return bytes;
}

// The bytes the calls of an `strace -f -y` log wrote to files under `folder` (their results).
long long bytesWrittenUnder(const std::string& log, const std::string& folder) {
    long long total = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto call = straceCall(line);
        if (!call || (call->name != "write" && call->name != "pwrite64")) continue;
        const std::size_t open = line.find('(');
        const std::size_t path = line.find('<', open);
        const std::size_t result = line.rfind("= ");
        if (path == std::string::npos || result == std::string::npos || line.compare(path + 1, folder.size(), folder) != 0)
            continue;
        total += std::stoll(line.substr(result + 2));
    }
    return total;
}

enum class Storage { Cataloged, HostFile, Member };
struct StorageCase {
    const char* name;
    Storage storage;
};
void PrintTo(const StorageCase& c, std::ostream* out) { *out << c.name; }

class DataSetUpdate : public testing::TestWithParam<StorageCase> {
protected:
    void SetUp() override {
        if (GetParam().storage != Storage::HostFile && !dataSetToolsBuilt())
            GTEST_SKIP() << "tavixds is not built on this branch";
    }
    // DATA holding `bytes`: its DD and its file.
    std::pair<std::string, fs::path> data(const std::string& bytes) const {
        if (GetParam().storage == Storage::HostFile) {
            const fs::path file = step_.dir().path() / "data" / "update.dat";
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << bytes;
            return {file.string() + ",RECFM=FB,LRECL=80,BLKSIZE=8000", file};
        }
        const bool member = GetParam().storage == Storage::Member;
        EXPECT_EQ(step_.tavixds({"define", dsname(), member ? "--po" : "--ps", "--recfm", "FB", "--lrecl", "80",
                                 "--blksize", "8000"})
                      .status,
                  0);
        fs::path file = fs::path(step_.root()) / "volumes" / "TAVIX1" / dsname();
        if (member) {
            EXPECT_EQ(step_.tavixds({"load", "JOB.LIB(MEM)", step_.hostFile("mem.txt", "MEMBER\n")}).status, 0);
            file /= "MEM";
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        return {member ? "DSN=JOB.LIB(MEM),DISP=OLD" : "DSN=JOB.UPD,DISP=OLD", file};
    }
    std::string dsname() const { return GetParam().storage == Storage::Member ? "JOB.LIB" : "JOB.UPD"; }

    DataSetStep step_{"UPDSOME"};
};

TEST_P(DataSetUpdate, RewritesTheBlocksItWritesInPlaceAndCopiesNothing) {
    const std::set<int> marked = {3, 17, 38};
    const auto [dd, file] = data(blocksOf(40, marked, false));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string strace = usableStrace();
    const fs::path trace = step_.dir().path() / "trace.txt";
    RunResult run;
    if (strace.empty()) {
        run = step_.run({{"DATA", dd}}, {"--param-text", "C"});
    } else {
        auto env = std::map<std::string, std::optional<std::string>>{
            {"TAVIX_DSROOT", step_.root()},
            {"DD_DATA", dd},
            {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"}};
        run = runProgram(strace,
                         {"-f", "-qq", "-y", "-o", trace.string(), "-e", "trace=write,pwrite64",
                          builtProgram("vm_runner"), "UPDSOME", "--param-text", "C"},
                         vmRunnerOptions(step_.dir().path().string(), env));
    }
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(sameBytes(readFile(file), blocksOf(40, marked, true)));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the data set was replaced by a copy";
    EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{file.filename().string()});
    EXPECT_EQ(extensionRecordOn(file), "");
    if (strace.empty()) GTEST_SKIP() << "needs strace to count the bytes written";
    // The journal of three blocks, then the three blocks: far below the data set's 320,000 bytes.
    const long long written = bytesWrittenUnder(readFile(trace), file.parent_path().string() + "/");
    EXPECT_GE(written, 3 * kBlockBytes);
    EXPECT_LE(written, 2 * 3 * (kBlockBytes + 64) + 4096);
}

struct Ending {
    const char* name;
    const char* parameter;  // UPDSOME's
    int status;
    const char* message;  // in the step's output
    bool kept;            // the blocks rewritten are kept, else the old ones
};

// The journal of 200 blocks passes the output's buffer: part of it is on the file when the step ends.
const Ending kEndings[] = {
    {"NormalEnd", "C", 0, "RC=0", true},
    {"Abend", "A", 123, "ABEND=U123", true},
    {"MachineFailure", "F", 255, "SVC NOT SUPPORTED. SVC = 200", false},
};

TEST_P(DataSetUpdate, AnAbendKeepsTheBlocksRewrittenAFailureTheOldOnes) {
    std::set<int> marked;
    for (int block = 0; block < 200; ++block) marked.insert(block);
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        const auto [dd, file] = data(blocksOf(200, marked, false));
        const RunResult run = step_.run({{"DATA", dd}}, {"--param-text", ending.parameter});
        EXPECT_EQ(run.status, ending.status) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(ending.message), std::string::npos) << run.out << run.err;
        EXPECT_TRUE(sameBytes(readFile(file), blocksOf(200, marked, ending.kept)));
        EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{file.filename().string()});
        EXPECT_EQ(extensionRecordOn(file), "");
        if (GetParam().storage != Storage::HostFile) ASSERT_EQ(step_.tavixds({"delete", dsname()}).status, 0);
    }
}

// Stopped by SIGTERM after its last block, the journal partly written: the old blocks.
TEST_P(DataSetUpdate, AStopKeepsTheOldBlocks) {
    std::set<int> marked;
    for (int block = 0; block < 200; ++block) marked.insert(block);
    const auto [dd, file] = data(blocksOf(200, marked, false));
    std::map<std::string, std::optional<std::string>> env = {{"TAVIX_DSROOT", step_.root()}, {"DD_DATA", dd}};
    BackgroundRun running(builtProgram("vm_runner"), {"UPDSOME", "--param-text", "L"},
                          vmRunnerOptions(step_.dir().path().string(), env), step_.dir().path());
    ASSERT_TRUE(running.waitForOutput("WAITING", 60));
    running.sendSignal(SIGTERM);
    const RunResult run = running.finish("", 20);
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("TAVIX: step ended by signal SIGTERM"), std::string::npos) << run.out << run.err;
    EXPECT_TRUE(sameBytes(readFile(file), blocksOf(200, marked, false)));
    EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{file.filename().string()});
    EXPECT_EQ(extensionRecordOn(file), "");
}

// A host file on a file system that keeps no extended attributes, where no record of the
// journal can be kept: updated on a copy renamed into place at CLOSE, as before.
TEST(DataSetUpdateWithoutAttributes, AHostFileIsUpdatedOnACopy) {
    DataSetStep step("UPDSOME");
    const fs::path folder = step.dir().path() / "ramfs";
    fs::create_directories(folder);
    RamfsMount ramfs(folder);
    if (!ramfs.mounted()) GTEST_SKIP() << ramfs.cannot();
    const std::set<int> marked = {2, 4};
    const fs::path file = folder / "update.dat";
    std::ofstream(file, std::ios::binary) << blocksOf(6, marked, false);
    const RunResult run = step.run({{"DATA", file.string() + ",RECFM=FB,LRECL=80,BLKSIZE=8000"}}, {"--param-text", "C"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(sameBytes(readFile(file), blocksOf(6, marked, true)));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"update.dat"});
}

INSTANTIATE_TEST_SUITE_P(Storage, DataSetUpdate,
                         testing::Values(StorageCase{"Cataloged", Storage::Cataloged},
                                         StorageCase{"HostFile", Storage::HostFile},
                                         StorageCase{"Member", Storage::Member}),
                         [](const testing::TestParamInfo<StorageCase>& info) { return std::string(info.param.name); });

// The calls through which a step changes files.
const char* const kFileCalls = "write,pwrite64,fsetxattr,fremovexattr,fsync,fdatasync,ftruncate,rename,renameat2,"
                               "fchmod,unlink,unlinkat,link,linkat";

const std::set<int> kMarked = {1, 6, 10};
const std::string kOld = blocksOf(12, kMarked, false);
const std::string kNew = blocksOf(12, kMarked, true);

class UpdateKilled : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
        strace_ = usableStrace();
        if (GetParam()) {
            fs::create_directories(step_.root());
            if (!ramfs_.emplace(step_.root()).mounted()) GTEST_SKIP() << ramfs_->cannot();
        }
        ASSERT_EQ(step_.tavixds({"define", "JOB.UPD", "--ps", "--recfm", "FB", "--lrecl", "80", "--blksize", "8000"})
                      .status,
                  0);
    }

    fs::path volume() const { return fs::path(step_.root()) / "volumes" / "TAVIX1"; }
    fs::path data() const { return volume() / "JOB.UPD"; }
    // The record of an unfinished update: on the file, or in its catalog entry.
    std::string recordLeft() const {
        if (!GetParam()) return extensionRecordOn(data());
        struct stat info {};
        if (::stat(data().c_str(), &info) != 0) return "";
        return tavix::host::openSqliteCatalog(step_.root())->extensionRecord("JOB.UPD", info.st_ino).value_or("");
    }
    void reset() const {
        for (const std::string& name : namesIn(volume()))
            if (name != "JOB.UPD") fs::remove(volume() / name);
        std::ofstream(data(), std::ios::binary | std::ios::trunc) << kOld;
        ::removexattr(data().c_str(), tavix::kExtensionAttribute);
    }
    std::map<std::string, std::optional<std::string>> env(
        const std::map<std::string, std::optional<std::string>>& extra = {}) const {
        std::map<std::string, std::optional<std::string>> vars = {
            {"TAVIX_DSROOT", step_.root()},
            {"DD_DATA", "DSN=JOB.UPD,DISP=OLD"},
            {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"}};
        for (const auto& [name, value] : extra) vars[name] = value;
        return vars;
    }
    RunResult step(const std::vector<std::string>& before = {},
                   const std::map<std::string, std::optional<std::string>>& extra = {}) const {
        if (before.empty()) return runVmRunner(step_.dir().path().string(), {"UPDSOME", "--param-text", "C"}, env(extra));
        std::vector<std::string> args(before.begin() + 1, before.end());
        args.insert(args.end(), {builtProgram("vm_runner"), "UPDSOME", "--param-text", "C"});
        return runProgram(before.front(), args, vmRunnerOptions(step_.dir().path().string(), env(extra)));
    }
    std::vector<std::string> straced(const std::vector<std::string>& options) const {
        std::vector<std::string> command = {strace_, "-f", "-qq"};
        command.insert(command.end(), options.begin(), options.end());
        return command;
    }

    // After a kill: a reader finds the old blocks or the new; the next writer goes ahead from
    // them and leaves the new ones, nothing beside the data set and no record.
    void expectOldOrNew(const std::string& where) const {
        SCOPED_TRACE(where);
        const std::string read = step_.unloadBinary("JOB.UPD");
        EXPECT_TRUE(read == kOld || read == kNew) << read.size() << " bytes";
        EXPECT_TRUE(sameBytes(readFile(data()), read));
        const RunResult next = step();
        EXPECT_EQ(next.status, 0) << next.out << next.err;
        EXPECT_TRUE(sameBytes(readFile(data()), kNew));
        EXPECT_EQ(namesIn(volume()), std::set<std::string>{"JOB.UPD"});
        EXPECT_EQ(recordLeft(), "");
    }

    DataSetStep step_{"UPDSOME"};
    std::optional<RamfsMount> ramfs_;
    std::string strace_;
};

TEST_P(UpdateKilled, AtEachFileSystemCallLeavesTheOldBlocksOrTheNew) {
    if (strace_.empty()) GTEST_SKIP() << "needs strace, allowed to trace";
    const fs::path trace = step_.dir().path() / "trace.txt";
    reset();
    const RunResult traced = step(straced({"-y", "-o", trace.string(), "-e", std::string("trace=") + kFileCalls}));
    ASSERT_EQ(traced.status, 0) << traced.out << traced.err;
    ASSERT_TRUE(sameBytes(readFile(data()), kNew));
    // Each call on the data set's folder (without attributes, anywhere under the root): its name
    // and its number among the calls of that name its process made, as strace counts them.
    const std::string swept = GetParam() ? step_.root() + "/" : volume().string() + "/";
    std::map<std::string, int> seen;
    std::vector<std::pair<std::string, int>> calls;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        const auto started = straceCall(line);
        if (!started) continue;
        const int number = ++seen[started->process + " " + started->name];
        if (line.find(swept) != std::string::npos) calls.emplace_back(started->name, number);
    }
    std::set<std::string> names;
    for (const auto& [call, number] : calls) names.insert(call);
    for (const char* call : {"write", "pwrite64", "fsync", "ftruncate"}) EXPECT_EQ(names.count(call), 1u) << call;
    for (const auto& [call, number] : calls) {
        const std::string where = call + " " + std::to_string(number);
        reset();
        const RunResult killed = step(straced({"-o", "/dev/null", "-e", "trace=" + call, "-e",
                                               "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(number)}));
        EXPECT_EQ(killed.signal, SIGKILL) << where << ": " << killed.out << killed.err;
        expectOldOrNew(where);
    }
}

TEST_P(UpdateKilled, InTheMiddleOfEachWriteLeavesTheOldBlocksOrTheNew) {
    int cut = 0;
    for (int at = 1;; ++at) {
        reset();
        const RunResult run = step({}, {{"LD_PRELOAD", TAVIX_CUT_WRITE},
                                        {"CUT_WRITE_UNDER", volume().string() + "/"},
                                        {"CUT_WRITE_AT", std::to_string(at)},
                                        {"CUT_PWRITE", "1"}});
        if (run.signal != SIGKILL) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_TRUE(sameBytes(readFile(data()), kNew));
            break;
        }
        ++cut;
        expectOldOrNew("write " + std::to_string(at) + " cut");
        ASSERT_LT(at, 100) << "the step never ends unkilled";
    }
    // The journal's write, then each block put in place.
    EXPECT_EQ(cut, 1 + static_cast<int>(kMarked.size()));
}

INSTANTIATE_TEST_SUITE_P(DataSet, UpdateKilled, testing::Values(false),
                         [](const testing::TestParamInfo<bool>&) { return std::string("WithAttributes"); });
INSTANTIATE_TEST_SUITE_P(DataSetWithoutAttributes, UpdateKilled, testing::Values(true),
                         [](const testing::TestParamInfo<bool>&) { return std::string("InTheCatalog"); });

}  // namespace
