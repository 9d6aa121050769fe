#pragma once
// A response packet: 19-byte header, the header of the request answered (or
// zeros), then the body from byte 38.
#include <memory>

#include "vm/debug/protocol/RequestObject.h"

namespace tavix::vm {

class ResponseObject final : public TavixGeneralProtocol {
public:
    ResponseObject();
    explicit ResponseObject(std::vector<uint8_t> raw);
    explicit ResponseObject(const RequestObject& request);

    void SetType(ResponseObjectType type);
    void SetStatus(StatusCode code);
    StatusCode GetStatus() const;
    bool IsFailure() const { return GetStatus() != StatusCode::COMMAND_SUCCESS; }
    const RequestObject* GetRequest() const { return request_object.get(); }

    DebugHeader GetHeader() const override;
    std::vector<uint8_t> GetBody() const override;
    void SetHeader(const uint8_t* bytes) override;
    void SetBody(const uint8_t* bytes, int32_t n) override;
    void AppendBody(const uint8_t* bytes, int32_t n) override;
    void SetReserved(const uint8_t* bytes) override;
    std::array<uint8_t, 4> GetReserved() const override;
    bool ParsePacket() override;

    DispatchData GetPacketData();

private:
    std::vector<uint8_t> body;
    std::vector<uint8_t> raw_data;
    DispatchData packet_data;
    StatusCode status_code = StatusCode::NONE;
    DebugHeader response_header{};
    std::unique_ptr<RequestObject> request_object;
};

} // namespace tavix::vm
