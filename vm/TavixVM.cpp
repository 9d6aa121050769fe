// The exported entry functions: thin layers over the VM and its parts.
#include "vm/TavixVM.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "error/TavixErrorHandler.h"
#include "host/HostCall.h"
#include "host/Marl.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/TaskScope.h"
#include "vm/Runtime/CicsRuntime.h"
#include "vm/VM.h"

using tavix::vm::VM;

namespace {

// Entry functions such as TAVIX_VM_LOAD call this before testing their arguments, so even a call
// refused for a null name leaves a machine behind.
VM* vm() { return VM::getVMInstance(false); }

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

void pushCicsArea(int area, char* ptr, int length) {
    // TAVIX_PUSH_PARAM answers in network byte order, while the area is registered with a
    // host-order address. A null or empty buffer gives 0, which is the same in both orders.
    const unsigned int addr = ntohl(TAVIX_PUSH_PARAM(ptr, length));
    tavix::vm::CicsRuntime::getInstance(vm()->getInterpreter())->PushCicsDataArea(area, ptr, addr, length);
}

void popCicsArea(int area) {
    tavix::vm::CicsRuntime::getInstance(vm()->getInterpreter())->PopCicsDataArea(area, 0);
    // Address 0 makes TAVIX_POP_PARAM return null before it reaches popHeap, so this releases no
    // pushed storage; only the area's entry in the CICS runtime is popped.
    TAVIX_POP_PARAM(0);
}

} // namespace

int TAVIX_VM_ENTRY(const char* programName, const char* entryName, tavix_param param[], int paramCnt) {
    VM* machine = vm();
    // A null name is reported here as an external symbol not found; orEmpty keeps a null
    // programName out of the string concatenation, where it would be undefined behaviour.
    if (programName == nullptr || entryName == nullptr)
        tavix::TavixErrorHandler::getErrorHandler()->assertNow(tavix::VM_EXTERNAL_SYMBOL_NOT_FOUND, 255,
                                                               std::string("SYMBOL = ") + orEmpty(programName),
                                                               tavix::vm::Logger::getInstance()->getInstCount());
    return machine->vmEntry(programName, entryName, param, paramCnt);
}

int TAVIX_VM_ENTRY(const char* programName, tavix_param param[], int paramCnt) {
    return TAVIX_VM_ENTRY(programName, programName, param, paramCnt);
}

extern "C" int TAVIX_VM_LOAD(const char* name, const char* lib_path) {
    VM* machine = vm();
    if (name == nullptr) return -1;
    return static_cast<int>(machine->getLoader()->loadAsmProgram(name, name, orEmpty(lib_path)));
}

extern "C" int TAVIX_GET_PROGRAM_INFO(const char* name, void*& ptr, int& size) {
    VM* machine = vm();
    // Both outputs are cleared first, so each early return leaves null and 0. As the return value
    // is 0 in every case, the caller recognises an unknown name by the null pointer.
    ptr = nullptr;
    size = 0;
    if (name == nullptr) return 0;
    tavix::vm::Loader* loader = machine->getLoader();
    const int64_t entry = loader->findGlobalEntry(name);
    // The sign must be tested before the cast to unsigned below, which would turn -1 into a huge
    // address.
    if (entry < 0) return 0;
    ptr = machine->getDataArea()->getMemory()->getMemPtr(static_cast<uint64_t>(entry));
    size = static_cast<int>(loader->getProgramSizeTAVIX(name));
    return 0;
}

extern "C" void* TAVIX_VM_DLSYM(const char* dlopen_name, const char* dlsym_name) {
    VM* machine = vm();
    if (dlsym_name == nullptr) return nullptr;
    return machine->getLoader()->Dlsym(orEmpty(dlopen_name), dlsym_name);
}

extern "C" int TAVIX_VM_CLEAR() {
    // Called directly and not through a scope's destructor, so held resources are given back
    // whatever the count of open scopes; the count itself is unchanged.
    tavix::vm::TaskScope::endTask();
    vm()->clear(true);
    TAVIX_HOST_CALL(marl_call_parm_clear)();
    return 0;
}

