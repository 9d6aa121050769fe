#include "vm/io_refactoring/IOHandlerFactory.h"

#include <cstring>

#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/VSAMHandler.h"
#include "vm/io_refactoring/wrapper/ACBWrapper.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

std::map<std::string, std::unique_ptr<IOHandler>> IOHandlerFactory::io_handler_map;

uint8_t* IOHandlerFactory::GetBlockPtr(const Memory& memory, uint64_t address) {
    const bool acb = memory.getUInt8Value(address) == ACBWrapper::kBlockId;
    return memory.getCheckedPtr(address, acb ? ACBWrapper::kLength : DCBWrapper::kLength);
}

std::string IOHandlerFactory::GetKey(const uint8_t* block) {
    const char* field = reinterpret_cast<const char*>(block + block::kDDNameOffset);
    return std::string(field, strnlen(field, block::kDDNameLength));
}

IOHandler* IOHandlerFactory::CreateIOHandler(uint8_t* block, Memory* memory, DataArea* dataArea) {
    IOHandler* handler = nullptr;
    if (block[0] == ACBWrapper::kBlockId)
        handler = new VSAMHandler(block, memory, dataArea);
    else
        handler = new NVSAMHandler(block, memory, dataArea);
    return InsertIOHandler(block, handler) ? handler : nullptr;
}

IOHandler* IOHandlerFactory::FindIOHandler(const uint8_t* block) {
    const auto it = io_handler_map.find(GetKey(block));
    if (it != io_handler_map.end()) return it->second.get();
    ioMessage(VM_IO_INVALID_DCB);
    return nullptr;
}

bool IOHandlerFactory::InsertIOHandler(const uint8_t* block, IOHandler* handler) {
    std::unique_ptr<IOHandler> owned(handler);
    return io_handler_map.try_emplace(GetKey(block), std::move(owned)).second;
}

int IOHandlerFactory::EraseIOHandler(const uint8_t* block) { return io_handler_map.erase(GetKey(block)) == 0 ? 4 : 0; }

void IOHandlerFactory::Clear() { io_handler_map.clear(); }

} // namespace tavix::vm
