// The EXEC CICS commands served in the machine itself: ADDRESS, GETMAIN,
// FREEMAIN, LOAD and RELEASE. Their response is kept as the command's own
// (CicsRuntime::setMachineResponse).
#include <cstdlib>
#include <iostream>

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/Runtime/CicsRuntime.h"

namespace tavix::vm {

namespace {
// Carries out storage, program and address commands directly on the VM's heap, loader and
// registers, with no host command call for the work itself. Operands arrive as CicsOperand, and
// the small store helpers hide whether a result goes to a register or to storage. A failure the
// program can handle is left in request.machineResp, while others end the step or go to the error
// handler.
constexpr int32_t kProgramNotFound = 27; // PGMIDERR
constexpr int32_t kNoStorage = 42;       // NOSTG
} // namespace

// An absent target is skipped, so callers can hand over optional operands without testing them.
void CicsRuntime::storeFullword(CicsOperand target, uint32_t value) {
    if (!target.present()) return;
    if (target.reg)
        gpr[target.addr]->setUInt32Value(value);
    else
        memory->setUInt32Value(target.addr, value);
}

void CicsRuntime::storeHalfword(CicsOperand target, uint16_t value) {
    if (!target.present()) return;
    if (target.reg)
        gpr[target.addr]->setUInt16Value(value);
    else
        memory->setUInt16Value(target.addr, value);
}

// A register takes all 64 bits, a storage target a fullword with the low 32.
void CicsRuntime::storeAddress(CicsOperand target, uint64_t value) {
    if (!target.present()) return;
    if (target.reg)
        gpr[target.addr]->setUInt64Value(value);
    else
        memory->setUInt32Value(target.addr, static_cast<uint32_t>(value));
}

// The source must be present, as nothing is tested here. It reads the same widths storeAddress
// writes.
uint64_t CicsRuntime::readAddress(CicsOperand source) const {
    return source.reg ? gpr[source.addr]->getUInt64Value() : memory->getUInt32Value(source.addr);
}

// Each option has its own bit in argvalflag: 5 is 1 + 4 and asks for COMMAREA and CWA. An unknown
// area gives a warning, leaves its target unchanged and does not stop the remaining options.
void CicsRuntime::address(uint64_t argvalflag, CicsOperand commVal, CicsOperand aceeVal, CicsOperand cwaVal,
                          CicsOperand eibVal, CicsOperand tctuaVal, CicsOperand twaVal) {
    struct Option {
        uint64_t bit;
        CicsOperand target;
        // Held by reference because the test below recognises the COMMAREA and ACEE by the
        // identity of their blocks.
        const CicsBlock& block;
        const char* warning;
    };
    const Option options[] = {
        {1, commVal, comm, "TAVIX: [W] COMMAREA ADDRESS NOT FOUND"},
        {2, aceeVal, acee, "TAVIX: [W] ACEE ADDRESS NOT FOUND"},
        {4, cwaVal, cwa, "TAVIX: [W] CWA ADDRESS NOT FOUND"},
        {8, eibVal, eib, "TAVIX: [W] EIB ADDRESS NOT FOUND"},
        {16, tctuaVal, tctua, "TAVIX: [W] TCTUA ADDRESS NOT FOUND (TERMID NOT FOUND)"},
        {32, twaVal, twa, "TAVIX: [W] TWA ADDRESS NOT FOUND"},
    };
    for (const Option& option : options) {
        if ((argvalflag & option.bit) == 0 || !option.target.present()) continue;
        // The COMMAREA is known by its length, the others by their copy; the ACEE never is.
        const bool known = &option.block == &comm ? comm.len >= 1 : (&option.block != &acee && option.block.addr != 0);
        if (!known) {
            runTimeMessage(option.warning);
            continue;
        }
        storeFullword(option.target, static_cast<uint32_t>(option.block.addr));
    }
}

// FLENGTH, a fullword, wins over LENGTH, an unsigned halfword, so X'FFFF' there means 65535 bytes.
// With neither, nothing is allocated and no response is set.
void CicsRuntime::getmain(CicsOperand setAddr, CicsOperand flengthAddr, CicsOperand lengthAddr, CicsOperand initAddr) {
    uint64_t length;
    if (flengthAddr.present())
        length = flengthAddr.reg ? gpr[flengthAddr.addr]->getUInt32Value() : memory->getUInt32Value(flengthAddr.addr);
    else if (lengthAddr.present())
        length = lengthAddr.reg ? gpr[lengthAddr.addr]->getUInt16Value() : memory->getUInt16Value(lengthAddr.addr);
    else
        return;
    const uint64_t block = dataArea->addMain(length, AMODE_24);
    // Address 0 means the heap had no room; the SET operand is then left untouched.
    if (block == 0) {
        request.machineResp = kNoStorage;
        return;
    }
    // INITIMG is a single byte in storage, repeated over the whole length.
    if (initAddr.present()) memory->set(block, memory->getUInt8Value(initAddr.addr), length);
    if (!setAddr.present()) {
        runTimeMessage("TAVIX: CICS GETMAIN FAILED");
        endStepByFailure();
    }
    storeAddress(setAddr, block);
}

// The operand holds the address of the area to free, and the first one wins if both are present.
void CicsRuntime::freemain(CicsOperand dataAddr, CicsOperand datapointerAddr) {
    const CicsOperand source = dataAddr.present() ? dataAddr : datapointerAddr;
    if (!source.present()) return;
    dataArea->deleteMain(readAddress(source), 0);
}

// Reads the fixed eight-byte name field, cuts it at the first zero byte and trims blanks on both
// sides: 'PROGA   ' becomes 'PROGA'. An absent or blank field gives an empty name, which load
// treats as not found.
std::string CicsRuntime::programName(CicsOperand nameAddr) const {
    if (!nameAddr.present()) return {};
    char bytes[8];
    memory->copyTavixToVirtual(bytes, nameAddr.addr, sizeof bytes);
    std::string name(bytes, sizeof bytes);
    name = name.substr(0, name.find('\0'));
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

namespace {
// "<text>ASM PROGRAM NAME = [n] OR INTERFACE NAME = [n_TAVIX_INTERFACE]"
std::string programNotFoundText(const char* command, const std::string& name) {
    return std::string(command) + "ASM PROGRAM NAME = [" + name + "] OR INTERFACE NAME = [" + name +
           "_TAVIX_INTERFACE]";
}
} // namespace

void CicsRuntime::load(CicsOperand progNameAddr, CicsOperand setAddr, CicsOperand flenAddr, CicsOperand lenAddr,
                       CicsOperand entryAddr, CicsOperand respAddr) {
    const std::string name = programName(progNameAddr);
    // A set STEPLIB excludes LD_LIBRARY_PATH.
    const char* path = std::getenv("STEPLIB");
    if (path == nullptr) path = std::getenv("LD_LIBRARY_PATH");
    // Stays negative when the name is empty or no path is set, so those cases share the not-found
    // branch below.
    int64_t entry = -1;
    if (!name.empty() && path != nullptr) {
        // An assembler program is tried first; only if that fails is the name looked up as a
        // non-assembler one.
        entry = loader->loadAsmProgram(name, name, path);
        if (entry < 0) entry = loader->loadNonAsmProgram(name, path);
    }
    if (entry < 0) {
        runTimeMessage(programNotFoundText("(CICS_LOAD)", name) + "IS NOT FOUND");
        // The code goes both to the program's response field and to the command's own response.
        storeFullword(respAddr, kProgramNotFound);
        request.machineResp = kProgramNotFound;
        return;
    }
    const uint64_t size = loader->getProgramSizeTAVIX(name);
    // FLENGTH receives the size as a fullword; otherwise LENGTH, if present, gets its low 16 bits.
    if (flenAddr.present())
        storeFullword(flenAddr, static_cast<uint32_t>(size));
    else
        storeHalfword(lenAddr, static_cast<uint16_t>(size));
    storeFullword(setAddr, static_cast<uint32_t>(entry));
    if (!entryAddr.present()) return;
    storeFullword(entryAddr, static_cast<uint32_t>(entry));
    storeFullword(respAddr, static_cast<uint32_t>(hostEibField(cics::kEibRespOffset)));
}

// A nonzero result from deleteProgram goes to the error handler with 255 and the instruction
// count; unlike load, no response code is set here.
void CicsRuntime::release(CicsOperand progNameAddr) {
    const std::string name = programName(progNameAddr);
    if (loader->deleteProgram(name) != 0)
        TavixErrorHandler::getErrorHandler()->assertNow(VM_PROGRAM_NOT_FOUND, 255,
                                                        programNotFoundText("(CICS_RELEASE)", name),
                                                        interpreter->getLogger()->getInstCount());
}

} // namespace tavix::vm
