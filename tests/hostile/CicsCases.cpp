// CICS transactions that misbehave: each source is compiled by tavix --enable-cics in the
// case's directory, then run by tavixcics.
#include <fstream>

#include "HostileInput.h"
#include "support/CompiledProgram.h"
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
    const RunResult compiled = compileWithTavix({"--enable-cics", name + ".asm"}, options);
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

// RECEIVEs a line into a blank area of 10 bytes, without RESP, and SENDs the area.
const std::string kReceiveTen = "RECVTEN  DFHEIENT\n"
                                "         MVC   AREA,=CL10' '\n"
                                "         MVC   LEN,=H'10'\n"
                                "         EXEC CICS RECEIVE INTO(AREA) LENGTH(LEN)\n"
                                "         EXEC CICS SEND FROM(AREA) LENGTH(10)\n"
                                "         EXEC CICS RETURN\n"
                                "         DFHEISTG\n"
                                "AREA     DS    CL10\n"
                                "LEN      DS    H\n"
                                "         DFHEIEND\n"
                                "         END   RECVTEN\n";

// Address space for tavixcics: its machine image (1 GiB) and some room; the sanitizers
// reserve far more than any limit.
#if defined(__SANITIZE_ADDRESS__)
const std::vector<std::string> cicsMemoryLimit = {};
#else
const std::vector<std::string> cicsMemoryLimit = {"/usr/bin/prlimit", "--as=" + std::to_string(1536L << 20)};
#endif

// RECVTEN with standard input from `input` (a path in the case's directory or a device),
// `files` written beside it.
HostileCase receiveFrom(std::string name, const std::string& input, int status, std::string message,
                        std::map<std::string, std::string> files = {}) {
    HostileCase c = cicsRun(std::move(name), "RECVTEN", kReceiveTen, status, std::move(message));
    c.files.merge(files);
    c.wrapper = cicsMemoryLimit;
    c.wrapper.insert(c.wrapper.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" < " + input});
    return c;
}

// A line of 50 MB without a line end, beside the compiled program.
void writeLongLine(const std::filesystem::path& dir) {
    std::ofstream out(dir / "long.txt", std::ios::binary);
    const std::string block(1 << 20, 'X');
    for (int n = 0; n < 50; ++n) out << block;
}

HostileCase withLongLine(HostileCase c) {
    c.setUp = [compile = c.setUp](const std::filesystem::path& dir) {
        compile(dir);
        writeLongLine(dir);
    };
    return c;
}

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
    // The terminal's input is read up to the longest line too: a longer line is LENGERR (AEIV
    // when not taken), an input that cannot be read is named with the cause.
    receiveFrom("ReceiveOfAShortLine", "in.txt", 0, "HELLO     \n", {{"in.txt", "HELLO\nNOT READ\n"}}),
    receiveFrom("ReceiveOfALineLongerThanTheArea", "in.txt", 255, "program RECVTEN abended with code AEIV",
                {{"in.txt", "HELLO WORLD\n"}}),
    withLongLine(receiveFrom("ReceiveOfAVeryLongLine", "long.txt", 255, "program RECVTEN abended with code AEIV")),
    receiveFrom("ReceiveFromDevZero", "/dev/zero", 255,
                "TAVIX: RECEIVE standard input:1 : line longer than 32767 characters; the input is not read further"),
    receiveFrom("ReceiveFromADirectory", ".", 255, "TAVIX: RECEIVE cannot read standard input: Is a directory"),
};

} // namespace

TAVIX_HOSTILE_CASES(Cics, cicsCases);

} // namespace tavix::test
