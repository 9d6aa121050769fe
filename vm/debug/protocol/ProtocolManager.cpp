#include "vm/debug/protocol/ProtocolManager.h"

#include "vm/debug/protocol/TCPStream.h"
#include "vm/debug/protocol/TavixBuilder.h"

namespace tavix::vm {

CommsInterface* ProtocolManager::CreateComms() {
    if (debugger_comms_type != CommsType::SOCKET)
        return nullptr;
    if (debugger_comms_module == nullptr)
        debugger_comms_module = TCPStream::GetInstance();
    return debugger_comms_module;
}

std::unique_ptr<DataBuilder> ProtocolManager::CreateBuilder() {
    if (debugger_builder_type != BuilderType::TAVIX)
        return nullptr;
    return std::make_unique<TavixBuilder>();
}

InternalDataWrapper ProtocolManager::ParseData(const std::vector<uint8_t>& bytes) {
    if (debugger_parser_type != ParserType::TAVIX)
        return {};
    return TavixParser().ParseData(bytes.data(), bytes.size());
}

void ProtocolManager::AddData(DispatchData packet) { comm_data.push_back(std::move(packet)); }

bool ProtocolManager::Dispatch(DispatchData packet) {
    CommsInterface* comms = CreateComms();
    return comms != nullptr && comms->Write(packet.data.data(), packet.len());
}

bool ProtocolManager::DispatchAll() {
    // The queue is empty afterwards whether or not every packet went out.
    std::vector<DispatchData> queued;
    queued.swap(comm_data);
    for (DispatchData& packet : queued)
        if (!Dispatch(std::move(packet)))
            return false;
    return true;
}

} // namespace tavix::vm
