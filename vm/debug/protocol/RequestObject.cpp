#include "vm/debug/protocol/RequestObject.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace tavix::vm {

RequestObject::RequestObject() : TavixGeneralProtocol(PacketIdentifier::REQUEST) {}

RequestObject::RequestObject(std::vector<uint8_t> raw) : RequestObject() { raw_data = std::move(raw); }

RequestObject::RequestObject(RequestType type) : RequestObject() { SetRequestType(type); }

void RequestObject::SetRequestType(RequestType type) { request_header[kOffType] = static_cast<uint8_t>(type); }

RequestType RequestObject::GetRequestType() const { return static_cast<RequestType>(request_header[kOffType]); }

DebugHeader RequestObject::GetHeader() const { return request_header; }

std::vector<uint8_t> RequestObject::GetBody() const {
    std::vector<uint8_t> copy = body;
    copy.push_back(0);
    return copy;
}

void RequestObject::SetHeader(const uint8_t* bytes) { std::memcpy(request_header.data(), bytes, kDebugHeaderSize); }

void RequestObject::SetBody(const uint8_t* bytes, int32_t n) {
    body.assign(bytes, bytes + std::max(n, 0));
    putLE32(&request_header[kOffRequestContentLength], static_cast<uint32_t>(body.size()));
}

void RequestObject::AppendBody(const uint8_t* bytes, int32_t n) {
    body.insert(body.end(), bytes, bytes + std::max(n, 0));
    putLE32(&request_header[kOffRequestContentLength], static_cast<uint32_t>(body.size()));
}

void RequestObject::SetReserved(const uint8_t* bytes) { std::memcpy(&request_header[kOffReserved], bytes, 4); }

std::array<uint8_t, 4> RequestObject::GetReserved() const {
    std::array<uint8_t, 4> reserved{};
    std::memcpy(reserved.data(), &request_header[kOffReserved], 4);
    return reserved;
}

bool RequestObject::ParsePacket() {
    if (raw_data.size() >= kDebugHeaderSize)
        std::memcpy(request_header.data(), raw_data.data(), kDebugHeaderSize);
    if (raw_data.size() < kDebugHeaderSize || raw_data[kOffIdentifier] != static_cast<uint8_t>(packet_type)) {
        std::cout << "parse failed" << std::endl;
        return false;
    }
    // The body never reaches past the bytes received.
    const int64_t held = static_cast<int64_t>(raw_data.size() - kDebugHeaderSize);
    const int64_t claimed = static_cast<int32_t>(getLE32(&request_header[kOffRequestContentLength]));
    const auto first = raw_data.begin() + kDebugHeaderSize;
    body.assign(first, first + std::clamp<int64_t>(claimed, 0, held));
    return true;
}

DispatchData RequestObject::GetPacketData() {
    request_header[kOffIdentifier] = static_cast<uint8_t>(packet_type);
    packet_data.data.assign(request_header.begin(), request_header.end());
    packet_data.data.insert(packet_data.data.end(), body.begin(), body.end());
    return packet_data;
}

} // namespace tavix::vm
