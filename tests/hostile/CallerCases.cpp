// Careless and hostile inputs of the native-caller tools and of EXEC CICS
// translation: a template over a hand-written description, descriptions whose
// names cannot become C functions, descriptions that are no files or have no
// end, a run count of vm_runner below 1, EXEC CICS commands the translator does
// not know, and a run without the translator's home.
#include "HostileInput.h"
#include "LeftFiles.h"

namespace tavix::test {
namespace {

// Runs the tool, shows its output and then the line: count of "<text>": <lines holding it>.
std::vector<std::string> countingLines(const std::string& text)
{
    return {"/bin/bash", "-c",
            "text=$1; shift; out=$(\"$@\" 2>&1); status=$?; printf '%s\\n' \"$out\"; "
            "printf 'count of \"%s\": %s\\n' \"$text\" \"$(grep -cF -- \"$text\" <<<\"$out\")\"; exit $status",
            "counting", text};
}

const std::string handWritten = "// edited by hand\n{\"version\": 3, \"program_name\": \"PGMA\", \"entry_list\": "
                                "[{\"entry_name\": \"PGMA\", \"fixed_parameter_list\": []}]}\n";
const std::string twoEntriesOfOneName =
    R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E"}, {"entry_name": "E"}]})";
const std::string keywordEntry =
    R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "while", "fixed_parameter_list": []}]})";
const std::string keywordProgram = R"({"program_name": "int"})";
const std::string exitEntry =
    R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "exit"}]})";

// Line 12 holds an EXEC CICS command our translator does not know.
std::string delaySource()
{
    std::string text = "CX       DFHEIENT\n";
    for (int line = 2; line < 12; ++line) {
        text += "         EXEC CICS RETURN\n";
    }
    return text + "         EXEC CICS DELAY INTERVAL(10)\n         END   CX\n";
}

const std::map<std::string, std::optional<std::string>> translatorHome = {
    {"STONEGATE_HOME", std::string(TAVIX_BUILD_DIR)}};
const std::map<std::string, std::optional<std::string>> noTranslatorHome = {{"STONEGATE_HOME", std::nullopt}};
const std::vector<std::string> cics = {"--enable-cics", "-i", "CX.asm"};

const std::vector<HostileCase> callerCases = {
    // A template never replaces a description.
    {.name = "TemplateOverAHandWrittenDescription", .tool = "tavixif", .args = {"-g", "PGMA"},
     .files = {{"PGMA.json", handWritten}}, .message = "tavixif: File already exists: PGMA.json",
     .check = leaves({{"PGMA.json", handWritten}})},

    // Names that would not compile are refused, naming their key.
    {.name = "DescriptionWithTwoEntriesOfOneName", .tool = "tavixif", .args = {"-i", "d.json"},
     .files = {{"d.json", twoEntriesOfOneName}},
     .message = "tavixif: entry_list[1].entry_name: \"E\" is the name of entry_list[0] too",
     .check = leaves({{"d.json", twoEntriesOfOneName}})},
    {.name = "DescriptionWithAKeywordAsEntryName", .tool = "tavixif", .args = {"-i", "d.json"},
     .files = {{"d.json", keywordEntry}}, .message = "tavixif: entry_list[0].entry_name: \"while\" is a C or C++ keyword",
     .check = leaves({{"d.json", keywordEntry}})},
    {.name = "DescriptionWithAnExitEntry", .tool = "tavixif", .args = {"-i", "d.json"},
     .files = {{"d.json", exitEntry}},
     .message = "tavixif: entry_list[0].entry_name: \"exit\" is declared by the headers the generated source includes",
     .check = leaves({{"d.json", exitEntry}})},
    {.name = "DescriptionWithAKeywordAsProgramName", .tool = "tavixif", .args = {"-i", "d.json"},
     .files = {{"d.json", keywordProgram}}, .message = "tavixif: program_name: \"int\" is a C or C++ keyword",
     .check = leaves({{"d.json", keywordProgram}})},

    // A description that is no file, or has no end, is named; nothing is read without bound.
    {.name = "DescriptionIsADirectory", .tool = "tavixif", .args = {"-i", "d.json"},
     .message = "d.json: Failed to parse input file: a directory, not a file",
     .setUp = [](const std::filesystem::path& dir) { std::filesystem::create_directory(dir / "d.json"); }},
    {.name = "DescriptionIsDevZero", .tool = "tavixif", .args = {"-i", "/dev/zero"},
     .message = "/dev/zero: Failed to parse input file: longer than 16777216 bytes (16 MiB)", .timeLimitSeconds = 20,
     .check = leaves({})},

    // vm_runner runs at least once.
    {.name = "RunnerWithNoRuns", .tool = "vm_runner", .args = {"P", "--runs", "0"}, .status = 2,
     .message = "vm_runner: --runs needs a count of at least 1, not 0"},
    {.name = "RunnerWithNegativeRuns", .tool = "vm_runner", .args = {"P", "--runs", "-1"}, .status = 2,
     .message = "vm_runner: --runs needs a count of at least 1, not -1"},

    // An EXEC CICS command the translator does not know: named with file and line,
    // and the statement never reaches the macro search as EXEC.
    {.name = "ExecCicsDelayIsNamedWithItsLine", .tool = "tavixpp", .args = cics, .files = {{"CX.asm", delaySource()}},
     .message = "TAVIXPP: CX.asm:12: EXEC CICS DELAY is not supported", .env = translatorHome,
     .check = leaves({{"CX.asm", delaySource()}})},
    {.name = "ExecCicsDelayGivesNoExecInstructionLine", .tool = "tavixpp",
     .wrapper = countingLines("EXEC is not a supported instruction"), .args = cics,
     .files = {{"CX.asm", delaySource()}}, .message = "count of \"EXEC is not a supported instruction\": 0",
     .env = translatorHome},

    // Without the translator's home: said once per run, with the variable to set.
    {.name = "NoTranslatorHomeIsReportedOnce", .tool = "tavixpp", .wrapper = countingLines("CICS LIBRARY NOT FOUND"),
     .args = cics, .files = {{"CX.asm", delaySource()}}, .message = "count of \"CICS LIBRARY NOT FOUND\": 1",
     .env = noTranslatorHome},
    {.name = "NoTranslatorHomeNamesTheVariable", .tool = "tavixpp", .args = cics, .files = {{"CX.asm", delaySource()}},
     .message = "9000: CICS LIBRARY NOT FOUND IN FOLOWING PATH. $STONEGATE_HOME/lib/libquarn.so (STONEGATE_HOME is not "
                "set)\nTAVIXPP: EXEC CICS needs the translator: set STONEGATE_HOME to the directory whose lib/ holds "
                "libquarn.so (the tavix home)\n",
     .env = noTranslatorHome},
};

} // namespace

TAVIX_HOSTILE_CASES(Caller, callerCases);

} // namespace tavix::test
