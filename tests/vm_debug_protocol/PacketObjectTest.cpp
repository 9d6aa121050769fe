// Request and response objects: the bytes they produce and what they take
// from received bytes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "vm/debug/protocol/ResponseObject.h"

namespace {

using namespace tavix::vm;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PacketObject, RequestPacketIsHeaderThenBody) {
    RequestObject request(RequestType::BREAKPOINT);
    const std::vector<uint8_t> body = bytesOf("abc");
    request.SetBody(body.data(), 2);
    request.AppendBody(body.data() + 2, 1);
    const uint8_t reserved[4] = {7, 0, 0, 0};
    request.SetReserved(reserved);

    const DispatchData packet = request.GetPacketData();
    ASSERT_EQ(packet.len(), 19 + 3);
    EXPECT_EQ(packet.data[0], 0);
    EXPECT_EQ(packet.data[9], static_cast<uint8_t>(RequestType::BREAKPOINT));
    EXPECT_EQ(getLE32(&packet.data[11]), 3u);
    EXPECT_EQ(getLE32(&packet.data[15]), 7u);
    EXPECT_EQ(std::string(packet.data.begin() + 19, packet.data.end()), "abc");
    EXPECT_EQ(request.GetBody(), bytesOf(std::string("abc", 4))); // one zero appended
}

TEST(PacketObject, ResponseCarriesTheAnsweredRequestHeaderOrZeros) {
    RequestObject request(RequestType::RUN_STEP);
    const std::vector<uint8_t> text = bytesOf("next");
    request.SetBody(text.data(), 4);
    request.GetPacketData(); // stamps the identifier into the header

    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached);
        ResponseObject response = attached ? ResponseObject(request) : ResponseObject();
        response.SetType(ResponseObjectType::RUN_STEP);
        response.SetStatus(StatusCode::COMMAND_SUCCESS);
        const std::vector<uint8_t> body = bytesOf("ok");
        response.SetBody(body.data(), 2);
        const DispatchData packet = response.GetPacketData();

        ASSERT_EQ(packet.len(), 38 + 2);
        EXPECT_EQ(packet.data[0], 1);
        EXPECT_EQ(packet.data[9], static_cast<uint8_t>(ResponseObjectType::RUN_STEP));
        EXPECT_EQ(getLE32(&packet.data[10]), 2u);
        EXPECT_EQ(packet.data[14], static_cast<uint8_t>(StatusCode::COMMAND_SUCCESS));
        const DebugHeader expected = attached ? request.GetHeader() : DebugHeader{};
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), packet.data.begin() + 19));
        EXPECT_EQ(std::string(packet.data.begin() + 38, packet.data.end()), "ok");

        ResponseObject parsed(packet.data);
        ASSERT_TRUE(parsed.ParsePacket());
        ASSERT_NE(parsed.GetRequest(), nullptr);
        EXPECT_EQ(parsed.GetRequest()->GetHeader(), expected);
        EXPECT_EQ(parsed.GetStatus(), StatusCode::COMMAND_SUCCESS);
        EXPECT_FALSE(parsed.IsFailure());
        EXPECT_EQ(parsed.GetBody(), bytesOf(std::string("ok", 3)));
    }
}

TEST(PacketObject, ParseOfTheOtherIdentifierFailsAndKeepsTheBody) {
    struct Case { uint8_t first_byte; bool request; };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{0, false}, Case{255, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.first_byte) << (c.request ? " request" : " response"));
        std::vector<uint8_t> raw(64, 'x');
        raw[0] = c.first_byte;
        const std::vector<uint8_t> kept = bytesOf("kept");
        testing::internal::CaptureStdout();
        bool parsed;
        std::vector<uint8_t> body;
        if (c.request) {
            RequestObject object(raw);
            object.SetBody(kept.data(), 4);
            parsed = object.ParsePacket();
            body = object.GetBody();
        } else {
            ResponseObject object(raw);
            object.SetBody(kept.data(), 4);
            parsed = object.ParsePacket();
            body = object.GetBody();
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "parse failed\n");
        EXPECT_FALSE(parsed);
        EXPECT_EQ(body, bytesOf(std::string("kept", 5)));
    }
}

// The body is taken only from the bytes held, whatever content_length claims.
TEST(PacketObject, ParsedBodyNeverReachesPastTheReceivedBytes) {
    struct Case { int32_t content_length; size_t expected; };
    const size_t held = 10; // body bytes received after the header(s)
    for (const Case& c : {Case{0, 0}, Case{4, 4}, Case{10, 10}, Case{11, 10}, Case{INT32_MAX, 10}, Case{-1, 0},
                          Case{INT32_MIN, 0}}) {
        SCOPED_TRACE(c.content_length);
        std::vector<uint8_t> raw(19 + held, 'r');
        raw[0] = 0;
        putLE32(&raw[11], static_cast<uint32_t>(c.content_length));
        RequestObject request(raw);
        ASSERT_TRUE(request.ParsePacket());
        EXPECT_EQ(request.GetBody().size(), c.expected + 1);

        raw.assign(38 + held, 's');
        raw[0] = 1;
        putLE32(&raw[10], static_cast<uint32_t>(c.content_length));
        ResponseObject response(raw);
        ASSERT_TRUE(response.ParsePacket());
        EXPECT_EQ(response.GetBody().size(), c.expected + 1);
    }
}

TEST(PacketObject, TooShortToHoldAHeaderIsNotParsed) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{18}}) {
        SCOPED_TRACE(size);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RequestObject(std::vector<uint8_t>(size, 0)).ParsePacket());
        EXPECT_FALSE(ResponseObject(std::vector<uint8_t>(size, 1)).ParsePacket());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "parse failed\nparse failed\n");
    }
}

} // namespace
