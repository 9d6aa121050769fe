#include "LeftFiles.h"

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

} // namespace tavix::test
