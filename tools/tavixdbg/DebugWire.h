#pragma once
// The debug server's wire format as a debugger sees it: packets travel in
// 1024-byte blocks, the first block's bytes 5-8 give the number of blocks.
// A request is a 19-byte header and its body; a response is a 19-byte
// header, 19 bytes for the request it answers, then its body.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::dbg {

constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kHeaderSize = 19;
constexpr std::size_t kResponseBodyAt = 2 * kHeaderSize;
// More blocks than this in one packet is taken as a broken stream.
constexpr int32_t kMaxBlocks = 1 << 16;

enum Identifier : uint8_t { REQUEST = 0, RESPONSE = 1 };
// Byte 9 of a request.
enum RequestType : uint8_t { COMMAND = 0, PLAIN_TEXT = 1, COMMON = 2, BREAKPOINT = 3, RUN_STEP = 4 };
// Byte 9 of a response.
enum ResponseType : uint8_t {
    R_NONE = 0, R_CONTEXT = 1, R_MEMORY = 2, R_SYMBOL = 3, R_PLAIN_TEXT = 4, R_RUN_STEP = 5
};
// Byte 14 of a response.
enum Status : uint8_t {
    NONE = 0, INVALID_PACKET = 1, REQUEST_SUCCESS = 2, COMMAND_SUCCESS = 3, COMMAND_FAIL = 4,
    COMMAND_NOT_FOUND = 5, COMMAND_INVALID_OPTION = 6
};

struct Packet {
    uint8_t identifier = 0;
    uint8_t type = 0;
    int32_t totalChunk = 0;
    int32_t contentLength = 0;
    uint8_t status = 0; // responses only
    uint32_t reserved = 0;
    std::vector<uint8_t> body; // content_length bytes, cut to what was received

    bool isRequest() const { return identifier == REQUEST; }
    bool isResponse() const { return identifier == RESPONSE; }
    std::string text() const { return std::string(body.begin(), body.end()); }
};

// One statement of the location table.
struct LocationRow {
    std::string opcode;
    std::string name;
    std::string program;
    int32_t line = 0;
    int64_t lc = 0;
};

struct Context {
    uint64_t pc = 0;
    int32_t cc = 0;
    uint8_t branchFlag = 0;
    int32_t branchInfo = 0;
    std::array<int64_t, 16> gpr{};
};

struct MemoryRecord {
    int32_t index = 0;
    uint64_t address = 0;
    std::vector<uint8_t> data;
};

struct SymbolRecord {
    uint8_t changed = 0;
    int32_t offset = 0;
    int32_t length = 0; // end of the part shown
    std::string symbol;
    std::string program;
    std::vector<uint8_t> data;
};

// A whole packet, framed in blocks, carrying the text zero-terminated.
std::vector<uint8_t> frameRequest(const std::string& text, RequestType type = COMMAND);
// Pads a packet to whole blocks and writes its total_chunk.
std::vector<uint8_t> frameBlocks(std::vector<uint8_t> packet);
// Decodes received blocks; nothing when they are shorter than a header.
std::optional<Packet> decodePacket(const std::vector<uint8_t>& blocks);

std::vector<std::string> decodeCodePath(const Packet& packet);
std::optional<std::vector<LocationRow>> decodeLocationTable(const Packet& packet);
std::optional<std::vector<uint64_t>> decodeBreakpoints(const Packet& packet);
std::optional<Context> decodeContext(const Packet& packet);
std::optional<std::vector<MemoryRecord>> decodeMemory(const Packet& packet);
std::optional<std::vector<SymbolRecord>> decodeSymbols(const Packet& packet);

const char* statusName(uint8_t status);
const char* responseTypeName(uint8_t type);
// Bytes as lower-case hexadecimal digits, two per byte.
std::string hex(const std::vector<uint8_t>& bytes);
// The packet as the lines tavixdbg prints.
std::string describe(const Packet& packet);

} // namespace tavix::dbg
