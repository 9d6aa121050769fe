// Temporaries beside their targets: names that fit however long the target's name, and
// removal on a stop signal however many are registered.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/CommittedFile.h"
#include "common/TemporaryFiles.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::CommittedFile;
using tavix::test::namesIn;
using tavix::test::readFile;
using tavix::test::TempDir;

// A target's name up to the longest a file name may be; "é" makes sure a shortened name
// keeps whole characters.
class LongName : public testing::TestWithParam<std::size_t> {};

TEST_P(LongName, GetsATemporaryAndIsCommitted)
{
    TempDir dir;
    std::string name;
    while (name.size() < GetParam()) {
        name += name.size() % 3 == 1 && name.size() + 2 <= GetParam() ? "é" : "N";
    }
    const fs::path target = dir.path() / name;
    CommittedFile file(target.string());
    ASSERT_TRUE(file.open()) << file.failure();
    file.write("NEW");
    std::set<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    const std::string temporary = *names.begin();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_NE(temporary.find(".tavix-" + std::to_string(::getpid()) + "-"), std::string::npos) << temporary;
    EXPECT_EQ(temporary.rfind("." + name.substr(0, 60), 0), 0u) << temporary;
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(readFile(target), "NEW");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongName, testing::Values(1, 200, 226, 227, 232, 240, 255));

// A killed writer's temporary of a long name is recognised as its leftover.
TEST(TemporaryFiles, ALeftoverOfALongNameIsRemoved)
{
    TempDir dir;
    const fs::path target = dir.write(std::string(250, 'L'), "OLD");
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::string path;
        ::_exit(tavix::createTemporaryBeside(target.string(), path) >= 0 ? 0 : 1);
    });
    ASSERT_EQ(child.status, 0);
    ASSERT_EQ(namesIn(dir.path()).size(), 2u);
    EXPECT_EQ(tavix::removeLeftoverTemporaries(target.string()), 1);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{target.filename().string()});
}

// No fixed table decides what a stop signal removes.
TEST(TemporaryFiles, AStopSignalRemovesEveryRegisteredTemporary)
{
    constexpr int outputs = 300;
    TempDir dir;
    const tavix::test::ChildResult child = tavix::test::runInChild([&] {
        std::vector<std::unique_ptr<CommittedFile>> files;
        for (int n = 0; n < outputs; ++n) {
            files.push_back(std::make_unique<CommittedFile>((dir.path() / ("out" + std::to_string(n))).string()));
            if (!files.back()->open()) {
                std::printf("%s\n", files.back()->failure().c_str());
                return;
            }
        }
        std::printf("%zu\n", namesIn(dir.path()).size());
        std::fflush(stdout);
        ::raise(SIGTERM);
        std::printf("not stopped\n");
    });
    EXPECT_EQ(child.signal, SIGTERM) << child.output;
    EXPECT_EQ(child.output, std::to_string(outputs) + "\n");
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

} // namespace
