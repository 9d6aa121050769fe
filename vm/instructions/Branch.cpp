// Branch instructions: condition-mask, linkage, mode-setting, count and index
// branches. Each forms its target and reads its operands before it writes any
// register; a taken branch goes through branchToTargetAddress. Under EX the
// link is the address after the EX; relative targets stay relative to the
// executed instruction.
#include <string>

#include "error/TavixErrorHandler.h"
#include "vm/Interpreter.h"
#include "vm/instructions/BranchLink.h"

namespace tavix {

namespace {

// Target of a relative branch: the halfword count doubled in 32 bits, signed.
inline uint64_t relativeTarget(uint64_t pc, int32_t i2) {
    const int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(i2) << 1);
    return pc + static_cast<uint64_t>(static_cast<int64_t>(offset));
}

// Whether the condition code selects a bit of the 4-bit mask; a code outside
// 0 to 3 ends the run.
inline bool conditionMet(const PSW& psw, const Logger& logger, unsigned mask) {
    const int cc = psw.getCC();
    if (__builtin_expect(static_cast<unsigned>(cc) > 3, 0))
        TavixErrorHandler::getErrorHandler()->assertNow(VM_INVALID_CC, 255, std::to_string(cc), logger.getInstCount());
    return (mask & (8u >> cc)) != 0;
}

// BALR, BASR, BASSM: link, then branch to R2's old contents unless the R2 field is 0.
inline void linkAndBranchRR(Interpreter& in, const PSW& psw, uint64_t pc, Register& r1, Register& r2,
                            LinkKind kind) {
    const bool branch = r2.getRegNo() != 0;
    const uint64_t target = r2.getUInt64Value();
    storeLinkAddress(r1, kind, in.returnAddress(pc, 2), psw);
    if (branch)
        in.branchToTargetAddress(pc, target, 2);
    else
        in.nextInstruction(pc, 2);
}

} // namespace

// ---- condition-mask branches

void Interpreter::executeBCR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "BCR   ", r1, r2);
    const bool met = conditionMet(*psw, *logger, r1.getRegNo());
    if (met && r2.getRegNo() != 0)
        branchToTargetAddress(pc, r2.getUInt64Value(), 2);
    else
        nextInstruction(pc, 2);
}

void Interpreter::executeBC(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "BC    ", r1, d2, x2, b2);
    if (conditionMet(*psw, *logger, r1.getRegNo()))
        branchToTargetAddress(pc, static_cast<uint64_t>(resolveAddress(x2, b2, d2)), 4);
    else
        nextInstruction(pc, 4);
}

void Interpreter::executeBRC(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "BRC   ", r1, i2);
    if (conditionMet(*psw, *logger, r1.getRegNo()))
        branchToTargetAddress(pc, relativeTarget(pc, i2), 4);
    else
        nextInstruction(pc, 4);
}

void Interpreter::executeBRCL(uint64_t pc, Register& r1, int32_t i2) {
    traceRI(pc, "BRCL  ", r1, i2);
    if (conditionMet(*psw, *logger, r1.getRegNo()))
        branchToTargetAddress(pc, relativeTarget(pc, i2), 6);
    else
        nextInstruction(pc, 6);
}

// ---- branch and link, branch and save

void Interpreter::executeBALR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "BALR  ", r1, r2);
    linkAndBranchRR(*this, *psw, pc, r1, r2, LinkKind::BranchAndLink);
}

void Interpreter::executeBASR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "BASR  ", r1, r2);
    linkAndBranchRR(*this, *psw, pc, r1, r2, LinkKind::BranchAndSave);
}

void Interpreter::executeBASSM(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "BASSM ", r1, r2);
    // The addressing mode stays as it is; the target is masked to it and the
    // link carries the mode for the BSM that returns.
    linkAndBranchRR(*this, *psw, pc, r1, r2, LinkKind::BranchAndSaveSetMode);
}

void Interpreter::executeBAL(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "BAL   ", r1, d2, x2, b2);
    const uint64_t target = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    storeLinkAddress(r1, LinkKind::BranchAndLink, returnAddress(pc, 4), *psw);
    branchToTargetAddress(pc, target, 4);
}

void Interpreter::executeBAS(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "BAS   ", r1, d2, x2, b2);
    const uint64_t target = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    storeLinkAddress(r1, LinkKind::BranchAndSave, returnAddress(pc, 4), *psw);
    branchToTargetAddress(pc, target, 4);
}

void Interpreter::executeBRAS(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "BRAS  ", r1, i2);
    storeLinkAddress(r1, LinkKind::BranchAndSave, returnAddress(pc, 4), *psw);
    branchToTargetAddress(pc, relativeTarget(pc, i2), 4);
}

// ---- branch and set mode

void Interpreter::executeBSM(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "BSM   ", r1, r2);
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
        branchToTargetAddress(pc, target, 2);
    } else {
        nextInstruction(pc, 2);
    }
}

// ---- count branches

void Interpreter::executeBCTR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "BCTR  ", r1, r2);
    const bool branch = r2.getRegNo() != 0;
    const uint64_t target = r2.getUInt32Value();
    const uint32_t count = r1.getUInt32Value() - 1;
    r1.setUInt32Value(count);
    if (branch && count != 0)
        branchToTargetAddress(pc, target, 2);
    else
        nextInstruction(pc, 2);
}

void Interpreter::executeBCT(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "BCT   ", r1, d2, x2, b2);
    const uint64_t target = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    const uint32_t count = r1.getUInt32Value() - 1;
    r1.setUInt32Value(count);
    if (count != 0)
        branchToTargetAddress(pc, target, 4);
    else
        nextInstruction(pc, 4);
}

void Interpreter::executeBRCT(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "BRCT  ", r1, i2);
    const uint32_t count = r1.getUInt32Value() - 1;
    r1.setUInt32Value(count);
    if (count != 0)
        branchToTargetAddress(pc, relativeTarget(pc, i2), 4);
    else
        nextInstruction(pc, 4);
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

void Interpreter::executeBXH(uint64_t pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    traceRS(pc, "BXH   ", r1, d2, b2, r3);
    const uint64_t target = static_cast<uint64_t>(resolveAddress(b2, d2));
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index > limit)
        branchToTargetAddress(pc, target, 4);
    else
        nextInstruction(pc, 4);
}

void Interpreter::executeBXLE(uint64_t pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    traceRS(pc, "BXLE  ", r1, d2, b2, r3);
    const uint64_t target = static_cast<uint64_t>(resolveAddress(b2, d2));
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index <= limit)
        branchToTargetAddress(pc, target, 4);
    else
        nextInstruction(pc, 4);
}

void Interpreter::executeBRXH(uint64_t pc, Register& r1, Register& r3, int16_t i2) {
    traceRSI(pc, "BRXH  ", r1, i2, r3);
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index > limit)
        branchToTargetAddress(pc, relativeTarget(pc, i2), 4);
    else
        nextInstruction(pc, 4);
}

void Interpreter::executeBRXLE(uint64_t pc, Register& r1, Register& r3, int16_t i2) {
    traceRSI(pc, "BRXLE ", r1, i2, r3);
    int32_t limit;
    const int32_t index = stepIndex(r1, r3, *getRegister(r3.getRegNo() | 1), limit);
    if (index <= limit)
        branchToTargetAddress(pc, relativeTarget(pc, i2), 4);
    else
        nextInstruction(pc, 4);
}

} // namespace tavix
