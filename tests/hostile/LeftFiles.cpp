#include "LeftFiles.h"

#include <csignal>
#include <memory>

#include "gtest/gtest.h"
#include "support/TempDir.h"

namespace tavix::test {

std::function<void(const std::filesystem::path&)> leaves(std::map<std::string, std::optional<std::string>> files)
{
    return [files](const std::filesystem::path& dir) {
        const std::set<std::string> names = namesIn(dir);
        std::set<std::string> expected;
        for (const auto& [name, content] : files) {
            expected.insert(name);
            if (content && names.count(name) != 0) {
                EXPECT_EQ(readFile(dir / name), *content) << name << " was changed";
            }
        }
        EXPECT_EQ(names, expected);
    };
}

std::string killedStepsTemporary(const DataSetStep& step, const std::string& dd, const std::filesystem::path& folder,
                                 const std::map<std::string, std::string>& env)
{
    std::set<std::string> before = namesIn(folder);
    {
        const std::unique_ptr<BackgroundRun> run = step.start({{"OUT", dd}}, env);
        EXPECT_TRUE(run->waitForOutput("HELD", 60)) << "PSHOLD never held " << dd;
        run->sendSignal(SIGKILL);
    } // killed and reaped
    for (const std::string& name : namesIn(folder)) {
        if (before.erase(name) == 0 && name.find(".tavix-") != std::string::npos) {
            return name;
        }
    }
    ADD_FAILURE() << "the killed step left no temporary in " << folder;
    return "";
}

} // namespace tavix::test
