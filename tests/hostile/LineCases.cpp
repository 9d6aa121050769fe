// Lines that never end and DD values that cannot be used. The source readers (tavixAnalyser,
// bookgen) stop at an over-long line or a NUL byte, naming file and line; a program reading a
// line data set whose line never ends gets the too-long-record error at once, in bounded
// time and memory; a DD that cannot be used is named with what is wrong with it.
#include "HostileInput.h"
#include "support/CompiledProgram.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// A line of 2^20 + 1 characters without a line end, after one ordinary line.
std::string longSecondLine() { return "         MYMAC\n" + std::string((1 << 20) + 1, 'X'); }
const std::string tooLong = "line longer than 1048576 characters; the input is not read further";

// Compiles BADREC (the record-fault program of the data-set suite) into the directory.
void compileBadrec(const fs::path& dir) {
    const fs::path source = fs::path(TAVIX_SOURCE_DIR) / "tests/vm_dataset/programs/BADREC.asm";
    fs::copy_file(source, dir / "BADREC.asm");
    RunOptions options;
    options.workDir = dir;
    options.env = {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"},
                   {"TAVIX_LOG", std::nullopt}};
    const RunResult run = compileWithTavix({"BADREC.asm"}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
}

// Address space for a step: the sanitizers reserve far more than any limit.
#if defined(__SANITIZE_ADDRESS__)
const std::vector<std::string> stepMemoryLimit = {};
#else
const std::vector<std::string> stepMemoryLimit = {"/usr/bin/prlimit", "--as=3221225472"};
#endif

// BADREC GETs one record of DD SYSUT1 (`value`); `synad` Y keeps its SYNAD exit (RC=12
// when taken), N clears it.
HostileCase badrecGet(std::string name, const std::string& value, const char* synad, int status,
                      std::string message) {
    HostileCase c{.name = std::move(name), .tool = "vm_runner", .wrapper = stepMemoryLimit,
                  .args = {"BADREC", "--param-hex", "47", "--param-text", synad}, .status = status,
                  .message = std::move(message), .timeLimitSeconds = 60};
    c.env = {{"STEPLIB", "{dir}"},        {"LD_LIBRARY_PATH", std::nullopt}, {"TAVIX_LOG", std::nullopt},
             {"TAVIX_HOME", std::nullopt}, {"TAVIX_DSROOT", "{dir}/root"},    {"DD_SYSUT1", value}};
    c.setUp = compileBadrec;
    return c;
}

std::vector<HostileCase> lineCases() {
    std::vector<HostileCase> cases = {
        {.name = "AnalyserReadsDevZero", .tool = "tavixAnalyser", .args = {"/dev/zero"},
         .message = "tavixAnalyser: /dev/zero:1 : " + tooLong, .timeLimitSeconds = 60},
        {.name = "AnalyserLineWithoutEnd", .tool = "tavixAnalyser", .args = {"L.asm"},
         .message = "tavixAnalyser: L.asm:2 : " + tooLong, .timeLimitSeconds = 60,
         .setUp = writesFile("L.asm", longSecondLine)},
        {.name = "BookgenReadsDevZero", .tool = "bookgen", .args = {"-i", "/dev/zero"}, .status = 8,
         .message = "[BOOKGEN:ERROR] /dev/zero:1 : column 1: NUL byte (0x00)", .timeLimitSeconds = 60},
        {.name = "BookgenLineWithoutEnd", .tool = "bookgen", .args = {"-i", "L.asmi"},
         .status = 8, .message = "[BOOKGEN:ERROR] L.asmi:2 : " + tooLong, .timeLimitSeconds = 60,
         .setUp = writesFile("L.asmi", longSecondLine),
         .check = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "MYMAC.cpy")); }},
    };
    // A line that never ends: the too-long-record error after 81 bytes, never read whole.
    // vm_runner ends with the step's return code.
    cases.push_back(badrecGet("EndlessLineTakesTheSynadExit", "/dev/zero", "Y", 12, "RC=12\n"));
    cases.push_back(badrecGet("EndlessLineWithoutSynadIsNamed", "/dev/zero", "N", 255,
                              "TAVIX: ABEND=S001 DD SYSUT1: GET: a line longer than the record (LRECL 80), at X'"));
    // DDs that cannot be used: the OPEN fails (RC=8) after a line that says why.
    cases.push_back(badrecGet("RefusedDdValueIsExplained", "DSN=BAD..NAME", "Y", 8,
                              "TAVIX: DD_SYSUT1: 'BAD..NAME' is not a valid data-set name"));
    cases.push_back(badrecGet("MissingFileIsNamed", "{dir}/none.txt", "Y", 8,
                              "/none.txt: No such file or directory"));
    HostileCase concatenation = badrecGet("MissingConcatenationMemberIsNamed", "{dir}/a.txt;{dir}/gone.txt", "Y",
                                          8, "/gone.txt: No such file or directory");
    concatenation.files = {{"a.txt", "A\n"}};
    cases.push_back(concatenation);
    cases.push_back(badrecGet("FirstMissingMemberIsNamed", "{dir}/gone1.txt;{dir}/gone2.txt", "Y", 8,
                              "/gone1.txt: No such file or directory"));
    return cases;
}

} // namespace

TAVIX_HOSTILE_CASES(Line, lineCases());

} // namespace tavix::test
