// Storage and register watches.
#include "vm/Watch.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "vm/Memory.h"
#include "vm/Register.h"

namespace tavix::vm {

// Members are initialised in the order lc, size, dataPtr, so the buffer gets the adjusted size.
// For example, location 5 with size 100 holds 8 bytes, while location 4096 with size 100 holds
// 100.
Watch::Watch(uint64_t lc, uint64_t size) : lc(lc), size(lc < 16 ? 8 : size), dataPtr(new uint8_t[this->size]()) {}

Watch::~Watch() { clear(); }

// Taking the buffer leaves the source with a null dataPtr, so its destructor frees nothing;
// isChanged on it is false and print does nothing.
Watch::Watch(Watch&& other) noexcept
    : lc(other.lc), size(other.size), dataPtr(std::exchange(other.dataPtr, nullptr)) {}

Watch& Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        clear();
        lc = other.lc;
        size = other.size;
        dataPtr = std::exchange(other.dataPtr, nullptr);
    }
    return *this;
}

void Watch::clear() {
    delete[] dataPtr;
    dataPtr = nullptr;
}

// The caller provides at least `size` bytes at `out`, which is 8 for a register.
void Watch::current(Memory* memory, Register* const* gpr, uint8_t* out) const {
    if (isRegister())
        std::memcpy(out, gpr[lc]->getRegisterValueAddress(), 8);
    else if (size != 0)
        std::memcpy(out, memory->getCheckedPtr(lc, size), size);
}

bool Watch::isChanged(Memory* memory, Register* const* gpr) const {
    // Without a snapshot (after clear or a move), or with zero bytes to compare, no change is
    // reported.
    if (dataPtr == nullptr || size == 0) return false;
    if (isRegister()) return std::memcmp(dataPtr, gpr[lc]->getRegisterValueAddress(), 8) != 0;
    return std::memcmp(dataPtr, memory->getCheckedPtr(lc, size), size) != 0;
}

void Watch::print(Memory* memory, Register* const* gpr) {
    if (dataPtr == nullptr) return;
    uint8_t* now = new uint8_t[size]();
    current(memory, gpr, now);
    if (isRegister())
        std::printf("REG = [%d]\nOLD=[0x", static_cast<int>(lc));
    else
        std::printf("Addr = [%d], SIZE = [%d]\nOLD=[0x", static_cast<int>(lc), static_cast<int>(size));
    for (uint64_t i = 0; i < size; ++i) std::printf("%02x", dataPtr[i]);
    std::printf("]\nNEW=[0x");
    for (uint64_t i = 0; i < size; ++i) std::printf("%02x", now[i]);
    std::printf("]\n");
    std::fflush(stdout);
    // Without this refresh isChanged would report the same change again at the next comparison.
    std::memcpy(dataPtr, now, size);
    delete[] now;
}

} // namespace tavix::vm
