// A store is opened only as the file proved under the data-set root: a folder or the file
// swapped for a link to a member's private store between the proof and SQLite's open by
// name is refused, and nothing outside the root is opened, written or made.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "common/files/DataSetRootPath.h"
#include "host/store/FrameWriteVfs.h"
#include "host/store/RecordStore.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

struct Swap {
    const char* name;
    const char* data;  // the store's name under the root
    // Puts a link to `outside` (a folder holding a store of the same last name) in the place
    // of the store or of a folder on its way.
    std::function<void(const fs::path& root, const fs::path& outside)> swap;
};

const Swap kSwaps[] = {
    {"TheStoreForALink", "volumes/TAVIX1/MY.KSDS",
     [](const fs::path& root, const fs::path& outside) {
         fs::rename(root / "volumes/TAVIX1/MY.KSDS", root / "MY.KSDS.kept");
         fs::create_symlink(outside / "MY.KSDS", root / "volumes/TAVIX1/MY.KSDS");
     }},
    {"ItsFolderForALink", "volumes/TAVIX1/MY.KSDS",
     [](const fs::path& root, const fs::path& outside) {
         fs::rename(root / "volumes/TAVIX1", root / "volumes/kept");
         fs::create_symlink(outside, root / "volumes/TAVIX1");
     }},
    {"TheCatalogForALink", "catalog.db",
     [](const fs::path& root, const fs::path& outside) {
         fs::rename(root / "catalog.db", root / "catalog.kept");
         fs::create_symlink(outside / "catalog.db", root / "catalog.db");
     }},
};

TEST(StoreSwap, AStoreSwappedForALinkAfterItsProofIsRefusedAndNothingOutsideIsTouched) {
    for (const Swap& swap : kSwaps) {
        SCOPED_TRACE(swap.name);
        TempDir dir;
        const fs::path root = dir.path() / "root";
        const fs::path outside = dir.path() / "home2";
        const std::string last = fs::path(swap.data).filename();
        fs::create_directories(root / "volumes/TAVIX1");
        fs::create_directories(outside);
        ASSERT_TRUE(host::createSqliteRecordStore((root / swap.data).string()));
        ASSERT_TRUE(host::createSqliteRecordStore((outside / last).string()));
        host::openSqliteRecordStore((outside / last).string())->add("K", "PRIVATE");
        const std::string secret = readFile(outside / last);
        const std::set<std::string> outsideFiles = namesIn(outside);  // the store and the files SQLite keeps beside it
        const auto proved = provedDataSetData(root.string(), swap.data);
        ASSERT_TRUE(proved);
        swap.swap(root, outside);
        try {
            host::openSqliteRecordStore((root / swap.data).string(), proved)->add("K2", "WRITTEN");
            ADD_FAILURE() << "opened";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("no longer the file found under the data-set root"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(namesIn(outside), outsideFiles);
        EXPECT_TRUE(readFile(outside / last) == secret) << "the store outside was written";
    }
}

// Swaps the store's folder for another member's link to `outside` when SQLite first opens a
// name holding `suffix` (a file it keeps beside the store, after the store itself).
struct SwapAtOpen {
    using Open = int (*)(const char*, int, int);
    static inline Open before = nullptr;
    static inline std::string suffix;
    static inline fs::path volume;
    static inline fs::path outside;

    static void swap() {
        fs::rename(volume, volume.string() + ".kept");
        fs::create_symlink(outside, volume);
        EXPECT_EQ(::lchown(volume.c_str(), 1, 1), 0);
    }
    static int open(const char* path, int flags, int mode) {
        if (!suffix.empty() && std::string_view(path).find(suffix) != std::string_view::npos) {
            suffix.clear();
            swap();
        }
        return before(path, flags, mode);
    }
};

TEST(StoreSwap, FilesBesideTheStoreAreOpenedInTheFolderProvedWhenItIsSwappedForALink) {
    host::frameWriteVfs();  // its open in place first
    sqlite3_vfs* unix = sqlite3_vfs_find(nullptr);
    for (const char* suffix : {"-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        TempDir dir;
        const fs::path root = dir.path() / "root";
        const fs::path outside = dir.path() / "home2";
        fs::create_directories(root / "volumes/TAVIX1");
        fs::create_directories(outside);
        // A member's private files of the names.
        const std::set<std::string> privateFiles{"MY.KSDS", "MY.KSDS-wal", "MY.KSDS-shm"};
        for (const std::string& name : privateFiles) std::ofstream(outside / name) << "PRIVATE";
        setenv("TAVIX_DSROOT", root.c_str(), 1);
        const std::string store = (root / "volumes/TAVIX1/MY.KSDS").string();
        ASSERT_TRUE(host::createSqliteRecordStore(store));
        const auto proved = provedDataSetData(root.string() + "/", "volumes/TAVIX1/MY.KSDS");
        ASSERT_TRUE(proved);
        SwapAtOpen::before = reinterpret_cast<SwapAtOpen::Open>(unix->xGetSystemCall(unix, "open"));
        SwapAtOpen::suffix = suffix;
        SwapAtOpen::volume = root / "volumes/TAVIX1";
        SwapAtOpen::outside = outside;
        unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&SwapAtOpen::open));
        try {
            host::openSqliteRecordStore(store, proved)->add("K", "WRITTEN");
        } catch (const std::exception&) {
        }
        unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(SwapAtOpen::before));
        unsetenv("TAVIX_DSROOT");
        EXPECT_TRUE(SwapAtOpen::suffix.empty()) << "never opened";
        EXPECT_EQ(namesIn(outside), privateFiles);
        for (const std::string& name : privateFiles) EXPECT_TRUE(readFile(outside / name) == "PRIVATE") << name;
    }
}

