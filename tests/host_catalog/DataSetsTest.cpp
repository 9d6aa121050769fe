// New data sets: attribute checks and defaults, and the catalog row made and
// removed together with the data.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files/AccountName.h"
#include "support/TempRoot.h"
#include "host/DataSets.h"
#include "host/Vexa.h"
#include "host/store/RecordStore.h"

namespace {

using namespace tavix::host;
namespace fs = std::filesystem;

using tavix::test::newEntry;

struct Accepted {
    CatalogEntry given;
    std::string recfm;
    int blksize;
};

TEST(CompleteNewEntry, FillsNameVolumeAndBlockSize) {
    const Accepted cases[] = {
        {newEntry("my.ps", "ps", "fb", 80), "FB", 27920},
        {newEntry("A.F", "PS", "F", 80), "F", 80},
        {newEntry("A.FB", "PS", "FB", 80, 800), "FB", 800},
        {newEntry("A.V", "PS", "V", 100), "V", 104},
        {newEntry("A.VB", "PO", "VB", 100), "VB", 27998},
        // A record longer than half a track: a block of its own (FB), the longest block (VB).
        {newEntry("A.FB.HALF", "PS", "FB", 27998), "FB", 27998},
        {newEntry("A.FB.LONG", "PS", "FB", 27999), "FB", 27999},
        {newEntry("A.FB.MOST", "PS", "FB", 32760), "FB", 32760},
        {newEntry("A.VB.HALF", "PS", "VB", 27994), "VB", 27998},
        {newEntry("A.VB.LONG", "PS", "VB", 27995), "VB", 32760},
        {newEntry("A.VB.MOST", "PS", "VB", 32756), "VB", 32760},
        {newEntry("A.U", "PS", "U", 200), "U", 200},
        {newEntry("A.U0", "PS", "U", 0, 6144), "U", 6144},
        {newEntry("A.L", "PS", "L", 133), "L", 133},
        {newEntry("A.DA", "DA", "F", 512), "F", 512},
        {newEntry("A.KSDS", "KSDS", "", 100, 0, 8, 2), "", 4096},
        {newEntry("A.ESDS", "ESDS", "", 100, 8192), "", 8192},
    };
    for (Accepted c : cases) {
        SCOPED_TRACE(c.given.dsname);
        EXPECT_EQ(completeNewEntry(c.given), "");
        EXPECT_EQ(c.given.recfm, c.recfm);
        EXPECT_EQ(c.given.blksize, c.blksize);
        EXPECT_EQ(c.given.volser, "TAVIX1");
        EXPECT_EQ(c.given.dataPath, "volumes/TAVIX1/" + c.given.dsname);
    }
    CatalogEntry lower = newEntry("my.ps", "ps", "fb", 80);
    completeNewEntry(lower);
    EXPECT_EQ(lower.dsname, "MY.PS");
    EXPECT_EQ(lower.dsorg, "PS");
}

struct Refused {
    CatalogEntry given;
    std::string reason;
};

TEST(CompleteNewEntry, RefusalsNameTheDataSetAndTheRule) {
    const Refused cases[] = {
        {newEntry("../X", "PS", "F", 80), "'../X' is not a valid data-set name"},
        {newEntry("A.B", "QS", "F", 80), "A.B: DSORG QS is not PS, PO, DA, IS, ESDS, KSDS or RRDS"},
        {newEntry("A.B", "PS", "FX", 80), "A.B: RECFM FX is not F, FB, V, VB, U or L (with A)"},
        {newEntry("A.B", "PS", "", 80), "A.B: give a RECFM"},
        {newEntry("A.B", "PS", "F", 0), "A.B: LRECL must be 1 to 32760"},
        {newEntry("A.B", "PS", "F", 32761), "A.B: LRECL must be 1 to 32760"},
        {newEntry("A.B", "PS", "V", 4), "A.B: LRECL must be 5 to 32756"},
        {newEntry("A.B", "PS", "F", 80, 160), "A.B: BLKSIZE must equal LRECL"},
        {newEntry("A.B", "PS", "FB", 80, 850), "A.B: BLKSIZE must be a multiple of LRECL"},
        {newEntry("A.B", "PS", "VB", 100, 100), "A.B: BLKSIZE must be at least LRECL + 4"},
        {newEntry("A.B", "PS", "U", 80, 40000), "A.B: BLKSIZE must be 1 to 32760"},
        {newEntry("A.B", "PS", "U", 0), "A.B: RECFM U takes a BLKSIZE (or an LRECL)"},
        {newEntry("A.B", "PS", "F", 80, 0, 8), "A.B: keys are only for KSDS and IS"},
        {newEntry("A.B", "KSDS", "F", 80, 0, 8), "A.B: VSAM clusters take no RECFM"},
        {newEntry("A.B", "KSDS", "", 80), "A.B: KEYLEN must be 1 to 255"},
        {newEntry("A.B", "KSDS", "", 80, 0, 8, 73), "A.B: the key (KEYOFF + KEYLEN) must lie within LRECL"},
        {newEntry("A.B", "KSDS", "", 80, 0, 8, -1), "A.B: the key (KEYOFF + KEYLEN) must lie within LRECL"},
        {newEntry("A.B", "RRDS", "", 80, 0, 0, 4), "A.B: keys are only for KSDS and IS"},
        {newEntry("A.B", "ESDS", "", 0), "A.B: LRECL must be 1 to 32760"},
        {newEntry("A.B", "IS", "U", 80, 0, 8), "A.B: an indexed data set takes RECFM F, FB, V or VB"},
        {newEntry("A.B", "DA", "U", 80, 80),
         "A.B: a direct data set takes blocks of BLKSIZE bytes: RECFM U is not served"},
        {newEntry("A.B", "DA", "UA", 80, 80),
         "A.B: a direct data set takes blocks of BLKSIZE bytes: RECFM UA is not served"},
        {newEntry("A.B", "IS", "F", 80), "A.B: KEYLEN must be 1 to 255"},
        {newEntry("A.B", "IS", "F", 80, 0, 8, 73), "A.B: the key (KEYOFF + KEYLEN) must lie within LRECL"},
    };
    for (Refused c : cases) {
        SCOPED_TRACE(c.given.dsname + " " + c.given.dsorg + " " + c.given.recfm);
        EXPECT_EQ(completeNewEntry(c.given), c.reason);
    }
}

using DefineDataSet = tavix::test::TempRootTest;

TEST_F(DefineDataSet, MakesRowAndDataTogether) {
    struct Case {
        CatalogEntry entry;
        bool file, folder, store;
    } cases[] = {
        {newEntry("A.PS", "PS", "FB", 80), true, false, false},
        {newEntry("A.DA", "DA", "F", 100), true, false, false},
        {newEntry("A.PO", "PO", "FB", 80), false, true, false},
        {newEntry("A.KSDS", "KSDS", "", 80, 0, 8), true, false, true},
        {newEntry("A.RRDS", "RRDS", "", 80), true, false, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.entry.dsname);
        ASSERT_EQ(completeNewEntry(c.entry), "");
        ASSERT_EQ(defineDataSet(c.entry), 0);
        const fs::path data = fs::path(rootPath()) / c.entry.dataPath;
        EXPECT_EQ(fs::is_regular_file(data), c.file);
        EXPECT_EQ(fs::is_directory(data), c.folder);
        if (c.store) {
            EXPECT_EQ(openSqliteRecordStore(data.string())->count(), 0);
        } else if (c.file) {
            EXPECT_EQ(fs::file_size(data), 0u);
        }
        EXPECT_TRUE(processCatalog().find(c.entry.dsname));

        EXPECT_EQ(defineDataSet(c.entry), VEXA_ERR_EXISTS);
        EXPECT_EQ(deleteDataSet(c.entry.dsname), 0);
        EXPECT_FALSE(fs::exists(data));
        EXPECT_FALSE(processCatalog().find(c.entry.dsname));
        EXPECT_EQ(deleteDataSet(c.entry.dsname), VEXA_ERR_NOT_CATALOGED);
    }
}

TEST_F(DefineDataSet, ExistingNameKeepsItsData) {
    CatalogEntry entry = newEntry("KEEP.PS", "PS", "F", 4);
    ASSERT_EQ(completeNewEntry(entry), "");
    ASSERT_EQ(defineDataSet(entry), 0);
    root_.write(entry.dataPath, "DATA");
    EXPECT_EQ(defineDataSet(entry), VEXA_ERR_EXISTS);
    EXPECT_EQ(root_.read(entry.dataPath), "DATA");
}

// Data at a new data set's path that no catalog row owns are never removed
// by a define: it is refused, naming the file, its owner and the delete that removes it.
TEST_F(DefineDataSet, RefusesDataLeftAtItsPath) {
    struct Case {
        CatalogEntry entry;
        std::string file;  // under the data path
    } cases[] = {
        {newEntry("OLD.PO", "PO", "F", 4), "/MEMBER"},
        {newEntry("OLD.PS", "PS", "F", 4), ""},
        {newEntry("OLD.KSDS", "KSDS", "", 80, 0, 8), ""},
        {newEntry("OLD.LOG", "ESDS", "", 80), "-wal"},
        {newEntry("OLD.SHM", "KSDS", "", 80, 0, 8), "-shm"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.entry.dsname);
        ASSERT_EQ(completeNewEntry(c.entry), "");
        root_.write(c.entry.dataPath + c.file, "DATA");
        std::string failure;
        EXPECT_EQ(defineDataSet(c.entry, &failure), VEXA_ERR_IO);
        const std::string named = rootPath() + "/" + c.entry.dataPath + (c.file.starts_with("-") ? c.file : "");
        const std::string kind = c.file == "/MEMBER" ? "a directory" : "a regular file";
        EXPECT_EQ(failure, c.entry.dsname + ": " + named + ", " + kind + " of user " +
                               tavix::accountName(::geteuid(), false) +
                               ", is there already: not replaced; remove it (tavixds delete " + c.entry.dsname +
                               ") and define the name again");
        EXPECT_EQ(root_.read(c.entry.dataPath + c.file), "DATA");
        EXPECT_FALSE(processCatalog().find(c.entry.dsname));
    }
}

// Data at the path of a name no catalog row owns (left by a failure or an
// uncatalog) are removed by a delete of that name, and only those.
TEST_F(DefineDataSet, DeleteOfAnUncatalogedNameRemovesOnlyTheDataAtItsOwnPath) {
    const std::string volume = "volumes/TAVIX1/";
    struct Case {
        std::string dsname;
        std::vector<std::string> files;  // under the volume
    } cases[] = {
        {"LEFT.PS", {"LEFT.PS"}},
        {"LEFT.PO", {"LEFT.PO/MEMBER"}},
        {"LEFT.KSDS", {"LEFT.KSDS", "LEFT.KSDS-wal", "LEFT.KSDS-shm"}},
        {"LEFT.LOG", {"LEFT.LOG-wal"}},
    };
    const std::vector<std::string> others = {"LEFT.PSX", "LEFT", "OTHER.PS"};
    for (const std::string& other : others) root_.write(volume + other, "KEEP");
    CatalogEntry cataloged = newEntry("OTHER.PS", "PS", "F", 4);
    ASSERT_EQ(completeNewEntry(cataloged), "");
    ASSERT_TRUE(processCatalog().add(cataloged));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dsname);
        for (const std::string& file : c.files) root_.write(volume + file, "DATA");
        std::string leftover;
        EXPECT_EQ(deleteDataSet(c.dsname, nullptr, &leftover), 0);
        EXPECT_EQ(leftover, rootPath() + "/" + volume + c.dsname);
        for (const std::string& file : c.files) EXPECT_FALSE(root_.exists(volume + file)) << file;
        EXPECT_FALSE(root_.exists(volume + c.dsname));
        EXPECT_EQ(deleteDataSet(c.dsname), VEXA_ERR_NOT_CATALOGED);
    }
    for (const std::string& other : others) EXPECT_EQ(root_.read(volume + other), "KEEP") << other;
    EXPECT_TRUE(processCatalog().find("OTHER.PS"));
}

