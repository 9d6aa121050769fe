// Catalog rows in a temporary data-set root, and the root itself.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "host/DataSetRoot.h"
#include "host/store/CatalogStore.h"
#include "support/CatalogColumn.h"
#include "support/TempDir.h"

namespace {

using namespace tavix::host;
using tavix::test::TempDir;

CatalogEntry entry(const std::string& dsname, const std::string& dsorg = "PS") {
    CatalogEntry e;
    e.dsname = dsname;
    e.dsorg = dsorg;
    e.recfm = "FB";
    e.lrecl = 80;
    e.blksize = 800;
    e.keyLength = 0;
    e.keyOffset = 0;
    e.volser = kRootVolser;
    e.dataPath = newDataPath(dsname);
    return e;
}

void expectSame(const CatalogEntry& a, const CatalogEntry& b) {
    EXPECT_EQ(a.dsname, b.dsname);
    EXPECT_EQ(a.dsorg, b.dsorg);
    EXPECT_EQ(a.recfm, b.recfm);
    EXPECT_EQ(a.lrecl, b.lrecl);
    EXPECT_EQ(a.blksize, b.blksize);
    EXPECT_EQ(a.keyLength, b.keyLength);
    EXPECT_EQ(a.keyOffset, b.keyOffset);
    EXPECT_EQ(a.volser, b.volser);
    EXPECT_EQ(a.dataPath, b.dataPath);
}

TEST(CatalogStore, RowsLiveThroughAddUpdateRemove) {
    TempDir root;
    auto catalog = openSqliteCatalog(root.path().string());
    EXPECT_FALSE(catalog->find("MY.KSDS"));

    CatalogEntry ksds = entry("MY.KSDS", "KSDS");
    ksds.recfm = "";
    ksds.keyLength = 8;
    ksds.keyOffset = 4;
    ASSERT_TRUE(catalog->add(ksds));
    expectSame(*catalog->find("MY.KSDS"), ksds);

    CatalogEntry changed = ksds;
    changed.lrecl = 100;
    EXPECT_FALSE(catalog->add(changed)) << "a cataloged name is not added twice";
    expectSame(*catalog->find("MY.KSDS"), ksds);

    EXPECT_TRUE(catalog->update(changed));
    expectSame(*catalog->find("MY.KSDS"), changed);
    EXPECT_FALSE(catalog->update(entry("NOT.THERE")));

    EXPECT_TRUE(catalog->remove("MY.KSDS"));
    EXPECT_FALSE(catalog->remove("MY.KSDS"));
    EXPECT_FALSE(catalog->find("MY.KSDS"));
}

TEST(CatalogStore, ListsMatchingNamesInNameOrder) {
    TempDir root;
    auto catalog = openSqliteCatalog(root.path().string());
    for (const char* name : {"B.LOAD", "A.Z", "A.B.C", "A.B", "A#.B"})
        ASSERT_TRUE(catalog->add(entry(name)));
    auto names = [&](const std::string& pattern) {
        std::string text;
        for (const CatalogEntry& e : catalog->list(pattern)) text += e.dsname + " ";
        return text;
    };
    EXPECT_EQ(names(""), "A#.B A.B A.B.C A.Z B.LOAD ");
    EXPECT_EQ(names("A.*"), "A.B A.Z ");
    EXPECT_EQ(names("A.**"), "A.B A.B.C A.Z ");
    EXPECT_EQ(names("**.LOAD"), "B.LOAD ");
    EXPECT_EQ(names("C.**"), "");
}

TEST(CatalogStore, ValuesAreDataNeverSql) {
    TempDir root;
    auto catalog = openSqliteCatalog(root.path().string());
    const std::string hostile = "X'; DROP TABLE datasets; --";
    ASSERT_TRUE(catalog->add(entry(hostile)));
    ASSERT_TRUE(catalog->add(entry("SAFE.PS")));
    EXPECT_EQ(catalog->find(hostile)->dsname, hostile);
    EXPECT_FALSE(catalog->find("X' OR '1'='1"));
    EXPECT_EQ(catalog->list("").size(), 2u);
}

// A number of a row written by hand, outside what define takes: the column, the SQL value,
// and the refusal's words.
struct RowOutOfBounds {
    const char* column;
    const char* value;
    const char* said;
};

const RowOutOfBounds kRowsOutOfBounds[] = {
    {"lrecl", "-1", "LRECL -1 is not 1 to 32760"},
    {"lrecl", "0", "LRECL 0 is not 1 to 32760"},
    {"lrecl", "2147483647", "LRECL 2147483647 is not 1 to 32760"},
    // Not cut to the 80 of its low 32 bits.
    {"lrecl", "4294967376", "LRECL 4294967376 is not 1 to 32760"},
    {"lrecl", "'80 BYTES'", "LRECL '80 BYTES' is not 1 to 32760"},
    {"lrecl", "80.5", "LRECL '80.5' is not 1 to 32760"},
    {"blksize", "32761", "BLKSIZE 32761 is not 1 to 32760"},
    {"blksize", "-2147483648", "BLKSIZE -2147483648 is not 1 to 32760"},
    {"keylen", "256", "KEYLEN 256 is not 0 to 255"},
    {"keylen", "-1", "KEYLEN -1 is not 0 to 255"},
    {"keyoff", "-1", "KEYOFF -1 is not 0 to 32759"},
    {"keyoff", "2147483647", "KEYOFF 2147483647 is not 0 to 32759"},
};

// Each is refused by a find and a list of it, naming the entry, the field and the way out;
// a list of other names, and a delete's find, which reads only where the data lie, go on.
TEST(CatalogStore, ANumberOutsideWhatDefineTakesIsRefusedNamingTheEntryAndTheField) {
    for (const RowOutOfBounds& c : kRowsOutOfBounds) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        TempDir root;
        {
            auto catalog = openSqliteCatalog(root.path().string());
            ASSERT_TRUE(catalog->add(entry("MY.PS")));
            ASSERT_TRUE(catalog->add(entry("OTHER.PS")));
        }
        tavix::test::setCatalogColumn(root.path().string(), "MY.PS", c.column, c.value);
        auto catalog = openSqliteCatalog(root.path().string());
        const std::string said = "catalog " + root.path().string() + "/catalog.db: entry MY.PS: " + c.said +
                                 " (what define takes): the entry was changed outside tavixds; delete it (tavixds "
                                 "delete MY.PS) and define it again";
        for (const auto& read : std::vector<std::function<void()>>{[&] { catalog->find("MY.PS"); },
                                                                    [&] { catalog->list(""); },
                                                                    [&] { catalog->list("MY.*"); }}) {
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), said);
            }
        }
        EXPECT_EQ(catalog->list("OTHER.*").size(), 1u);
        const std::optional<CatalogEntry> place = catalog->find("MY.PS", EntryNumbers::Unread);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->dataPath, newDataPath("MY.PS"));
        EXPECT_EQ(place->lrecl, 0);
        EXPECT_TRUE(catalog->remove("MY.PS"));
    }
}

