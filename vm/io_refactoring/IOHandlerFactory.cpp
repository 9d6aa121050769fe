/*
 * Finds the handler of a control block through its DD-name field, packed into one 64-bit word, so
 * blocks with equal names share one handler. Creation runs through insertion, which takes
 * ownership even when it refuses. Registering, removing and clearing each advance the generation,
 * which tells a caller that a handler pointer it kept may be stale.
 */
#include "vm/io_refactoring/IOHandlerFactory.h"

#include <algorithm>
#include <cstring>

#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/VSAMHandler.h"
#include "vm/io_refactoring/wrapper/ACBWrapper.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

std::vector<IOHandlerFactory::Entry> IOHandlerFactory::io_handlers;
uint64_t IOHandlerFactory::generation = 0;

std::vector<IOHandlerFactory::Entry>::iterator IOHandlerFactory::Lookup(uint64_t key) {
    return std::find_if(io_handlers.begin(), io_handlers.end(), [key](const Entry& e) { return e.key == key; });
}

uint8_t* IOHandlerFactory::GetBlockPtr(const Memory& memory, uint64_t address) {
    // The first byte decides how many bytes to check, so it is read through Memory before the
    // block as a whole is checked.
    const bool acb = memory.getUInt8Value(address) == ACBWrapper::kBlockId;
    return memory.getCheckedPtr(address, acb ? ACBWrapper::kLength : DCBWrapper::kLength);
}

std::string IOHandlerFactory::GetKey(const uint8_t* block) {
    const char* field = reinterpret_cast<const char*>(block + block::kDDNameOffset);
    // A name of the full 8 bytes has no NUL behind it, so the search for one is bounded.
    return std::string(field, strnlen(field, block::kDDNameLength));
}

uint64_t IOHandlerFactory::KeyWord(const uint8_t* block) {
    static_assert(block::kDDNameLength == sizeof(uint64_t));
    const uint8_t* field = block + block::kDDNameOffset;
    uint64_t word = 0;
    // The first byte goes to the low end: X'C1', X'C2' and a NUL give 0xC2C1. Bytes after the NUL
    // stay out of the key.
    for (std::size_t i = 0; i < block::kDDNameLength && field[i] != 0; ++i) word |= uint64_t{field[i]} << (8 * i);
    return word;
}

IOHandler* IOHandlerFactory::CreateIOHandler(uint8_t* block, Memory* memory, DataArea* dataArea) {
    IOHandler* handler = nullptr;
    if (block[0] == ACBWrapper::kBlockId)
        handler = new VSAMHandler(block, memory, dataArea);
    else
        handler = new NVSAMHandler(block, memory, dataArea);
    // When the key is taken, the insertion has already destroyed the new handler, so its pointer
    // must not be handed out.
    return InsertIOHandler(block, handler) ? handler : nullptr;
}

IOHandler* IOHandlerFactory::FindIOHandler(const uint8_t* block) {
    if (IOHandler* handler = FindRegistered(block)) return handler;
    ioMessage(VM_IO_INVALID_DCB);
    return nullptr;
}

IOHandler* IOHandlerFactory::FindRegistered(const uint8_t* block) {
    const auto it = Lookup(KeyWord(block));
    return it != io_handlers.end() ? it->handler.get() : nullptr;
}

bool IOHandlerFactory::InsertIOHandler(const uint8_t* block, IOHandler* handler) {
    // Owned from the start, so the refusing return below destroys the handler.
    std::unique_ptr<IOHandler> owned(handler);
    const uint64_t key = KeyWord(block);
    if (Lookup(key) != io_handlers.end()) return false;
    io_handlers.push_back({key, std::move(owned)});
    ++generation;
    return true;
}

int IOHandlerFactory::EraseIOHandler(const uint8_t* block) {
    const auto it = Lookup(KeyWord(block));
    if (it == io_handlers.end()) return 4;
    // Destroys the handler, and pointers to it dangle from here on. Close is not called here.
    io_handlers.erase(it);
    ++generation;
    return 0;
}

void IOHandlerFactory::Clear() {
    io_handlers.clear();
    ++generation;
}

} // namespace tavix::vm
