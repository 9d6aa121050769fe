// CICS data areas registered by native callers and their copies around
// native calls. EXEC CICS requests and DFHEAI0 are not served yet.
#include "vm/Runtime/CicsRuntime.h"

#include <iostream>

#include "vm/Interpreter.h"

namespace tavix::vm {

CicsRuntime* CicsRuntime::instance = nullptr;

CicsRuntime::CicsRuntime(Interpreter* interpreter)
    : exitAddr{}, interpreter(interpreter), loader(interpreter->getLoader()), memory(interpreter->getMemory()),
      dataArea(interpreter->getDataArea()), psw(interpreter->getPSW()) {
    for (int n = 0; n < 16; ++n) gpr[n] = interpreter->getRegister(n);
}

CicsRuntime* CicsRuntime::getInstance(Interpreter* interpreter) {
    if (instance == nullptr) instance = new CicsRuntime(interpreter);
    return instance;
}

void CicsRuntime::clear() {
    for (CicsBlock* block : {&cwa, &twa, &acee, &tctua, &eib, &eis, &comm}) *block = CicsBlock{};
    for (auto& addr : exitAddr) addr = 0;
}

void CicsRuntime::TAVIX_EXEC_CICS() { interpreter->fatal("TAVIX: EXEC CICS IS NOT SUPPORTED YET"); }

void CicsRuntime::DFHEAI0() { interpreter->fatal("TAVIX: CICS ROUTINE DFHEAI0 IS NOT SUPPORTED YET"); }

CicsBlock* CicsRuntime::blockOf(int valFlag) {
    switch (valFlag) {
    case CICS_COMMAREA: return &comm;
    case CICS_CWA: return &cwa;
    case CICS_EIB: return &eib;
    case CICS_TCTUA: return &tctua;
    case CICS_TWA: return &twa;
    default: return nullptr;
    }
}

const CicsBlock& CicsRuntime::getBlock(int valFlag) {
    static const CicsBlock none;
    const CicsBlock* block = blockOf(valFlag);
    return block != nullptr ? *block : none;
}

void CicsRuntime::PushCicsDataArea(int valFlag, char* ptr, uint32_t addr, int length) {
    CicsBlock* block = blockOf(valFlag);
    if (block == nullptr) {
        std::cout << "TAVIX: UNDEFINED CICS DATA AREA" << std::endl;
        return;
    }
    block->ptr = ptr;
    block->len = length;
    block->addr = addr;
}

void CicsRuntime::PopCicsDataArea(int valFlag, uint32_t) {
    if (blockOf(valFlag) == nullptr) std::cout << "TAVIX: UNDEFINED CICS DATA AREA" << std::endl;
}

namespace {
// A block with a host buffer and a positive length: its copy is kept in step.
bool isMapped(const CicsBlock& block) { return block.ptr != nullptr && block.len > 0; }
} // namespace

void CicsRuntime::storeQRNParam() {
    for (CicsBlock* block : {&eib, &cwa, &twa, &comm, &tctua})
        if (isMapped(*block)) memory->copyTavixToVirtual(block->ptr, block->addr, static_cast<uint64_t>(block->len));
}

void CicsRuntime::loadQRNParam() {
    for (CicsBlock* block : {&eib, &cwa, &twa, &comm, &tctua})
        if (isMapped(*block)) memory->copyVirtualToTavix(block->addr, block->ptr, static_cast<uint64_t>(block->len));
}

CicsBlock* CicsRuntime::holder(const char* p) {
    const auto host = reinterpret_cast<uintptr_t>(p);
    const auto base = reinterpret_cast<uintptr_t>(memory->getBase());
    for (CicsBlock* block : {&eib, &cwa, &twa, &comm, &tctua}) {
        if (!isMapped(*block)) continue;
        const uintptr_t start = base + block->addr;
        if (host >= start && host - start < static_cast<uintptr_t>(block->len)) return block;
    }
    return nullptr;
}

void CicsRuntime::storeQRNParamELF(int cnt, char* (&p)[10]) {
    storeQRNParam();
    for (int i = 0; i < cnt && i < 10; ++i) {
        CicsBlock* block = holder(p[i]);
        if (block == nullptr) continue;
        const uintptr_t offset = reinterpret_cast<uintptr_t>(p[i]) -
                                 (reinterpret_cast<uintptr_t>(memory->getBase()) + block->addr);
        p[i] = block->ptr + offset;
    }
}

void CicsRuntime::loadQRNParamELF() { loadQRNParam(); }

} // namespace tavix::vm
