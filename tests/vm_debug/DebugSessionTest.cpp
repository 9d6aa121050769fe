// Whole debugging sessions: DBGPROG (tests/fixtures/vm_debug) runs in
// vm_runner, stops at its TVXDBGREG 220 and is driven over a real socket,
// opened with the token from the file the program names. Then who may attach:
// tavixdbg with the token file or TAVIX_DEBUG_TOKEN; peers without the token
// (dropped while the program waits for its holder, hundreds of them flooding
// the port included); an open server; a program without debug information.
// Every receive and every wait for the child is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DebugClient.h"
#include "Debuggee.h"
#include "support/OtherUsers.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"
#include "support/VmRunnerRun.h"

namespace tavix::test {
namespace {

namespace wire = tavix::dbg;
namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;
const char* const kHost = "127.0.0.1";

struct Stop {
    std::vector<uint64_t> breakpoints;
    wire::Context context;
    std::vector<wire::MemoryRecord> memory;
    std::vector<wire::SymbolRecord> symbols;
};

// The four packets of a stop, in their order.
std::optional<Stop> receiveStop(wire::DebugClient& client) {
    Stop stop;
    const auto list = client.receive(kWaitMs);
    const auto context = client.receive(kWaitMs);
    const auto memory = client.receive(kWaitMs);
    const auto symbols = client.receive(kWaitMs);
    if (!list || !context || !memory || !symbols) {
        ADD_FAILURE() << "no stop: " << client.error();
        return std::nullopt;
    }
    EXPECT_TRUE(list->isRequest() && list->type == wire::BREAKPOINT);
    EXPECT_TRUE(context->isResponse() && context->type == wire::R_CONTEXT && context->status == wire::NONE);
    EXPECT_TRUE(memory->isResponse() && memory->type == wire::R_MEMORY);
    EXPECT_TRUE(symbols->isResponse() && symbols->type == wire::R_SYMBOL);
    const auto b = wire::decodeBreakpoints(*list);
    const auto c = wire::decodeContext(*context);
    const auto m = wire::decodeMemory(*memory);
    const auto s = wire::decodeSymbols(*symbols);
    if (!b || !c || !m || !s) {
        ADD_FAILURE() << "a stop packet does not decode";
        return std::nullopt;
    }
    return Stop{*b, *c, *m, *s};
}

// Sends one command and returns its reply.
wire::Packet command(wire::DebugClient& client, const std::string& text) {
    EXPECT_TRUE(client.sendCommand(text)) << text << ": " << client.error();
    const std::optional<wire::Packet> reply = client.receive(kWaitMs);
    if (!reply) {
        ADD_FAILURE() << text << ": no reply: " << client.error();
        return {};
    }
    EXPECT_TRUE(reply->isResponse()) << text;
    return *reply;
}

void expectSuccess(wire::DebugClient& client, const std::string& text, uint8_t type) {
    const wire::Packet reply = command(client, text);
    EXPECT_EQ(wire::statusName(reply.status), std::string("COMMAND_SUCCESS")) << text << ": " << reply.text();
    EXPECT_EQ(wire::responseTypeName(reply.type), std::string(wire::responseTypeName(type))) << text;
}

const wire::LocationRow* row(const std::vector<wire::LocationRow>& rows, const std::string& name) {
    for (const wire::LocationRow& r : rows)
        if (r.program == "DBGPROG" && r.name == name) return &r;
    return nullptr;
}

// How often `text` comes in `output`.
int occurrences(const std::string& output, const std::string& text) {
    int count = 0;
    for (size_t at = 0; (at = output.find(text, at)) != std::string::npos; at += text.size()) ++count;
    return count;
}

// Where the program's second stop (its second TVXDBGREG 220) begins in its output; npos when none came.
size_t secondStopAt(const std::string& output) {
    const std::string stop = "TVXDBGREG[220]";
    const size_t first = output.find(stop);
    return first == std::string::npos ? first : output.find(stop, first + 1);
}

// How often `line` comes in `output` before the program's second stop.
int linesBeforeSecondStop(const std::string& output, const std::string& line) {
    return occurrences(output.substr(0, secondStopAt(output)), line);
}

// The program's output from its second stop on; empty when it did not come.
std::string afterSecondStop(const std::string& output) {
    const size_t at = secondStopAt(output);
    return at == std::string::npos ? "" : output.substr(at);
}

// `packet` with another total_chunk (bytes 5 to 8, little-endian).
std::vector<uint8_t> withTotalChunk(std::vector<uint8_t> packet, uint32_t total) {
    for (int i = 0; i < 4; ++i) packet[5 + i] = static_cast<uint8_t>(total >> (8 * i));
    return packet;
}

// The token in a file the program named, without its line end.
std::string tokenIn(const std::string& path) {
    const std::string text = readFile(path);
    return text.substr(0, text.find('\n'));
}

// The words that run a program as user nobody; none unless this test runs as root.
std::vector<std::string> asNobody() {
    const std::string setpriv = findInPath("setpriv");
    if (geteuid() != 0 || setpriv.empty()) return {};
    return {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
}

// tavixdbg's options: its commands on input, 20 s to run them.
RunOptions tavixdbgOptions(std::string input) {
    RunOptions options;
    options.input = std::move(input);
    options.timeoutSeconds = 20;
    return options;
}

// tavixdbg with `args`, run by `user` (the words before the program; none: this user).
RunResult runTavixdbg(std::vector<std::string> args, const RunOptions& options,
                      const std::vector<std::string>& user = {}) {
    if (user.empty()) return runProgram(builtProgram("tavixdbg"), args, options);
    std::vector<std::string> words(user.begin() + 1, user.end());
    words.push_back(builtProgram("tavixdbg"));
    words.insert(words.end(), args.begin(), args.end());
    return runProgram(user.front(), words, options);
}

// DBGPROG waiting for its debugger, with `env` and its token file in a
// runtime directory of its own.
struct WaitingProgram {
    explicit WaitingProgram(std::map<std::string, std::string> env = {})
        : child("DBGPROG", withRuntime(std::move(env))), port(child.waitForPort()),
          tokenFile(port > 0 ? child.tokenFile() : "") {}
    // True once the port and the token file line have come.
    bool started() const { return port > 0 && !tokenFile.empty(); }

    TempDir runtime;
    Debuggee child;
    int port;
    std::string tokenFile;

private:
    std::map<std::string, std::string> withRuntime(std::map<std::string, std::string> env) const {
        env["XDG_RUNTIME_DIR"] = runtime.path().string();
        return env;
    }
};

// Starts DBGPROG, connects with the token it generated, and reads the opening packets.
struct Session {
    TempDir runtime;
    Debuggee child{"DBGPROG", {{"XDG_RUNTIME_DIR", runtime.path().string()}}};
    wire::DebugClient client;
    std::vector<std::string> codePath;
    std::vector<wire::LocationRow> rows;
    std::optional<Stop> first;

    bool open() {
        const int port = child.waitForPort();
        if (port <= 0) {
            ADD_FAILURE() << "no port line:\n" << child.output();
            return false;
        }
        const std::string tokenFile = child.tokenFile();
        if (tokenFile.empty()) {
            ADD_FAILURE() << "no token file line:\n" << child.output();
            return false;
        }
        if (!client.connect(kHost, port, kWaitMs) || !client.sendToken(tokenIn(tokenFile))) {
            ADD_FAILURE() << client.error();
            return false;
        }
        const auto path = client.receive(kWaitMs);
        const auto table = client.receive(kWaitMs);
        if (!path || !table) {
            ADD_FAILURE() << "no opening packets: " << client.error();
            return false;
        }
        EXPECT_TRUE(path->isRequest() && path->type == wire::PLAIN_TEXT);
        EXPECT_TRUE(table->isRequest() && table->type == wire::COMMON);
        codePath = wire::decodeCodePath(*path);
        const auto decoded = wire::decodeLocationTable(*table);
        if (decoded) rows = *decoded;
        first = receiveStop(client);
        return first.has_value();
    }

    // Closes the connection and waits for the program's end.
    void detach() {
        client.close();
        EXPECT_TRUE(child.finish()) << child.output();
    }
};

TEST(DebugSession, SteppingBreakpointsWatchesAndChanges) {
    Session s;
    ASSERT_TRUE(s.open());
    EXPECT_FALSE(s.codePath.empty() || s.codePath.front().empty());
    const wire::LocationRow* loop = row(s.rows, "LOOP");
    const wire::LocationRow* ret = row(s.rows, "RETURN");
    const wire::LocationRow* result = row(s.rows, "RESULT");
    ASSERT_TRUE(loop && ret && result) << "location table rows: " << s.rows.size();

    // First stop: right after the TVXDBGREG (LR 12,15 and the pseudo-instruction: 4 bytes).
    const int64_t base = s.first->context.gpr[12];
    EXPECT_EQ(s.first->context.pc, static_cast<uint64_t>(base + 4));
    EXPECT_EQ(loop->lc, base + 10);
    EXPECT_TRUE(s.first->breakpoints.empty());
    EXPECT_TRUE(s.first->memory.empty() && s.first->symbols.empty());

    const wire::Packet unknown = command(s.client, "bogus words");
    EXPECT_EQ(unknown.status, wire::COMMAND_FAIL);
    EXPECT_EQ(unknown.type, wire::R_NONE);
    EXPECT_EQ(unknown.text(), "not supported command: bogus");
    const wire::Packet refused = command(s.client, "memory 0x3FFFFFFF:2");
    EXPECT_EQ(refused.status, wire::COMMAND_INVALID_OPTION);
    EXPECT_EQ(command(s.client, "display RESULT 2:99").status, wire::COMMAND_FAIL) << "past the end of RESULT";

    // next and step: one instruction each.
    expectSuccess(s.client, "next", wire::R_RUN_STEP);
    auto stop = receiveStop(s.client);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->context.pc, static_cast<uint64_t>(base + 6));
    expectSuccess(s.client, "s", wire::R_RUN_STEP);
    stop = receiveStop(s.client);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->context.pc, static_cast<uint64_t>(loop->lc));
    EXPECT_EQ(stop->context.gpr[3], 3);

