// Careless and hostile runs of tavix-vaded, the source miner: an output that is its input,
// an input that cannot be opened, and a large source within a memory limit or beyond it.
#include <fstream>

#include "HostileInput.h"
#include "LeftFiles.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// A source of `lines` lines, one statement each.
std::string sourceOfLines(int lines)
{
    std::string text = "PGM      CSECT\n";
    for (int line = 2; line < lines; ++line) {
        text += "         LR    1,2\n";
    }
    return text + "         END\n";
}

const std::string source = sourceOfLines(3);

// exit(999), as the system ends on an input it cannot open, reaches the parent as 999 % 256.
constexpr int kMissingInputStatus = 999 % 256;

// The source the memory runs out on.
constexpr int kLargeLines = 30000;

// The source mined within the memory budget, written by the case's set-up.
constexpr int kMillionLines = 1000000;
void writeMillionLineSource(const fs::path& dir)
{
    std::ofstream(dir / "BIG.asm", std::ios::binary) << sourceOfLines(kMillionLines);
}

// The memory the miner may take for a source: 64 MiB and 2 KiB a line.
constexpr long kMemoryBudget = (64L << 20) + 2048L * kMillionLines;

// The inventory of the large source is whole: well-formed, one instruction a line, the
// last one from the last line.
void expectWholeInventory(const fs::path& dir)
{
    const fs::path document = dir / "BIG.asm.xml";
    const RunResult lint = runProgram(findInPath("xmllint"), {"--stream", "--noout", document.string()});
    EXPECT_EQ(lint.status, 0) << lint.err.substr(0, 2000);
    std::ifstream in(document);
    int instructions = 0;
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (line.find("<INSTRUCTION ") != std::string::npos) {
            ++instructions;
            last = line;
        }
    }
    EXPECT_EQ(instructions, kMillionLines);
    EXPECT_NE(last.find("lbl=\"" + std::to_string(kMillionLines) + "\""), std::string::npos) << last;
    fs::remove(document);
}

// The memory limit of the run: the address space for an ordinary build; for a build with
// the address sanitizer, which maps far more address space than it uses, the resident size
// (the sanitizer's own check, with a small quarantine of freed memory).
#if defined(__SANITIZE_ADDRESS__)
const std::vector<std::string> memoryLimit = {};
const std::map<std::string, std::optional<std::string>> memoryLimitEnv = {
    {"ASAN_OPTIONS", "hard_rss_limit_mb=" + std::to_string(kMemoryBudget >> 20) + ":quarantine_size_mb=16"}};
#else
const std::vector<std::string> memoryLimit = {"/usr/bin/prlimit", "--as=" + std::to_string(kMemoryBudget)};
const std::map<std::string, std::optional<std::string>> memoryLimitEnv = {};
#endif

std::vector<HostileCase> minerCases()
{
    std::vector<HostileCase> cases = {
        // A document never replaces the source it is made from.
        {.name = "MinerOutputIsItsInput", .tool = "tavix-vaded", .args = {"-i", "X.asm", "-o", "X.asm"},
         .files = {{"X.asm", source}},
         .message = "tavix-vaded: output file X.asm is the input file X.asm: not overwritten",
         .check = leaves({{"X.asm", source}})},
        {.name = "MinerOutputIsAHardLinkToItsInput", .tool = "tavix-vaded",
         .args = {"-i", "X.asm", "-o", "L.xml"}, .files = {{"X.asm", source}}, .message = "is the input file",
         .setUp = [](const fs::path& dir) { fs::create_hard_link(dir / "X.asm", dir / "L.xml"); },
         .check = leaves({{"X.asm", source}, {"L.xml", source}})},

        // An input that cannot be opened is named, with the cause.
        {.name = "MinerMissingInput", .tool = "tavix-vaded", .args = {"-i", "NOSUCH.asm"},
         .status = kMissingInputStatus,
         .message = "tavix-vaded: cannot open input file NOSUCH.asm: No such file or directory",
         .check = leaves({})},
        {.name = "MinerInputIsADirectory", .tool = "tavix-vaded", .args = {"-i", "D", "-o", "D.xml"},
         .status = kMissingInputStatus, .message = "tavix-vaded: cannot open input file D: a directory",
         .setUp = [](const fs::path& dir) { fs::create_directory(dir / "D"); }, .check = leaves({{"D", std::nullopt}})},
        {.name = "MinerWithoutInput", .tool = "tavix-vaded", .args = {"-o", "X.xml"}, .status = kMissingInputStatus,
         .message = "tavix-vaded: no input file: name the source with -i <file>", .check = leaves({})},

        // A source of a million lines is mined within 64 MiB and 2 KiB a line.
        {.name = "MinerLargeSourceWithinTheMemoryBudget", .tool = "tavix-vaded", .wrapper = memoryLimit,
         .args = {"-i", "BIG.asm"}, .status = 0, .message = "[TAVIXPP: SUCC(0)] BIG.asm",
         .timeLimitSeconds = 400, .env = memoryLimitEnv, .setUp = writeMillionLineSource,
         .check = expectWholeInventory},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // Memory that runs out ends the run with a message; the earlier document stays as it was.
    // (The address sanitizer ends a process whose allocation fails by itself.)
    cases.push_back({.name = "MinerMemoryRunsOut", .tool = "tavix-vaded",
                     .wrapper = {"/usr/bin/prlimit", "--as=" + std::to_string(40L << 20)}, .args = {"-i", "BIG.asm"},
                     .files = {{"BIG.asm", sourceOfLines(kLargeLines)}, {"BIG.asm.xml", "OLD\n"}},
                     .message = "tavix-vaded: out of memory while mining BIG.asm: no document written",
                     .check = leaves({{"BIG.asm", std::nullopt}, {"BIG.asm.xml", "OLD\n"}})});
#endif
    return cases;
}

} // namespace

TAVIX_HOSTILE_CASES(Miner, minerCases());

} // namespace tavix::test
