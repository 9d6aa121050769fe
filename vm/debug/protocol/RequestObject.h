#pragma once
// A request packet: 19-byte header, then the body.
#include "vm/debug/protocol/TavixGeneralProtocol.h"

namespace tavix::vm {

class RequestObject final : public TavixGeneralProtocol {
public:
    RequestObject();
    // Keeps received bytes for ParsePacket.
    explicit RequestObject(std::vector<uint8_t> raw);
    explicit RequestObject(RequestType type);

    void SetRequestType(RequestType type);
    RequestType GetRequestType() const;

    DebugHeader GetHeader() const override;
    std::vector<uint8_t> GetBody() const override;
    void SetHeader(const uint8_t* bytes) override;
    void SetBody(const uint8_t* bytes, int32_t n) override;
    void AppendBody(const uint8_t* bytes, int32_t n) override;
    void SetReserved(const uint8_t* bytes) override;
    std::array<uint8_t, 4> GetReserved() const override;
    // Header from the raw bytes; the body is taken only from bytes actually held.
    bool ParsePacket() override;

    // The whole packet: header (byte 0 set to REQUEST) and body.
    DispatchData GetPacketData();

private:
    DebugHeader request_header{};
    DispatchData packet_data;
    std::vector<uint8_t> body;
    std::vector<uint8_t> raw_data;
};

} // namespace tavix::vm
