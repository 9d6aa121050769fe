#pragma once
// The debug protocol's wire constants: block framing, the two 19-byte headers,
// the enumerations that fill them, and little-endian field access.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::vm {

constexpr size_t kDebugBlockSize = 1024;
constexpr size_t kDebugHeaderSize = 19;
// A response carries the header of the request it answers after its own.
constexpr size_t kDebugResponseBodyOffset = 2 * kDebugHeaderSize;
// Largest packet a debugger may send, in blocks; a command text is short.
constexpr int32_t kDebugMaxReceiveBlocks = 64;

// Blocks that carry a packet of `length` bytes: floor(length / 1024) + 1.
constexpr int32_t debugBlockCount(size_t length) { return static_cast<int32_t>(length / kDebugBlockSize) + 1; }

// Field offsets shared by both headers.
constexpr size_t kOffIdentifier = 0;
constexpr size_t kOffCurrentChunk = 1;
constexpr size_t kOffTotalChunk = 5;
constexpr size_t kOffType = 9;
constexpr size_t kOffReserved = 15;
// Request header.
constexpr size_t kOffRequestCommandType = 10;
constexpr size_t kOffRequestContentLength = 11;
// Response header.
constexpr size_t kOffResponseContentLength = 10;
constexpr size_t kOffResponseStatus = 14;

// Byte 0 of every packet.
enum class PacketIdentifier : uint8_t { REQUEST = 0, RESPONSE = 1, NONE = 2 };

// Byte 9 of a request.
enum class RequestType : uint8_t { COMMAND = 0, PLAIN_TEXT = 1, COMMON = 2, BREAKPOINT = 3, RUN_STEP = 4 };

// Byte 9 of a response.
enum class ResponseObjectType : uint8_t { NONE = 0, CONTEXT = 1, MEMORY = 2, SYMBOL = 3, PLAIN_TEXT = 4, RUN_STEP = 5 };

// Byte 14 of a response.
enum class StatusCode : uint8_t {
    NONE = 0,
    INVALID_PACKET = 1,
    REQUEST_SUCCESS = 2,
    COMMAND_SUCCESS = 3,
    COMMAND_FAIL = 4,
    COMMAND_NOT_FOUND = 5,
    COMMAND_INVALID_OPTION = 6,
};

// Argument of the plain-packet builder; numbered apart from PacketIdentifier.
enum class PacketType : uint8_t { NONE = 0, REQUEST = 1, RESPONSE = 2 };

enum class CommsType : uint8_t { PIPE = 0, SOCKET = 1, STDIO = 2 };
enum class ParserType : uint8_t { GDB = 0, TAVIX = 1, GDB_MI = 2 };
using BuilderType = ParserType;

// One whole packet to send; total_chunk is filled in by the transport.
struct DispatchData {
    std::vector<uint8_t> data;
    int32_t len() const { return static_cast<int32_t>(data.size()); }
};

inline void putLE32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putLE64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t getLE32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | at[i];
    return v;
}
inline uint64_t getLE64(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
    return v;
}

} // namespace tavix::vm
