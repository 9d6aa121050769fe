// The command line of tavix-vaded: what each word list prints, which
// document it leaves and the exit status.
#include <gtest/gtest.h>

#include "MinerRun.h"

namespace vadedtest {
namespace {

const char* const Usage = "Usage : tavix-miner -i input_file [options]\n\n"
                          "Options:\n"
                          "  -h : help information\n"
                          "  -i : specify input file name\n"
                          "  -o : specify output file name\n"
                          "  -c : specify copybook & macro directory\n"
                          "  -copyroot : specify parent directory of copybook directories\n"
                          "  --debug-miner : debug mode on\n";

// One run of the program and what it must leave behind. `stderrHolds` is searched for within
// standard error, so other output around it does no harm.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args; // "@LIB" stands for the case library
    int status;
    const char* stderrHolds; // empty: no expectation
    const char* document;    // the document left in the directory, empty for none
};

// An exit status reaches the parent as its low eight bits, so the 999 in the last two rows arrives
// as 999 - 3 * 256 = 231. A request for help ends with the same 255 and usage text as a wrong
// command line, and none of the failing rows may leave a document.
const CommandLineCase commandLineCases[] = {
    {"NoArguments", {}, 255, Usage, ""},
    {"Help", {"-h"}, 255, Usage, ""},
    {"InputAlone", {"-i", "plain.asm"}, 0, "[TAVIXPP: SUCC(0)] plain.asm", "plain.asm.xml"},
    {"OutputNamed", {"-i", "plain.asm", "-o", "inventory.xml"}, 0, "", "inventory.xml"},
    {"LibraryDirectory", {"-i", "plain.asm", "-c", "@LIB"}, 0, "", "plain.asm.xml"},
    {"MacroRoot", {"-i", "plain.asm", "-macroroot", "@LIB"}, 0, "", "plain.asm.xml"},
    {"SecondInput", {"-i", "plain.asm", "-i", "plain.asm"}, 255, Usage, ""},
    {"SecondOutput", {"-i", "plain.asm", "-o", "a.xml", "-o", "b.xml"}, 255, Usage, ""},
    {"OutputWithoutName", {"-i", "plain.asm", "-o"}, 255, Usage, ""},
    {"UnknownWord", {"-i", "plain.asm", "-x"}, 255, Usage, ""},
    {"EnableCics", {"-i", "plain.asm", "--enable-cics"}, 255, "Argument Error => -1\n", ""},
    {"PreprocessorDebug", {"-i", "plain.asm", "-d1"}, 255, "Argument Error => -1\n", ""},
    {"ParseOnly", {"-i", "plain.asm", "-op"}, 255, "Argument Error => -1\n", ""},
    // 999 as seen by the parent.
    {"InputMissing", {"-i", "absent.asm"}, 999 & 0xff, "", ""},
    {"NoInput", {"-o", "x.xml"}, 999 & 0xff, "", ""},
};

class VadedCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(VadedCommandLine, StatusOutputAndDocument)
{
    const CommandLineCase& c = GetParam();
    tavix::test::TempDir dir;
    // Each case has its own directory with plain.asm as the only file, so absent.asm really is
    // absent and any .xml file found later comes from this run.
    dir.write("plain.asm", tavix::test::readFile(casesDir() + "/cases/plain.asm"));
    std::vector<std::string> args = c.args;
    // The library path is known only at run time, so the table holds a placeholder, replaced here
    // in a copy of the arguments.
    for (std::string& arg : args) {
        if (arg == "@LIB") {
            arg = libraryDir();
        }
    }
    // The words are passed as they stand; mineCase would add -i and -c of its own and spoil the
    // rows about missing or repeated options.
    const tavix::test::RunResult run = runMiner(dir, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "") << "standard output is held back for the whole run";
    EXPECT_NE(run.err.find(c.stderrHolds), std::string::npos) << run.err;
    std::vector<std::string> left;
    // Listing the directory, instead of asking for one expected name, also catches a document
    // written under another name.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".xml") {
            left.push_back(entry.path().filename().string());
        }
    }
    if (std::string(c.document).empty()) {
        // The message is built only when the check fails, and then the list has a first element.
        EXPECT_TRUE(left.empty()) << left.front();
    } else {
        EXPECT_EQ(left, std::vector<std::string>{c.document});
    }
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Words, VadedCommandLine, testing::ValuesIn(commandLineCases),
                         [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vadedtest
