// Telling received packets apart and taking the command text from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/debug/protocol/ProtocolManager.h"

namespace {

using namespace tavix::vm;

TEST(PacketParser, FirstByteDecidesTheKind) {
    struct Case { uint8_t first_byte; PacketIdentifier expected; };
    const Case cases[] = {
        {0, PacketIdentifier::REQUEST}, {1, PacketIdentifier::RESPONSE}, {2, PacketIdentifier::NONE},
        {127, PacketIdentifier::NONE},  {128, PacketIdentifier::NONE},   {255, PacketIdentifier::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.first_byte));
        std::vector<uint8_t> packet(1024, 0);
        packet[0] = c.first_byte;
        const InternalDataWrapper parsed = ProtocolManager::ParseData(packet);
        EXPECT_EQ(parsed.identifier, c.expected);
        if (c.expected == PacketIdentifier::NONE) {
            EXPECT_EQ(parsed.body, nullptr);
            EXPECT_EQ(parsed.CommandText(), "");
        } else {
            EXPECT_EQ(parsed.header, packet.data());
            EXPECT_EQ(parsed.body, packet.data() + 19);
            EXPECT_EQ(parsed.body_size, 1024u - 19);
        }
    }
}

TEST(PacketParser, CommandTextEndsAtTheFirstZeroOrTheEndOfTheData) {
    struct Case { std::string body; std::string expected; };
    const Case cases[] = {
        {std::string("run\0junk", 8), "run"},
        {"memory 0x100:16", "memory 0x100:16"}, // no zero anywhere in the data
        {std::string("\0next", 5), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<uint8_t> packet(19, 0);
        packet.insert(packet.end(), c.body.begin(), c.body.end());
        const InternalDataWrapper parsed = ProtocolManager::ParseData(packet);
        ASSERT_EQ(parsed.identifier, PacketIdentifier::REQUEST);
        EXPECT_EQ(parsed.CommandText(), c.expected);
    }
}

TEST(PacketParser, ShortOrEmptyDataHasNoBody) {
    EXPECT_EQ(ProtocolManager::ParseData({}).identifier, PacketIdentifier::NONE);
    const InternalDataWrapper header_only = ProtocolManager::ParseData(std::vector<uint8_t>(5, 0));
    EXPECT_EQ(header_only.identifier, PacketIdentifier::REQUEST);
    EXPECT_EQ(header_only.body_size, 0u);
    EXPECT_EQ(header_only.CommandText(), "");
}

} // namespace