unsigned int TAVIX_PUSH_PARAM(char* ptr, int length) {
    tavix::vm::DataArea* dataArea = vm()->getDataArea();
    // Nothing is pushed for a null or empty buffer, and 0 stands for "no address", which
    // TAVIX_POP_PARAM accepts in turn.
    if (ptr == nullptr || length == 0) return 0;
    if (dataArea->isVMPtr(ptr)) {
        // Already in storage: its VM address, no copy; the whole range must lie inside.
        const auto addr = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ptr) -
                                                reinterpret_cast<uintptr_t>(dataArea->getMemory()->getBase()));
        // A negative length is widened with its sign, so -1 becomes 2^64 - 1, a length that cannot
        // fit in storage.
        tavix::vm::Memory::checkRange(addr, static_cast<uint64_t>(static_cast<int64_t>(length)));
        // No heap entry is made on this path; the caller gets the address of its own bytes. On a
        // little-endian host, address 0x00012340 is returned as 0x40230100.
        return htonl(static_cast<uint32_t>(addr));
    }
    return htonl(dataArea->pushHeap(ptr, length));
}

char* TAVIX_POP_PARAM(unsigned int addr) {
    tavix::vm::DataArea* dataArea = vm()->getDataArea();
    // Zero reads the same in either byte order, so it can be tested before ntohl.
    if (addr == 0) return nullptr;
    return dataArea->popHeap(static_cast<uint32_t>(ntohl(addr)));
}

// Here and in TAVIX_GET_VIRTUAL_ADDR the address is passed on as given, without the ntohl that
// TAVIX_POP_PARAM applies.
void TAVIX_COPY_VIRTUAL_TO_TAVIX(unsigned int dest, char* src, int length) {
    vm()->getDataArea()->copyVirtualToTAVIX(dest, src, length);
}

char* TAVIX_GET_VIRTUAL_ADDR(unsigned int lc) { return vm()->getDataArea()->getVirtualAddr(lc); }

void TAVIX_SHOW_PARAM_MAP() { vm()->getDataArea()->showStackParamMap(); }

void TAVIX_PUSH_CICS_CWA(char* cwaPtr, int cwaLen) { pushCicsArea(tavix::vm::CicsRuntime::CICS_CWA, cwaPtr, cwaLen); }
void TAVIX_PUSH_CICS_TWA(char* twaPtr, int twaLen) { pushCicsArea(tavix::vm::CicsRuntime::CICS_TWA, twaPtr, twaLen); }
void TAVIX_PUSH_CICS_TCTUA(char* tctua, int tctuaLen) {
    pushCicsArea(tavix::vm::CicsRuntime::CICS_TCTUA, tctua, tctuaLen);
}
void TAVIX_PUSH_CICS_COMMAREA(char* comm, int commLen) {
    pushCicsArea(tavix::vm::CicsRuntime::CICS_COMMAREA, comm, commLen);
}
// The trailing underscore belongs to the exported name that callers link with; the matching pop
// function has none.
void TAVIX_PUSH_CICS_EIB_(char* eib, int eibLen) { pushCicsArea(tavix::vm::CicsRuntime::CICS_EIB, eib, eibLen); }

// The pop functions ignore their pointer argument: the area code alone selects what is popped.
void TAVIX_POP_CICS_CWA(char*) { popCicsArea(tavix::vm::CicsRuntime::CICS_CWA); }
void TAVIX_POP_CICS_TWA(char*) { popCicsArea(tavix::vm::CicsRuntime::CICS_TWA); }
void TAVIX_POP_CICS_TCTUA(char*) { popCicsArea(tavix::vm::CicsRuntime::CICS_TCTUA); }
void TAVIX_POP_CICS_COMMAREA(char*) { popCicsArea(tavix::vm::CicsRuntime::CICS_COMMAREA); }
void TAVIX_POP_CICS_EIB(char*) { popCicsArea(tavix::vm::CicsRuntime::CICS_EIB); }

// Goes straight to the logger without vm(), so the level can be set before a machine exists.
void TAVIX_SET_LOGLEVEL(int level) { tavix::vm::Logger::getInstance()->setLogLevel(static_cast<uint64_t>(level)); }

int TAVIX_GET_LOGLEVEL() { return static_cast<int>(tavix::vm::Logger::getInstance()->getLogLevel()); }

const char* TAVIX_VM_DUMP_REG() { return vm()->dumpReg(); }
