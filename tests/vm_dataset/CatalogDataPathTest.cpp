// A catalog entry's data lie under its root: an entry whose data path leaves it (`..`, an
// absolute path, a link another member made that leads out, at the data or at a folder on
// the way) is refused by every user of the name, naming the entry, but a delete, which only
// uncatalogs it, saying its data were left alone; the file outside (a member's private file)
// is neither read, replaced, extended nor removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "common/files/AccountName.h"
#include "host/store/CatalogStore.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherMember = 1;
const std::string kSecret = "PRIVATE NOTES\n";

// A symbolic link at `at` to `target`, made by another member.
void othersLink(const fs::path& target, const fs::path& at) {
    fs::create_symlink(target, at);
    ASSERT_EQ(::lchown(at.c_str(), kOtherMember, kOtherMember), 0) << at;
}

struct WayOut {
    const char* name;
    const char* dsname;  // MY.PS or MY.PO
    // The forged data path, given the step's directory (the root is <dir>/root); it may
    // make links there first.
    std::function<std::string(const fs::path&)> forge;
    // Every use of the name tried, else a reader and a writer in place (print, DISP=MOD).
    bool everyUse = false;
};

const WayOut kWaysOut[] = {
    {"DotDot", "MY.PS", [](const fs::path&) { return std::string("../home2/notes.txt"); }, true},
    {"Absolute", "MY.PS", [](const fs::path& dir) { return (dir / "home2/notes.txt").string(); }},
    {"OthersLinkAtTheData", "MY.PS",
     [](const fs::path& dir) {
         othersLink(dir / "home2/notes.txt", dir / "root/volumes/TAVIX1/NOTES");
         return std::string("volumes/TAVIX1/NOTES");
     },
     true},
    {"OthersLinkAtAFolder", "MY.PS",
     [](const fs::path& dir) {
         othersLink(dir / "home2", dir / "root/volumes/HOME2");
         return std::string("volumes/HOME2/notes.txt");
     }},
    {"OthersLinkLeadingNowhere", "MY.PS",
     [](const fs::path& dir) {
         othersLink(dir / "home2/new.txt", dir / "root/volumes/TAVIX1/NEW");
         return std::string("volumes/TAVIX1/NEW");
     }},
    {"PartitionedDotDot", "MY.PO", [](const fs::path&) { return std::string("../home2"); }, true},
};

// One use of the name: a label, and how it runs; a delete uncatalogs the entry (status 0)
// and says its data were left alone.
struct Use {
    const char* name;
    std::function<RunResult(const DataSetStep&, const std::string& dsname)> run;
    bool uncatalogs = false;
};

// The data set, or its member MEM.
std::string named(const std::string& dsname) { return dsname == "MY.PO" ? dsname + "(MEM)" : dsname; }

const Use kUses[] = {
    {"print", [](const DataSetStep& step, const std::string& ds) { return step.tavixds({"print", named(ds)}); }},
    {"load",
     [](const DataSetStep& step, const std::string& ds) {
         return step.tavixds({"load", named(ds), step.hostFile("new.txt", "NEW RECORD\n")});
     }},
    {"DISP=OLD",
     [](const DataSetStep& step, const std::string& ds) {
         return step.run({{"OUT", "DSN=" + named(ds) + ",DISP=OLD"}}, {"--param-text", "E"});
     }},
    {"DISP=MOD",
     [](const DataSetStep& step, const std::string& ds) {
         return step.run({{"OUT", "DSN=" + named(ds) + ",DISP=MOD"}}, {"--param-text", "E"});
     }},
    {"delete", [](const DataSetStep& step, const std::string& ds) { return step.tavixds({"delete", ds}); }, true},
};