    // A line breakpoint at LOOP (the current PC: run must still execute it),
    // watches, and a new value for FLAG.
    char text[96];
    std::snprintf(text, sizeof text, "break line DBGPROG:%d", loop->line);
    expectSuccess(s.client, text, wire::R_PLAIN_TEXT);
    std::snprintf(text, sizeof text, "memory 0x%llx:4", static_cast<unsigned long long>(result->lc));
    expectSuccess(s.client, text, wire::R_MEMORY);
    // The offset and length of the refused display above are kept unless given.
    expectSuccess(s.client, "display RESULT 0:0", wire::R_SYMBOL);
    expectSuccess(s.client, "display DBGPROG:FLAG", wire::R_SYMBOL);
    expectSuccess(s.client, "set variable DBGPROG:FLAG:A", wire::R_SYMBOL);
    expectSuccess(s.client, "run", wire::R_RUN_STEP);
    stop = receiveStop(s.client);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->breakpoints, std::vector<uint64_t>{static_cast<uint64_t>(loop->lc)});
    EXPECT_EQ(stop->context.pc, static_cast<uint64_t>(loop->lc));
    EXPECT_EQ(stop->context.gpr[2], 1) << "one pass of the loop";
    ASSERT_EQ(stop->memory.size(), 1u);
    EXPECT_EQ(stop->memory[0].address, static_cast<uint64_t>(result->lc));
    EXPECT_EQ(wire::hex(stop->memory[0].data), "00000000");
    ASSERT_EQ(stop->symbols.size(), 2u);
    EXPECT_EQ(stop->symbols[0].symbol, "FLAG");
    EXPECT_EQ(wire::hex(stop->symbols[0].data), "41");
    EXPECT_EQ(stop->symbols[1].symbol, "RESULT");
    EXPECT_EQ(stop->symbols[1].program, "DBGPROG");

