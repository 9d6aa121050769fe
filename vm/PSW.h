#pragma once
// Program status: condition code, instruction address, addressing mode and the
// stored-only key, program mask and address-space control, plus the VM-exit flag.
#include <cstdint>

#include "common/CommDef.h"
#include "vm/Register.h"

namespace tavix::vm {

class PSW {
public:
    PSW() = default;

    int8_t getCC() const { return cc; }
    void setCC(int8_t v) { cc = v; }
    int64_t getPC() const { return pc; }
    void setPC(int64_t v) { pc = v; }
    AddressModeType getAMODE() const { return amode; }
    void setAMODE(AddressModeType v) {
        amode = v;
        addressMask = maskOf(v);
    }
    // What an address keeps under the addressing mode (as Register::maskAddress).
    uint64_t getAddressMask() const { return addressMask; }
    uint8_t getKey() const { return key; }
    void setKey(uint8_t v) { key = v; }
    uint8_t getProgramMask() const { return programMask; }
    void setProgramMask(uint8_t v) { programMask = v; }
    uint8_t getAsc() const { return asc; }
    void setAsc(uint8_t v) { asc = v; }
    bool IsVmExit() const { return (loopBreak & kExit) != 0; }
    void SetVmExit(bool v) { loopBreak = v ? (loopBreak | kExit) : (loopBreak & ~kExit); }
    // The run loop keeps the instruction count and its handler table in
    // locals; this asks it to read them again after the current instruction
    // (a nested run or step moved the count, or the slow-path state changed).
    void requestReload() { loopBreak |= kReload; }
    void clearReload() { loopBreak &= ~kReload; }
    // Exit or reload: the one test of the run loop after each instruction.
    bool breaksLoop() const { return loopBreak != 0; }

    // Every field 0 except the exit and reload flags, which the interpreter resets per entry.
    void clear() {
        cc = 0;
        pc = 0;
        setAMODE(AMODE_24);
        key = 0;
        programMask = 0;
        asc = 0;
    }

private:
    static constexpr uint64_t maskOf(AddressModeType mode) { return Register::maskAddress(~0ull, mode); }

    int8_t cc = 0;
    int64_t pc = 0;
    AddressModeType amode = AMODE_24;
    uint64_t addressMask = maskOf(AMODE_24);
    uint8_t key = 0;
    uint8_t programMask = 0;
    uint8_t asc = 0;
    static constexpr uint8_t kExit = 1;
    static constexpr uint8_t kReload = 2;
    uint8_t loopBreak = 0;
};

} // namespace tavix::vm
