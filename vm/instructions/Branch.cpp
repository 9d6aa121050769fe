// Branch instructions: condition-mask, linkage, mode-setting, count and index
// branches. Each forms its target and reads its operands before it writes any
// register; a taken branch goes through branchToTargetAddress. Under EX the
// link is the address after the EX; relative targets stay relative to the
// executed instruction.
#include <string>

#include "error/TavixErrorHandler.h"
#include "vm/Interpreter.h"
#include "vm/instructions/BranchLink.h"
#include "vm/instructions/ConditionBranch.h"

namespace tavix::vm {

void invalidConditionCode(int cc, const Logger& logger) {
    TavixErrorHandler::getErrorHandler()->assertNow(VM_INVALID_CC, 255, std::to_string(cc), logger.getInstCount());
}

namespace {

// Target of a relative branch: the halfword count doubled in 32 bits, signed.
inline uint64_t relativeTarget(uint64_t pc, int32_t i2) {
    const int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(i2) << 1);
    return pc + static_cast<uint64_t>(static_cast<int64_t>(offset));
}

// BALR, BASR, BASSM: link, then branch to R2's old contents unless the R2 field is 0.
template <InstructionType Type>
inline void linkAndBranchRR(Interpreter& in, const PSW& psw, InsnAt<Type> pc, Register& r1, Register& r2,
                            LinkKind kind) {
    const bool branch = r2.getRegNo() != 0;
    const uint64_t target = r2.getUInt64Value();
    storeLinkAddress(r1, kind, in.returnAddress(pc), psw);
    if (branch)
        in.branchToTargetAddress(pc, target);
    else
        in.nextInstruction(pc);
}

} // namespace

// ---- condition-mask branches

void Interpreter::executeBCR(InsnAt<I_INSTR_BCR> pc, Register& r1, Register& r2) {
    const bool met = conditionMet(*psw, *logger, r1.getRegNo());
    if (met && r2.getRegNo() != 0)
        branchToTargetAddress(pc, r2.getUInt64Value());
    else
        nextInstruction(pc);
}

void Interpreter::executeBRC(InsnAt<I_INSTR_BRC> pc, Register& r1, int16_t i2) {
    if (conditionMet(*psw, *logger, r1.getRegNo()))
        branchToTargetAddress(pc, relativeTarget(pc, i2));
    else
        nextInstruction(pc);
}

void Interpreter::executeBRCL(InsnAt<I_INSTR_BRCL> pc, Register& r1, int32_t i2) {
    if (conditionMet(*psw, *logger, r1.getRegNo()))
        branchToTargetAddress(pc, relativeTarget(pc, i2));
    else
        nextInstruction(pc);
}

// ---- branch and link, branch and save

void Interpreter::executeBALR(InsnAt<I_INSTR_BALR> pc, Register& r1, Register& r2) {
    linkAndBranchRR(*this, *psw, pc, r1, r2, LinkKind::BranchAndLink);
}

void Interpreter::executeBASR(InsnAt<I_INSTR_BASR> pc, Register& r1, Register& r2) {
    linkAndBranchRR(*this, *psw, pc, r1, r2, LinkKind::BranchAndSave);
}

void Interpreter::executeBASSM(InsnAt<I_INSTR_BASSM> pc, Register& r1, Register& r2) {
    // The addressing mode stays as it is; the target is masked to it and the
    // link carries the mode for the BSM that returns.
    linkAndBranchRR(*this, *psw, pc, r1, r2, LinkKind::BranchAndSaveSetMode);
}

void Interpreter::executeBAL(InsnAt<I_INSTR_BAL> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint64_t target = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    storeLinkAddress(r1, LinkKind::BranchAndLink, returnAddress(pc), *psw);
    branchToTargetAddress(pc, target);
}

void Interpreter::executeBAS(InsnAt<I_INSTR_BAS> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint64_t target = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    storeLinkAddress(r1, LinkKind::BranchAndSave, returnAddress(pc), *psw);
    branchToTargetAddress(pc, target);
}

void Interpreter::executeBRAS(InsnAt<I_INSTR_BRAS> pc, Register& r1, int16_t i2) {
    storeLinkAddress(r1, LinkKind::BranchAndSave, returnAddress(pc), *psw);
    branchToTargetAddress(pc, relativeTarget(pc, i2));
}

