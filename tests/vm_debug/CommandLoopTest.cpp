// The command loop and the replies, on a scripted transport in this process:
// one reply per request with the command's own status, replies to texts that
// name no command, requests that cannot be acted on, and what a lost
// debugger leaves behind (no stop possible, the fast path back).
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugWire.h"
#include "vm/Logger.h"
#include "vm/VM.h"
#include "vm/debug/CommandManager.h"
#include "vm/debug/DebugManager.h"
#include "vm/debug/backend/DebugBreakpoint.h"
#include "vm/debug/backend/DebugMemory.h"
#include "vm/debug/protocol/CommsInterface.h"
#include "vm/debug/protocol/ProtocolManager.h"

using namespace tavix::vm;
namespace wire = tavix::dbg;

namespace {

// A connected debugger that sends the queued packets, then goes away.
class ScriptedDebugger final : public CommsInterface {
public:
    ScriptedDebugger() : CommsInterface(CommsType::SOCKET) {
        init_flag = true;
        ProtocolManager::SetCommsModule(this);
    }
    ~ScriptedDebugger() { ProtocolManager::SetCommsModule(nullptr); }

    bool Init() override { return true; }
    std::optional<std::vector<uint8_t>> Read() override {
        if (incoming.empty()) return std::nullopt;
        std::vector<uint8_t> packet = std::move(incoming.front());
        incoming.pop_front();
        return packet;
    }
    bool Write(uint8_t* bytes, int32_t length) override {
        const std::optional<wire::Packet> packet = wire::decodePacket(std::vector<uint8_t>(bytes, bytes + length));
        EXPECT_TRUE(packet.has_value());
        if (packet) sent.push_back(*packet);
        return true;
    }

    void command(const std::string& text) { incoming.push_back(wire::frameRequest(text)); }

