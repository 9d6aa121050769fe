#include "DebugPacketFuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vm/debug/protocol/ResponseObject.h"
#include "vm/debug/protocol/DataParser.h"

using namespace tavix::vm;

namespace tavix::fuzz {

namespace {

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "debug packet: %s\n", what);
        std::abort();
    }
}

// The body a parse took, without the zero GetBody appends.
std::vector<uint8_t> bodyOf(const TavixGeneralProtocol& packet) {
    std::vector<uint8_t> body = packet.GetBody();
    require(!body.empty() && body.back() == 0, "body copy ends in a zero");
    body.pop_back();
    return body;
}

void checkClassification(const std::vector<uint8_t>& raw) {
    const InternalDataWrapper parsed = TavixParser().ParseData(raw.data(), raw.size());
    const bool known = !raw.empty() && raw[0] < 2;
    require(parsed.identifier == (known ? static_cast<PacketIdentifier>(raw[0]) : PacketIdentifier::NONE),
            "classification");
    if (parsed.body != nullptr)
        require(parsed.body == raw.data() + kDebugHeaderSize && parsed.body_size == raw.size() - kDebugHeaderSize,
                "body lies inside the data");
    const std::string text = parsed.CommandText();
    require(text.size() <= parsed.body_size && text.find('\0') == std::string::npos, "command text");
}

bool checkRequest(const std::vector<uint8_t>& raw) {
    RequestObject request(raw);
    if (!request.ParsePacket())
        return false;
    const std::vector<uint8_t> body = bodyOf(request);
    require(body.size() <= raw.size() - kDebugHeaderSize, "request body within the data");
    require(std::equal(body.begin(), body.end(), raw.begin() + kDebugHeaderSize), "request body bytes");
    const DispatchData packet = request.GetPacketData();
    require(packet.data.size() == kDebugHeaderSize + body.size(), "request packet size");
    RequestObject again(packet.data);
    require(again.ParsePacket() && bodyOf(again) == body, "request survives a rebuild");
    return true;
}

void checkResponse(const std::vector<uint8_t>& raw) {
    ResponseObject response(raw);
    if (!response.ParsePacket())
        return;
    const std::vector<uint8_t> body = bodyOf(response);
    require(raw.size() >= kDebugResponseBodyOffset || body.empty(), "short response has no body");
    require(body.size() <= raw.size() - std::min(raw.size(), kDebugResponseBodyOffset), "response body within the data");
    require(response.GetRequest() != nullptr, "answered request attached");
    const DispatchData packet = response.GetPacketData();
    require(packet.data.size() == kDebugResponseBodyOffset + body.size(), "response packet size");
    ResponseObject again(packet.data);
    require(again.ParsePacket() && bodyOf(again) == body, "response survives a rebuild");
    require(again.GetRequest()->GetHeader() == response.GetRequest()->GetHeader(), "answered request header");
    require(again.GetStatus() == response.GetStatus(), "status");
}

} // namespace

bool parseDebugPacketInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> raw(data, data + size);
    checkClassification(raw);
    checkResponse(raw);
    return checkRequest(raw);
}

} // namespace tavix::fuzz

#ifndef TAVIX_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    tavix::fuzz::parseDebugPacketInput(data, size);
    return 0;
}
#endif