TEST(CatalogStore, IsSharedThroughTheFileInWalMode) {
    TempDir root;
    auto writer = openSqliteCatalog(root.path().string());
    auto reader = openSqliteCatalog(root.path().string());
    ASSERT_TRUE(writer->add(entry("SHARED.PS")));
    EXPECT_TRUE(reader->find("SHARED.PS"));
    EXPECT_FALSE(reader->add(entry("SHARED.PS")));
    EXPECT_TRUE(std::filesystem::exists(root.path() / "catalog.db"));
    EXPECT_TRUE(std::filesystem::exists(root.path() / "catalog.db-wal"));
}

TEST(CatalogStore, ProcessesWritingAtOnceLoseNoRow) {
    TempDir root;
    constexpr int kProcesses = 4, kRowsEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child opens a fresh catalog file at the same moment as the others.
            int failures = 0;
            try {
                auto catalog = openSqliteCatalog(root.path().string());
                for (int i = 0; i < kRowsEach; ++i)
                    if (!catalog->add(entry("P" + std::to_string(p) + ".R" + std::to_string(i)))) ++failures;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "child: %s\n", error.what());
                failures = 100;
            }
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(openSqliteCatalog(root.path().string())->list("").size(), std::size_t{kProcesses * kRowsEach});
}

TEST(CatalogStore, UnopenableCatalogNamesItsFile) {
    TempDir root;
    const std::string missing = (root.path() / "no" / "such").string();
    try {
        openSqliteCatalog(missing);
        FAIL() << "opened a catalog in a missing folder";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing + "/catalog.db"), std::string::npos) << error.what();
    }
}

class DataSetRootTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("TAVIX_DSROOT");
        resetProcessCatalog();
    }
};

TEST_F(DataSetRootTest, ComesFromTavixDsrootAndIsCreated) {
    TempDir dir;
    const std::string root = (dir.path() / "fresh" / "root").string();
    setenv("TAVIX_DSROOT", root.c_str(), 1);
    resetProcessCatalog();
    EXPECT_EQ(dataSetRoot(), root);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/locks"));

    ASSERT_TRUE(processCatalog().add(entry("ROOT.PS")));
    EXPECT_TRUE(std::filesystem::exists(root + "/catalog.db"));
    EXPECT_EQ(dataSetPath(*processCatalog().find("ROOT.PS")), root + "/volumes/TAVIX1/ROOT.PS");
}

TEST_F(DataSetRootTest, AForkedChildUsesAConnectionOfItsOwn) {
    TempDir dir;
    setenv("TAVIX_DSROOT", dir.path().c_str(), 1);
    resetProcessCatalog();
    ASSERT_TRUE(processCatalog().add(entry("PARENT.PS")));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        bool ok = false;
        try {
            ok = processCatalog().find("PARENT.PS") && processCatalog().add(entry("CHILD.PS"));
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(processCatalog().find("CHILD.PS"));
    // A child that ends with exit() leaves the parent's connection alone too.
    const pid_t quiet = fork();
    ASSERT_GE(quiet, 0);
    if (quiet == 0) std::exit(0);
    ASSERT_EQ(waitpid(quiet, &status, 0), quiet);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(processCatalog().add(entry("PARENT.AFTER")));
}

TEST_F(DataSetRootTest, FallsBackToXdgThenHome) {
    TempDir dir;
    unsetenv("TAVIX_DSROOT");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", (dir.path() / "xdg").c_str(), 1);
    setenv("HOME", (dir.path() / "home").c_str(), 1);
    EXPECT_EQ(dataSetRoot(), (dir.path() / "xdg" / "tavix" / "datasets").string());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dataSetRoot(), (dir.path() / "home" / ".local" / "share" / "tavix" / "datasets").string());
    oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(DataSetRootTest, UncreatableRootNamesTheFolder) {
    TempDir dir;
    dir.write("file", "x");
    const std::string root = (dir.path() / "file" / "root").string();
    setenv("TAVIX_DSROOT", root.c_str(), 1);
    try {
        dataSetRoot();
        FAIL() << "a root below a file was made";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(root), std::string::npos) << error.what();
    }
}

} // namespace
