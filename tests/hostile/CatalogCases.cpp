// Data left at the path of a name the catalog does not hold (a define or
// delete that stopped between its steps, an uncatalog): tavixds delete of
// that name removes what lies at the name's own path, and nothing else.
#include <filesystem>

#include "HostileInput.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kVolume = "root/volumes/TAVIX1/";

const std::vector<HostileCase> kCatalogCases = {
    {.name = "DeleteRemovesAStoreNoCatalogEntryOwns",
     .tool = "tavixds",
     .args = {"delete", "JOB.KSDS"},
     .files = {{kVolume + "JOB.KSDS", "SQLite format 3"},
               {kVolume + "JOB.KSDS-wal", "log"},
               {kVolume + "JOB.KSDSX", "neighbour"},
               {kVolume + "JOB", "neighbour"}},
     .status = 0,
     .message = "JOB.KSDS was not cataloged: the data left at ",
     .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .check = [](const fs::path& dir) {
         EXPECT_EQ(namesIn(dir / kVolume), (std::set<std::string>{"JOB", "JOB.KSDSX"}));
     }},
    {.name = "DeleteRemovesALinkAtTheNamesPathNotItsTarget",
     .tool = "tavixds",
     .args = {"delete", "JOB.PS"},
     .files = {{"outside/keep.txt", "KEEP"}, {kVolume + ".placeholder", ""}},
     .status = 0,
     .message = "JOB.PS was not cataloged: the data left at ",
     .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .setUp = [](const fs::path& dir) { fs::create_symlink(dir / "outside", dir / kVolume / "JOB.PS"); },
     .check = [](const fs::path& dir) {
         EXPECT_FALSE(fs::exists(fs::symlink_status(dir / kVolume / "JOB.PS")));
         EXPECT_EQ(readFile(dir / "outside/keep.txt"), "KEEP");
     }},
    {.name = "DeleteOfANameWithNothingAtItsPathIsNotCataloged",
     .tool = "tavixds",
     .args = {"delete", "JOB.PS"},
     .files = {{kVolume + "JOB.PSX", "neighbour"}},
     .message = "tavixds: JOB.PS is not cataloged",
     .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .check = [](const fs::path& dir) { EXPECT_EQ(namesIn(dir / kVolume), std::set<std::string>{"JOB.PSX"}); }},
};

TAVIX_HOSTILE_CASES(Catalog, kCatalogCases);

} // namespace
} // namespace tavix::test
