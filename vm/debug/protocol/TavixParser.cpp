/*
 * Gives received bytes a typed view without copying them: ParseData points the wrapper into the
 * caller's buffer, which must outlive it, and CommandText copies the text out.
 */
#include <cstring>

#include "vm/debug/protocol/DataParser.h"

namespace tavix::vm {

std::string InternalDataWrapper::CommandText() const {
    if (body == nullptr || body_size == 0)
        return {};
    // Text ends at the first zero byte, which drops the zero padding of a block; a body without
    // one is taken whole, never read past body_size.
    const void* end = std::memchr(body, 0, body_size);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - body) : body_size;
    return std::string(reinterpret_cast<const char*>(body), length);
}

bool TavixParser::Validate(const uint8_t* bytes, size_t size) const {
    return size > 0 && static_cast<int8_t>(bytes[kOffIdentifier]) < 2;
}

InternalDataWrapper TavixParser::ParseData(const uint8_t* bytes, size_t size) const {
    InternalDataWrapper wrapper;
    // Validate lets a negative first byte through; only 0 and 1 name a packet.
    if (!Validate(bytes, size) || bytes[kOffIdentifier] >= 2)
        return wrapper;
    wrapper.identifier = static_cast<PacketIdentifier>(bytes[kOffIdentifier]);
    wrapper.header = bytes;
    if (size >= kDebugHeaderSize) {
        wrapper.body = bytes + kDebugHeaderSize;
        wrapper.body_size = size - kDebugHeaderSize;
    }
    return wrapper;
}

} // namespace tavix::vm