    // Off by address (decimal), on at RETURN by label; the second TVXDBGREG stops there too.
    expectSuccess(s.client, "break " + std::to_string(loop->lc), wire::R_PLAIN_TEXT);
    expectSuccess(s.client, "b (DBGPROG)RETURN", wire::R_PLAIN_TEXT);
    expectSuccess(s.client, "r", wire::R_RUN_STEP);
    stop = receiveStop(s.client);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->breakpoints, std::vector<uint64_t>{static_cast<uint64_t>(ret->lc)});
    EXPECT_EQ(stop->context.pc, static_cast<uint64_t>(ret->lc));
    EXPECT_EQ(stop->context.gpr[2], 3);
    EXPECT_EQ(stop->context.gpr[15], 3 + 0x41) << "the count plus the FLAG byte set by the debugger";
    ASSERT_EQ(stop->memory.size(), 1u);
    EXPECT_EQ(wire::hex(stop->memory[0].data), "00000003") << "the ST seen by the watch";
    ASSERT_EQ(stop->symbols.size(), 2u);
    EXPECT_EQ(wire::hex(stop->symbols[1].data), "00000003");

    expectSuccess(s.client, "set register 15:77", wire::R_CONTEXT);
    expectSuccess(s.client, "memory remove " + std::to_string(stop->memory[0].index), wire::R_MEMORY);
    expectSuccess(s.client, "run", wire::R_RUN_STEP);
    EXPECT_TRUE(s.client.waitClosed(kWaitMs)) << "the program ends and closes the connection";
    s.detach();
    EXPECT_EQ(s.child.status(), 77) << s.child.output();
    EXPECT_NE(s.child.output().find("RC=77\n"), std::string::npos) << s.child.output();
}

TEST(DebugSession, TavixdbgPrintsTheSessionAndDetachesAtEndOfInput) {
    Debuggee child("DBGPROG", {{"TAVIX_DEBUG_TOKEN", "s3cret"}});
    const int port = child.waitForPort();
    ASSERT_GT(port, 0) << child.output();
    RunOptions options = tavixdbgOptions("next\nbogus\nb (DBGPROG)LOOP\n");
    const RunResult dbg = runTavixdbg({"--host", kHost, "--token", "s3cret", std::to_string(port)}, options);
    EXPECT_EQ(dbg.status, 0) << dbg.err;
    for (const char* expected : {"code path: ", "location table: ", "breakpoints: none\n", "context: pc=",
                                 "memory: 0 watches\n", "symbols: 0 watches\n", "reply: COMMAND_SUCCESS RUN_STEP\n",
                                 "reply: COMMAND_FAIL NONE not supported command: bogus\n",
                                 "reply: COMMAND_SUCCESS PLAIN_TEXT\n"})
        EXPECT_NE(dbg.out.find(expected), std::string::npos) << expected << "\n" << dbg.out;

    // Detached with a breakpoint set: it is cleared, and the second stop finds
    // the connection gone and passes without a message.
    EXPECT_TRUE(child.finish()) << child.output();
    EXPECT_EQ(child.status(), 3) << child.output();
    EXPECT_NE(child.output().find("start debug init\n"), std::string::npos);
    EXPECT_NE(child.output().find("RC=3\n"), std::string::npos) << child.output();
    EXPECT_EQ(child.output().find("fail"), std::string::npos) << child.output();
}

// tavixdbg ending its input ends the session: the program runs on to its
// end (its second stop, with no debugger, passes) and prints no failure.
TEST(DebugSession, TavixdbgEndingItsInputIsANormalEnd) {
    for (const char* input : {"", "next\n", "next\nbreak (DBGPROG)LOOP\nrun\nset register 15:0\n"}) {
        SCOPED_TRACE(input);
        WaitingProgram program;
        ASSERT_TRUE(program.started()) << program.child.output();
        const RunResult dbg =
            runTavixdbg({"--token-file", program.tokenFile, std::to_string(program.port)}, tavixdbgOptions(input));
        EXPECT_EQ(dbg.status, 0) << dbg.err;
        EXPECT_NE(dbg.out.find("context: pc="), std::string::npos) << dbg.out;
        EXPECT_TRUE(program.child.finish()) << program.child.output();
        EXPECT_EQ(program.child.status(), 3) << program.child.output();
        EXPECT_NE(program.child.output().find("RC=3\n"), std::string::npos) << program.child.output();
        EXPECT_EQ(program.child.output().find("fail"), std::string::npos) << program.child.output();
    }
}

