#pragma once
// Link information of the linkage branches for a return point.
#include <cstdint>

#include "vm/PSW.h"
#include "vm/Register.h"

namespace tavix::vm {

enum class LinkKind {
    BranchAndLink,        // BAL, BALR
    BranchAndSave,        // BAS, BASR, BRAS
    BranchAndSaveSetMode, // BASSM
};

// BAL, BALR: all 64 bits the return address, in every mode.
// BAS, BASR, BRAS:
//   24-bit: low word the address with bit 32 zero, bits 0-31 kept.
//   31-bit: low word the address with bit 32 one, bits 0-31 kept.
//   64-bit: all 64 bits the address.
// BASSM: all 64 bits the address with the mode indicator that BSM reads (bit 32
//   in 31-bit mode, the most significant bit in 64-bit mode), so that BSM 0,R1
//   returns in the caller's mode.
// `next` is the return point: the address after the branch, or after the EX
// that executed it (Interpreter::returnAddress).
inline void storeLinkAddress(Register& r1, LinkKind kind, uint64_t next, const PSW& psw) {
    const AddressModeType mode = psw.getAMODE();
    switch (kind) {
    case LinkKind::BranchAndLink:
        r1.setUInt64Value(next);
        return;
    case LinkKind::BranchAndSave:
        if (mode == AMODE_24)
            r1.setUInt32Value(static_cast<uint32_t>(next) & 0x7FFFFFFFu);
        else if (mode == AMODE_31)
            r1.setUInt32Value(static_cast<uint32_t>(next) | 0x80000000u);
        else
            r1.setUInt64Value(next);
        return;
    case LinkKind::BranchAndSaveSetMode:
        if (mode == AMODE_24)
            r1.setUInt64Value(next & ~0x80000000ull);
        else if (mode == AMODE_31)
            r1.setUInt64Value(next | 0x80000000ull);
        else
            r1.setUInt64Value(next | 0x8000000000000000ull);
        return;
    }
}

// Link information for the return point pc + length.
inline void storeLinkInformation(Register& r1, LinkKind kind, uint64_t pc, uint64_t length, const PSW& psw) {
    storeLinkAddress(r1, kind, pc + length, psw);
}

} // namespace tavix::vm
