// The interpreter: construction and reset, entry set-up, the per-instruction
// bookkeeping of the slow path, and the branch routing to the exit address,
// native programs and system routines.
#include "vm/Interpreter.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"
#include "vm/InterruptHandler.h"
#include "vm/Loader.h"
#include "vm/ProgramInterruption.h"
#include "vm/Runtime/CicsRuntime.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/Runtime/SystemRuntime.h"
#include "vm/StopSignal.h"
#include "vm/debug/DebugManager.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kExitAddress = 8192;
constexpr int kMaxNativeParams = 10;
using NativeProgram = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*);
} // namespace

Interpreter::Interpreter(DataArea* dataArea, Loader* loader, Logger* logger)
    : loader(loader), logger(logger), dataArea(dataArea), memory(dataArea->getMemory()), psw(dataArea->getPSW()) {
    for (int n = 0; n < 16; ++n) gpr[n] = dataArea->getRegister(n);
    regs = dataArea->getRegister(0);
    image = memory->getBase();
    interruptHandler = InterruptHandler::getInstance(this);
    cicsRuntime = CicsRuntime::getInstance(this);
    systemRuntime = SystemRuntime::getInstance(this);
    svcRuntime = SVCRuntime::getInstance(this, systemRuntime);
    logger->setSlowPathListener([](void* self) { static_cast<Interpreter*>(self)->psw->requestReload(); }, this);
}

Interpreter::~Interpreter() { logger->setSlowPathListener(nullptr, nullptr); }

void Interpreter::clear() {
    interruptHandler->clear();
    cicsRuntime->clear();
    systemRuntime->clear();
    svcRuntime->clear();
}

void Interpreter::init(uint64_t saveArea, uint64_t entryAddr, const std::string& programName) {
    gpr[13]->setUInt64Value(saveArea);
    gpr[14]->setUInt64Value(kExitAddress);
    gpr[15]->setUInt64Value(entryAddr);
    psw->setPC(static_cast<int64_t>(entryAddr));
    psw->setCC(0);
    psw->SetVmExit(false);
    if (entryAddr == kExitAddress || loader->findProgramELF(static_cast<int64_t>(entryAddr)) != nullptr)
        TavixErrorHandler::getErrorHandler()->assertNow(VM_PROGRAM_NOT_FOUND, 255, "PROGRAM NAME = " + programName,
                                                        logger->getInstCount());
}

void Interpreter::run() {
    PSW* const status = psw;
    // A run nested in a supervisor call runs program instructions of its own.
    struct Depth {
        int& runs;
        int& system;
        const int systemBefore;
        Depth(int& runs, int& system) : runs(runs), system(system), systemBefore(system) { ++runs; system = 0; }
        ~Depth() { --runs; system = systemBefore; }
    } depth{runDepth, systemDepth};
    uint64_t pc = static_cast<uint64_t>(status->getPC());
    do {
        status->clearReload();
        endIfStopped();
        // Around the loops, not in them: the instructions pay nothing for it.
        try {
            pc = logger->isSlowPath() ? runSlow(pc) : runFast(pc);
        } catch (const ProgramInterruption& check) {
            // The instruction was left by unwinding (an EX's state came back
            // on the way): its exit takes it as any other interruption.
            interruptHandler->interrupt(check.code, check.what);
            pc = static_cast<uint64_t>(status->getPC());
        }
    } while (!status->IsVmExit());
    // A run nested in an instruction of an outer run moved the outer one's count.
    status->requestReload();
}

uint64_t Interpreter::runSlow(uint64_t pc) {
    Logger* const log = logger;
    const PSW* const status = psw;
    uint64_t count = log->getInstCount();
    do {
        fetch(pc, 1);
        log->setInstCount(++count);
        pc = slowStep(*this, pc);
    } while (!status->breaksLoop());
    return pc;
}

uint64_t Interpreter::slowStep(Interpreter& in, uint64_t pc) {
    in.beforeInstruction(pc);
    return dispatchTable[in.image[pc]](in, pc);
}

void Interpreter::beforeInstruction(uint64_t pc) {
    loader->printLabel(static_cast<int64_t>(pc));
    if (logger->checkLogCondition(Logger::LEVEL_COUNT)) logger->printCountPrefix();
    for (auto it = logger->getWatchMapBegin(); it != logger->getWatchMapEnd(); ++it) {
        if (it->second.isChanged(memory, gpr)) {
            loader->printLabel(static_cast<int64_t>(it->first));
            it->second.print(memory, gpr);
        }
    }
    DebugManager::GetInstance()->Process(pc);
}

void Interpreter::fatal(const std::string& text) {
    std::cout.flush();
    std::printf("EXECUTED INSTRUCTION COUNT = [%llu]\n", static_cast<unsigned long long>(logger->getInstCount()));
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    endStepByFailure();
}

// Outside EX and with no native program loaded: above the stub area, the next
// instruction address; a stub, its system routine. Everything else goes
// through routeBranch.
void Interpreter::branchToTargetAddress(uint64_t pc, uint64_t addr, uint64_t size) { takeBranch(pc, addr, size); }

void Interpreter::takeBranch(uint64_t pc, uint64_t addr, uint64_t size) {
    const uint64_t virtualAddr = maskAddress(addr);
    if (__builtin_expect(!m_exFlag && !loader->hasProgramELF(), 1)) {
        if (virtualAddr > loader->getPlainBranchFloor()) {
            psw->setPC(static_cast<int64_t>(virtualAddr));
            return;
        }
        // A stub outside EX: its system routine, back after the branch.
        if (virtualAddr >= static_cast<uint64_t>(Loader::systemProgramStart))
            return callRuntimeAndReturn(pc, virtualAddr, pc + size);
    }
    routeBranch(pc, virtualAddr, size);
}

