// Journals of extensions in place beside a data set that no live process holds:
// one a killed step left (with what it appended), a garbled one, and a FIFO by
// its name. tavixds print cuts the data set back and drops the journal, never
// waits and never prints an appended record.
#include <sys/stat.h>

#include <fstream>

#include "HostileInput.h"
#include "LeftFiles.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kRecords = "RECORD 1\nRECORD 2\n";
const std::string kPrinted = "       1 |RECORD 1  |";
const fs::path kVolume = "root/volumes/TAVIX1";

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

// The data set holds its two records and nothing is left beside it.
void cutBack(const fs::path& dir) {
    EXPECT_EQ(readFile(dir / kVolume / "MY.PS"), "RECORD 1  RECORD 2  ");
    EXPECT_EQ(namesIn(dir / kVolume), std::set<std::string>{"MY.PS"});
}

HostileCase printWith(std::string name, std::function<void(const fs::path&)> journal) {
    return {.name = std::move(name), .tool = "tavixds", .args = {"print", "MY.PS"}, .status = 0,
            .message = kPrinted, .env = {{"TAVIX_DSROOT", "{dir}/root"}},
            .setUp = dataSetWith(std::move(journal)), .check = cutBack};
}

const std::vector<HostileCase> kExtendCases = {
    // What a killed extender left: its journal (no process holds it) and a half record.
    printWith("PrintCutsBackWhatAKilledExtensionAppended",
              [](const fs::path& volume) {
                  struct stat data {};
                  ASSERT_EQ(::stat((volume / "MY.PS").c_str(), &data), 0);
                  std::ofstream(volume / ".MY.PS.tavix-extension")
                      << "tavix extension\nlength 20\ndevice " << data.st_dev << "\ninode " << data.st_ino
                      << "\nborn 0\nowner 2147483647\n";
                  std::ofstream(volume / "MY.PS", std::ios::app) << "APPEN";
              }),
    printWith("PrintDropsAGarbledJournal",
              [](const fs::path& volume) { std::ofstream(volume / ".MY.PS.tavix-extension") << "\x01garbage"; }),
    printWith("PrintNeverWaitsOnAFifoNamedAsTheJournal", [](const fs::path& volume) {
        ASSERT_EQ(::mkfifo((volume / ".MY.PS.tavix-extension").c_str(), 0600), 0);
    }),
};

} // namespace

TAVIX_HOSTILE_CASES(Extend, kExtendCases);

} // namespace tavix::test
