// A data set that a killed step was extending, as tavixds print finds it: the record
// of the extension on the data set's file (what the step appended after it), a garbled
// record, a data set rewritten or grown since, a write cut short; and things where
// earlier versions kept a journal beside the data set (a file, another user's, one with
// two names, a FIFO, a directory, a symbolic link). tavixds print cuts the data set
// back only when it proves to be as the extension left it; anything else leaves the
// data set whole and is named. It never waits.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "HostileInput.h"
#include "LeftFiles.h"
#include "support/ExtensionRecordOn.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kRecords = "RECORD 1\nRECORD 2\n";
const std::string kStored = "RECORD 1  RECORD 2  ";
const std::string kThird = "RECORD 3  ";
const std::string kPrinted = "       1 |RECORD 1  |";
const fs::path kVolume = "root/volumes/TAVIX1";
const std::string kJournal = ".MY.PS.tavix-extension";
const std::string kKeptWhole = "MY.PS was changed after an extension by process 2147483647 ended unfinished: it is "
                               "kept whole";

// MY.PS (FB, LRECL 10) holding two records, then `leftOver` done to its folder.
std::function<void(const fs::path&)> dataSetWith(std::function<void(const fs::path&)> leftOver) {
    return [leftOver](const fs::path& dir) {
        RunOptions options;
        options.workDir = dir;
        options.env = {{"TAVIX_DSROOT", (dir / "root").string()}};
        std::ofstream(dir / "cards.txt") << kRecords;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"},
              std::vector<std::string>{"load", "MY.PS", "cards.txt"}})
            ASSERT_EQ(runProgram(builtProgram("tavixds"), args, options).status, 0);
        leftOver(dir / kVolume);
    };
}

// The data set holds `data` and no record; beside it only `left` is left.
std::function<void(const fs::path&)> holding(std::string data, std::set<std::string> left = {}) {
    return [data, left](const fs::path& dir) {
        EXPECT_EQ(readFile(dir / kVolume / "MY.PS"), data);
        EXPECT_EQ(extensionRecordOn(dir / kVolume / "MY.PS"), "");
        std::set<std::string> names = left;
        names.insert("MY.PS");
        EXPECT_EQ(namesIn(dir / kVolume), names);
    };
}

HostileCase printWith(std::string name, std::function<void(const fs::path&)> leftOver, std::string message = kPrinted,
                      std::function<void(const fs::path&)> check = holding(kStored)) {
    return {.name = std::move(name), .tool = "tavixds", .args = {"print", "MY.PS"}, .status = 0,
            .message = std::move(message), .env = {{"TAVIX_DSROOT", "{dir}/root"}},
            .setUp = dataSetWith(std::move(leftOver)), .check = std::move(check)};
}

void append(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::app) << bytes; }

// An old journal that would cut the data set to nothing, were it believed.
void writeEmptyingJournal(const fs::path& volume) {
    std::ofstream(volume / kJournal) << "tavix extension\nlength 0\ndevice 0\ninode 0\nborn 0\nowner 2147483647\n";
}

// Another user's file: made by root, given to `nobody`.
void giveAway(const fs::path& file) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0);
}

const std::vector<HostileCase> kExtendCases = {
    // A step killed after its write of a half record, which the record names as under way.
    printWith("PrintCutsBackWhatAKilledExtensionAppended",
              [](const fs::path& volume) {
                  putExtensionRecord(volume / "MY.PS", 20, "APPEN");
                  append(volume / "MY.PS", "APPEN");
              }),
    printWith(
        "PrintKeepsADataSetWithAGarbledRecord",
        [](const fs::path& volume) { putExtensionRecordText(volume / "MY.PS", "\x01garbage"); },
        "/MY.PS cannot be read: it is kept whole"),
    // Rewritten in place (three records) after a step killed while it wrote half a record.
    printWith(
        "PrintKeepsADataSetRewrittenSinceAKilledExtension",
        [](const fs::path& volume) {
            putExtensionRecord(volume / "MY.PS", 10, "APPEN");
            std::ofstream(volume / "MY.PS", std::ios::trunc) << kStored << kThird;
        },
        kKeptWhole, holding(kStored + kThird)),
    // The step killed in the middle of its write of two records: half of them there.
    printWith(
        "PrintKeepsADataSetWhoseWriteWasCutShort",
        [](const fs::path& volume) {
            putExtensionRecord(volume / "MY.PS", 10, kThird + kThird);
            append(volume / "MY.PS", kThird);
        },
        kKeptWhole, holding(kStored + kThird)),
    printWith("PrintLeavesAnOldJournalAlone", writeEmptyingJournal, kPrinted, holding(kStored, {kJournal})),
    printWith(
        "PrintLeavesAnotherUsersOldJournalAlone",
        [](const fs::path& volume) {
            writeEmptyingJournal(volume);
            giveAway(volume / kJournal);
        },
        kPrinted, holding(kStored, {kJournal})),
    printWith(
        "PrintLeavesAnOldJournalWithTwoNamesAlone",
        [](const fs::path& volume) {
            writeEmptyingJournal(volume);
            fs::create_hard_link(volume / kJournal, volume / "second-name");
        },
        kPrinted, holding(kStored, {kJournal, "second-name"})),
    printWith(
        "PrintLeavesASymbolicLinkAtAnOldJournalsNameAlone",
        [](const fs::path& volume) {
            std::ofstream(volume / "elsewhere") << "tavix extension\nlength 0\n";
            fs::create_symlink("elsewhere", volume / kJournal);
        },
        kPrinted, holding(kStored, {kJournal, "elsewhere"})),
    printWith(
        "PrintLeavesADirectoryAtAnOldJournalsNameAlone",
        [](const fs::path& volume) { fs::create_directory(volume / kJournal); }, kPrinted,
        holding(kStored, {kJournal})),
    printWith(
        "PrintNeverWaitsOnAFifoAtAnOldJournalsName",
        [](const fs::path& volume) { ASSERT_EQ(::mkfifo((volume / kJournal).c_str(), 0600), 0); }, kPrinted,
        holding(kStored, {kJournal})),
};

} // namespace

TAVIX_HOSTILE_CASES(Extend, kExtendCases);

} // namespace tavix::test