// A new store is made and linked at its name in the folder the root proves: its folder swapped
// for another member's link to a private folder before it is made, or when SQLite opens what is
// being made, and nothing is made or linked there.
TEST(StoreSwap, ANewStoreIsMadeOnlyInTheFolderTheRootProves) {
    host::frameWriteVfs();
    sqlite3_vfs* unix = sqlite3_vfs_find(nullptr);
    for (const char* swapAt : {"", ".tavix-"}) {
        SCOPED_TRACE(swapAt);
        TempDir dir;
        const fs::path root = dir.path() / "root";
        const fs::path outside = dir.path() / "home2";
        const fs::path volume = root / "volumes/TAVIX1";
        fs::create_directories(volume);
        fs::create_directories(outside);
        std::ofstream(outside / "notes.txt") << "PRIVATE";
        setenv("TAVIX_DSROOT", root.c_str(), 1);
        SwapAtOpen::before = reinterpret_cast<SwapAtOpen::Open>(unix->xGetSystemCall(unix, "open"));
        SwapAtOpen::suffix = "";
        SwapAtOpen::volume = volume;
        SwapAtOpen::outside = outside;
        if (*swapAt == '\0') {
            SwapAtOpen::swap();
        } else {
            SwapAtOpen::suffix = swapAt;
            unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&SwapAtOpen::open));
        }
        try {
            host::createSqliteRecordStore((volume / "MY.KSDS").string());
        } catch (const std::exception&) {
        }
        unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(SwapAtOpen::before));
        unsetenv("TAVIX_DSROOT");
        EXPECT_TRUE(SwapAtOpen::suffix.empty()) << "never swapped";
        EXPECT_EQ(namesIn(outside), std::set<std::string>{"notes.txt"});
    }
}

TEST(StoreSwap, TheProvedStoreOpens) {
    TempDir dir;
    const fs::path root = dir.path() / "root";
    fs::create_directories(root / "volumes/TAVIX1");
    ASSERT_TRUE(host::createSqliteRecordStore((root / "volumes/TAVIX1/MY.KSDS").string()));
    const auto proved = provedDataSetData(root.string(), "volumes/TAVIX1/MY.KSDS");
    ASSERT_TRUE(proved);
    host::openSqliteRecordStore((root / "volumes/TAVIX1/MY.KSDS").string(), proved)->add("K", "DATA");
    EXPECT_EQ(host::openSqliteRecordStore((root / "volumes/TAVIX1/MY.KSDS").string())->find("K")->data, "DATA");
}

} // namespace
} // namespace tavix::test
