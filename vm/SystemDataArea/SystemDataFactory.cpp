/*
 * Turns a type code into a block object whose fields are already written to storage. GetInstance
 * keeps a single factory and overwrites its base address, pointer and flag, so CreateSystemData
 * works with the values of the latest GetInstance call. Blocks built earlier hold their own copies
 * and are not affected.
 */
#include "vm/SystemDataArea/SystemDataFactory.h"

#include "vm/SystemDataArea/SystemData.h"

namespace tavix::vm {

SystemDataFactory* SystemDataFactory::GetInstance(uint64_t baseAddr, uint8_t* basePtr, bool isCics) {
    static SystemDataFactory* instance = new SystemDataFactory();
    instance->base_addr_ = baseAddr;
    instance->base_ptr_ = basePtr;
    instance->is_cics_ = isCics;
    return instance;
}

SystemData* SystemDataFactory::CreateSystemData(SystemDataType type) const {
    SystemData* block = nullptr;
    const uint64_t a = base_addr_;
    uint8_t* p = base_ptr_;
    switch (type) {
    case SYSTEM_DATA_PSA: block = new Psa(a, p, false); break;
    case SYSTEM_DATA_CVT: block = new Cvt(a, p, false); break;
    case SYSTEM_DATA_TCB: block = new Tcb(a, p, false); break;
    case SYSTEM_DATA_JSCB: block = new Jscb(a, p, false); break;
    case SYSTEM_DATA_JCT: block = new Jct(a, p, false); break;
    case SYSTEM_DATA_ACT: block = new Act(a, p, false); break;
    case SYSTEM_DATA_TCT: block = new Tct(a, p, false); break;
    case SYSTEM_DATA_SMF_20: block = new Smf20(a, p, false); break;
    case SYSTEM_DATA_AMCBS: block = new Amcbs(a, p, false); break;
    case SYSTEM_DATA_CVTXSFT: block = new Cvtxsft(a, p, false); break;
    // Only this type and the next receive the real flag; the Load of the other types does not read
    // it.
    case SYSTEM_DATA_TCBEXT2: block = new Tcbext2(a, p, is_cics_); break;
    case SYSTEM_DATA_TCBCAUF: block = new Tcbcauf(a, p, is_cics_); break;
    case SYSTEM_DATA_ASCB: block = new Ascb(a, p, false); break;
    case SYSTEM_DATA_ASXB: block = new Asxb(a, p, false); break;
    case SYSTEM_DATA_SSIB: block = new Ssib(a, p, false); break;
    // Returns before the Load below, which would otherwise be called through a null pointer.
    default: return nullptr;
    }
    block->Load();
    return block;
}

} // namespace tavix::vm
