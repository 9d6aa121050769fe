// Linkage-stack instructions: BAKR pushes registers and PSW fields with the
// return address and mode, PR takes the top entry back, EREG copies low words
// of the top entry's registers; PC serves the program-call numbers of LX 3 in
// line. No authority or state checks; access registers are not kept. A full
// stack at BAKR and an empty one at PR are program checks X'30' and X'31'.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/files/StepEnd.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/ProgramCheck.h"
#include "vm/Runtime/SystemRuntime.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kExitAddress = 8192;
constexpr uint64_t kTopBit = 0x8000000000000000ull;
constexpr unsigned kServedLinkageIndex = 3;
constexpr unsigned kTimeUsedEntry = 0x16;
constexpr unsigned kTimeEntry = 0x21;
// Program-interruption codes of the linkage stack.
constexpr unsigned kStackFull = 0x30, kStackEmpty = 0x31;

// A linkage-stack exception is a program check no SPIE or ESPIE exit takes
// (its code is above 15): the program's abend S0E0 with the interruption
// code, at the instruction, the outputs kept.
[[noreturn]] void stackException(const Interpreter& interpreter, uint64_t pc, unsigned code, const std::string& what) {
    endByProgramCheck(&interpreter, code, what, pc);
}
} // namespace

void Interpreter::executeBAKR(InsnAt<I_INSTR_BAKR> pc, Register& r1, Register& r2) {
    const AddressModeType mode = psw->getAMODE();
    const uint64_t target = r2.getUInt64Value();
    if (r1.getRegNo() != 0) {
        // Mode-bearing return address: the top bit selects 64-bit mode, else
        // bit 32 selects 31-bit mode.
        const uint64_t value = r1.getUInt64Value();
        if ((value & kTopBit) != 0) {
            psw->setAMODE(AMODE_64);
            psw->setPC(static_cast<int64_t>(value & ~kTopBit));
        } else {
            const AddressModeType returnMode = (value & 0x80000000ull) != 0 ? AMODE_31 : AMODE_24;
            psw->setAMODE(returnMode);
            psw->setPC(static_cast<int64_t>(Register::maskAddress(value, returnMode)));
        }
    } else {
        psw->setPC(static_cast<int64_t>(returnAddress(pc)));
    }
    if (!dataArea->pushLinkageStackEntry())
        stackException(*this, pc, kStackFull,
                       "BAKR with the linkage stack full (" + std::to_string(DataArea::kLinkageStackCapacity) +
                           " entries)");
    psw->setAMODE(mode);
    if (r2.getRegNo() != 0)
        branchToTargetAddress(pc, target);
    else
        nextInstruction(pc);
}

void Interpreter::executePR(InsnAt<I_INSTR_PR> pc) {
    if (dataArea->getLinkageStackSize() == 0) stackException(*this, pc, kStackEmpty, "PR with an empty linkage stack");
    dataArea->popLinkageStackEntry();
    // The restored address stands also when PR is the target of an EX.
    if (m_exFlag) m_exBranchFlag = true;
    if (static_cast<uint64_t>(psw->getPC()) == kExitAddress) psw->SetVmExit(true);
}

void Interpreter::executeEREG(InsnAt<I_INSTR_EREG> pc, Register& r1, Register& r2) {
    const std::size_t size = dataArea->getLinkageStackSize();
    if (size != 0)
        dataArea->loadLinkageStackEntry(size - 1).extractRegister(dataArea, r1.getRegNo(), r2.getRegNo(), true);
    nextInstruction(pc);
}

void Interpreter::executePC(InsnAt<I_INSTR_PC> pc, int64_t d2, Register& b2) {
    uint64_t number = static_cast<uint64_t>(d2);
    if (b2.getRegNo() != 0) number += b2.getUInt32Value();
    const unsigned lx = static_cast<unsigned>((number >> 8) & 0xFF);
    const unsigned entry = static_cast<unsigned>(number & 0xFF);
    if (lx != kServedLinkageIndex) {
        std::cout.flush();
        std::printf("TAVIX: invalid LX = [%02x]\n", lx);
        std::printf("TAVIX: we only support LX = [%02x]\n", kServedLinkageIndex);
        std::printf("EXECUTED INSTRUCTION COUNT = [%llu]\n", static_cast<unsigned long long>(logger->getInstCount()));
        std::fflush(stdout);
        endStepByFailure();
    }
    if (entry == kTimeUsedEntry)
        systemRuntime->TIMEUSED(static_cast<uint64_t>(loader->findSystemProgramAddr(SYSTEM_RUNTIME_TIMEUSED)));
    else if (entry == kTimeEntry)
        systemRuntime->TIME(static_cast<uint64_t>(loader->findSystemProgramAddr(SYSTEM_RUNTIME_TIME)));
    nextInstruction(pc);
}

} // namespace tavix::vm
