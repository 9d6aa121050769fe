#pragma once
// A transport to one debugger.
#include <cstdint>
#include <optional>
#include <vector>

#include "vm/debug/protocol/DebugPacketTypes.h"

namespace tavix::vm {

class CommsInterface {
public:
    explicit CommsInterface(CommsType type) : comms_type(type) {}

    // Connects one debugger (waiting while peers without the access token are
    // dropped); false when no connection can be taken.
    virtual bool Init() = 0;
    // One whole packet (all its blocks), or nothing when the peer is gone,
    // receiving failed or the framing is not acceptable.
    virtual std::optional<std::vector<uint8_t>> Read() = 0;
    // Sends a packet of `length` bytes, writing its total_chunk first.
    virtual bool Write(uint8_t* bytes, int32_t length) = 0;

    bool IsInit() const { return init_flag; }
    CommsType GetCommsType() const { return comms_type; }

protected:
    ~CommsInterface() = default;
    bool init_flag = false;
    CommsType comms_type;
};

} // namespace tavix::vm
