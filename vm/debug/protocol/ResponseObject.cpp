#include "vm/debug/protocol/ResponseObject.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace tavix::vm {

ResponseObject::ResponseObject() : TavixGeneralProtocol(PacketIdentifier::RESPONSE) {}

ResponseObject::ResponseObject(std::vector<uint8_t> raw) : ResponseObject() { raw_data = std::move(raw); }

ResponseObject::ResponseObject(const RequestObject& request) : ResponseObject() {
    request_object = std::make_unique<RequestObject>(request);
}

void ResponseObject::SetType(ResponseObjectType type) { response_header[kOffType] = static_cast<uint8_t>(type); }

void ResponseObject::SetStatus(StatusCode code) {
    status_code = code;
    response_header[kOffResponseStatus] = static_cast<uint8_t>(code);
}

StatusCode ResponseObject::GetStatus() const { return static_cast<StatusCode>(response_header[kOffResponseStatus]); }

DebugHeader ResponseObject::GetHeader() const { return response_header; }

std::vector<uint8_t> ResponseObject::GetBody() const {
    std::vector<uint8_t> copy = body;
    copy.push_back(0);
    return copy;
}

void ResponseObject::SetHeader(const uint8_t* bytes) { std::memcpy(response_header.data(), bytes, kDebugHeaderSize); }

void ResponseObject::SetBody(const uint8_t* bytes, int32_t n) {
    body.assign(bytes, bytes + std::max(n, 0));
    putLE32(&response_header[kOffResponseContentLength], static_cast<uint32_t>(body.size()));
}

void ResponseObject::AppendBody(const uint8_t* bytes, int32_t n) {
    body.insert(body.end(), bytes, bytes + std::max(n, 0));
    putLE32(&response_header[kOffResponseContentLength], static_cast<uint32_t>(body.size()));
}

void ResponseObject::SetReserved(const uint8_t* bytes) { std::memcpy(&response_header[kOffReserved], bytes, 4); }

std::array<uint8_t, 4> ResponseObject::GetReserved() const {
    std::array<uint8_t, 4> reserved{};
    std::memcpy(reserved.data(), &response_header[kOffReserved], 4);
    return reserved;
}

bool ResponseObject::ParsePacket() {
    if (raw_data.size() < kDebugHeaderSize) {
        std::cout << "parse failed" << std::endl;
        return false;
    }
    std::memcpy(response_header.data(), raw_data.data(), kDebugHeaderSize);
    status_code = static_cast<StatusCode>(response_header[kOffResponseStatus]);
    // The answered request's header; bytes not received read as zeros.
    DebugHeader request_header{};
    const size_t request_bytes = std::min(raw_data.size(), kDebugResponseBodyOffset) - kDebugHeaderSize;
    std::memcpy(request_header.data(), raw_data.data() + kDebugHeaderSize, request_bytes);
    request_object = std::make_unique<RequestObject>();
    request_object->SetHeader(request_header.data());
    if (raw_data[kOffIdentifier] != static_cast<uint8_t>(packet_type)) {
        std::cout << "parse failed" << std::endl;
        return false;
    }

    const int64_t held = static_cast<int64_t>(raw_data.size()) - static_cast<int64_t>(kDebugResponseBodyOffset);
    const int64_t claimed = static_cast<int32_t>(getLE32(&response_header[kOffResponseContentLength]));
    body.clear();
    if (held > 0) {
        const auto first = raw_data.begin() + kDebugResponseBodyOffset;
        body.assign(first, first + std::clamp<int64_t>(claimed, 0, held));
    }
    return true;
}

DispatchData ResponseObject::GetPacketData() {
    response_header[kOffIdentifier] = static_cast<uint8_t>(packet_type);
    DebugHeader request_header{};
    if (request_object)
        request_header = request_object->GetHeader();
    packet_data.data.assign(response_header.begin(), response_header.end());
    packet_data.data.insert(packet_data.data.end(), request_header.begin(), request_header.end());
    packet_data.data.insert(packet_data.data.end(), body.begin(), body.end());
    return packet_data;
}

} // namespace tavix::vm
