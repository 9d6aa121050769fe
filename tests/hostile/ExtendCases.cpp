// What lies at the name of an extension's journal beside a data set, no live process
// holding it: the journal a killed step left (with what it appended), a garbled one, one
// whose data set was rewritten since, and what is not to be believed (another user's,
// one with two names, a FIFO, a directory, a symbolic link). tavixds print cuts the data
// set back only by a journal that proves to be the unfinished extension of it as it is;
// anything else leaves the data set whole and is named. It never waits.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "HostileInput.h"
#include "LeftFiles.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kRecords = "RECORD 1\nRECORD 2\n";
const std::string kStored = "RECORD 1  RECORD 2  ";
const std::string kPrinted = "       1 |RECORD 1  |";
const fs::path kVolume = "root/volumes/TAVIX1";
const std::string kJournal = ".MY.PS.tavix-extension";

// MY.PS (FB, LRECL 10) holding two records, then `journal` made beside it.
std::function<void(const fs::path&)> dataSetWith(std::function<void(const fs::path&)> journal) {
    return [journal](const fs::path& dir) {
        RunOptions options;
        options.workDir = dir;
        options.env = {{"TAVIX_DSROOT", (dir / "root").string()}};
        std::ofstream(dir / "cards.txt") << kRecords;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"},
              std::vector<std::string>{"load", "MY.PS", "cards.txt"}})
            ASSERT_EQ(runProgram(builtProgram("tavixds"), args, options).status, 0);
        journal(dir / kVolume);
    };
}

// A journal of MY.PS as a killed extender leaves it: the data set `length` bytes long
// before, and as it is now after its last write (`size` and `mtime` overriding).
std::string journalOf(const fs::path& volume, long length, long long size = -1, long long mtime = -1) {
    struct stat data {};
    EXPECT_EQ(::stat((volume / "MY.PS").c_str(), &data), 0);
    char state[96];
    std::snprintf(state, sizeof state, "size %020lld\nmtime %020lld\npending %020d\n",
                  size >= 0 ? size : static_cast<long long>(data.st_size),
                  mtime >= 0 ? mtime : data.st_mtim.tv_sec * 1000000000LL + data.st_mtim.tv_nsec, 0);
    return "tavix extension\nlength " + std::to_string(length) + "\ndevice " + std::to_string(data.st_dev) +
           "\ninode " + std::to_string(data.st_ino) + "\nborn 0\nowner 2147483647\n" + state;
}

// The data set holds its two records; beside it only `left` is left.
std::function<void(const fs::path&)> keptWhole(std::set<std::string> left = {}) {
    return [left](const fs::path& dir) {
        EXPECT_EQ(readFile(dir / kVolume / "MY.PS"), kStored);
        std::set<std::string> names = left;
        names.insert("MY.PS");
        EXPECT_EQ(namesIn(dir / kVolume), names);
    };
}

HostileCase printWith(std::string name, std::function<void(const fs::path&)> journal, std::string message = kPrinted,
                      std::function<void(const fs::path&)> check = keptWhole()) {
    return {.name = std::move(name), .tool = "tavixds", .args = {"print", "MY.PS"}, .status = 0,
            .message = std::move(message), .env = {{"TAVIX_DSROOT", "{dir}/root"}},
            .setUp = dataSetWith(std::move(journal)), .check = std::move(check)};
}

// A journal that would cut the data set to nothing, were it believed.
void writeEmptyingJournal(const fs::path& volume) { std::ofstream(volume / kJournal) << journalOf(volume, 0); }

// Another user's file: made by root, given to `nobody`.
void giveAway(const fs::path& file) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0);
}

const std::vector<HostileCase> kExtendCases = {
    // What a killed extender left: its journal (no process holds it) and a half record.
    printWith("PrintCutsBackWhatAKilledExtensionAppended",
              [](const fs::path& volume) {
                  std::ofstream(volume / "MY.PS", std::ios::app) << "APPEN";
                  std::ofstream(volume / kJournal) << journalOf(volume, 20);
              }),
    printWith("PrintDropsAGarbledJournal",
              [](const fs::path& volume) { std::ofstream(volume / kJournal) << "\x01garbage"; }),
    // The data set rewritten in place (same file, other bytes) after a killed extension.
    printWith(
        "PrintKeepsADataSetRewrittenSinceAKilledExtension",
        [](const fs::path& volume) { std::ofstream(volume / kJournal) << journalOf(volume, 10, 25, 1); },
        "MY.PS was changed after an extension by process 2147483647 ended unfinished: it is kept whole and its "
        "journal "),
    printWith(
        "PrintIgnoresAJournalAnotherUserWrote",
        [](const fs::path& volume) {
            writeEmptyingJournal(volume);
            giveAway(volume / kJournal);
        },
        kJournal + ": it is owned by uid 65534, who may not write ", keptWhole({kJournal})),
    printWith(
        "PrintIgnoresAJournalWithTwoNames",
        [](const fs::path& volume) {
            writeEmptyingJournal(volume);
            fs::create_hard_link(volume / kJournal, volume / "second-name");
        },
        kJournal + ": it has 2 names (hard links)", keptWhole({kJournal, "second-name"})),
    printWith(
        "PrintIgnoresASymbolicLinkNamedAsTheJournal",
        [](const fs::path& volume) {
            std::ofstream(volume / "elsewhere") << journalOf(volume, 0);
            fs::create_symlink("elsewhere", volume / kJournal);
        },
        kJournal + ": it is a symbolic link", keptWhole({kJournal, "elsewhere"})),
    printWith(
        "PrintIgnoresADirectoryNamedAsTheJournal",
        [](const fs::path& volume) { fs::create_directory(volume / kJournal); }, kJournal + ": it is a directory",
        keptWhole({kJournal})),
    printWith(
        "PrintNeverWaitsOnAFifoNamedAsTheJournal",
        [](const fs::path& volume) { ASSERT_EQ(::mkfifo((volume / kJournal).c_str(), 0600), 0); },
        kJournal + ": it is a FIFO", keptWhole({kJournal})),
};

} // namespace

TAVIX_HOSTILE_CASES(Extend, kExtendCases);

} // namespace tavix::test