// ---- branch and set mode

void Interpreter::executeBSM(InsnAt<I_INSTR_BSM> pc, Register& r1, Register& r2) {
    const bool branch = r2.getRegNo() != 0;
    const uint64_t value = r2.getUInt64Value();
    AddressModeType mode;
    uint64_t target;
    if ((value & 0x8000000000000000ull) != 0) {
        mode = AMODE_64;
        target = value & ~0x8000000000000000ull;
    } else if ((value & 0x80000000ull) != 0) {
        mode = AMODE_31;
        target = value & 0x7FFFFFFFull;
    } else {
        mode = AMODE_24;
        target = value & 0xFFFFFFull;
    }
    if (r1.getRegNo() != 0) {
        switch (psw->getAMODE()) {
        case AMODE_24:
            r1.setUInt64Value(r1.getUInt64Value() & ~0x80000000ull);
            break;
        case AMODE_31:
            r1.setUInt64Value(r1.getUInt64Value() | 0x80000000ull);
            break;
        default:
            r1.setUInt64Value(r1.getUInt64Value() | 0x8000000000000000ull);
            break;
        }
    }
    if (branch) {
        psw->setAMODE(mode);
        branchToTargetAddress(pc, target);
    } else {
        nextInstruction(pc);
    }
}

// ---- count branches

void Interpreter::executeBCTR(InsnAt<I_INSTR_BCTR> pc, Register& r1, Register& r2) {
    const bool branch = r2.getRegNo() != 0;
    const uint64_t target = r2.getUInt32Value();
    const uint32_t count = r1.getUInt32Value() - 1;
    r1.setUInt32Value(count);
    if (branch && count != 0)
        branchToTargetAddress(pc, target);
    else
        nextInstruction(pc);
}

void Interpreter::executeBCT(InsnAt<I_INSTR_BCT> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint64_t target = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    const uint32_t count = r1.getUInt32Value() - 1;
    r1.setUInt32Value(count);
    if (count != 0)
        branchToTargetAddress(pc, target);
    else
        nextInstruction(pc);
}

void Interpreter::executeBRCT(InsnAt<I_INSTR_BRCT> pc, Register& r1, int16_t i2) {
    const uint32_t count = r1.getUInt32Value() - 1;
    r1.setUInt32Value(count);
    if (count != 0)
        branchToTargetAddress(pc, relativeTarget(pc, i2));
    else
        nextInstruction(pc);
}

// ---- index branches: increment in R3, compare value in R3 (odd) or R3 + 1 (even)

namespace {
// Adds the increment to the low word of r1 and returns the new index, having
// read increment and compare value first.
inline int32_t stepIndex(Register& r1, const Register& increment, const Register& compare, int32_t& limit) {
    const uint32_t step = increment.getUInt32Value();
    limit = compare.getInt32Value();
    const uint32_t sum = r1.getUInt32Value() + step;
    r1.setUInt32Value(sum);
    return static_cast<int32_t>(sum);
}
} // namespace

void Interpreter::executeBXH(InsnAt<I_INSTR_BXH> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const uint64_t target = static_cast<uint64_t>(resolveAddress(b2, d2));
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index > limit)
        branchToTargetAddress(pc, target);
    else
        nextInstruction(pc);
}

void Interpreter::executeBXLE(InsnAt<I_INSTR_BXLE> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const uint64_t target = static_cast<uint64_t>(resolveAddress(b2, d2));
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index <= limit)
        branchToTargetAddress(pc, target);
    else
        nextInstruction(pc);
}

void Interpreter::executeBRXH(InsnAt<I_INSTR_BRXH> pc, Register& r1, Register& r3, int16_t i2) {
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index > limit)
        branchToTargetAddress(pc, relativeTarget(pc, i2));
    else
        nextInstruction(pc);
}

void Interpreter::executeBRXLE(InsnAt<I_INSTR_BRXLE> pc, Register& r1, Register& r3, int16_t i2) {
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index <= limit)
        branchToTargetAddress(pc, relativeTarget(pc, i2));
    else
        nextInstruction(pc);
}

} // namespace tavix::vm
