// The send queue: order, failure and emptying.
#include <gtest/gtest.h>

#include <vector>

#include "vm/debug/protocol/DataBuilder.h"
#include "vm/debug/protocol/ProtocolManager.h"
#include "vm/debug/protocol/TCPStream.h"

namespace {

using namespace tavix::vm;

// Records what is written; refuses the write numbered `fail_at` (from 0).
class RecordingComms final : public CommsInterface {
public:
    RecordingComms() : CommsInterface(CommsType::SOCKET) {}
    bool Init() override { return true; }
    std::optional<std::vector<uint8_t>> Read() override { return std::nullopt; }
    bool Write(uint8_t* bytes, int32_t length) override {
        if (static_cast<int>(written.size()) == fail_at) {
            fail_at = -1;
            return false;
        }
        written.emplace_back(bytes, bytes + length);
        return true;
    }
    std::vector<std::vector<uint8_t>> written;
    int fail_at = -1;
};

class ProtocolManagerTest : public testing::Test {
protected:
    void SetUp() override { ProtocolManager::SetCommsModule(&comms); }
    void TearDown() override {
        ProtocolManager::DispatchAll();
        ProtocolManager::SetCommsModule(nullptr);
    }
    static DispatchData packet(uint8_t tag) { return DispatchData{std::vector<uint8_t>(19, tag)}; }
    RecordingComms comms;
};

TEST_F(ProtocolManagerTest, DispatchAllSendsInOrderAndEmptiesTheQueue) {
    EXPECT_EQ(ProtocolManager::CreateComms(), &comms);
    EXPECT_TRUE(ProtocolManager::DispatchAll()); // empty queue: nothing sent
    EXPECT_TRUE(comms.written.empty());

    for (uint8_t tag : {1, 2, 3})
        ProtocolManager::AddData(packet(tag));
    EXPECT_TRUE(ProtocolManager::DispatchAll());
    ASSERT_EQ(comms.written.size(), 3u);
    for (uint8_t tag : {1, 2, 3})
        EXPECT_EQ(comms.written[tag - 1], packet(tag).data);
    EXPECT_TRUE(ProtocolManager::DispatchAll());
    EXPECT_EQ(comms.written.size(), 3u);
}

TEST_F(ProtocolManagerTest, FailedSendDropsTheRestOfTheQueue) {
    comms.fail_at = 1;
    for (uint8_t tag : {1, 2, 3})
        ProtocolManager::AddData(packet(tag));
    EXPECT_FALSE(ProtocolManager::DispatchAll());
    EXPECT_EQ(comms.written.size(), 1u);
    EXPECT_TRUE(ProtocolManager::DispatchAll()); // nothing left over
    EXPECT_EQ(comms.written.size(), 1u);
}

TEST_F(ProtocolManagerTest, DispatchSendsAtOnce) {
    ProtocolManager::AddData(packet(9));
    EXPECT_TRUE(ProtocolManager::Dispatch(packet(4)));
    ASSERT_EQ(comms.written.size(), 1u);
    EXPECT_EQ(comms.written[0], packet(4).data);
}

TEST_F(ProtocolManagerTest, OnlyTheSocketTypeHasATransportAndOnlyTavixABuilder) {
    ProtocolManager::SetCommsModule(nullptr);
    ProtocolManager::SetCommsType(CommsType::PIPE);
    EXPECT_EQ(ProtocolManager::CreateComms(), nullptr);
    ProtocolManager::SetCommsType(CommsType::SOCKET);
    EXPECT_EQ(ProtocolManager::CreateComms(), TCPStream::GetInstance());
    ProtocolManager::SetBuilderType(BuilderType::GDB);
    EXPECT_EQ(ProtocolManager::CreateBuilder(), nullptr);
    ProtocolManager::SetBuilderType(BuilderType::TAVIX);
    ASSERT_NE(ProtocolManager::CreateBuilder(), nullptr);
    EXPECT_EQ(ProtocolManager::CreateBuilder()->GetBuilderType(), BuilderType::TAVIX);
}

} // namespace