    std::deque<std::vector<uint8_t>> incoming;
    std::vector<wire::Packet> sent;
};

InternalDataWrapper request(const std::vector<uint8_t>& bytes) { return ProtocolManager::ParseData(bytes); }

struct ReplyCase {
    const char* text;
    uint8_t type;
    uint8_t status;
    const char* body;
};

void expectReplies(CommandManager& manager, ScriptedDebugger& debugger, const std::vector<ReplyCase>& cases) {
    for (const ReplyCase& c : cases) {
        debugger.sent.clear();
        const std::vector<uint8_t> bytes = wire::frameRequest(c.text);
        testing::internal::CaptureStdout();
        const bool succeeded = manager.RunCommand(request(bytes));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(succeeded, c.status == wire::COMMAND_SUCCESS) << c.text;
        ASSERT_EQ(debugger.sent.size(), 1u) << c.text;
        const wire::Packet& reply = debugger.sent[0];
        EXPECT_TRUE(reply.isResponse()) << c.text;
        EXPECT_EQ(wire::responseTypeName(reply.type), std::string(wire::responseTypeName(c.type))) << c.text;
        EXPECT_EQ(wire::statusName(reply.status), std::string(wire::statusName(c.status))) << c.text;
        EXPECT_EQ(reply.text(), c.body) << c.text;
    }
}

TEST(CommandLoop, EveryRequestGetsOneReplyWithTheCommandsStatus) {
    VM::getVMInstance(false);
    ScriptedDebugger debugger;
    CommandManager manager;
    using namespace wire;
    expectReplies(manager, debugger,
                  {
                      {"", R_NONE, COMMAND_FAIL, "not supported command: "},
                      {"NEXT", R_NONE, COMMAND_FAIL, "not supported command: NEXT"},
                      {"set register", R_NONE, COMMAND_FAIL, "not supported command: set"},
                      {"set foo 1", R_NONE, COMMAND_FAIL, "not supported command: set"},
                      {" \t next extra", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"break", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"break 99999999999", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"break (NOPROG)NOLABEL", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"break line NOPROG:3", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"set register 16:1", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"set variable NOPROG:NOSYM:1", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"display", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"display NOSYM", R_PLAIN_TEXT, COMMAND_FAIL, ""},
                      {"memory 1:2:3", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"memory 0x3FFFFFF0:32", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"memory 0x100:0", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"memory 0x100:32769", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"memory remove 999", R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""},
                      {"memory 0x1A0:16", R_MEMORY, COMMAND_SUCCESS, ""},
                      {"break 4096", R_PLAIN_TEXT, COMMAND_SUCCESS, ""},
                      {"b 4096", R_PLAIN_TEXT, COMMAND_SUCCESS, ""},
                  });
    EXPECT_TRUE(DebugBreakpoint::GetInstance()->IsEmpty()) << "the second toggle removes the breakpoint";
    const auto watches = DebugMemory::GetInstance()->GetWatchMemory();
    ASSERT_FALSE(watches.empty());
    EXPECT_EQ(watches.rbegin()->second.address, 416u);
    const std::string remove = "memory remove " + std::to_string(watches.rbegin()->first);
    expectReplies(manager, debugger,
                  {{remove.c_str(), R_MEMORY, COMMAND_SUCCESS, ""},
                   {remove.c_str(), R_PLAIN_TEXT, COMMAND_INVALID_OPTION, ""}});
}

TEST(CommandLoop, ALostDebuggerLeavesNoBreakpointAndTheFastPath) {
    VM::getVMInstance(false);
    ScriptedDebugger debugger;
    debugger.command("break 8000");
    std::vector<uint8_t> response = wire::frameRequest("next");
    response[0] = wire::RESPONSE; // ignored: the program stays stopped
    debugger.incoming.push_back(response);
    std::vector<uint8_t> unknown = wire::frameRequest("next");
    unknown[0] = 0x85;
    debugger.incoming.push_back(unknown);
    debugger.command("bogus");

    DebugManager* manager = DebugManager::GetInstance();
    manager->SetDebugStatus(STEP_OVER);
    EXPECT_TRUE(Logger::getInstance()->isSlowPath());
    testing::internal::CaptureStdout();
    manager->Process(4096);
    testing::internal::GetCapturedStdout();

    // The stop: breakpoint list, context, memory and symbol watches; then one reply per request.
    ASSERT_EQ(debugger.sent.size(), 6u);
    EXPECT_TRUE(debugger.sent[0].isRequest());
    EXPECT_EQ(debugger.sent[0].type, wire::BREAKPOINT);
    EXPECT_EQ(debugger.sent[1].type, wire::R_CONTEXT);
    EXPECT_EQ(debugger.sent[2].type, wire::R_MEMORY);
    EXPECT_EQ(debugger.sent[3].type, wire::R_SYMBOL);
    EXPECT_EQ(debugger.sent[4].status, wire::COMMAND_SUCCESS);
    EXPECT_EQ(debugger.sent[5].text(), "not supported command: bogus");

    EXPECT_EQ(manager->GetDebugStatus(), CONTINUE);
    EXPECT_TRUE(DebugBreakpoint::GetInstance()->IsEmpty());
    EXPECT_FALSE(Logger::getInstance()->isSlowPath());

    // Nothing can stop the program now: no packet is sent.
    manager->Process(8000);
    EXPECT_EQ(debugger.sent.size(), 6u);
}

TEST(CommandLoop, ABreakpointKeepsTheSlowPathAfterRun) {
    VM::getVMInstance(false);
    ScriptedDebugger debugger;
    debugger.command("break 8000");
    debugger.command("run");
    DebugManager* manager = DebugManager::GetInstance();
    manager->SetDebugStatus(STEP_OVER);
    testing::internal::CaptureStdout();
    manager->Process(4096);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager->GetDebugStatus(), CONTINUE);
    EXPECT_TRUE(Logger::getInstance()->isSlowPath()) << "the breakpoint at 8000 can still stop the program";

    // Not at the breakpoint: runs on without a packet; at it: stops, and the lost debugger clears it.
    const size_t before = debugger.sent.size();
    manager->Process(4100);
    EXPECT_EQ(debugger.sent.size(), before);
    testing::internal::CaptureStdout();
    manager->Process(8000);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(debugger.sent.size(), before + 4);
    EXPECT_FALSE(Logger::getInstance()->isSlowPath());
}

} // namespace
