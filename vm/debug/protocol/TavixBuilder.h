/*
 * Turns debugger state and command results into packets in two steps. The static body functions
 * lay out bytes purely from their arguments, so a layout can be exercised without any back end.
 * The overrides without parameters fetch the state from the back-end singletons, pass it through
 * the matching body function and wrap the result as a request or response.
 */
#pragma once
// The packet builder of the tavix protocol. Holds no state.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vm/TavixDebugInfo.h"
#include "vm/debug/backend/DebugContext.h"
#include "vm/debug/backend/DebugMemory.h"
#include "vm/debug/backend/DebugSymbol.h"
#include "vm/debug/protocol/DataBuilder.h"

namespace tavix::vm {

class TavixBuilder final : public DataBuilder {
public:
    TavixBuilder() : DataBuilder(BuilderType::TAVIX) {}

    DispatchData BuildContext() override;
    DispatchData BuildMemory() override;
    DispatchData BuildSymbol() override;
    DispatchData BuildBreakpoint() override;
    DispatchData BuildLocTbl() override;
    DispatchData BuildCodePath() override;
    DispatchData BuildResponse(const ResponseWrapper& reply) override;
    DispatchData BuildPlain(PacketType type, const std::string& text,
                            StatusCode status = StatusCode::COMMAND_FAIL) override;

    // Body layouts.
    static constexpr size_t kContextBodySize = 152;
    // Index 4, address 8 and length 4 bytes; the watched bytes follow.
    static constexpr size_t kMemoryRecordHeaderSize = 16;
    // Changed flag 1, offset 4, length 4, two names of 16 each, data length 4.
    static constexpr size_t kSymbolRecordHeaderSize = 45;
    static constexpr size_t kLocTblRowSize = 100;
    static std::vector<uint8_t> ContextBody(const ContextWrapper& context);
    static std::vector<uint8_t> MemoryBody(const std::map<int32_t, MemoryWrapper>& watches);
    static std::vector<uint8_t> SymbolBody(const std::map<std::string, DebugSymbolWrapper>& watches);
    static std::vector<uint8_t> BreakpointBody(const std::map<uint64_t, std::string>& breakpoints);
    static std::vector<uint8_t> LocTblBody(const std::vector<TavixDebugInfo*>& table);
    static std::vector<uint8_t> CodePathBody(const std::vector<std::string>& paths);
};

} // namespace tavix::vm
