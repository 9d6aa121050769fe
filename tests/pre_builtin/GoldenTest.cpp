// Every golden/<CASE>.asm through the real tavixpp: the .asmi it writes is
// golden/<CASE>.asmi line for line, and the real tavixa assembles it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PreprocessorRun.h"
#include "support/TavixaRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::test::readFile;

// Collects the case names from the directory when the tests are registered, so a new case needs
// only its files there and no change here.
std::vector<std::string> goldenCases() {
    std::vector<std::string> cases;
    for (const fs::directory_entry& entry : fs::directory_iterator(TAVIX_BUILTIN_GOLDEN))
        if (entry.path().extension() == ".asm")
            cases.push_back(entry.path().stem().string());
    // directory_iterator promises no order; sorting keeps the order of the tests stable.
    std::sort(cases.begin(), cases.end());
    return cases;
}

// A closing newline adds no empty element, so texts that differ only in their last newline compare
// equal.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// One argument a line; none without the file.
std::vector<std::string> extraArguments(const fs::path& file) {
    std::vector<std::string> args;
    if (fs::exists(file))
        for (const std::string& line : lines(readFile(file)))
            if (!line.empty())
                args.push_back(line);
    return args;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, PreprocessesToTheExpectedTextWhichAssembles) {
    const fs::path golden = TAVIX_BUILTIN_GOLDEN;
    const std::string name = GetParam();
    tavix::test::TempDir dir;
    dir.write(name + ".asm", readFile(golden / (name + ".asm")));
    // The names are relative because tavixpp gets the temporary directory as its working
    // directory.
    std::vector<std::string> args = {"-i", name + ".asm"};
    const std::vector<std::string> extra = extraArguments(golden / (name + ".args"));
    args.insert(args.end(), extra.begin(), extra.end());
    tavix::test::RunOptions options;
    options.workDir = dir.path();
    const tavix::test::RunResult pre = pretest::runTavixpp(args, options);
    ASSERT_EQ(pre.status, 0) << pre.err;

    const std::vector<std::string> expected = lines(readFile(golden / (name + ".asmi")));
    const std::vector<std::string> produced = lines(dir.read(name + ".asmi"));
    // Goes up to the longer text, so missing and surplus lines both fail: with three lines
    // expected and two produced, index 2 compares the placeholder with the third line. ASSERT
    // stops at the first difference.
    for (size_t i = 0; i < std::max(expected.size(), produced.size()); ++i) {
        ASSERT_EQ(i < produced.size() ? produced[i] : "<no line>", i < expected.size() ? expected[i] : "<no line>")
            << name << ".asmi line " << i + 1;
    }

    // Assembles the text just produced, not the golden copy; this is reached only when the two
    // agree.
    const tavix::test::RunResult assembly =
        tavix::test::runTavixa({"-i", name + ".asmi", "-o", name + ".asmo"}, dir.path());
    EXPECT_EQ(assembly.status, 0) << assembly.out << assembly.err;
}

// Test names hold letters, digits and '_' only.
std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    // isalnum is undefined for negative values, so characters are taken as unsigned. A case A-B
    // becomes A_B, and a case already named A_B would then clash with it, as GoogleTest needs
    // unique names.
    std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, Golden, ::testing::ValuesIn(goldenCases()), testName);

} // namespace