TEST(CatalogDataPath, AnEntryWhoseDataLeaveTheRootIsRefusedAndNothingOutsideIsTouched) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tools not built";
    const DataSetStep step("APPEND");
    const fs::path dir = step.dir().path();
    const fs::path home = dir / "home2";
    for (const WayOut& way : kWaysOut) {
        if (std::string(way.name).find("Link") != std::string::npos && ::geteuid() != 0) {
            ADD_FAILURE() << way.name << " needs root, to make a link of another member";
            continue;
        }
        SCOPED_TRACE(way.name);
        fs::remove_all(dir / "root");
        fs::remove_all(home);
        fs::create_directories(dir / "root");
        step.dir().write("home2/notes.txt", kSecret);
        step.dir().write("home2/MEM", kSecret);
        ASSERT_EQ(step.tavixds({"define", way.dsname, way.dsname == std::string("MY.PO") ? "--po" : "--ps", "--recfm",
                                "FB", "--lrecl", "80"})
                      .status,
                  0);
        auto catalog = host::openSqliteCatalog(step.root());
        std::optional<host::CatalogEntry> entry = catalog->find(way.dsname);
        ASSERT_TRUE(entry);
        entry->dataPath = way.forge(dir);
        ASSERT_TRUE(catalog->update(*entry));
        catalog.reset();
        const std::string refusal =
            "catalog entry of " + std::string(way.dsname) + " names data outside the root: " + entry->dataPath;
        for (const Use& use : kUses) {
            if (!way.everyUse && use.name != std::string("print") && use.name != std::string("DISP=MOD")) continue;
            SCOPED_TRACE(use.name);
            const RunResult run = use.run(step, way.dsname);
            if (use.uncatalogs) {
                EXPECT_EQ(run.status, 0) << run.out << run.err;
                EXPECT_NE(run.out.find(std::string(way.dsname) + " is uncataloged: its catalog entry named data outside "
                                       "the data-set root (" + entry->dataPath + "), which were left alone"),
                          std::string::npos)
                    << run.out << run.err;
            } else {
                EXPECT_NE(run.status, 0) << run.out << run.err;
                EXPECT_NE((run.out + run.err).find(refusal), std::string::npos) << run.out << run.err;
            }
            EXPECT_EQ(namesIn(home), (std::set<std::string>{"MEM", "notes.txt"}));
            EXPECT_EQ(readFile(home / "notes.txt"), kSecret);
            EXPECT_EQ(readFile(home / "MEM"), kSecret);
        }
        EXPECT_EQ(step.tavixds({"list"}).out.find(way.dsname) != std::string::npos, !way.everyUse)
            << "cataloged until a delete";
    }
}

// The data a delete that only uncataloged left at the name's own path stop the next define of
// the name, which names them, their owner and the delete that removes them; after that delete
// the name is defined again, and the file outside is still untouched.
TEST(CatalogDataPath, ADefineAfterADeleteThatOnlyUncatalogedNamesTheWayOut) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tools not built";
    const DataSetStep step("APPEND");
    step.dir().write("home2/notes.txt", kSecret);
    const std::vector<std::string> define = {"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "80"};
    ASSERT_EQ(step.tavixds(define).status, 0);
    {
        auto catalog = host::openSqliteCatalog(step.root());
        std::optional<host::CatalogEntry> entry = catalog->find("MY.PS");
        ASSERT_TRUE(entry);
        entry->dataPath = "../home2/notes.txt";
        ASSERT_TRUE(catalog->update(*entry));
    }
    ASSERT_EQ(step.tavixds({"delete", "MY.PS"}).status, 0);

    const std::string left = step.root() + "/volumes/TAVIX1/MY.PS";
    const RunResult refused = step.tavixds(define);
    EXPECT_EQ(refused.status, 255);
    EXPECT_EQ(refused.err, "tavixds: MY.PS: " + left + ", a regular file of user " +
                               accountName(::geteuid(), false) +
                               ", is there already: not replaced; remove it (tavixds delete MY.PS) and define the "
                               "name again\n");
    const RunResult removed = step.tavixds({"delete", "MY.PS"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, "MY.PS was not cataloged: the data left at " + left + " are removed\n");
    const RunResult defined = step.tavixds(define);
    EXPECT_EQ(defined.status, 0) << defined.err;
    EXPECT_EQ(readFile(step.dir().path() / "home2/notes.txt"), kSecret);
}

}  // namespace
}  // namespace tavix::test
