#pragma once
// One EXEC CICS request as the program's parameter list gives it: the list
// decoded into the 96 argument slots, the host argument of every slot in the
// request record, the register operands and the response targets.
//
// A list the bridge cannot take (no end mark within 96 words, a slot above 95,
// a kind above 20, an argument outside storage) ends the run.
#include <cstdint>

#include "host/CicsHost.h"

namespace tavix::vm {

class Interpreter;
class Memory;

inline constexpr int kCicsSlots = 96;
// The VM address of an absent slot.
inline constexpr uint64_t kCicsAbsent = ~uint64_t{0};

// An operand of a command served in the machine: a storage address, or a
// general register when `reg` is set.
struct CicsOperand {
    uint64_t addr = kCicsAbsent;
    bool reg = false;
    bool present() const { return addr != kCicsAbsent; }
};

class CicsArguments {
public:
    // Decodes the list at VM address `list`.
    CicsArguments(Interpreter& interpreter, uint64_t list);
    CicsArguments(const CicsArguments&) = delete;
    CicsArguments& operator=(const CicsArguments&) = delete;

    _cics_ecpi_args_t& record() { return request; }
    // The descriptor's function code and flags as numbers.
    uint16_t eibfn() const;
    uint64_t argValueFlags() const;
    uint64_t optionFlags() const;
    void setArgValueFlag(int slot);

    int count() const { return argumentCount; }
    const uint8_t* types() const { return slotType; }
    bool present(int slot) const { return slotAddr[slot] != kCicsAbsent; }
    uint64_t address(int slot) const { return slotAddr[slot]; }
    CicsOperand operand(int slot) const { return {slotAddr[slot], isRegister(slot)}; }
    // The slot's host argument is its value, not a pointer.
    bool passesValue(int slot) const;
    // The response targets: VM addresses of the first and the last later
    // type-20 slot; 0 for none.
    uint64_t respTarget() const { return respAddr; }
    uint64_t resp2Target() const { return resp2Addr; }

    // Writes the register operands back from what the host left in their cells.
    void storeRegisterOperands();

private:
    // Kinds 6 to 14 take a slot address below 16 as a register.
    bool isRegister(int slot) const;
    void decodeList(uint64_t list);
    void setHostArgument(int slot);
    // The host pointer to `length` bytes at the slot's address, range-checked.
    uint8_t* storagePointer(int slot, uint64_t length) const;

    Interpreter& interpreter;
    Memory& memory;
    _cics_ecpi_args_t request{};
    int argumentCount = 0;
    uint8_t slotType[kCicsSlots] = {};
    uint64_t slotAddr[kCicsSlots];
    // Register operands: the register's eight value bytes in storage order.
    uint8_t registerCell[kCicsSlots][8] = {};
    uint64_t respAddr = 0;
    uint64_t resp2Addr = 0;
};

} // namespace tavix::vm
