// CICS transactions that misbehave: each source is compiled by tavix --enable-cics in the
// case's directory, then run by tavixcics.
#include "HostileInput.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

// Compiles <name>.asm of the directory with our EXEC CICS translator.
void compileCics(const std::filesystem::path& dir, const std::string& name) {
    RunOptions options;
    options.workDir = dir;
    options.env = {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"STONEGATE_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"TAVIX_LOG", std::nullopt}};
    const RunResult compiled = runProgram(builtProgram("tavix"), {"--enable-cics", name + ".asm"}, options);
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
}

// tavixcics on PROGRAM, the source `program`, with `env` added.
HostileCase cicsRun(std::string name, const std::string& program, std::string source, int status,
                    std::string message, std::map<std::string, std::optional<std::string>> env = {}) {
    HostileCase c{.name = std::move(name), .tool = "tavixcics", .args = {program},
                  .files = {{program + ".asm", std::move(source)}}, .status = status,
                  .message = std::move(message), .timeLimitSeconds = 120};
    c.env = {{"STEPLIB", "{dir}"}, {"TAVIX_DSROOT", "{dir}"}, {"TAVIX_LOG", std::nullopt},
             {"TAVIX_TS_LIMIT", std::nullopt}};
    for (const auto& [variable, value] : env) c.env[variable] = value;
    c.setUp = [program](const std::filesystem::path& dir) { compileCics(dir, program); };
    return c;
}

// Writes items of 4,000 bytes to one queue for ever, without RESP.
const std::string kEndlessQueue = "TSEND    DFHEIENT\n"
                                  "AGAIN    DS    0H\n"
                                  "         EXEC CICS WRITEQ TS QUEUE('ENDLESS') FROM(ITEM) LENGTH(4000)\n"
                                  "         B     AGAIN\n"
                                  "         DFHEISTG\n"
                                  "ITEM     DS    CL4000\n"
                                  "         DFHEIEND\n"
                                  "         END   TSEND\n";

// Writes one item of one byte to one new queue after another for ever; the last
// write, the one that fails, without RESP.
const std::string kEndlessQueues = "TSMANY   DFHEIENT\n"
                                   "         SR    6,6\n"
                                   "AGAIN    LA    6,1(,6)\n"
                                   "         ST    6,NAME\n"
                                   "         EXEC CICS WRITEQ TS QUEUE(NAME) FROM(ITEM) LENGTH(1) RESP(RC)\n"
                                   "         CLC   RC,=F'0'\n"
                                   "         BE    AGAIN\n"
                                   "         EXEC CICS WRITEQ TS QUEUE(NAME) FROM(ITEM) LENGTH(1)\n"
                                   "         DFHEISTG\n"
                                   "NAME     DS    CL8\n"
                                   "ITEM     DS    CL1\n"
                                   "RC       DS    F\n"
                                   "         DFHEIEND\n"
                                   "         END   TSMANY\n";

// Reads one record of transient-data queue ZERO, without RESP.
const std::string kReadZero = "TDZERO   DFHEIENT\n"
                              "         MVC   LEN,=H'80'\n"
                              "         EXEC CICS READQ TD QUEUE('ZERO') INTO(AREA) LENGTH(LEN)\n"
                              "         EXEC CICS RETURN\n"
                              "         DFHEISTG\n"
                              "AREA     DS    CL80\n"
                              "LEN      DS    H\n"
                              "         DFHEIEND\n"
                              "         END   TDZERO\n";

const std::vector<HostileCase> cicsCases = {
    // Temporary storage is bounded: the write beyond the limit answers NOSPACE, which
    // abends the transaction (AEIR) when the program does not take it.
    cicsRun("EndlessTemporaryStorageEndsInNospace", "TSEND", kEndlessQueue, 255,
            "program TSEND abended with code AEIR"),
    cicsRun("EndlessTemporaryStorageUnderASmallLimit", "TSEND", kEndlessQueue, 255,
            "program TSEND abended with code AEIR", {{"TAVIX_TS_LIMIT", "4096"}}),
    cicsRun("SmallItemsInEndlessQueues", "TSMANY", kEndlessQueues, 255, "program TSMANY abended with code AEIR",
            {{"TAVIX_TS_LIMIT", "1048576"}}),
    cicsRun("TemporaryStorageLimitNotANumber", "TSEND", kEndlessQueue, 255,
            "TAVIX_TS_LIMIT=1e6 is not a whole number of bytes", {{"TAVIX_TS_LIMIT", "1e6"}}),
    // A transient-data queue on an endless file is read up to the largest record only.
    cicsRun("TransientDataQueueOnDevZero", "TDZERO", kReadZero, 255,
            "TAVIX: transient data /dev/zero:1 : line longer than 32767 characters", {{"DD_ZERO", "/dev/zero"}}),
};

} // namespace

TAVIX_HOSTILE_CASES(Cics, cicsCases);

} // namespace tavix::test
