// The builder's bodies and the packets it assembles from the back end.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/Memory.h"
#include "vm/VM.h"
#include "vm/debug/backend/DebugBreakpoint.h"
#include "vm/debug/protocol/TavixBuilder.h"

namespace {

using namespace tavix::vm;

std::string textAt(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
    return std::string(bytes.begin() + offset, bytes.begin() + offset + width);
}

std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), '\0'); }

TEST(PacketBuilder, ContextBodyLayout) {
    ContextWrapper context;
    context.pc = 0x1122334455667788u;
    context.cc = 2;
    context.branch_flag = 1;
    context.branch_info = 3;
    for (int n = 0; n < 16; ++n)
        context.gpr[n] = n * 0x0101010101LL;
    context.gpr[15] = INT64_MIN; // all 64 bits travel

    const std::vector<uint8_t> body = TavixBuilder::ContextBody(context);
    ASSERT_EQ(body.size(), 152u);
    EXPECT_EQ(getLE64(&body[0]), context.pc);
    EXPECT_EQ(getLE32(&body[8]), 2u);
    EXPECT_EQ(body[12], 1);
    EXPECT_EQ(textAt(body, 13, 3), std::string(3, '\0'));
    EXPECT_EQ(getLE32(&body[16]), 3u);
    EXPECT_EQ(textAt(body, 20, 4), std::string(4, '\0'));
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(static_cast<int64_t>(getLE64(&body[24 + 8 * n])), context.gpr[n]) << "register " << n;
}

TEST(PacketBuilder, MemoryRecordsInWatchOrder) {
    std::map<int32_t, MemoryWrapper> watches;
    watches[7] = MemoryWrapper{7, 0x2000, 3, {'a', 'b', 'c'}};
    watches[2] = MemoryWrapper{2, 0x1000, 1, {'x'}};
    const std::vector<uint8_t> body = TavixBuilder::MemoryBody(watches);
    ASSERT_EQ(body.size(), 16u + 1 + 16 + 3);
    EXPECT_EQ(getLE32(&body[0]), 2u);
    EXPECT_EQ(getLE64(&body[4]), 0x1000u);
    EXPECT_EQ(getLE32(&body[12]), 1u);
    EXPECT_EQ(body[16], 'x');
    EXPECT_EQ(getLE32(&body[17]), 7u);
    EXPECT_EQ(getLE64(&body[21]), 0x2000u);
    EXPECT_EQ(getLE32(&body[29]), 3u);
    EXPECT_EQ(textAt(body, 33, 3), "abc");
    EXPECT_TRUE(TavixBuilder::MemoryBody({}).empty());
}

TEST(PacketBuilder, SymbolRecordShowsThePartAskedFor) {
    struct Case {
        std::string symbol;
        int32_t offset, length;
        std::string name_field; // 16 bytes
        std::string data;
    };
    const Case cases[] = {
        {"TOTAL", 0, 8, padded("TOTAL", 16), "ABCDEFGH"},
        {"SIXTEENCHARSNAME", 0, 2, "SIXTEENCHARSNAME", "AB"},
        {"SEVENTEENCHARNAME", 0, 1, "SEVENTEENCHARNAM", "A"},
        {"PART", 4, 8, padded("PART", 16), "EFGH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        DebugSymbolWrapper watch{false, InternalSymbol("PROG", c.symbol, 0x3000, 8), "PROG", c.length, c.offset,
                                 {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}};
        const std::vector<uint8_t> body = TavixBuilder::SymbolBody({{c.symbol, watch}});
        ASSERT_EQ(body.size(), 45 + c.data.size());
        EXPECT_EQ(body[0], 0);
        EXPECT_EQ(getLE32(&body[1]), static_cast<uint32_t>(c.offset));
        EXPECT_EQ(getLE32(&body[5]), static_cast<uint32_t>(c.length));
        EXPECT_EQ(textAt(body, 9, 16), c.name_field);
        EXPECT_EQ(textAt(body, 25, 16), padded("PROG", 16));
        EXPECT_EQ(getLE32(&body[41]), c.data.size());
        EXPECT_EQ(textAt(body, 45, c.data.size()), c.data);
    }
}

