// System stubs and the low-storage set-up.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/files/StepEnd.h"
#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/Runtime/ServedMacrf.h"
#include "vm/SystemDataArea/SystemData.h"
#include "vm/SystemDataArea/SystemDataFactory.h"

namespace tavix::vm {

// Gives the system routines addresses in low storage and finds them again. loadAllSystemProgram
// lays out the slots one after another from systemProgramStart and fills two tables:
// systemProgramAddr leads from a type to its address, stubTypeAt from an offset back to the type.
// findSystemProgramAddr reads the first table, and copySystemProgramAddress stores such an address
// in a control block. loadAllSystemData needs the layout done first, because it passes one stub
// address to a data block.
int64_t Loader::loadSystemProgram(RuntimeType type, int64_t addr, int64_t size) {
    // A type keeps its first address.
    if (systemProgramAddr[type] == kNoStub)
        systemProgramAddr[type] = addr;
    // The address moves on even when the type kept an earlier one, so the slot stays in the
    // layout.
    return addr + size;
}

// The order of the calls fixes each address: a slot added in the middle shifts all that follow.
void Loader::loadAllSystemProgram() {
    // Must come first, since loadSystemProgram sets only types that still hold kNoStub; old
    // addresses would otherwise survive a second run.
    systemProgramAddr.fill(kNoStub);
    int64_t addr = systemProgramStart;
    for (int type = SYSTEM_RUNTIME_PUT; type <= SYSTEM_RUNTIME_SHOWCB_RPL_0; ++type)
        addr = loadSystemProgram(static_cast<RuntimeType>(type), addr, 4);
    addr = loadSystemProgram(SYSTEM_RUNTIME_NOTFOUND, addr, 4);
    for (int type = SYSTEM_RUNTIME_GENCB_ACB_8; type <= SYSTEM_RUNTIME_TESTCB_NIB_68; ++type)
        addr = loadSystemProgram(static_cast<RuntimeType>(type), addr, 4);
    // 8304: a second NOTFOUND keeps the first, so no type has this address.
    addr = loadSystemProgram(SYSTEM_RUNTIME_NOTFOUND, addr, 4);
    addr = loadSystemProgram(SYSTEM_RUNTIME_SHOWCB_RPL_76, addr, 4);
    addr = loadSystemProgram(SYSTEM_RUNTIME_TIME, addr, 30); // the TIME routine's result area
    addr = loadSystemProgram(SYSTEM_RUNTIME_TIMEUSED, addr, 4);

    // The 8 bytes are the two 4-byte entry slots that follow; each entry is added before addr
    // moves past its slot.
    Program& cics = addProgramTAVIX("TAVIX_CICS_RUNTIME", addr, 8, AMODE_24, true);
    cics.addEntry("TAVIX_EXEC_CICS", addr, GlobalEntryMap);
    addr = loadSystemProgram(CICS_RUNTIME_TAVIX_EXEC_CICS, addr, 4);
    cics.addEntry("DFHEAI0", addr, GlobalEntryMap);
    addr = loadSystemProgram(CICS_RUNTIME_DFHEAI0, addr, 4);
    // Remembered for the loop below, which marks each slot of this group.
    const int64_t closedDcb = addr;
    addr = loadSystemProgram(SYSTEM_RUNTIME_CLOSED_DCB, addr, 4 * static_cast<int64_t>(kServedMacrfCount));

    // The size also counts the 8 bytes in front of systemProgramStart: slots of 100 bytes give
    // 108.
    setSystemProgramSize(static_cast<uint64_t>(addr - (systemProgramStart - 8)));
    // One element per byte; offsets inside a slot keep kNoStubType, so only the start of a slot
    // leads to a type.
    stubTypeAt.assign(static_cast<size_t>(addr - systemProgramStart), kNoStubType);
    for (size_t type = 0; type < systemProgramAddr.size(); ++type)
        if (systemProgramAddr[type] != kNoStub)
            stubTypeAt[static_cast<size_t>(systemProgramAddr[type] - systemProgramStart)] = static_cast<int8_t>(type);
    // The loop above marked only the first of these slots. They lie 4 bytes apart, so index 2 is
    // at closedDcb + 8.
    for (size_t index = 0; index < kServedMacrfCount; ++index)
        stubTypeAt[static_cast<size_t>(closedDcb - systemProgramStart) + 4 * index] = SYSTEM_RUNTIME_CLOSED_DCB;
    // A shared block: the heap keeps it at 8196 for good, across clears.
    dataArea->allocHeap(systemProgramSize, true, AMODE_24);
}

// The range is tested before the table is indexed; a type without a slot ends the same way as one
// out of range.
int64_t Loader::findSystemProgramAddr(RuntimeType systemProgram) const {
    if (systemProgram < 0 || static_cast<size_t>(systemProgram) >= systemProgramAddr.size() ||
        systemProgramAddr[systemProgram] == kNoStub)
        plainFatal("SYSTEM PROGRAM NOT FOUND");
    return systemProgramAddr[systemProgram];
}

// A negative branchAt means the place of the branch is not known, and it is left out of the
// message.
void Loader::noSystemProgramAt(int64_t lc, int64_t branchAt) const {
    std::string detail = "TARGET " + describeLocation(static_cast<uint64_t>(lc));
    if (branchAt >= 0)
        detail += ", BRANCH AT " + describeLocation(static_cast<uint64_t>(branchAt));
    std::printf("system program not found in given location = [%d]: %s\n", static_cast<int32_t>(lc),
                detail.c_str());
    std::printf("EXECUTED INSTRUCTION COUNT = [%llu]\n", static_cast<unsigned long long>(logger->getInstCount()));
    std::fflush(stdout);
    endStepByAbend(255); // a wild branch is a program check: the program's own abend
}

void Loader::copySystemProgramAddress(int64_t dcbAddr, RuntimeType systemProgram) {
    Memory* memory = dataArea->getMemory();
    // Writes three bytes and leaves the one before them alone: 0x012010 at offset 49 stores 0x01
    // there and 0x2010 at 50, and byte 48 keeps its content.
    const auto put24 = [&](int64_t offset) {
        const uint32_t addr = static_cast<uint32_t>(findSystemProgramAddr(systemProgram));
        const uint64_t at = static_cast<uint64_t>(dcbAddr + offset);
        memory->setUInt8Value(at, static_cast<uint8_t>(addr >> 16));
        memory->setUInt16Value(at + 1, static_cast<uint16_t>(addr));
    };
    const auto put32 = [&](int64_t offset) {
        memory->setUInt32Value(static_cast<uint64_t>(dcbAddr + offset),
                               static_cast<uint32_t>(findSystemProgramAddr(systemProgram)));
    };
    // The first three types share one field, so the last one stored is the one in effect.
    switch (systemProgram) {
    case SYSTEM_RUNTIME_PUT:
    case SYSTEM_RUNTIME_GET:
    case SYSTEM_RUNTIME_WRITE_READ:
        put24(49);
        break;
    case SYSTEM_RUNTIME_CHECK:
        put24(53);
        break;
    case SYSTEM_RUNTIME_SETL:
        put32(76);
        break;
    case SYSTEM_RUNTIME_NOTE:
        put32(84);
        break;
    case SYSTEM_RUNTIME_VSAM_IO:
        put32(8);
        break;
    default:
        plainFatal("not defined system program = [" + std::to_string(static_cast<int32_t>(systemProgram)) + "]");
    }
}

void Loader::loadAllSystemData() {
    Memory* memory = dataArea->getMemory();
    systemDataAddr = static_cast<int64_t>(dataArea->allocHeap(systemDataSize, false, AMODE_24));
    // The same area as a host pointer; the factory gets it together with the machine address.
    uint8_t* area = memory->getCheckedPtr(static_cast<uint64_t>(systemDataAddr), systemDataSize);
    SystemDataFactory* factory = SystemDataFactory::GetInstance(static_cast<uint64_t>(systemDataAddr), area, cicsFlag);
    // Ends at the first number the factory makes no block for, so the types must be numbered from
    // 0 without gaps. Each block object is deleted at the end of its pass.
    for (int type = 0;; ++type) {
        std::unique_ptr<SystemData> block(factory->CreateSystemData(static_cast<SystemDataType>(type)));
        if (!block)
            break;
        if (type == SYSTEM_DATA_AMCBS) {
            // The stub address has to be set before Load runs.
            static_cast<Amcbs*>(block.get())->SetAmcbsAddress(
                static_cast<uint64_t>(findSystemProgramAddr(SYSTEM_RUNTIME_SHOWCB_RPL_0)));
            block->Load();
        }
    }
}

} // namespace tavix::vm
