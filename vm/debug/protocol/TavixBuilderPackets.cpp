// The packets that carry the stopped program's state, read from the back end.
#include <cstdlib>
#include <iostream>

#include "common/files/StepEnd.h"
#include "vm/debug/backend/DebugBreakpoint.h"
#include "vm/debug/protocol/ResponseObject.h"
#include "vm/debug/protocol/TavixBuilder.h"

namespace tavix::vm {

namespace {

// `reserved` carries the record count for bodies made of repeated records and stays 0 for the
// others.
DispatchData requestPacket(RequestType type, const std::vector<uint8_t>& body, uint32_t reserved = 0) {
    RequestObject request(type);
    request.SetBody(body.data(), static_cast<int32_t>(body.size()));
    uint8_t count[4];
    putLE32(count, reserved);
    request.SetReserved(count);
    return request.GetPacketData();
}

DispatchData statePacket(ResponseObjectType type, const std::vector<uint8_t>& body, uint32_t reserved = 0) {
    ResponseObject response;
    response.SetType(type);
    response.SetStatus(StatusCode::NONE);
    response.SetBody(body.data(), static_cast<int32_t>(body.size()));
    uint8_t count[4];
    putLE32(count, reserved);
    response.SetReserved(count);
    return response.GetPacketData();
}

} // namespace

DispatchData TavixBuilder::BuildCodePath() {
    return requestPacket(RequestType::PLAIN_TEXT, CodePathBody(DebugContext::GetInstance()->GetAsmiPath()));
}

DispatchData TavixBuilder::BuildLocTbl() {
    // A table holding only null entries is not empty: it passes this check, and LocTblBody skips
    // the nulls, giving an empty body.
    const std::vector<TavixDebugInfo*> table = DebugContext::GetInstance()->GetLocTbl();
    if (table.empty()) {
        std::cout << "Please to generate asmo file included debugging information. Run the tavix or tavixc with -g option"
                  << std::endl;
        endStepByFailure();
    }
    return requestPacket(RequestType::COMMON, LocTblBody(table));
}

DispatchData TavixBuilder::BuildBreakpoint() {
    const std::map<uint64_t, std::string> breakpoints = DebugBreakpoint::GetInstance()->GetBreakpointList();
    // Count and body come from the same local map, so they agree: 3 breakpoints give 24 body bytes
    // and a reserved value of 3. The labels are not sent.
    return requestPacket(RequestType::BREAKPOINT, BreakpointBody(breakpoints), static_cast<uint32_t>(breakpoints.size()));
}

DispatchData TavixBuilder::BuildContext() {
    return statePacket(ResponseObjectType::CONTEXT, ContextBody(DebugContext::GetInstance()->GetContext()));
}

DispatchData TavixBuilder::BuildMemory() {
    const std::map<int32_t, MemoryWrapper> watches = DebugMemory::GetInstance()->GetWatchMemory();
    // Records vary in size, so the count cannot be derived from the body size alone: watches of 8
    // and 4 bytes give 24 + 20 = 44 bytes with a reserved value of 2.
    return statePacket(ResponseObjectType::MEMORY, MemoryBody(watches), static_cast<uint32_t>(watches.size()));
}

DispatchData TavixBuilder::BuildSymbol() {
    const std::map<std::string, DebugSymbolWrapper> watches = DebugSymbol::GetInstance()->GetSymbol();
    // A symbol of length 10 watched from offset 4 takes 45 + 6 = 51 bytes; one whose offset
    // reaches its length still counts, as a bare 45-byte record.
    return statePacket(ResponseObjectType::SYMBOL, SymbolBody(watches), static_cast<uint32_t>(watches.size()));
}

} // namespace tavix::vm
