// The CICS data areas: registration by native callers, the DFHEAI0 prologue
// and epilogue, and the copying between storage and the host areas around
// native calls and EXEC CICS requests.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "common/RunTimeMessage.h"
#include "host/HostCall.h"
#include "host/quarn/quarn.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Memory.h"
#include "vm/Runtime/CicsRuntime.h"

namespace tavix::vm {

// Keeps each CICS area as a pair, the host's buffer and a copy in VM storage that the program
// works on. DFHEAI0 obtains the areas when a program starts and gives the program's own ones back
// when it ends. Around a host call the storage copies are written to the host buffers first and
// read back afterwards, and pointers into a copy are redirected to the matching host byte. The run
// number in each block ties heap storage to the entry run that took it, which enterRun and
// leaveRun use to clean up.
CicsRuntime* CicsRuntime::instance = nullptr;

namespace {

constexpr int kEibLength = cics::kEibLength;
// The fields of the EXEC interface storage the prologue fills.
constexpr uint64_t kEisEibPointer = 92;
constexpr uint64_t kEisCommareaPointer = 96;
// End of the last pointer field: 96 + 4 bytes.
constexpr uint64_t kEisFieldsEnd = 100;

// A block with a host buffer and a positive length: its copy is kept in step.
bool isMapped(const CicsBlock& block) { return block.ptr != nullptr && block.len > 0; }

// Argument positions of cics_address (p3 to p9) by area number.
struct AddressPosition {
    int area;
    int position;
};
// Positions 4 and 9 belong to no area here, so askAddress passes them as null.
constexpr AddressPosition kAddressPositions[] = {
    {CicsRuntime::CICS_COMMAREA, 3}, {CicsRuntime::CICS_CWA, 5},  {CicsRuntime::CICS_EIB, 6},
    {CicsRuntime::CICS_TCTUA, 7},    {CicsRuntime::CICS_TWA, 8},
};

} // namespace

CicsRuntime::CicsRuntime(Interpreter* interpreter)
    : exitAddr{}, interpreter(interpreter), loader(interpreter->getLoader()), memory(interpreter->getMemory()),
      dataArea(interpreter->getDataArea()), psw(interpreter->getPSW()) {
    for (int n = 0; n < 16; ++n) gpr[n] = interpreter->getRegister(n);
    for (int n = 0; n < kCicsConditions; ++n) exit_label_[n] = "'TAVIX_EXIT_" + std::to_string(n) + "'";
}

// The first call binds the instance to its interpreter; later calls return that instance whatever
// they pass.
CicsRuntime* CicsRuntime::getInstance(Interpreter* interpreter) {
    if (instance == nullptr) instance = new CicsRuntime(interpreter);
    return instance;
}

// Forgets the blocks without giving their storage back to the heap; releaseBlock is the one that
// does that.
void CicsRuntime::clear() {
    for (CicsBlock* block : {&cwa, &twa, &acee, &tctua, &eib, &eis, &comm}) *block = CicsBlock{};
    std::fill(std::begin(exitAddr), std::end(exitAddr), uint64_t{0});
    contextHandler.clear();
}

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

// An unknown area number yields a shared empty block, so the reference can be read without a
// check.
const CicsBlock& CicsRuntime::getBlock(int valFlag) {
    static const CicsBlock none;
    const CicsBlock* block = blockOf(valFlag);
    return block != nullptr ? *block : none;
}

void CicsRuntime::PushCicsDataArea(int valFlag, char* ptr, uint32_t addr, int length) {
    CicsBlock* block = blockOf(valFlag);
    if (block == nullptr) {
        runTimeMessage("TAVIX: UNDEFINED CICS DATA AREA");
        return;
    }
    // The caller's area: no prologue's storage, never given back by the bridge.
    *block = CicsBlock{ptr, length, addr, 0};
}

// Checks only the area number; the registered block stays in place.
void CicsRuntime::PopCicsDataArea(int valFlag, uint32_t) {
    if (blockOf(valFlag) == nullptr) runTimeMessage("TAVIX: UNDEFINED CICS DATA AREA");
}

// ---- DFHEAI0

void CicsRuntime::DFHEAI0() {
    // R1 tells the two uses apart: zero is the epilogue, anything else the address of the halfword
    // length of the EXEC interface storage.
    if (gpr[1]->getUInt32Value() == 0) {
        // Epilogue: the areas of the program end with it; CWA, TWA and TCTUA stay.
        for (CicsBlock* block : {&comm, &eib, &eis}) releaseBlock(*block);
        return;
    }

    fetchWorkArea(cwa, &cics_env_cwa_size, "cics_env_cwa_size", CICS_CWA);
    fetchWorkArea(tctua, &cics_env_tctua_size, "cics_env_tctua_size", CICS_TCTUA);
    fetchWorkArea(twa, &cics_env_twa_size, "cics_env_twa_size", CICS_TWA);
    // COMMAREA and EIB must be fetched before the EXEC interface storage is built, because their
    // storage addresses are written into it.
    fetchCommarea();
    fetchEib();

    eis.ptr = nullptr;
    eis.len = memory->getUInt16Value(gpr[1]->getAddressValue(psw->getAMODE()));
    if (eis.len > 0) {
        // The block always holds the two pointer fields, however short the program's storage.
        const uint64_t size = std::max<uint64_t>(static_cast<uint64_t>(eis.len), kEisFieldsEnd);
        // A program asking for 40 bytes gets 100, while eis.len stays 40.
        eis.addr = dataArea->allocHeap(size, false, AMODE_24);
        eis.run = runDepth;
        memory->setUInt32Value(eis.addr + kEisEibPointer, static_cast<uint32_t>(eib.addr));
        memory->setUInt32Value(eis.addr + kEisCommareaPointer, static_cast<uint32_t>(comm.addr));
    }
    gpr[1]->setUInt64Value(eis.addr);
}

// Depth 1 is the outermost run. Its cleanup comes before runDepth changes, so that nothing of an
// earlier transaction is reused.
void CicsRuntime::enterRun(int depth) {
    if (depth == 1) startOutermostRun();
    runDepth = depth;
}

void CicsRuntime::startOutermostRun() {
    // The host lent its areas to the runs before this one (its transaction may
    // have ended since): the prologue asks for them again.
    for (CicsBlock* block : {&cwa, &twa, &tctua})
        if (block->run != 0) releaseBlock(*block);
    // Of the areas only those a native caller pushed stay, until the reset.
    for (CicsBlock* block : {&cwa, &twa, &tctua, &comm, &eib, &eis})
        if (block->ptr == nullptr) *block = CicsBlock{};
    std::fill(std::begin(exitAddr), std::end(exitAddr), uint64_t{0});
    contextHandler.clear();
}

// Gives back what this run's prologue took if no epilogue did so. A block already released has run
// 0 and is not matched, and CWA, TWA and TCTUA stay for the outer runs.
void CicsRuntime::leaveRun(int depth) {
    for (CicsBlock* block : {&comm, &eib, &eis})
        if (block->run == depth) releaseBlock(*block);
    runDepth = depth - 1;
}

// addr keeps its old value; the zero length is what stops a second call from releasing the same
// storage again.
void CicsRuntime::releaseBlock(CicsBlock& block) {
    if (block.addr != 0 && block.len > 0) dataArea->releaseHeap(block.addr);
    block.ptr = nullptr;
    block.len = 0;
    block.run = 0;
}

// Asks for a single area per call: for the EIB only p[6] is set, and the host stores the address
// through it.
void CicsRuntime::askAddress(int area, char** ptr) {
    char** p[10] = {};
    for (const AddressPosition& entry : kAddressPositions)
        if (entry.area == area) p[entry.position] = ptr;
    TAVIX_HOST_CALL(cics_address)(0, area, p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
}

void CicsRuntime::copyIntoNewBlock(CicsBlock& block) {
    block.addr = dataArea->allocHeap(static_cast<uint64_t>(block.len), false, AMODE_24);
    memory->copyVirtualToTavix(block.addr, block.ptr, static_cast<uint64_t>(block.len));
}

// A block that already has a host buffer is only refreshed from it, keeping its storage and its
// run. Otherwise the host is asked for the size, with a negative one counted as 0, and then for
// the address.
void CicsRuntime::fetchWorkArea(CicsBlock& block, int (*size)(), const char* sizeName, int area) {
    if (block.ptr != nullptr) {
        if (block.len > 0) memory->copyVirtualToTavix(block.addr, block.ptr, static_cast<uint64_t>(block.len));
        return;
    }
    block.len = std::max(host::hostFunction(size, sizeName)(), 0);
    if (block.len == 0) return;
    askAddress(area, &block.ptr);
    // A size without an address counts as no area, so the length goes back to 0.
    if (block.ptr == nullptr) {
        block.len = 0;
        return;
    }
    copyIntoNewBlock(block);
    block.run = runDepth;
}

// Unlike the work areas, the COMMAREA is asked for anew at each prologue. The host can also answer
// with the marker address kNoCommarea, which must not be read as a buffer and is treated like
// null.
void CicsRuntime::fetchCommarea() {
    comm.ptr = nullptr;
    comm.len = TAVIX_HOST_CALL(cics_env_commarea_size)();
    if (comm.len > 0) askAddress(CICS_COMMAREA, &comm.ptr);
    if (comm.len > 0 && comm.ptr != nullptr && reinterpret_cast<uintptr_t>(comm.ptr) != cics::kNoCommarea) {
        copyIntoNewBlock(comm);
        comm.run = runDepth;
        return;
    }
    comm.ptr = nullptr;
    comm.len = 0;
}

void CicsRuntime::fetchEib() {
    eib.ptr = nullptr;
    eib.len = kEibLength;
    askAddress(CICS_EIB, &eib.ptr);
    // The length stays set here, but isMapped also wants a host buffer, so the copy loops pass
    // over this block.
    if (eib.ptr == nullptr) return;
    copyIntoNewBlock(eib);
    eib.run = runDepth;
}

// ---- copies between storage and the host areas

void CicsRuntime::storeQRNParam() {
    for (CicsBlock* block : {&eib, &cwa, &twa, &comm, &tctua})
        if (isMapped(*block)) memory->copyTavixToVirtual(block->ptr, block->addr, static_cast<uint64_t>(block->len));
}

// The counterpart after the host call: without it the program would not see what the host changed,
// and the next storeQRNParam would overwrite it.
void CicsRuntime::loadQRNParam() {
    for (CicsBlock* block : {&eib, &cwa, &twa, &comm, &tctua})
        if (isMapped(*block)) memory->copyVirtualToTavix(block->addr, block->ptr, static_cast<uint64_t>(block->len));
}

// Finds the block whose storage copy contains a host pointer. With a length of 100, offsets 0 to
// 99 match and 100 does not.
CicsBlock* CicsRuntime::holder(const char* p) {
    const auto host = reinterpret_cast<uintptr_t>(p);
    const auto base = reinterpret_cast<uintptr_t>(memory->getBase());
    for (CicsBlock* block : {&eib, &cwa, &twa, &comm, &tctua}) {
        if (!isMapped(*block)) continue;
        const uintptr_t start = base + block->addr;
        // The first test keeps the unsigned subtraction from wrapping.
        if (host >= start && host - start < static_cast<uintptr_t>(block->len)) return block;
    }
    return nullptr;
}

// Moves a pointer into a storage copy to the same offset in the host buffer: byte 12 of the EIB
// copy becomes eib.ptr + 12. Other pointers come back unchanged.
char* CicsRuntime::translate(char* p) {
    const CicsBlock* block = holder(p);
    if (block == nullptr) return p;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - (reinterpret_cast<uintptr_t>(memory->getBase()) + block->addr);
    return block->ptr + offset;
}

// Copies first, then redirects the pointers in place, at most the ten that p holds.
void CicsRuntime::storeQRNParamELF(int cnt, char* (&p)[10]) {
    storeQRNParam();
    for (int i = 0; i < cnt && i < 10; ++i) p[i] = translate(p[i]);
}

void CicsRuntime::loadQRNParamELF() { loadQRNParam(); }

void CicsRuntime::storeQRNParamCICS(int cnt, const uint8_t* argType, _cics_ecpi_args_t& ecpiArgs) {
    storeQRNParam();
    for (int i = 0; i < cnt && i < kCicsSlots; ++i) {
        const uint8_t kind = argType[i];
        // Kinds passed by value are left out, since their bytes in the argument are data and not a
        // pointer.
        const bool pointerKind = (kind >= QUARN_ARGVALTYPE_DV_CHAR && kind <= QUARN_ARGVALTYPE_PTRREF) ||
                                 (kind >= QUARN_ARGVALTYPE_HHMMSS && kind <= QUARN_ARGVALTYPE_EIB);
        if (pointerKind && ecpiArgs.arg[i].dv_char != nullptr) ecpiArgs.arg[i].dv_char = translate(ecpiArgs.arg[i].dv_char);
    }
}

void CicsRuntime::loadQRNParamCICS() { loadQRNParam(); }

} // namespace tavix::vm
