/*
 * Builds the requests a debugger sends and turns received blocks back into typed records and
 * printable text. frameRequest() lays out header and body and leaves padding and block count to
 * frameBlocks(). In the other direction decodePacket() splits off the header, the decoders for
 * tables and records check the body's size before reading it, and describe() picks the decoder
 * from identifier, status and type. The functions share no changing state, and numbers travel with
 * the lowest byte first.
 */
#include "DebugWire.h"

#include <cstdio>
#include <cstring>

namespace tavix::dbg {

namespace {

// Put together byte by byte, so neither the host's byte order nor the alignment of the address
// matters. The casts come before the shifts because a byte would otherwise be promoted to signed
// int, where a shift by 24 can reach the sign bit.
uint32_t le32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
uint64_t le64(const uint8_t* at) { return static_cast<uint64_t>(le32(at)) | static_cast<uint64_t>(le32(at + 4)) << 32; }
// The value 258 (0x102) is stored as 02 01 00 00.
void putLe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A fixed-width text field: up to its first zero byte.
std::string field(const uint8_t* at, std::size_t width) {
    // A text that fills the field has no zero byte, so the width must end the scan too.
    std::size_t n = 0;
    while (n < width && at[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
}

// Both values are needed because requests and responses number their types separately: type 1 is
// PLAIN_TEXT in a request but R_CONTEXT in a response.
bool isState(const Packet& p, uint8_t identifier, uint8_t type) { return p.identifier == identifier && p.type == type; }

} // namespace

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two digits and the terminating zero that snprintf() writes.
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::vector<uint8_t> frameBlocks(std::vector<uint8_t> packet) {
    // The result is at least one block, and a size that is an exact multiple gains a block of
    // zeros: 1023 bytes give 1 block, 1024 give 2.
    const std::size_t blocks = packet.size() / kBlockSize + 1;
    packet.resize(blocks * kBlockSize, 0);
    // Written after the resize, so bytes 5-8 exist even when the packet came in shorter than that.
    putLe32(packet.data() + 5, static_cast<uint32_t>(blocks));
    return packet;
}

std::vector<uint8_t> frameRequest(const std::string& text, RequestType type) {
    std::vector<uint8_t> packet(kHeaderSize, 0);
    packet[0] = REQUEST;
    packet[9] = type;
    // The length counts the terminating zero: "abc" is sent with length 4, making 23 bytes before
    // the padding.
    putLe32(packet.data() + 11, static_cast<uint32_t>(text.size() + 1));
    packet.insert(packet.end(), text.begin(), text.end());
    packet.push_back(0);
    return frameBlocks(std::move(packet));
}

std::optional<Packet> decodePacket(const std::vector<uint8_t>& blocks) {
    if (blocks.size() < kHeaderSize) return std::nullopt;
    const uint8_t* h = blocks.data();
    Packet p;
    p.identifier = h[0];
    // Taken as it stands; it is not compared with the number of blocks passed in.
    p.totalChunk = static_cast<int32_t>(le32(h + 5));
    p.type = h[9];
    p.reserved = le32(h + 15);
    std::size_t bodyAt = kHeaderSize;
    // A response has its length one byte earlier than a request, at 10 instead of 11, which leaves
    // byte 14 for the status. Its body starts at 38, behind the 19 bytes for the request it
    // answers.
    if (p.identifier == RESPONSE) {
        p.contentLength = static_cast<int32_t>(le32(h + 10));
        p.status = h[14];
        bodyAt = kResponseBodyAt;
    } else {
        p.contentLength = static_cast<int32_t>(le32(h + 11));
    }
    // A zero or negative length leaves the body empty. The size test also keeps the subtraction
    // below from wrapping around.
    if (p.contentLength > 0 && blocks.size() > bodyAt) {
        // A response that announces 2000 bytes but came in one block keeps 1024 - 38 = 986 of
        // them, while contentLength still says 2000.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(p.contentLength), blocks.size() - bodyAt);
        p.body.assign(blocks.begin() + static_cast<std::ptrdiff_t>(bodyAt),
                      blocks.begin() + static_cast<std::ptrdiff_t>(bodyAt + n));
    }
    return p;
}

// Splits at colons and keeps empty parts: "a:b" gives two paths, "a:" gives "a" and an empty one,
// and an empty text gives one empty path.
std::vector<std::string> decodeCodePath(const Packet& packet) {
    std::vector<std::string> paths;
    const std::string text = packet.text();
    std::size_t start = 0;
    for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', start)) {
        paths.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    paths.push_back(text.substr(start));
    return paths;
}

std::optional<std::vector<LocationRow>> decodeLocationTable(const Packet& packet) {
    // One row is 34 + 34 + 20 bytes of text, a 4-byte line and an 8-byte lc. An empty body is a
    // valid table without rows.
    constexpr std::size_t kRow = 100;
    if (packet.body.size() % kRow != 0) return std::nullopt;
    std::vector<LocationRow> rows;
    for (std::size_t at = 0; at < packet.body.size(); at += kRow) {
        const uint8_t* r = packet.body.data() + at;
        // The values follow the declaration order of LocationRow, so reordering its members would
        // change what each receives.
        rows.push_back({field(r, 34), field(r + 34, 34), field(r + 68, 20), static_cast<int32_t>(le32(r + 88)),
                        static_cast<int64_t>(le64(r + 92))});
    }
    return rows;
}

std::optional<std::vector<uint64_t>> decodeBreakpoints(const Packet& packet) {
    // The header's reserved field holds the number of addresses, so a body of 24 bytes is accepted
    // only with reserved equal to 3.
    if (packet.body.size() % 8 != 0 || packet.body.size() / 8 != packet.reserved) return std::nullopt;
    std::vector<uint64_t> addresses;
    for (std::size_t at = 0; at < packet.body.size(); at += 8) addresses.push_back(le64(packet.body.data() + at));
    return addresses;
}

std::optional<Context> decodeContext(const Packet& packet) {
    // 24 bytes come before the registers, then 16 registers of 8 bytes: 24 + 128 = 152. Bytes
    // 13-15 and 20-23 are not read.
    if (packet.body.size() != 152) return std::nullopt;
    const uint8_t* b = packet.body.data();
    Context c;
    c.pc = le64(b);
    c.cc = static_cast<int32_t>(le32(b + 8));
    c.branchFlag = b[12];
    c.branchInfo = static_cast<int32_t>(le32(b + 16));
    for (int n = 0; n < 16; ++n) c.gpr[n] = static_cast<int64_t>(le64(b + 24 + 8 * n));
    return c;
}

std::optional<std::vector<MemoryRecord>> decodeMemory(const Packet& packet) {
    std::vector<MemoryRecord> records;
    const std::vector<uint8_t>& b = packet.body;
    std::size_t at = 0;
    while (at < b.size()) {
        // The fixed part of a record is a 4-byte index, an 8-byte address and a 4-byte data
        // length.
        if (b.size() - at < 16) return std::nullopt;
        MemoryRecord r;
        r.index = static_cast<int32_t>(le32(&b[at]));
        r.address = le64(&b[at + 4]);
        const int32_t length = static_cast<int32_t>(le32(&b[at + 12]));
        at += 16;
        // The sign is tested first, since a negative length converted to size_t would become a
        // huge number. Comparing with the bytes left, rather than adding to at, avoids an
        // overflow.
        if (length < 0 || b.size() - at < static_cast<std::size_t>(length)) return std::nullopt;
        r.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += static_cast<std::size_t>(length);
        records.push_back(std::move(r));
    }
    // A body cut exactly between two records passes the checks above; the count in reserved
    // reveals it.
    if (records.size() != packet.reserved) return std::nullopt;
    return records;
}

std::optional<std::vector<SymbolRecord>> decodeSymbols(const Packet& packet) {
    std::vector<SymbolRecord> records;
    const std::vector<uint8_t>& b = packet.body;
    std::size_t at = 0;
    while (at < b.size()) {
        // The fixed part is 1 + 4 + 4 + 16 + 16 + 4 = 45 bytes. The last four give the size of the
        // data that follows and are separate from r.length, which is stored but not used for
        // reading.
        if (b.size() - at < 45) return std::nullopt;
        SymbolRecord r;
        r.changed = b[at];
        r.offset = static_cast<int32_t>(le32(&b[at + 1]));
        r.length = static_cast<int32_t>(le32(&b[at + 5]));
        r.symbol = field(&b[at + 9], 16);
        r.program = field(&b[at + 25], 16);
        const int32_t length = static_cast<int32_t>(le32(&b[at + 41]));
        at += 45;
        if (length < 0 || b.size() - at < static_cast<std::size_t>(length)) return std::nullopt;
        r.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += static_cast<std::size_t>(length);
        records.push_back(std::move(r));
    }
    if (records.size() != packet.reserved) return std::nullopt;
    return records;
}

// The value indexes the table, so the names must keep the order of the Status enum. The bound
// covers bytes off the wire that match no entry.
const char* statusName(uint8_t status) {
    static const char* const names[] = {"NONE", "INVALID_PACKET", "REQUEST_SUCCESS", "COMMAND_SUCCESS",
                                        "COMMAND_FAIL", "COMMAND_NOT_FOUND", "COMMAND_INVALID_OPTION"};
    return status < std::size(names) ? names[status] : "UNKNOWN";
}

const char* responseTypeName(uint8_t type) {
    static const char* const names[] = {"NONE", "CONTEXT", "MEMORY", "SYMBOL", "PLAIN_TEXT", "RUN_STEP"};
    return type < std::size(names) ? names[type] : "UNKNOWN";
}

// The first matching case wins. Context, memory and symbol data are decoded only when the status
// is NONE; with another status the same types fall through to the general reply line. A body that
// fails its decoder's checks is printed as malformed instead of being shown in part.
std::string describe(const Packet& p) {
    char line[160];
    std::string out;
    if (isState(p, REQUEST, PLAIN_TEXT)) return "code path: " + p.text() + "\n";
    if (isState(p, REQUEST, COMMON)) {
        const auto rows = decodeLocationTable(p);
        if (!rows) return "location table: malformed\n";
        out = "location table: " + std::to_string(rows->size()) + " rows\n";
        for (const LocationRow& r : *rows) {
            std::snprintf(line, sizeof line, "  %lld %s:%d %s %s\n", static_cast<long long>(r.lc), r.program.c_str(),
                          r.line, r.name.c_str(), r.opcode.c_str());
            out += line;
        }
        return out;
    }
    if (isState(p, REQUEST, BREAKPOINT)) {
        const auto list = decodeBreakpoints(p);
        if (!list) return "breakpoints: malformed\n";
        out = "breakpoints:";
        if (list->empty()) out += " none";
        for (uint64_t a : *list) out += " " + std::to_string(a);
        return out + "\n";
    }
    if (p.isResponse() && p.status == NONE && p.type == R_CONTEXT) {
        const auto c = decodeContext(p);
        if (!c) return "context: malformed\n";
        std::snprintf(line, sizeof line, "context: pc=%llu cc=%d\n", static_cast<unsigned long long>(c->pc), c->cc);
        out = line;
        for (int n = 0; n < 16; ++n) {
            // Four registers to a line: r0, r4, r8 and r12 begin one with a wider indent, and r3,
            // r7, r11 and r15 end it.
            std::snprintf(line, sizeof line, "%sr%-2d=%016llx%s", n % 4 == 0 ? "  " : " ", n,
                          static_cast<unsigned long long>(c->gpr[n]), n % 4 == 3 ? "\n" : "");
            out += line;
        }
        return out;
    }
    if (p.isResponse() && p.status == NONE && p.type == R_MEMORY) {
        const auto records = decodeMemory(p);
        if (!records) return "memory: malformed\n";
        out = "memory: " + std::to_string(records->size()) + " watches\n";
        for (const MemoryRecord& r : *records) {
            std::snprintf(line, sizeof line, "  #%d %llu:%zu ", r.index, static_cast<unsigned long long>(r.address),
                          r.data.size());
            // The digits are appended to the string and not formatted into line, because the data
            // may be far longer than its 160 bytes.
            out += line + hex(r.data) + "\n";
        }
        return out;
    }
    if (p.isResponse() && p.status == NONE && p.type == R_SYMBOL) {
        const auto records = decodeSymbols(p);
        if (!records) return "symbols: malformed\n";
        out = "symbols: " + std::to_string(records->size()) + " watches\n";
        for (const SymbolRecord& r : *records) {
            std::snprintf(line, sizeof line, "  %s:%s %d:%d ", r.program.c_str(), r.symbol.c_str(), r.offset, r.length);
            out += line + hex(r.data) + "\n";
        }
        return out;
    }
    if (p.isResponse()) {
        out = std::string("reply: ") + statusName(p.status) + " " + responseTypeName(p.type);
        if (!p.body.empty()) out += " " + p.text();
        return out + "\n";
    }
    // Reached by requests of type COMMAND or RUN_STEP, by unknown request types and by identifiers
    // that are neither request nor response.
    std::snprintf(line, sizeof line, "packet: identifier=%u type=%u length=%d\n", p.identifier, p.type,
                  p.contentLength);
    return line;
}

} // namespace tavix::dbg
