// How -c, -copyroot and -macroroot extend TAVIX_MACLIB (in process: the
// variable is the program's own environment).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/TempDir.h"
#include "preprocessor/Preprocessor/Preprocessor.h"

using tavix::preprocessor::Preprocessor;
using tavix::test::TempDir;

namespace {

// Runs one command line against a chosen starting value of the variable and returns what the
// variable holds afterwards. Because every call first sets or clears it, a value left by an
// earlier call or by the caller's shell doesn't carry over. "<unset>" keeps a missing variable
// apart from one that is set but empty.
std::string parse(std::optional<std::string> initial, std::vector<std::string> args)
{
    if (initial) {
        ::setenv("TAVIX_MACLIB", initial->c_str(), 1);
    } else {
        ::unsetenv("TAVIX_MACLIB");
    }
    std::vector<const char*> argv = {"tavixpp", "-i", "A.asm"};
    // The pointers borrow from args, which lives until the function returns, so argv stays valid
    // during parseArguments.
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    Preprocessor preprocessor;
    EXPECT_EQ(preprocessor.parseArguments(static_cast<int>(argv.size()), argv.data()), 0);
    const char* value = std::getenv("TAVIX_MACLIB");
    return value != nullptr ? value : "<unset>";
}

TEST(MacLibOptions, LibraryDirectoriesAccumulateWithoutEmptyEntries)
{
    EXPECT_EQ(parse(std::nullopt, {"-c", "/m"}), "/m");
    EXPECT_EQ(parse(std::string(""), {"-c", "/m"}), "/m");
    EXPECT_EQ(parse(std::string("/a"), {"-c", "/m", "-c", "/n"}), "/a:/m:/n");
    // Split at the colons, the old value is "", /a, "", /b, "": the empty pieces drop out and /m
    // goes last.
    EXPECT_EQ(parse(std::string(":/a::/b:"), {"-c", "/m"}), "/a:/b:/m");
    EXPECT_EQ(parse(std::string("/a"), {"-c", ""}), "/a");
    EXPECT_EQ(parse(std::nullopt, {}), "<unset>");
}

TEST(MacLibOptions, RootsAddTheirImmediateSubdirectories)
{
    // Y is created before X, yet X must come first in the result. The plain file F and the nested
    // directory deeper give no entry.
    TempDir dir;
    dir.write("lib/Y/M1", "");
    dir.write("lib/X/deeper/M2", "");
    dir.write("lib/F", "");
    const std::string root = (dir.path() / "lib").string();
    const std::string both = root + "/X:" + root + "/Y";
    EXPECT_EQ(parse(std::nullopt, {"-copyroot", root}), both);
    EXPECT_EQ(parse(std::string("/a"), {"-macroroot", root}), "/a:" + both);
    // The options append in command-line order, so the root's two directories land between /m and
    // /n.
    EXPECT_EQ(parse(std::nullopt, {"-c", "/m", "-copyroot", root, "-c", "/n"}), "/m:" + both + ":/n");
    // A root that can't be listed adds nothing, but the variable ends up set and empty rather than
    // "<unset>".
    EXPECT_EQ(parse(std::nullopt, {"-copyroot", root + "/missing"}), "");
    EXPECT_EQ(parse(std::string("/a"), {"-macroroot", (dir.path() / "lib/F").string()}), "/a");
}

TEST(MacLibOptions, OutputDefaultsToInputWithI)
{
    std::vector<const char*> argv = {"tavixpp", "-i", "dir/PROG.asm"};
    Preprocessor preprocessor;
    ASSERT_EQ(preprocessor.parseArguments(3, argv.data()), 0);
    // The letter i is added to the full name, directory and extension included.
    EXPECT_EQ(preprocessor.getOutputFileName(), "dir/PROG.asmi");
    Preprocessor named;
    std::vector<const char*> argv2 = {"tavixpp", "-o", "X", "-i", "", "-i", "B.asm"};
    ASSERT_EQ(named.parseArguments(7, argv2.data()), 0) << "a second -i after an empty one is taken";
    EXPECT_EQ(named.getInputFileName(), "B.asm");
}

} // namespace
