// A step writing out/copy.txt finds beside it files of the user's named as temporaries are
// (".<x>.tavix-<n>-<n>"): two of a number that may be no process's, two of one that is
// surely none, one of them carrying the mark of another file (a real temporary's, copied),
// and the temporary a step killed with SIGKILL left. Only the killed step's temporary goes;
// every file of the user's stays whole.
#include <sys/xattr.h>

#include <map>
#include <optional>
#include <string>

#include "DataSetStep.h"
#include "LeftFiles.h"
#include "gtest/gtest.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMark = "user.tavix.temporary";

TEST(Leftovers, AStepRemovesOnlyADeadWritersTemporary)
{
    const DataSetStep step("PSHOLD");
    const fs::path out = step.dir().path() / "out";
    const std::string dd = (out / "copy.txt").string() + ",RECFM=FB,LRECL=20";
    const std::string forged = ".plan.tavix-2147483647-1";
    std::map<std::string, std::optional<std::string>> files = {{".settings.tavix-2024-06", "theme=dark\n"},
                                                               {".notes.tavix-4242-1", "call the bank\n"},
                                                               {".draft.tavix-2147483647-0", "first draft\n"},
                                                               {forged, "marked as another file\n"}};
    for (const auto& [name, content] : files) {
        step.dir().write("out/" + name, *content);
    }
    const std::string leftover = killedStepsTemporary(step, dd, out);
    ASSERT_NE(leftover, "");
    char mark[512];
    const ssize_t length = ::getxattr((out / leftover).c_str(), kMark, mark, sizeof mark);
    ASSERT_GT(length, 0) << "the killed step's temporary carries its mark";
    ASSERT_EQ(::setxattr((out / forged).c_str(), kMark, mark, static_cast<std::size_t>(length), 0), 0)
        << forged << " was not kept by the killed step's OPEN";

    const RunResult run = step.run({{"OUT", dd}});
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    files["copy.txt"] = fixedRecord("HELD RECORD", 20);
    leaves(files)(out);
}

} // namespace
} // namespace tavix::test