// A row whose data are missing (a define or delete that stopped between its
// two steps) is removed by a delete.
TEST_F(DefineDataSet, DeleteRemovesARowWithoutData) {
    CatalogEntry entry = newEntry("HALF.PS", "PS", "F", 4);
    ASSERT_EQ(completeNewEntry(entry), "");
    ASSERT_TRUE(processCatalog().add(entry));
    std::string leftover;
    EXPECT_EQ(deleteDataSet("HALF.PS", nullptr, &leftover), 0);
    EXPECT_EQ(leftover, "");
    EXPECT_FALSE(processCatalog().find("HALF.PS"));
}

TEST_F(DefineDataSet, DataThatCannotBeMadeLeavesNoRow) {
    CatalogEntry entry = newEntry("NO.ROOM", "PS", "F", 4);
    ASSERT_EQ(completeNewEntry(entry), "");
    root_.write("volumes", "a file where the volume folders go");
    EXPECT_EQ(defineDataSet(entry), VEXA_ERR_IO);
    EXPECT_FALSE(processCatalog().find("NO.ROOM"));
}

// Data are removed by descriptors from the folder the root proves: a folder on the way swapped
// for another member's link to a folder outside the root, or a link inside the data, leads
// the removal nowhere outside.
using RemoveData = tavix::test::TempRootTest;

