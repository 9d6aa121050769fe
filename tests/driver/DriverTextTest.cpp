// The driver's own texts: help, version and the command-line messages.
#include <gtest/gtest.h>

#include "StandIns.h"

using namespace tavix::test;

namespace {

// Compared character by character, so a change to the driver's help has to be made here as well.
const std::string helpText = "Stonegate Assembler 4\n\n"
                             "Usage : tavix [options] input_file\n\n"
                             "Options:\n"
                             "  -E : only preprocess\n"
                             "  -S : only assembly\n"
                             "  -H, --help : help information\n"
                             "  -g : produce debugging information for use by tavix_debugger\n"
                             "  --version : show tavix version\n"
                             "  --list : show supported instruction\n"
                             "  --save-punch : save punch output file\n"
                             "  --enable-cics : enable cics preprocessing\n"
                             "  --debug : show debug message\n";
const std::string versionText = "Stonegate Assembler 4\nRevision: 525\nCommitID: 87ee037\n";
// These two extension messages are expected on standard output, while the message for a lone -o
// goes to the error stream.
const std::string asmMessage = "tavix: input file extension must be .asm for preprocessing\n";
const std::string asmiMessage = "tavix: input file extension must be .asmi for assembly\n";

struct TextCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }


class DriverText : public ::testing::TestWithParam<TextCase> {};

// Each case ends before the first phase, so the log has to stay empty even when a valid input is
// among the words.
TEST_P(DriverText, PrintsExactlyAndRunsNothing) {
    const TextCase& c = GetParam();
    StandInHome home;
    const RunResult run = home.run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(home.calls(), "");
}

// Words are read from left to right, and the first help or version word ends the run with 0, so
// "x.asm --help -o" does not reach the faulty -o. Without any input the same help text comes with
// 255. Extensions are checked once all words are read, so an -S after x.asm still demands .asmi.
// They are also checked for all inputs before any phase starts: bad.txt stops good.asm too. The
// match is case-sensitive, and an empty word counts as an input without an extension.
INSTANTIATE_TEST_SUITE_P(
    Words, DriverText,
    ::testing::Values(
        TextCase{"Help", {"--help"}, 0, helpText, ""},
        TextCase{"ShortHelp", {"-H"}, 0, helpText, ""},
        TextCase{"Version", {"--version"}, 0, versionText, ""},
        TextCase{"VersionBeforeInput", {"--version", "x.asm"}, 0, versionText, ""},
        TextCase{"HelpStopsBeforeLoneO", {"x.asm", "--help", "-o"}, 0, helpText, ""},
        TextCase{"FirstOfHelpAndVersionWins", {"-H", "--version"}, 0, helpText, ""},
        TextCase{"NoWords", {}, 255, helpText, ""},
        TextCase{"OnlyOptions", {"-E", "-g", "--debug"}, 255, helpText, ""},
        TextCase{"OAsLastWord", {"x.asm", "-o"}, 255, "", "invalid option specified\n"},
        TextCase{"AsmiWithoutS", {"x.asmi"}, 255, asmMessage, ""},
        TextCase{"AsmWithS", {"-S", "x.asm"}, 255, asmiMessage, ""},
        TextCase{"CaseMatters", {"X.ASM"}, 255, asmMessage, ""},
        TextCase{"EmptyWordIsAnInput", {""}, 255, asmMessage, ""},
        TextCase{"OneBadInputStopsAll", {"good.asm", "bad.txt", "other.asm"}, 255, asmMessage, ""},
        TextCase{"SAfterInputStillCounts", {"x.asm", "-S"}, 255, asmiMessage, ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

} // namespace
