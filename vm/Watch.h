#pragma once
// One storage or register watch of the logger: a snapshot of the watched
// bytes, compared before every instruction.
#include <cstdint>

namespace tavix::vm {

class Memory;
class Register;

class Watch {
public:
    // A location below 16 is a general register (8 bytes); any other is a
    // storage address of `size` bytes. The snapshot starts zero-filled.
    Watch(uint64_t lc, uint64_t size);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    Watch(Watch&& other) noexcept;
    Watch& operator=(Watch&& other) noexcept;

    uint64_t getLocation() const { return lc; }
    uint64_t getSize() const { return size; }
    bool isRegister() const { return lc < 16; }

    // True when the watched bytes differ from the snapshot. Storage bytes are
    // read through the checked storage accessors.
    bool isChanged(Memory* memory, Register* const* gpr) const;
    // Prints old and new bytes, then takes the current bytes as the snapshot.
    void print(Memory* memory, Register* const* gpr);
    // Frees the snapshot buffer.
    void clear();

private:
    // The current watched bytes (storage order) into `out`.
    void current(Memory* memory, Register* const* gpr, uint8_t* out) const;

    uint64_t lc;
    uint64_t size;
    uint8_t* dataPtr;
};

} // namespace tavix::vm