TEST_F(RemoveData, NothingOutsideTheRootIsRemovedThroughALink) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a link of another member";
    const fs::path root = rootPath();
    tavix::test::TempDir outside;
    const fs::path home = outside.path();
    fs::create_directories(home / "MY.PO");
    for (const char* file : {"MY.PO/MEM", "MY.PS", "MY.PS-wal"}) std::ofstream(home / file) << "PRIVATE";
    const auto othersLink = [](const fs::path& target, const fs::path& at) {
        fs::create_symlink(target, at);
        ASSERT_EQ(::lchown(at.c_str(), 1, 1), 0);
    };
    // The volume folder swapped for a link out.
    fs::create_directories(root / "volumes");
    othersLink(home, root / "volumes/TAVIX1");
    for (const char* dsname : {"MY.PS", "MY.PO"})
        EXPECT_NE(removeDataError((root / "volumes/TAVIX1" / dsname).string()), 0) << dsname;
    // A link inside the data is removed itself.
    fs::remove(root / "volumes/TAVIX1");
    fs::create_directories(root / "volumes/TAVIX1/MY.PO");
    std::ofstream(root / "volumes/TAVIX1/MY.PO/OURS") << "OURS";
    othersLink(home / "MY.PO", root / "volumes/TAVIX1/MY.PO/LINKED");
    EXPECT_EQ(removeDataError((root / "volumes/TAVIX1/MY.PO").string()), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "volumes/TAVIX1/MY.PO")));
    EXPECT_EQ(tavix::test::namesIn(home), (std::set<std::string>{"MY.PO", "MY.PS", "MY.PS-wal"}));
    EXPECT_EQ(tavix::test::namesIn(home / "MY.PO"), std::set<std::string>{"MEM"});
}

} // namespace
