// Watched program symbols and writing a symbol's value.
#include "vm/debug/backend/DebugSymbol.h"

#include <algorithm>
#include <iostream>

#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/Memory.h"
#include "vm/PSW.h"
#include "vm/VM.h"

namespace tavix::vm {

namespace {

// The symbol's bytes when they lie wholly inside storage, else 0 (nothing to copy).
uint64_t storedLength(const InternalSymbol& symbol) {
    const int64_t size = symbol.getAllocSize();
    const int64_t address = symbol.getLocationCounter();
    if (size <= 0 || address < 0 || !Memory::inRange(static_cast<uint64_t>(address), static_cast<uint64_t>(size)))
        return 0;
    return static_cast<uint64_t>(size);
}

// 0 <= offset <= end <= the symbol's length, where an end of 0 means the whole symbol.
bool validPart(const InternalSymbol& symbol, int32_t length, int32_t offset) {
    const int64_t size = std::max<int64_t>(symbol.getAllocSize(), 0);
    const int64_t end = length != 0 ? length : size;
    return offset >= 0 && offset <= end && end <= size;
}

} // namespace

DebugSymbol::DebugSymbol()
    : vm_instance(VM::getVMInstance(false)), loader_instance(vm_instance->getLoader()),
      memory(vm_instance->getDataArea()->getMemory()) {}

DebugSymbol* DebugSymbol::GetInstance() {
    static DebugSymbol* instance = new DebugSymbol();
    return instance;
}

std::string DebugSymbol::GetCurrentProgram() {
    const int64_t pc = vm_instance->getDataArea()->getPSW()->getPC();
    const std::string* best = nullptr;
    int64_t bestAddress = 0;
    // Name order: among entries at the same address the first one stays.
    const auto entries = loader_instance->getEntryMap();
    for (const auto& [name, address] : entries) {
        if (address <= pc && address > bestAddress) {
            best = &name;
            bestAddress = address;
        }
    }
    if (best == nullptr)
        return "";
    if (loader_instance->getProgramMap().count(*best) == 0) {
        std::cout << "program not found" << std::endl;
        return "";
    }
    current_program_name = *best;
    return current_program_name;
}

void DebugSymbol::ContextUpdate() {
    current_program_name = GetCurrentProgram();
    for (auto& [name, watch] : watch_symbols) {
        if (watch.symbol_data.getProgramName() != current_program_name)
            continue;
        const uint64_t length = std::min<uint64_t>(storedLength(watch.symbol_data), watch.previous_data.size());
        memory->copyTavixToVirtual(watch.previous_data.data(),
                                   static_cast<uint64_t>(watch.symbol_data.getLocationCounter()), length);
    }
}

bool DebugSymbol::AddWatchSymbol(const std::string& program, const std::string& symbol, int32_t length,
                                 int32_t offset) {
    const std::string& owner = program.empty() ? current_program_name : program;

    // A watch of the same symbol and program is replaced, and stays removed
    // when the new one cannot be made.
    auto existing = watch_symbols.find(symbol);
    if (existing != watch_symbols.end() && existing->second.program_name == owner)
        watch_symbols.erase(existing);

    const InternalSymbol* found = loader_instance->getInternalSymbolByName(owner, symbol);
    if (found == nullptr || !validPart(*found, length, offset))
        return false;

    DebugSymbolWrapper watch{.changed = false,
                             .symbol_data = *found,
                             .program_name = owner,
                             .length = length != 0 ? length : static_cast<int32_t>(found->getAllocSize()),
                             .offset = offset,
                             .previous_data = std::vector<uint8_t>(static_cast<size_t>(found->getAllocSize()), 0)};
    // A watch of that name under another program is kept; the new one is dropped.
    watch_symbols.emplace(symbol, std::move(watch));
    return true;
}

bool DebugSymbol::AddWatchSymbol(const std::string& symbol, int32_t length, int32_t offset) {
    return AddWatchSymbol(GetCurrentProgram(), symbol, length, offset);
}

bool DebugSymbol::SetSymbol(const std::string& program, const std::string& symbol, const std::string& value) {
    const InternalSymbol* found = loader_instance->getInternalSymbolByName(program, symbol);
    if (found == nullptr) {
        std::cout << "symbol doesn't exist" << std::endl;
        return false;
    }
    const int64_t size = found->getAllocSize();
    const int64_t address = found->getLocationCounter();
    if (size < 0 || address < 0 || !Memory::inRange(static_cast<uint64_t>(address), static_cast<uint64_t>(size)))
        return false;
    // Only the value's characters are written, from the symbol's start; the
    // bytes of the symbol after a shorter value are left as they were.
    const uint64_t count = std::min<uint64_t>(value.size(), static_cast<uint64_t>(size));
    memory->copyVirtualToTavix(static_cast<uint64_t>(address), value.data(), count);
    return true;
}

std::map<std::string, DebugSymbolWrapper> DebugSymbol::GetSymbol() {
    ContextUpdate();
    return watch_symbols;
}

} // namespace tavix::vm
