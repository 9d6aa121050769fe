// Body layouts of the tavix protocol, and the replies built from a command's result.
#include "vm/debug/protocol/TavixBuilder.h"

#include <algorithm>
#include <cstring>

#include "vm/debug/protocol/ResponseObject.h"

namespace tavix::vm {

namespace {

// Copies at most `width` bytes of `text` into a zero-filled field.
void putField(uint8_t* at, size_t width, const std::string& text) {
    std::memcpy(at, text.data(), std::min(width, text.size()));
}

void append(std::vector<uint8_t>& body, const std::vector<uint8_t>& bytes) {
    body.insert(body.end(), bytes.begin(), bytes.end());
}

} // namespace

std::vector<uint8_t> TavixBuilder::ContextBody(const ContextWrapper& context) {
    std::vector<uint8_t> body(kContextBodySize);
    putLE64(&body[0], context.pc);
    putLE32(&body[8], static_cast<uint32_t>(context.cc));
    body[12] = context.branch_flag;
    putLE32(&body[16], static_cast<uint32_t>(context.branch_info));
    for (size_t n = 0; n < 16; ++n)
        putLE64(&body[24 + 8 * n], static_cast<uint64_t>(context.gpr[n]));
    return body;
}

std::vector<uint8_t> TavixBuilder::MemoryBody(const std::map<int32_t, MemoryWrapper>& watches) {
    std::vector<uint8_t> body;
    for (const auto& [index, watch] : watches) {
        // The record carries exactly `length` bytes; a short copy is padded with zeros.
        const size_t length = static_cast<size_t>(std::max(watch.length, 0));
        std::vector<uint8_t> record(kMemoryRecordHeaderSize + length);
        putLE32(&record[0], static_cast<uint32_t>(watch.index));
        putLE64(&record[4], watch.address);
        putLE32(&record[12], static_cast<uint32_t>(length));
        std::copy_n(watch.data.begin(), std::min(length, watch.data.size()), record.begin() + kMemoryRecordHeaderSize);
        append(body, record);
    }
    return body;
}

std::vector<uint8_t> TavixBuilder::SymbolBody(const std::map<std::string, DebugSymbolWrapper>& watches) {
    std::vector<uint8_t> body;
    for (const auto& [name, watch] : watches) {
        // Bytes offset to length - 1 of the value; those not copied read as zeros.
        const int32_t data_length = std::max(watch.length - watch.offset, 0);
        std::vector<uint8_t> record(kSymbolRecordHeaderSize + static_cast<size_t>(data_length));
        record[0] = 0; // changed
        putLE32(&record[1], static_cast<uint32_t>(watch.offset));
        putLE32(&record[5], static_cast<uint32_t>(watch.length));
        putField(&record[9], 16, watch.symbol_data.getName());
        putField(&record[25], 16, watch.program_name);
        putLE32(&record[41], static_cast<uint32_t>(data_length));
        for (int32_t i = 0; i < data_length; ++i) {
            const int64_t from = static_cast<int64_t>(watch.offset) + i;
            if (from >= 0 && from < static_cast<int64_t>(watch.previous_data.size()))
                record[kSymbolRecordHeaderSize + static_cast<size_t>(i)] = watch.previous_data[static_cast<size_t>(from)];
        }
        append(body, record);
    }
    return body;
}

std::vector<uint8_t> TavixBuilder::BreakpointBody(const std::map<uint64_t, std::string>& breakpoints) {
    std::vector<uint8_t> body(8 * breakpoints.size());
    size_t at = 0;
    for (const auto& [address, label] : breakpoints) {
        putLE64(&body[at], address);
        at += 8;
    }
    return body;
}

std::vector<uint8_t> TavixBuilder::LocTblBody(const std::vector<TavixDebugInfo*>& table) {
    std::vector<uint8_t> body;
    body.reserve(kLocTblRowSize * table.size());
    for (const TavixDebugInfo* info : table) {
        if (info == nullptr)
            continue;
        std::vector<uint8_t> row(kLocTblRowSize);
        putField(&row[0], 34, info->GetOpcodeString());
        putField(&row[34], 34, info->GetNameString());
        putField(&row[68], 20, info->GetProgramName());
        putLE32(&row[88], static_cast<uint32_t>(info->GetLineNo()));
        putLE64(&row[92], static_cast<uint64_t>(info->GetLocationCounter()));
        append(body, row);
    }
    return body;
}

std::vector<uint8_t> TavixBuilder::CodePathBody(const std::vector<std::string>& paths) {
    std::string joined;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0)
            joined += ':';
        joined += paths[i];
    }
    return std::vector<uint8_t>(joined.begin(), joined.end());
}

DispatchData TavixBuilder::BuildResponse(const ResponseWrapper& reply) {
    ResponseObject response;
    response.SetType(reply.type);
    response.SetStatus(reply.code);
    response.SetBody(reinterpret_cast<const uint8_t*>(reply.message.data()), static_cast<int32_t>(reply.message.size()));
    return response.GetPacketData();
}

// The reply to a command that failed is always a response, whatever `type` asks:
//   header   type PLAIN_TEXT, status `status` (COMMAND_FAIL or COMMAND_INVALID_OPTION),
//            reserved 0
//   19..37   zeros (no request attached)
//   38..     the bytes of `text`, no terminating zero (empty text: empty body)
DispatchData TavixBuilder::BuildPlain(PacketType, const std::string& text, StatusCode status) {
    return BuildResponse(ResponseWrapper{ResponseObjectType::PLAIN_TEXT, status, text});
}

} // namespace tavix::vm