TEST(PacketBuilder, BreakpointsInAscendingAddressOrder) {
    const std::vector<uint8_t> body = TavixBuilder::BreakpointBody({{0x2000, ""}, {0x10, "L"}, {0x300, ""}});
    ASSERT_EQ(body.size(), 24u);
    EXPECT_EQ(getLE64(&body[0]), 0x10u);
    EXPECT_EQ(getLE64(&body[8]), 0x300u);
    EXPECT_EQ(getLE64(&body[16]), 0x2000u);
}

TEST(PacketBuilder, LocationRowsFillTheirFieldsWithoutTerminator) {
    const std::string opcode(34, 'O');
    TavixDebugInfo full(opcode, "NAME", "PROGRAMNAMELONGERTHAN20", -5, 0x123456789aLL);
    TavixDebugInfo shortRow("LR", "", "P", 12, 0x20);
    const std::vector<uint8_t> body = TavixBuilder::LocTblBody({&full, &shortRow});
    ASSERT_EQ(body.size(), 200u);
    EXPECT_EQ(textAt(body, 0, 34), opcode);
    EXPECT_EQ(textAt(body, 34, 34), padded("NAME", 34));
    EXPECT_EQ(textAt(body, 68, 20), "PROGRAMNAMELONGERTHA");
    EXPECT_EQ(static_cast<int32_t>(getLE32(&body[88])), -5);
    EXPECT_EQ(getLE64(&body[92]), 0x123456789au);
    EXPECT_EQ(textAt(body, 100, 34), padded("LR", 34));
    EXPECT_EQ(textAt(body, 168, 20), padded("P", 20));
    EXPECT_EQ(getLE32(&body[188]), 12u);
}

TEST(PacketBuilder, CodePathsJoinedWithColons) {
    struct Case { std::vector<std::string> paths; std::string body; };
    const Case cases[] = {{{}, ""}, {{"/a/one.asmi"}, "/a/one.asmi"}, {{"/a/one.asmi", "b.asmi"}, "/a/one.asmi:b.asmi"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> body = TavixBuilder::CodePathBody(c.paths);
        EXPECT_EQ(std::string(body.begin(), body.end()), c.body);
    }
}

// Identifier, type, status and reserved of a built packet; its body from `body_at`.
struct Built {
    uint8_t identifier, type, status;
    uint32_t reserved;
    size_t body_at;
};

void expectPacket(const DispatchData& packet, const Built& expected, const std::string& body) {
    ASSERT_EQ(packet.data.size(), expected.body_at + body.size());
    EXPECT_EQ(packet.data[0], expected.identifier);
    EXPECT_EQ(packet.data[9], expected.type);
    EXPECT_EQ(getLE32(&packet.data[15]), expected.reserved);
    if (expected.identifier == 1) {
        EXPECT_EQ(getLE32(&packet.data[10]), body.size());
        EXPECT_EQ(packet.data[14], expected.status);
        EXPECT_EQ(textAt(packet.data, 19, 19), std::string(19, '\0'));
    } else {
        EXPECT_EQ(getLE32(&packet.data[11]), body.size());
    }
    EXPECT_EQ(textAt(packet.data, expected.body_at, body.size()), body);
}

TEST(PacketBuilder, RepliesCarryTypeStatusAndMessage) {
    TavixBuilder builder;
    expectPacket(builder.BuildResponse({ResponseObjectType::SYMBOL, StatusCode::COMMAND_SUCCESS, "done"}),
                 {1, 3, 3, 0, 38}, "done");
    expectPacket(builder.BuildResponse({}), {1, 0, 0, 0, 38}, "");
    expectPacket(builder.BuildPlain(PacketType::RESPONSE, ""), {1, 4, 4, 0, 38}, "");
    expectPacket(builder.BuildPlain(PacketType::RESPONSE, "no such watch", StatusCode::COMMAND_INVALID_OPTION),
                 {1, 4, 6, 0, 38}, "no such watch");
}

TEST(PacketBuilder, StatePacketsFromTheBackEnd) {
    VM* vm = VM::getVMInstance(false);
    TavixBuilder builder;
    // Nothing watched, no breakpoints, no program loaded.
    expectPacket(builder.BuildBreakpoint(), {0, 3, 0, 0, 19}, "");
    expectPacket(builder.BuildMemory(), {1, 2, 0, 0, 38}, "");
    expectPacket(builder.BuildSymbol(), {1, 3, 0, 0, 38}, "");

    DebugBreakpoint::GetInstance()->ToggleBreakpointByLC(0x4000);
    DebugBreakpoint::GetInstance()->ToggleBreakpointByLC(0x2000);
    std::string addresses(16, '\0');
    putLE64(reinterpret_cast<uint8_t*>(addresses.data()), 0x2000);
    putLE64(reinterpret_cast<uint8_t*>(addresses.data()) + 8, 0x4000);
    expectPacket(builder.BuildBreakpoint(), {0, 3, 0, 2, 19}, addresses);
    DebugBreakpoint::GetInstance()->ClearBreakpoint();

    vm->getDataArea()->getMemory()->copyVirtualToTavix(0x5000, "WXYZ", 4);
    ASSERT_TRUE(DebugMemory::GetInstance()->AddWatchMemory(0x5000, 4));
    const DispatchData memory = builder.BuildMemory();
    EXPECT_EQ(getLE32(&memory.data[15]), 1u);
    ASSERT_EQ(memory.data.size(), 38u + 16 + 4);
    EXPECT_EQ(textAt(memory.data, 38 + 16, 4), "WXYZ");

    DebugContext::GetInstance()->SetRegisterValue(3, 0xfedcba9876543210u);
    const DispatchData context = builder.BuildContext();
    ASSERT_EQ(context.data.size(), 38u + 152);
    EXPECT_EQ(context.data[9], 1);
    EXPECT_EQ(getLE64(&context.data[38 + 24 + 8 * 3]), 0xfedcba9876543210u);
}

TEST(PacketBuilder, EmptyLocationTableEndsTheProcess) {
    const tavix::test::ChildResult result = tavix::test::runInChild(
        [] {
            VM::getVMInstance(false);
            TavixBuilder().BuildLocTbl();
        },
        60);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "Please to generate asmo file included debugging information. Run the tavix or tavixc "
                             "with -g option\n");
}