void Interpreter::routeBranch(uint64_t pc, uint64_t virtualAddr, uint64_t size) {
    const uint64_t systemProgramAddr = static_cast<uint64_t>(Loader::systemProgramStart) + loader->getSystemProgramSize();
    if (m_exFlag) m_exBranchFlag = true;
    if (virtualAddr == kExitAddress) {
        psw->SetVmExit(true);
        return;
    }
    // The return point is taken before the call: under EX it is the EX's pc + 4.
    const uint64_t next = returnAddress(pc, size);
    if (loader->findProgramELF(static_cast<int64_t>(virtualAddr)) != nullptr) {
        callProgramELF(virtualAddr);
        psw->setPC(static_cast<int64_t>(next));
        return;
    }
    if (virtualAddr > systemProgramAddr) {
        psw->setPC(static_cast<int64_t>(virtualAddr));
        return;
    }
    callRuntimeAndReturn(pc, virtualAddr, next);
}

void Interpreter::callRuntimeAndReturn(uint64_t pc, uint64_t address, uint64_t next) {
    callRuntime(pc, address);
    // A routine that took an exit (EODAD, SYNAD) has moved the instruction address.
    if (static_cast<uint64_t>(psw->getPC()) == pc) psw->setPC(static_cast<int64_t>(next));
}

void Interpreter::callRuntime(uint64_t pc, uint64_t address) {
    const SystemCode serving(*this);
    // Below the stubs: no routine, unless a VSAM request came through an ACB never opened.
    if (address < static_cast<uint64_t>(Loader::systemProgramStart) && systemRuntime->requestThroughUnopenedAcb(address))
        return;
    const RuntimeType ioType = loader->findSystemProgramEnum(static_cast<int64_t>(address), static_cast<int64_t>(pc));
    switch (ioType) {
    case SYSTEM_RUNTIME_PUT: systemRuntime->PUT(); break;
    case SYSTEM_RUNTIME_GET: systemRuntime->GET(); break;
    case SYSTEM_RUNTIME_WRITE_READ: systemRuntime->READWRITE(); break;
    case SYSTEM_RUNTIME_CHECK: systemRuntime->CHECK(); break;
    case SYSTEM_RUNTIME_SETL: systemRuntime->SETL(); break;
    case SYSTEM_RUNTIME_NOTE: systemRuntime->NOTE(); break;
    case SYSTEM_RUNTIME_POINT: systemRuntime->POINT(); break;
    case SYSTEM_RUNTIME_VSAM_IO: systemRuntime->VsamIo(); break;
    case SYSTEM_RUNTIME_SHOWCB_RPL_0: systemRuntime->SHOWCBRPL0(); break;
    case SYSTEM_RUNTIME_GENCB_ACB_8: systemRuntime->GENCBACB8(); break;
    case SYSTEM_RUNTIME_GENCB_RPL_12: systemRuntime->GENCBRPL12(); break;
    case SYSTEM_RUNTIME_MODCB_ACB_24: systemRuntime->MODCBACB24(); break;
    case SYSTEM_RUNTIME_MODCB_RPL_28: systemRuntime->MODCBRPL28(); break;
    case SYSTEM_RUNTIME_SHOWCB_ACB_40: systemRuntime->SHOWCBACB40(); break;
    case SYSTEM_RUNTIME_SHOWCB_RPL_44: systemRuntime->SHOWCBRPL44(); break;
    case SYSTEM_RUNTIME_TESTCB_ACB_56: systemRuntime->TESTCBACB56(); break;
    case SYSTEM_RUNTIME_SHOWCB_RPL_76: systemRuntime->SHOWCBRPL76(); break;
    case SYSTEM_RUNTIME_TIME: systemRuntime->TIME(address); break;
    case SYSTEM_RUNTIME_TIMEUSED: systemRuntime->TIMEUSED(address); break;
    case CICS_RUNTIME_TAVIX_EXEC_CICS: cicsRuntime->TAVIX_EXEC_CICS(); break;
    case CICS_RUNTIME_DFHEAI0: cicsRuntime->DFHEAI0(); break;
    case SYSTEM_RUNTIME_CLOSED_DCB: systemRuntime->requestThroughClosedDcb(address); break;
    default: fatal("system program not found");
    }
}

void Interpreter::callProgramELF(uint64_t address) {
    const auto function = reinterpret_cast<NativeProgram>(loader->findProgramELF(static_cast<int64_t>(address)));
    if (function == nullptr) return;

    // Up to ten words from the list at register 1, the last with its high bit;
    // each becomes a host pointer, checked to lie inside the image.
    char* params[kMaxNativeParams] = {};
    const uint64_t list = gpr[1]->getAddressValue(psw->getAMODE());
    int count = 0;
    bool last = false;
    while (count < kMaxNativeParams && !last) {
        const uint32_t word = memory->getUInt32Value(list + 4 * static_cast<uint64_t>(count));
        last = (word & 0x80000000u) != 0;
        params[count++] = reinterpret_cast<char*>(memory->getCheckedPtr(word & 0x7FFFFFFFu, 1));
    }
    if (!last) fatal("TAVIX: cannot pass more than 10 number of parameters");

    uint64_t saved[16];
    for (int n = 0; n < 16; ++n) saved[n] = gpr[n]->getUInt64Value();

    cicsRuntime->storeQRNParamELF(count, params);
    const int rc = function(params[0], params[1], params[2], params[3], params[4], params[5], params[6], params[7],
                            params[8], params[9]);
    cicsRuntime->loadQRNParamELF();

    for (int n = 0; n < 16; ++n) gpr[n]->setUInt64Value(saved[n]);
    psw->SetVmExit(false);
    gpr[15]->setInt32Value(rc);
}

} // namespace tavix::vm
