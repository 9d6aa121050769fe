// On a file system that keeps no extended attributes (ramfs, mounted in a mount namespace of
// a child's own), no temporary carries a mark: what a dead writer left goes only when its
// own target is written, and is named until then; whatever else the rules keep stays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "common/files/TemporaryFiles.h"
#include "support/ChildProcess.h"
#include "support/RamfsMount.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::test::namesIn;
using tavix::test::TempDir;

// The temporary a writer of `target` left when it was killed: its name.
std::string deadWritersTemporary(const fs::path& target)
{
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::string path;
        const int fd = tavix::createTemporaryBeside(target.string(), path);
        std::printf("%s", fs::path(path).filename().c_str());
        std::fflush(stdout);
        ::_exit(fd >= 0 && ::write(fd, "HALF", 4) == 4 ? 0 : 1);
    });
    return child.status == 0 ? child.output : "";
}

struct Row {
    const char* name;
    // Makes the file found in `dir`: its name.
    std::function<std::string(const fs::path& dir)> make;
    bool goesWithData;  // when DATA.SET is written
    bool named;         // then
    bool goesWithOther; // when OTHER.SET is written next
};

TEST(MarklessLeftovers, GoOnlyWithTheirOwnTargetAndAreNamedUntilThen)
{
    TempDir dir;
    const fs::path ram = dir.path() / "ram";
    fs::create_directory(ram);
    static int held = -1; // a lock this process holds, as a live writer would
    const Row rows[] = {
        {"TheTargetsOwn", [](const fs::path& in) { return deadWritersTemporary(in / "DATA.SET"); }, true, false,
         false},
        {"AnotherTargets", [](const fs::path& in) { return deadWritersTemporary(in / "OTHER.SET"); }, false, true,
         true},
        {"ALockedOne",
         [](const fs::path& in) {
             const std::string name = deadWritersTemporary(in / "DATA.SET");
             held = ::open((in / name).c_str(), O_RDONLY);
             EXPECT_EQ(::flock(held, LOCK_EX), 0);
             return name;
         },
         false, false, false},
        {"AnotherUsers",
         [](const fs::path& in) {
             const std::string name = deadWritersTemporary(in / "DATA.SET");
             EXPECT_EQ(::chown((in / name).c_str(), 65534, 65534), 0);
             return name;
         },
         false, false, false},
        {"ALiveProcesssName",
         [](const fs::path& in) {
             std::ofstream(in / ".DATA.SET.tavix-1-5") << "INIT";
             return std::string(".DATA.SET.tavix-1-5");
         },
         false, false, false},
        {"AnotherTargetsWithASecondName",
         [](const fs::path& in) {
             const std::string name = deadWritersTemporary(in / "OTHER.SET");
             fs::create_hard_link(in / name, in / "kept.copy");
             return name;
         },
         false, true, true},
    };
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        if (const std::string cannot = tavix::test::mountRamfs(ram); !cannot.empty()) {
            std::printf("SKIP %s\n", cannot.c_str());
            return;
        }
        std::ofstream(ram / "DATA.SET") << "OLD";
        std::vector<std::string> made;
        for (const Row& row : rows) {
            made.push_back(row.make(ram));
        }
        std::fflush(stdout);
        const auto report = [&](const char* when) {
            std::fflush(stdout);
            const std::set<std::string> left = namesIn(ram);
            for (std::size_t i = 0; i < made.size(); ++i) {
                std::printf("%s %s %s\n", when, rows[i].name, left.count(made[i]) != 0 ? "kept" : "gone");
            }
        };
        tavix::removeLeftoverTemporaries((ram / "DATA.SET").string());
        report("data");
        tavix::removeLeftoverTemporaries((ram / "OTHER.SET").string());
        report("other");
        std::printf("kept.copy %s\n", fs::exists(ram / "kept.copy") ? "kept" : "gone");
        ::umount2(ram.c_str(), MNT_DETACH);
    });
    if (child.output.rfind("SKIP ", 0) == 0) {
        GTEST_SKIP() << child.output;
    }
    ASSERT_EQ(child.status, 0) << child.output;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(child.output.find(std::string("data ") + row.name + (row.goesWithData ? " gone" : " kept")),
                  std::string::npos)
            << child.output;
        const bool goneAfter = row.goesWithData || row.goesWithOther;
        EXPECT_NE(child.output.find(std::string("other ") + row.name + (goneAfter ? " gone" : " kept")),
                  std::string::npos)
            << child.output;
    }
    std::size_t named = 0;
    for (std::size_t at = 0; (at = child.output.find(", left by process ", at)) != std::string::npos; ++at) {
        ++named;
    }
    EXPECT_EQ(named, 2u) << child.output;
    EXPECT_NE(child.output.find(" that has ended, is kept: this file system keeps no mark that proves it a "
                                "temporary; the next write of its own file removes it"),
              std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("kept.copy kept"), std::string::npos) << child.output;
}

} // namespace