// Runs last: it loads programs into the machine of the test process.
TEST(PacketBuilder, CodePathAndLocationTableOfLoadedPrograms) {
    Loader* loader = VM::getVMInstance(false)->getLoader();
    const tavix::test::TempDir dir;
    for (const std::string name : {"DBGPKT", "DBGPKT2"}) {
        // The loader looks for <name>.asmo; the object with debug records is <name>-g.asmo.
        std::filesystem::copy_file(std::filesystem::path(TAVIX_DEBUG_OBJECT_DIR) / (name + "-g.asmo"),
                                   dir.path() / (name + ".asmo"));
        ASSERT_GT(loader->loadAsmProgram(name, name, dir.path().string()), 0) << name;
    }
    TavixBuilder builder;

    const std::vector<std::string> paths = loader->getAsmiPath();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0].ends_with("DBGPKT.asmi")) << paths[0];
    EXPECT_TRUE(paths[1].ends_with("DBGPKT2.asmi")) << paths[1];
    expectPacket(builder.BuildCodePath(), {0, 1, 0, 0, 19}, paths[0] + ":" + paths[1]);

    const std::vector<TavixDebugInfo*> table = loader->getDebugLCTable();
    ASSERT_FALSE(table.empty());
    const DispatchData packet = builder.BuildLocTbl();
    ASSERT_EQ(packet.data.size(), 19 + 100 * table.size());
    EXPECT_EQ(packet.data[0], 0);
    EXPECT_EQ(packet.data[9], static_cast<uint8_t>(RequestType::COMMON));
    for (size_t row = 0; row < table.size(); ++row) {
        SCOPED_TRACE(row);
        const size_t at = 19 + 100 * row;
        EXPECT_EQ(textAt(packet.data, at, 34), padded(table[row]->GetOpcodeString(), 34));
        EXPECT_EQ(textAt(packet.data, at + 68, 20), padded(table[row]->GetProgramName(), 20));
        EXPECT_EQ(static_cast<int32_t>(getLE32(&packet.data[at + 88])), table[row]->GetLineNo());
        EXPECT_EQ(static_cast<int64_t>(getLE64(&packet.data[at + 92])), table[row]->GetLocationCounter());
    }
    EXPECT_EQ(textAt(packet.data, 19 + 68, 6), "DBGPKT");
    EXPECT_EQ(textAt(packet.data, packet.data.size() - 100 + 68, 8), padded("DBGPKT2", 8));
}

} // namespace
