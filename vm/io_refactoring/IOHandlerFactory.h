#pragma once
// The process-wide registry of data-set handlers, keyed by the DD-name field
// of the DCB or ACB (8 bytes at offset 40, up to the first NUL; trailing
// blanks belong to the key). It owns the handlers it holds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/io_refactoring/IOHandler.h"

namespace tavix::vm {

class IOHandlerFactory {
public:
    IOHandlerFactory() = delete;

    // Host pointer of the control block at VM `address`, range-checked once
    // for the bytes its view reaches (ACB when the first byte is X'A0', else
    // DCB); outside the storage ends with the protection message.
    static uint8_t* GetBlockPtr(const Memory& memory, uint64_t address);

    // A new handler for the block, registered under its key: a VSAMHandler for
    // an ACB (first byte X'A0'), an NVSAMHandler for any other block. None when the key is registered already (the registered
    // handler stays).
    static IOHandler* CreateIOHandler(uint8_t* block, Memory* memory, DataArea* dataArea);
    // The handler registered under the block's key; none prints
    // VM_IO_INVALID_DCB (4024) and gives null.
    static IOHandler* FindIOHandler(const uint8_t* block);
    // The handler registered under the block's key, or null, without a message.
    static IOHandler* FindRegistered(const uint8_t* block);
    // Takes ownership and registers; false (nothing registered, the handler
    // is destroyed) when the key is present.
    static bool InsertIOHandler(const uint8_t* block, IOHandler* handler);
    // 4 when the key is not registered; else removes and destroys, 0.
    static int EraseIOHandler(const uint8_t* block);
    // Empties the registry, destroying the handlers without closing them.
    static void Clear();

    // The registry key of a block.
    static std::string GetKey(const uint8_t* block);

    // Changes whenever a handler is registered or removed: a handler found
    // before stays the one registered under its key while this is unchanged.
    static uint64_t Generation() { return generation; }

private:
    // The key as one word: its bytes, zero after them (a key holds no NUL).
    static uint64_t KeyWord(const uint8_t* block);

    // A program holds a few data sets open: a list searched front to back.
    struct Entry {
        uint64_t key;
        std::unique_ptr<IOHandler> handler;
    };
    static std::vector<Entry>::iterator Lookup(uint64_t key);
    static std::vector<Entry> io_handlers;
    static uint64_t generation;
};

} // namespace tavix::vm