// tavixdbg whose standard output cannot be written (closed: its socket must
// not take descriptor 1; full; open for reading) says so on standard error
// and ends with status 1, by no signal. The program sees a debugger that
// left: nothing it cannot frame, and it runs on to its end.
TEST(DebugSession, TavixdbgTellsAStandardOutputItCannotWrite) {
    const struct {
        const char* redirection;
        std::string message;
    } cases[] = {
        {">&-", "tavixdbg: cannot write standard output: Bad file descriptor\n"},
        {">/dev/full", "tavixdbg: cannot write standard output: No space left on device\n"},
        {"1</dev/null", "tavixdbg: cannot write standard output: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirection);
        WaitingProgram program;
        ASSERT_TRUE(program.started()) << program.child.output();
        const std::vector<std::string> shell = {"/bin/sh", "-c", std::string("\"$0\" \"$@\" ") + c.redirection};
        const RunResult dbg = runTavixdbg({"--token-file", program.tokenFile, std::to_string(program.port)},
                                          tavixdbgOptions("next\nrun\n"), shell);
        EXPECT_EQ(dbg.signal, 0) << dbg.err;
        EXPECT_EQ(dbg.status, 1) << dbg.err;
        EXPECT_EQ(dbg.err, c.message);
        EXPECT_TRUE(program.child.finish()) << program.child.output();
        const std::string& output = program.child.output();
        EXPECT_EQ(program.child.status(), 3) << output;
        EXPECT_NE(output.find("RC=3\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("invalid packet"), std::string::npos) << output;
        EXPECT_EQ(output.find("fail to receive"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_empty(program.runtime.path())) << "the token holder was let in";
    }
}

// Packets no debugger should send. Some get replies; the last of each case
// loses the connection, told by one line at most. The debugger is then gone:
// the program runs to its normal end, and its second stop passes silently.
TEST(DebugSession, HostilePeersLeaveTheProgramRunning) {
    const std::string lost = "fail to receive message from sending client\n";
    const struct {
        const char* what;
        std::vector<uint8_t> ending;
        bool closeAfter;       // close instead of waiting for the server to drop us
        std::string departure; // the line that tells it; empty: the line of a failed send, or none
    } cases[] = {
        {"total_chunk 0", withTotalChunk(wire::frameRequest("next"), 0), false,
         "invalid packet from debugger: total_chunk 0\n"},
        {"total_chunk 65", withTotalChunk(wire::frameRequest("next"), 65), false,
         "invalid packet from debugger: total_chunk 65\n"},
        {"total_chunk 2^31-1", withTotalChunk(wire::frameRequest("next"), 0x7FFFFFFF), false,
         "invalid packet from debugger: total_chunk 2147483647\n"},
        {"half a block, then close", std::vector<uint8_t>(512, 0), true, lost},
        {"two blocks announced, one sent, then close", withTotalChunk(wire::frameRequest("next"), 2), true, lost},
        // The reply and the next stop go to a closed connection: no SIGPIPE.
        {"next, then close at once", wire::frameRequest("next"), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        ASSERT_TRUE(s.open());

        // A command with no zero byte: the text runs to the end of the received blocks.
        std::vector<uint8_t> noZero = wire::frameRequest("x");
        std::fill(noZero.begin() + 19, noZero.end(), 'Z');
        ASSERT_TRUE(s.client.sendRaw(noZero));
        const auto noZeroReply = s.client.receive(kWaitMs);
        ASSERT_TRUE(noZeroReply);
        EXPECT_EQ(noZeroReply->text(), "not supported command: " + std::string(1024 - 19, 'Z'));

        // A huge content_length is not looked at.
        std::vector<uint8_t> huge = wire::frameRequest("memory 0x7FFFFFFF:16");
        for (int i = 0; i < 4; ++i) huge[11 + i] = 0xFF;
        ASSERT_TRUE(s.client.sendRaw(huge));
        const auto hugeReply = s.client.receive(kWaitMs);
        ASSERT_TRUE(hugeReply);
        EXPECT_EQ(hugeReply->status, wire::COMMAND_INVALID_OPTION) << "storage ends at 0x3FFFFFFF";

        // A response from the debugger is ignored: the next request still gets its reply.
        std::vector<uint8_t> response = wire::frameRequest("run");
        response[0] = wire::RESPONSE;
        ASSERT_TRUE(s.client.sendRaw(response));
        EXPECT_EQ(command(s.client, "set register 99:1").status, wire::COMMAND_INVALID_OPTION);
        EXPECT_EQ(command(s.client, "break 2147483648").status, wire::COMMAND_INVALID_OPTION);

        ASSERT_TRUE(s.client.sendRaw(c.ending));
        if (!c.closeAfter) {
            EXPECT_TRUE(s.client.waitClosed(kWaitMs)) << "the server drops the connection";
        }
        s.detach();
        const std::string& output = s.child.output();
        EXPECT_EQ(s.child.status(), 3) << output;
        EXPECT_EQ(s.child.signal(), 0) << output;
        EXPECT_NE(output.find("RC=3\n"), std::string::npos) << output;
        const std::string failedSend = "fail to send message to client\n";
        EXPECT_EQ(occurrences(output, c.departure.empty() ? lost : c.departure), c.departure.empty() ? 0 : 1)
            << output;
        EXPECT_LE(occurrences(output, failedSend), c.departure.empty() ? 1 : 0) << output;
        const std::string afterIt = afterSecondStop(output);
        EXPECT_NE(afterIt, "") << "the second stop came: " << output;
        EXPECT_EQ(afterIt.find("fail"), std::string::npos) << output;
        EXPECT_EQ(afterIt.find("invalid packet"), std::string::npos) << output;
    }
}

// DBGPROG assembled without -g ends with its own message once a debugger is
// in; tavixdbg, which sees only the connection close, names the causes it
// cannot tell apart and points to that message.
TEST(DebugSession, TavixdbgNamesTheCausesWhenAProgramWithoutDebugInformationEnds) {
    const std::string closed = "tavixdbg: the program closed the connection before its first packet: ";
    const std::string noDebug =
        ", or it has no debug information (assembled without -g); see the program's output\n";
    const struct {
        const char* what;
        std::map<std::string, std::string> env;
        std::string message;
    } cases[] = {
        {"with the token file", {}, closed + "it refused the access token" + noDebug},
        {"open server, no token", {{"TAVIX_DEBUG_OPEN", "1"}},
         closed + "it wants an access token (--token-file F with the file it printed, or TAVIX_DEBUG_TOKEN)" +
             noDebug},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir runtime;
        std::map<std::string, std::string> env = c.env;
        env["STEPLIB"] = VM_DEBUG_PLAIN_OBJECT_DIR;
        env["XDG_RUNTIME_DIR"] = runtime.path().string();
        Debuggee child("DBGPROG", env);
        const int port = child.waitForPort();
        ASSERT_GT(port, 0) << child.output();
        std::vector<std::string> args = {std::to_string(port)};
        if (c.env.empty()) {
            const std::string tokenFile = child.tokenFile();
            ASSERT_FALSE(tokenFile.empty()) << child.output();
            args.insert(args.begin(), {"--token-file", tokenFile});
        }
        RunOptions options = tavixdbgOptions("next\n");
        options.env["TAVIX_DEBUG_TOKEN"] = std::nullopt;
        const RunResult dbg = runTavixdbg(args, options);
        EXPECT_EQ(dbg.status, 1) << dbg.out << dbg.err;
        EXPECT_EQ(dbg.err, c.message);
        EXPECT_EQ(dbg.out, "");
        EXPECT_TRUE(child.finish()) << child.output();
        EXPECT_EQ(child.status(), 255) << child.output();
        EXPECT_NE(child.output().find("Run the tavix or tavixc with -g option\n"), std::string::npos) << child.output();
        EXPECT_TRUE(fs::is_empty(runtime.path())) << "the token file is removed";
    }
}

TEST(DebugSession, AServerThatCannotListenEndsTheProgram) {
    const RunResult run = runVmRunner(VM_DEBUG_OBJECT_DIR, {"DBGPROG"}, {{"TAVIX_DEBUG_ADDRESS", "no-address"}});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find("start debug init\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fail to connect with debugger\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("RC="), std::string::npos) << run.out;
}

// tavixdbg attaches with the token of the file the program names, read from
// the file or from TAVIX_DEBUG_TOKEN. The file is the user's own (0600), in
// the runtime directory, and gone once the debugger is in.
TEST(DebugSession, ByDefaultTavixdbgAttachesWithTheGeneratedTokenFile) {
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "--token-file" : "TAVIX_DEBUG_TOKEN");
        WaitingProgram program;
        ASSERT_TRUE(program.started()) << program.child.output();
        EXPECT_EQ(fs::path(program.tokenFile).parent_path(), program.runtime.path());
        struct stat st{};
        ASSERT_EQ(lstat(program.tokenFile.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, geteuid());
        const std::string token = tokenIn(program.tokenFile);
        EXPECT_EQ(token.size(), 64u);

        RunOptions options = tavixdbgOptions("next\nrun\n");
        options.env["TAVIX_DEBUG_TOKEN"] = fromFile ? std::nullopt : std::optional<std::string>(token);
        std::vector<std::string> args = {std::to_string(program.port)};
        if (fromFile) args.insert(args.begin(), {"--token-file", program.tokenFile});
        if (fromFile && !asNobody().empty()) {
            const RunResult other = runTavixdbg(args, options, asNobody());
            EXPECT_EQ(other.status, 1) << other.out << other.err;
            EXPECT_NE(other.err.find("Permission denied"), std::string::npos) << "another user: " << other.err;
        }
        const RunResult dbg = runTavixdbg(args, options);
        EXPECT_EQ(dbg.status, 0) << dbg.err;
        for (const char* expected : {"code path: ", "context: pc=", "reply: COMMAND_SUCCESS RUN_STEP\n"})
            EXPECT_NE(dbg.out.find(expected), std::string::npos) << expected << "\n" << dbg.out;
        EXPECT_TRUE(program.child.finish()) << program.child.output();
        EXPECT_EQ(program.child.status(), 3) << program.child.output();
        EXPECT_NE(program.child.output().find("RC=3\n"), std::string::npos) << program.child.output();
        EXPECT_TRUE(fs::is_empty(program.runtime.path())) << "the token file is removed";
    }
}

// tavixdbg with the token file attaches, runs one step and the rest; true
// when it showed the session.
bool holderAttaches(int port, const std::string& tokenFile) {
    const RunResult dbg =
        runTavixdbg({"--token-file", tokenFile, std::to_string(port)}, tavixdbgOptions("next\nrun\n"));
    EXPECT_EQ(dbg.status, 0) << dbg.out << dbg.err;
    for (const char* expected : {"code path: ", "context: pc=", "reply: COMMAND_SUCCESS RUN_STEP\n"})
        EXPECT_NE(dbg.out.find(expected), std::string::npos) << expected << "\n" << dbg.out;
    return dbg.status == 0;
}


// A peer without the token (tavixdbg with another or none, a port scan, a
// packet that cannot be framed, a half packet, silence) is dropped with one
// line, more of them with one line more once the holder is in; the program
// waits on with its token file in place, and the token holder's tavixdbg then
// attaches and the program ends normally.
TEST(DebugSession, PeersWithoutTheTokenAreDroppedAndTheHolderStillAttaches) {
    const std::map<std::string, std::string> shortWait = {{"TAVIX_DEBUG_TOKEN_TIMEOUT", "1"}};
    const std::string late = "debugger sent no access token within 1 s\n";
    auto tavixdbgWith = [](std::vector<std::string> options, std::string message,
                           std::vector<std::string> user = {}) {
        return [options, message, user](int port) {
            RunOptions run = tavixdbgOptions("next\n");
            run.env["TAVIX_DEBUG_TOKEN"] = std::nullopt;
            std::vector<std::string> args = options;
            args.push_back(std::to_string(port));
            const RunResult dbg = runTavixdbg(args, run, user);
            EXPECT_EQ(dbg.status, 1) << dbg.out << dbg.err;
            EXPECT_NE(dbg.err.find(message), std::string::npos) << dbg.err;
            EXPECT_EQ(dbg.out, "") << "nothing of the program is shown";
        };
    };
    auto rawPeer = [](std::vector<uint8_t> bytes) {
        return [bytes](int port) {
            wire::DebugClient peer;
            ASSERT_TRUE(peer.connect(kHost, port, kWaitMs)) << peer.error();
            ASSERT_TRUE(bytes.empty() || peer.sendRaw(bytes)) << peer.error();
            EXPECT_TRUE(peer.waitClosed(kWaitMs)) << "dropped";
        };
    };
    auto portScan = [](int port) {
        wire::DebugClient peer;
        ASSERT_TRUE(peer.connect(kHost, port, kWaitMs)) << peer.error();
        peer.close();
    };
    const std::vector<uint8_t> hugeChunk = withTotalChunk(wire::frameRequest("next"), 0x7FFFFFFF);
    const std::vector<uint8_t> halfBlock(512, 0);
    struct Case {
        const char* what;
        std::function<void(int port)> stranger;
        std::string line; // the one line of the first
        int times = 1;
        std::string summary = {}; // the line of all when there are more
    };
    const Case cases[] = {
        {"tavixdbg with another token", tavixdbgWith({"--token", "guess"}, "it refused the access token"),
         "debugger access token refused\n"},
        {"tavixdbg without a token", tavixdbgWith({}, "it wants an access token"), late},
        {"tavixdbg of user nobody without a token",
         tavixdbgWith({}, "it wants an access token", asNobody()), late},
        {"connects and closes, 20 times", portScan, "fail to receive message from sending client\n", 20,
         "refused 20 peers without the access token (20 left before sending it)\n"},
        {"total_chunk 2^31-1", rawPeer(hugeChunk), "invalid packet from debugger: total_chunk 2147483647\n"},
        {"half a block, then stalls", rawPeer(halfBlock), late},
        {"silent", rawPeer({}), late},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what).find("nobody") != std::string::npos && asNobody().empty()) continue; // needs root
        WaitingProgram program(shortWait);
        ASSERT_TRUE(program.started()) << program.child.output();
        for (int n = 0; n < c.times; ++n) c.stranger(program.port);
        EXPECT_TRUE(fs::exists(program.tokenFile)) << "the token file stays for its holder";
        EXPECT_TRUE(holderAttaches(program.port, program.tokenFile));
        EXPECT_TRUE(program.child.finish()) << program.child.output();
        EXPECT_EQ(program.child.status(), 3) << program.child.output();
        EXPECT_NE(program.child.output().find("RC=3\n"), std::string::npos) << program.child.output();
        EXPECT_EQ(linesBeforeSecondStop(program.child.output(), c.line), 1) << program.child.output();
        EXPECT_EQ(linesBeforeSecondStop(program.child.output(), "refused "), c.summary.empty() ? 0 : 1)
            << program.child.output();
        if (!c.summary.empty()) {
            EXPECT_NE(program.child.output().find(c.summary), std::string::npos) << program.child.output();
        }
        EXPECT_TRUE(fs::is_empty(program.runtime.path())) << "the token file is removed";
    }
}

// A token holder that connects while a silent peer still has its time (an
// hour) is let in at once; the silent peer is closed and counted.
TEST(DebugSession, TheHolderIsLetInWhileASilentPeerWaits) {
    WaitingProgram program(std::map<std::string, std::string>{{"TAVIX_DEBUG_TOKEN_TIMEOUT", "3600"}});
    ASSERT_TRUE(program.started()) << program.child.output();
    wire::DebugClient silent;
    ASSERT_TRUE(silent.connect(kHost, program.port, kWaitMs)) << silent.error();
    EXPECT_TRUE(holderAttaches(program.port, program.tokenFile));
    EXPECT_TRUE(silent.waitClosed(kWaitMs)) << "dropped";
    EXPECT_TRUE(program.child.finish()) << program.child.output();
    EXPECT_EQ(program.child.status(), 3) << program.child.output();
    EXPECT_NE(program.child.output().find(
                  "refused 1 peer without the access token (1 still waiting when the debugger was let in)\n"),
              std::string::npos)
        << program.child.output();
    EXPECT_NE(program.child.output().find("RC=3\n"), std::string::npos) << program.child.output();
    EXPECT_TRUE(fs::is_empty(program.runtime.path())) << "the token file is removed";
}

// Silent peers on loopback that connect again as soon as they are dropped,
// all on one thread, until stopped (at most a minute). A connection refused
// (the program no longer listens) is tried again 50 ms later. Slow peers
// send the first `opening` bytes (less than a block) of a packet, then stall.
class SilentFlood {
public:
    SilentFlood(int port, int count, size_t opening = 0)
        : peers(count), opening(opening), thread([this, port] { run(port); }) {}
    ~SilentFlood() { stop(); }
    // True once every peer has been connected, within the bound.
    bool waitForAllConnected() { return waitFor(everConnected, peers); }
    // True once the program has dropped `count` of them, within the bound.
    bool waitForDrops(int count) { return waitFor(drops, count); }
    void stop() {
        stopped = true;
        if (thread.joinable()) thread.join();
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Peer {
        int fd = -1;
        bool connecting = false;
        bool everConnected = false;
        Clock::time_point retryAt;
    };

    bool waitFor(const std::atomic<int>& counter, int count) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (counter.load() < count && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return counter.load() >= count;
    }

    void connectPeer(Peer& peer, const sockaddr_in& address) {
        peer.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int rc = connect(peer.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        peer.connecting = rc != 0 && errno == EINPROGRESS;
        if (rc == 0) connected(peer);
        else if (!peer.connecting) closePeer(peer, std::chrono::milliseconds(50));
    }
    void connected(Peer& peer) {
        const std::vector<char> start(opening, 0);
        if (opening != 0) send(peer.fd, start.data(), start.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        peer.connecting = false;
        if (!peer.everConnected) ++everConnected;
        peer.everConnected = true;
    }
    void closePeer(Peer& peer, std::chrono::milliseconds retryAfter) {
        close(peer.fd);
        peer.fd = -1;
        peer.retryAt = Clock::now() + retryAfter;
    }

    void run(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<Peer> flood(static_cast<size_t>(peers));
        const auto end = Clock::now() + std::chrono::minutes(1);
        while (!stopped && Clock::now() < end) {
            std::vector<pollfd> ready;
            std::vector<Peer*> polled;
            for (Peer& peer : flood) {
                if (peer.fd < 0 && Clock::now() >= peer.retryAt) connectPeer(peer, address);
                if (peer.fd < 0) continue;
                ready.push_back({peer.fd, static_cast<short>(peer.connecting ? POLLOUT : POLLIN), 0});
                polled.push_back(&peer);
            }
            if (poll(ready.data(), ready.size(), 20) <= 0) continue;
            for (size_t i = 0; i < ready.size(); ++i) {
                Peer& peer = *polled[i];
                if (ready[i].revents == 0) continue;
                int error = 0;
                socklen_t length = sizeof error;
                if (peer.connecting) {
                    getsockopt(peer.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                    if (error == 0) connected(peer);
                    else closePeer(peer, std::chrono::milliseconds(50));
                    continue;
                }
                // A silent peer gets no byte: anything to read is its end.
                char byte;
                if (recv(peer.fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN) continue;
                ++drops;
                closePeer(peer, std::chrono::milliseconds(0));
            }
        }
        for (Peer& peer : flood)
            if (peer.fd >= 0) close(peer.fd);
    }

    std::atomic<bool> stopped{false};
    std::atomic<int> drops{0};
    std::atomic<int> everConnected{0};
    const int peers;
    const size_t opening;
    std::thread thread; // last: it starts once the rest is made
};

// 20 silent peers flood the port, each connecting again as soon as it is
// dropped: the token holder's tavixdbg still gets in within its 20 s, and the
// program tells the drops in two lines, not one per peer.
TEST(DebugSession, TheHolderGetsInWhileSilentPeersFloodThePort) {
    WaitingProgram program(std::map<std::string, std::string>{{"TAVIX_DEBUG_TOKEN_TIMEOUT", "1"}});
    ASSERT_TRUE(program.started()) << program.child.output();
    SilentFlood flood(program.port, 20);
    ASSERT_TRUE(flood.waitForDrops(40)) << program.child.output();
    EXPECT_TRUE(holderAttaches(program.port, program.tokenFile));
    flood.stop();
    EXPECT_TRUE(program.child.finish()) << program.child.output();
    EXPECT_EQ(program.child.status(), 3) << program.child.output();
    const std::string& output = program.child.output();
    EXPECT_EQ(linesBeforeSecondStop(output, "debugger sent no access token within 1 s\n"), 1) << output;
    const std::string summary = "refused ";
    const size_t at = output.find(summary);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_GE(std::atoi(output.c_str() + at + summary.size()), 40) << output;
    EXPECT_NE(output.find(" peers without the access token (", at), std::string::npos) << output;
    EXPECT_EQ(linesBeforeSecondStop(output, summary), 1) << output;
    EXPECT_NE(output.find("RC=3\n"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(program.runtime.path())) << "the token file is removed";
}

// 300 silent or slow peers connect before the token holder and connect again
// as soon as they are dropped; each has the 5 s a debugger has for its token.
// The holder is in within 2 s all the same: while there is room for all of
// them, and when the program has few descriptors (the peers taken first then
// give their places to those behind them).
TEST(DebugSession, TheHolderGetsInWithinTwoSecondsWhateverTheSilentPeers) {
    constexpr int kSilent = 300;
    const std::string waiting = " still waiting when the debugger was let in)\n";
    const std::string crowded = "debugger sent no access token before other peers needed its place\n";
    const struct {
        const char* what;
        size_t opening;            // bytes each peer sends before it stalls
        unsigned long descriptors; // for the program; 0: as it started
        std::string firstDrop;     // the line of the first drop; empty: none before the holder
        std::string summary;       // a part of the line that counts them
    } cases[] = {
        {"silent, room for all", 0, 0, "", "refused 300 peers without the access token (300" + waiting},
        {"silent, 64 descriptors", 0, 64, crowded, " sent none before other peers needed their place, "},
        {"half a block each, 64 descriptors", 512, 64, crowded, " sent none before other peers needed their place, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WaitingProgram program;
        ASSERT_TRUE(program.started()) << program.child.output();
        if (c.descriptors != 0) {
            ASSERT_TRUE(program.child.limitDescriptors(c.descriptors));
        }
        SilentFlood flood(program.port, kSilent, c.opening);
        ASSERT_TRUE(flood.waitForAllConnected()) << program.child.output();

        const auto start = std::chrono::steady_clock::now();
        wire::DebugClient holder;
        ASSERT_TRUE(holder.connect(kHost, program.port, kWaitMs)) << holder.error();
        ASSERT_TRUE(holder.sendToken(tokenIn(program.tokenFile))) << holder.error();
        const std::optional<wire::Packet> first = holder.receive(kWaitMs);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        flood.stop();
        ASSERT_TRUE(first) << holder.error() << "\n" << program.child.output();
        EXPECT_LT(took.count(), 2000) << "ms until the holder's first packet";
        // The rest of the opening, then a clean leave between packets.
        EXPECT_TRUE(holder.receive(kWaitMs)) << holder.error();
        EXPECT_TRUE(receiveStop(holder));
        holder.close();

        EXPECT_TRUE(program.child.finish()) << program.child.output();
        const std::string& output = program.child.output();
        EXPECT_EQ(program.child.status(), 3) << output;
        EXPECT_EQ(linesBeforeSecondStop(output, "debugger sent no access token"), c.firstDrop.empty() ? 0 : 1)
            << output;
        if (!c.firstDrop.empty()) {
            EXPECT_EQ(linesBeforeSecondStop(output, c.firstDrop), 1) << output;
        }
        EXPECT_EQ(linesBeforeSecondStop(output, "refused "), 1) << output;
        EXPECT_NE(output.find(c.summary), std::string::npos) << output;
        EXPECT_EQ(output.find("fail"), std::string::npos) << output;
        EXPECT_NE(output.find("RC=3\n"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_empty(program.runtime.path())) << "the token file is removed";
    }
}

// A step stopped while it waits for its debugger removes the token file, also
// after it has refused a peer.
TEST(DebugSession, AStopSignalWhileWaitingForADebuggerRemovesTheTokenFile) {
    for (const bool refusedFirst : {false, true}) {
        SCOPED_TRACE(refusedFirst ? "after a refused peer" : "no peer");
        WaitingProgram program;
        ASSERT_TRUE(program.started()) << program.child.output();
        if (refusedFirst) {
            wire::DebugClient stranger;
            ASSERT_TRUE(stranger.connect(kHost, program.port, kWaitMs)) << stranger.error();
            ASSERT_TRUE(stranger.sendToken("guess")) << stranger.error();
            EXPECT_TRUE(stranger.waitClosed(kWaitMs)) << "refused";
            EXPECT_TRUE(fs::exists(program.tokenFile));
        }
        program.child.stop(SIGTERM);
        EXPECT_TRUE(program.child.finish()) << program.child.output();
        EXPECT_EQ(program.child.status(), 128 + SIGTERM) << program.child.output();
        EXPECT_NE(program.child.output().find("TAVIX: step ended by signal SIGTERM\n"), std::string::npos)
            << program.child.output();
        EXPECT_TRUE(fs::is_empty(program.runtime.path())) << "the token file is removed";
    }
}

// Without a runtime directory the token file lies in a folder made for the run alone under
// TMPDIR: another user's folder there, of the name runs once shared, stops nothing. The folder
// is the run's own (0700) and goes with the file, when the debugger is in or at a stop signal.
TEST(DebugSession, WithoutARuntimeDirectoryTheTokenLiesInAFolderOfTheRunAlone) {
    if (!othersCannotRun().empty()) GTEST_SKIP() << othersCannotRun();
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped by SIGTERM" : "the debugger attaches");
        TempDir tmp;
        fs::permissions(tmp.path(), fs::perms::all | fs::perms::sticky_bit);
        const fs::path stranger = tmp.path() / ("tavix-" + std::to_string(geteuid()));
        const RunResult made =
            runProgram(findInPath("setpriv"), setprivWords(kNobody, "/bin/mkdir", {"-m", "0777", stranger}), {});
        ASSERT_EQ(made.status, 0) << made.err;

        Debuggee child("DBGPROG", {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", tmp.path().string()}});
        const int port = child.waitForPort();
        ASSERT_GT(port, 0) << child.output();
        const std::string tokenFile = child.tokenFile();
        ASSERT_FALSE(tokenFile.empty()) << child.output();
        const fs::path folder = fs::path(tokenFile).parent_path();
        EXPECT_EQ(folder.parent_path(), tmp.path());
        EXPECT_EQ(folder.filename().string().rfind("tavix-debug-", 0), 0u) << folder;
        struct stat st{};
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);

        if (stopped) {
            child.stop(SIGTERM);
            EXPECT_TRUE(child.finish()) << child.output();
            EXPECT_EQ(child.status(), 128 + SIGTERM) << child.output();
        } else {
            EXPECT_TRUE(holderAttaches(port, tokenFile));
            EXPECT_TRUE(child.finish()) << child.output();
            EXPECT_EQ(child.status(), 3) << child.output();
        }
        EXPECT_FALSE(fs::exists(folder)) << "the run's folder is removed";
        EXPECT_TRUE(fs::is_directory(stranger)) << "the other user's folder is left alone";
    }
}

// A run that cannot make its folder says so and names the ways out.
TEST(DebugSession, ATokenFolderThatCannotBeMadeNamesTheWaysOut) {
    TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    const RunResult run =
        runVmRunner(VM_DEBUG_OBJECT_DIR, {"DBGPROG"}, {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", missing}});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find("cannot make a private folder for the debugger token in " + missing +
                           ": No such file or directory (set TMPDIR or XDG_RUNTIME_DIR to a folder of yours, "
                           "or TAVIX_DEBUG_TOKEN to a token of yours)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("fail to connect with debugger\n"), std::string::npos) << run.out;
}

TEST(DebugSession, AnOpenServerTakesADebuggerWithoutToken) {
    Debuggee child("DBGPROG", {{"TAVIX_DEBUG_OPEN", "1"}});
    const int port = child.waitForPort();
    ASSERT_GT(port, 0) << child.output();
    RunOptions options = tavixdbgOptions("next\n");
    options.env["TAVIX_DEBUG_TOKEN"] = std::nullopt;
    const RunResult dbg = runTavixdbg({std::to_string(port)}, options);
    EXPECT_EQ(dbg.status, 0) << dbg.err;
    EXPECT_NE(dbg.out.find("code path: "), std::string::npos) << dbg.out;
    EXPECT_NE(dbg.out.find("reply: COMMAND_SUCCESS RUN_STEP\n"), std::string::npos) << dbg.out;
    EXPECT_TRUE(child.finish()) << child.output();
    EXPECT_EQ(child.status(), 3) << child.output();
    EXPECT_EQ(child.output().find("debugger token file"), std::string::npos) << child.output();
    EXPECT_NE(child.output().find("RC=3\n"), std::string::npos) << child.output();
}

TEST(DebugSession, UnreadableAccessSettingsEndTheProgram) {
    for (const auto& [name, value] : std::map<std::string, std::string>{{"TAVIX_DEBUG_OPEN", "yes"},
                                                                        {"TAVIX_DEBUG_TOKEN_TIMEOUT", "0"}}) {
        SCOPED_TRACE(name);
        const RunResult run = runVmRunner(VM_DEBUG_OBJECT_DIR, {"DBGPROG"}, {{name, value}});
        EXPECT_EQ(run.status, 255) << run.out << run.err;
        EXPECT_NE(run.out.find("invalid " + name + ": " + value), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("fail to connect with debugger\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("RC="), std::string::npos) << run.out;
    }
}

TEST(DebugSession, AProgramWithoutTheRequestOpensNoServer) {
    const RunResult run = runVmRunner(VM_DEBUG_OBJECT_DIR, {"NODEBUG"});
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_EQ(run.out, "RC=7\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace tavix::test
