#pragma once
// Common base of the two packet objects.
#include <array>
#include <cstdint>
#include <vector>

#include "vm/debug/protocol/DebugPacketTypes.h"

namespace tavix::vm {

using DebugHeader = std::array<uint8_t, kDebugHeaderSize>;

class TavixGeneralProtocol {
public:
    explicit TavixGeneralProtocol(PacketIdentifier type) : packet_type(type) {}

    virtual DebugHeader GetHeader() const = 0;
    // A copy of the body with one zero byte appended.
    virtual std::vector<uint8_t> GetBody() const = 0;
    virtual void SetHeader(const uint8_t* bytes) = 0;               // 19 bytes
    virtual void SetBody(const uint8_t* bytes, int32_t n) = 0;      // content_length = n
    virtual void AppendBody(const uint8_t* bytes, int32_t n) = 0;   // content_length += n
    virtual void SetReserved(const uint8_t* bytes) = 0;             // 4 bytes
    virtual std::array<uint8_t, 4> GetReserved() const = 0;
    virtual bool ParsePacket() = 0;

    PacketIdentifier GetPacketType() const { return packet_type; }

protected:
    ~TavixGeneralProtocol() = default;
    PacketIdentifier packet_type;
};

} // namespace tavix::vm
