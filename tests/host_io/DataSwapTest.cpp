// A data set's file is read, written and extended only as the root proves it when it is
// opened: its file or its folder swapped for another member's link to a private file after
// the catalog was read is refused, and nothing outside the root is read, written or made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "HostIoTest.h"
#include "common/files/CommittedFile.h"
#include "common/files/DataSetRootPath.h"
#include "host/vexa/DataFile.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kSecret = "PRIVATE NOTES\n";

// A symbolic link at `at` to `target`, made by another member of the root's group.
void othersLink(const fs::path& target, const fs::path& at) {
    fs::create_symlink(target, at);
    ASSERT_EQ(::lchown(at.c_str(), 1, 1), 0) << at;
}

struct Swap {
    const char* name;
    // Puts another member's link to `outside` (a folder holding a private MY.PS) in the place of
    // the data set's file or of its folder.
    std::function<void(const fs::path& volume, const fs::path& outside)> swap;
};

const Swap kSwaps[] = {
    {"TheFileForALink",
     [](const fs::path& volume, const fs::path& outside) {
         fs::rename(volume / "MY.PS", volume / "MY.PS.kept");
         othersLink(outside / "MY.PS", volume / "MY.PS");
     }},
    {"ItsFolderForALink",
     [](const fs::path& volume, const fs::path& outside) {
         fs::rename(volume, volume.string() + ".kept");
         othersLink(outside, volume);
     }},
};

// One open of the data set's file, after the swap: what it gives (0: opened), and what a file
// that held "OURS" holds after it.
struct Use {
    const char* name;
    std::function<int(const std::string& path)> open;
    const char* after;
};

int openData(const std::string& path, host::FileAccess access, bool sequential) {
    host::DataFile file;
    int result = file.open(path, access, sequential, CommittedFile::Writer::DataSetLayer);
    if (result != 0) return result;
    if (access == host::FileAccess::Read) {
        char bytes[64] = {};
        const std::size_t got = std::fread(bytes, 1, sizeof bytes, file.readFile());
        EXPECT_NE(std::string(bytes, got), kSecret) << "read the private file";
        return 0;
    }
    std::FILE* stream = file.readFile();
    std::fseek(stream, 0, SEEK_END);
    EXPECT_EQ(std::fwrite("WRITTEN\n", 1, 8, stream), 8u);
    return file.commit();
}

const Use kUses[] = {
    {"read", [](const std::string& path) { return openData(path, host::FileAccess::Read, true); }, "OURS\n"},
    {"replace", [](const std::string& path) { return openData(path, host::FileAccess::Replace, true); },
     "WRITTEN\n"},
    {"extend in place", [](const std::string& path) { return openData(path, host::FileAccess::Extend, true); },
     "OURS\nWRITTEN\n"},
    {"extend a copy", [](const std::string& path) { return openData(path, host::FileAccess::Extend, false); },
     "OURS\nWRITTEN\n"},
    {"update", [](const std::string& path) { return openData(path, host::FileAccess::Update, false); },
     "OURS\nWRITTEN\n"},
    {"committed file",
     [](const std::string& path) {
         CommittedFile out(path, CommittedFile::Writer::DataSetLayer);
         if (!out.open()) return -1;
         out.write("WRITTEN\n");
         return out.commit() ? 0 : -1;
     },
     "WRITTEN\n"},
};

class DataSwap : public HostIoTest {};

TEST_F(DataSwap, AFileOrFolderSwappedForALinkSinceTheCatalogWasReadIsRefusedAndNothingOutsideIsTouched) {
    const fs::path outside = files_.path() / "home2";
    const fs::path volume = root_.path() / "volumes/TAVIX1";
    for (const Swap& swap : kSwaps) {
        for (const Use& use : kUses) {
            SCOPED_TRACE(std::string(swap.name) + ", " + use.name);
            fs::remove_all(root_.path());
            fs::remove_all(outside);
            fs::create_directories(outside);
            std::ofstream(outside / "MY.PS") << kSecret;
            host::resetProcessCatalog();
            const std::string path = define("MY.PS", "PS", "FB", 80);
            std::ofstream(path) << "OURS\n";
            swap.swap(volume, outside);
            EXPECT_NE(use.open(path), 0) << "opened";
            EXPECT_EQ(namesIn(outside), std::set<std::string>{"MY.PS"});
            EXPECT_EQ(readFile(outside / "MY.PS"), kSecret) << "the private file was written";
        }
    }
}

// A concatenation opens each part when the one before it ends: the part's file swapped for a
// link out after OPEN is refused there.
TEST_F(DataSwap, AConcatenatedPartSwappedAfterOpenIsNotRead) {
    const fs::path outside = files_.path() / "home2";
    const std::string secret(80, 'S');
    fs::create_directories(outside);
    std::ofstream(outside / "B.PS") << secret;
    std::ofstream(define("A.PS", "PS", "FB", 80)) << std::string(80, 'A');
    const std::string second = define("B.PS", "PS", "FB", 80);
    std::ofstream(second) << std::string(80, 'B');
    setDd("IN", "DSN=A.PS;DSN=B.PS");
    const int fd = open("IN", kInput);
    ASSERT_GE(fd, 0);
    fs::rename(second, second + ".kept");
    othersLink(outside / "B.PS", second);
    std::string area(80, '\0');
    int result = 0;
    testing::internal::CaptureStdout();
    for (int records = 0; result == 0 && records < 4; ++records) {
        int length = 80;
        result = vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, 0);
        EXPECT_FALSE(result == 0 && area == secret) << "read the private file";
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TAVIX: cannot read B.PS (" + second + "): " + notProvedCause(EXDEV) + "\n");
    EXPECT_NE(result, VEXA_ERR_END_OF_DATA);
    vexa_batch_close(fd, 0);
    EXPECT_EQ(readFile(outside / "B.PS"), secret);
}

TEST_F(DataSwap, TheFileTheRootProvesIsReadAndWritten) {
    const std::string path = define("MY.PS", "PS", "FB", 80);
    for (const Use& use : kUses) {
        SCOPED_TRACE(use.name);
        std::ofstream(path) << "OURS\n";
        EXPECT_EQ(use.open(path), 0);
        EXPECT_EQ(readFile(path), use.after);
    }
}

} // namespace
} // namespace tavix::test
