#pragma once
// Static facade of the debug protocol: the transport, builders, the parser
// and the send queue.
#include <memory>
#include <vector>

#include "vm/debug/protocol/CommsInterface.h"
#include "vm/debug/protocol/DataParser.h"

namespace tavix::vm {

class DataBuilder;

class ProtocolManager {
public:
    ProtocolManager() = delete;

    static CommsInterface* CreateComms();
    static std::unique_ptr<DataBuilder> CreateBuilder();
    static InternalDataWrapper ParseData(const std::vector<uint8_t>& bytes);

    static void AddData(DispatchData packet);
    static bool Dispatch(DispatchData packet);
    static bool DispatchAll();

    static void SetCommsType(CommsType type) { debugger_comms_type = type; }
    static CommsType GetCommsType() { return debugger_comms_type; }
    static void SetBuilderType(BuilderType type) { debugger_builder_type = type; }
    static BuilderType GetBuilderType() { return debugger_builder_type; }
    // Tests: route traffic through another transport.
    static void SetCommsModule(CommsInterface* module) { debugger_comms_module = module; }

private:
    static inline CommsType debugger_comms_type = CommsType::SOCKET;
    static inline BuilderType debugger_builder_type = BuilderType::TAVIX;
    static inline ParserType debugger_parser_type = ParserType::TAVIX;
    static inline CommsInterface* debugger_comms_module = nullptr;
    static inline std::vector<DispatchData> comm_data;
};

} // namespace tavix::vm
