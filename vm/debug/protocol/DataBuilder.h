#pragma once
// Turns the stopped program's state into packets.
#include <string>

#include "vm/debug/protocol/DebugPacketTypes.h"

namespace tavix::vm {

// A reply to build.
struct ResponseWrapper {
    ResponseObjectType type = ResponseObjectType::NONE;
    StatusCode code = StatusCode::NONE;
    std::string message;
};

class DataBuilder {
public:
    explicit DataBuilder(BuilderType type) : builder_type(type) {}
    virtual ~DataBuilder() = default;

    virtual DispatchData BuildContext() = 0;
    virtual DispatchData BuildMemory() = 0;
    virtual DispatchData BuildSymbol() = 0;
    virtual DispatchData BuildBreakpoint() = 0;
    virtual DispatchData BuildLocTbl() = 0;
    virtual DispatchData BuildCodePath() = 0;
    virtual DispatchData BuildResponse(const ResponseWrapper& reply) = 0;
    // The reply to a command that failed: a response of type PLAIN_TEXT with
    // the command's status and its message as body.
    virtual DispatchData BuildPlain(PacketType type, const std::string& text,
                                    StatusCode status = StatusCode::COMMAND_FAIL) = 0;

    BuilderType GetBuilderType() const { return builder_type; }

private:
    BuilderType builder_type;
};

} // namespace tavix::vm
