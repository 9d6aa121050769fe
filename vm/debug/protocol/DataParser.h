#pragma once
// Tells received packets apart.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vm/debug/protocol/DebugPacketTypes.h"

namespace tavix::vm {

// A classified packet; points into the caller's received bytes.
struct InternalDataWrapper {
    PacketIdentifier identifier = PacketIdentifier::NONE;
    const uint8_t* header = nullptr; // start of the packet
    const uint8_t* body = nullptr;   // byte 19, none for NONE
    size_t body_size = 0;            // received bytes from byte 19 on

    // The body up to its first zero byte or the end of the received bytes.
    std::string CommandText() const;
};

class DataParser {
public:
    explicit DataParser(ParserType type) : parser_type(type) {}
    virtual InternalDataWrapper ParseData(const uint8_t* bytes, size_t size) const = 0;
    virtual bool Validate(const uint8_t* bytes, size_t size) const = 0;
    ParserType GetParserType() const { return parser_type; }

protected:
    ~DataParser() = default;
    ParserType parser_type;
};

class TavixParser final : public DataParser {
public:
    TavixParser() : DataParser(ParserType::TAVIX) {}
    InternalDataWrapper ParseData(const uint8_t* bytes, size_t size) const override;
    bool Validate(const uint8_t* bytes, size_t size) const override;
};

} // namespace tavix::vm
