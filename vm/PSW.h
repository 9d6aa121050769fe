#pragma once
// Program status: condition code, instruction address, addressing mode and the
// stored-only key, program mask and address-space control, plus the VM-exit flag.
#include <cstdint>

#include "common/CommDef.h"

namespace tavix::vm {

class PSW {
public:
    PSW() = default;

    int8_t getCC() const { return cc; }
    void setCC(int8_t v) { cc = v; }
    int64_t getPC() const { return pc; }
    void setPC(int64_t v) { pc = v; }
    AddressModeType getAMODE() const { return amode; }
    void setAMODE(AddressModeType v) { amode = v; }
    uint8_t getKey() const { return key; }
    void setKey(uint8_t v) { key = v; }
    uint8_t getProgramMask() const { return programMask; }
    void setProgramMask(uint8_t v) { programMask = v; }
    uint8_t getAsc() const { return asc; }
    void setAsc(uint8_t v) { asc = v; }
    bool IsVmExit() const { return vm_exit_flag_; }
    void SetVmExit(bool v) { vm_exit_flag_ = v; }

    // Every field 0 except the exit flag, which the interpreter resets per entry.
    void clear() {
        cc = 0;
        pc = 0;
        amode = AMODE_24;
        key = 0;
        programMask = 0;
        asc = 0;
    }

private:
    int8_t cc = 0;
    int64_t pc = 0;
    AddressModeType amode = AMODE_24;
    uint8_t key = 0;
    uint8_t programMask = 0;
    uint8_t asc = 0;
    bool vm_exit_flag_ = false;
};

} // namespace tavix::vm
