// Program management: LINK (SVC 6), LOAD (SVC 8), DELETE (SVC 9) and SPIE
// (SVC 14). Names that are not program names are never looked for: such a
// request takes its "not found" path.
#include <string>

#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"
#include "vm/Loader.h"
#include "vm/ResolveInstruction.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/Runtime/StoredProgramName.h"

namespace tavix::vm {

namespace {
constexpr uint32_t kLinkNoLoad = 0x10000000;
constexpr uint8_t kLinkHasErret = 0x80;
constexpr uint64_t kMaxReportedSize = 0xFFFFFF;
constexpr int kInterruptionCodes = 16;

// The entry of the program named at `nameAddr`, or -1 when it cannot be loaded.
int64_t loadNamed(Loader& loader, const Memory& memory, uint64_t nameAddr) {
    const std::string name = storedProgramName(memory, nameAddr);
    if (name.empty()) return -1;
    return loader.loadProgram(name, name);
}
} // namespace

// LINK: branches to the program's entry with register 14 past the SVC; a
// program that is not loaded goes to ERRET, or sets register 1 to 4.
void SVCRuntime::SVC6() {
    const AddressModeType amode = psw->getAMODE();
    const uint64_t list = gpr[15]->getAddressValue(amode);
    const uint32_t nameWord = memory->getUInt32Value(list);
    const bool hasErret = (memory->getUInt8Value(list + 4) & kLinkHasErret) != 0;
    const uint64_t svcAddr = static_cast<uint64_t>(psw->getPC());
    const int64_t entry = (nameWord & kLinkNoLoad) != 0 ? -1 : loadNamed(*loader, *memory, nameWord);
    gpr[14]->setUInt64Value(svcAddr + 2);
    if (entry > 0) {
        gpr[15]->setUInt64Value(static_cast<uint64_t>(entry));
        return interpreter->branchToTargetAddress(svcAddr, static_cast<uint64_t>(entry), 2);
    }
    if (hasErret) {
        const uint64_t erret = memory->getUInt32Value(list + 8);
        gpr[15]->setUInt64Value(erret);
        return interpreter->branchToTargetAddress(svcAddr, erret, 2);
    }
    gpr[1]->setUInt32Value(4);
}

// LOAD: the entry address in register 0, the object program's size in register 1.
void SVCRuntime::SVC8() {
    const int32_t r0 = gpr[0]->getInt32Value();
    const uint64_t nameAddr = r0 < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(r0)) : static_cast<uint64_t>(r0);
    const int64_t entry = loadNamed(*loader, *memory, nameAddr);
    if (entry < 0) {
        gpr[1]->setUInt64Value(4);
        return setReturnCode(4);
    }
    gpr[0]->setAddressValue(static_cast<uint64_t>(entry), psw->getAMODE());
    const uint64_t size = loader->getProgramSizeTAVIX(storedProgramName(*memory, nameAddr));
    if (size <= kMaxReportedSize) gpr[1]->setUInt32Value(static_cast<uint32_t>(size));
    setReturnCode(0);
}

// DELETE: 0 when the program was loaded and is removed, else 4.
void SVCRuntime::SVC9() {
    const std::string name = storedProgramName(*memory, gpr[0]->getAddressValue(psw->getAMODE()));
    setReturnCode(name.empty() ? 4 : static_cast<uint64_t>(loader->deleteProgram(name)));
}

// SPIE: the exit address for each interruption code whose mask bit is set.
void SVCRuntime::SVC14() {
    const uint64_t list = gpr[1]->getAddressValue(psw->getAMODE());
    const uint64_t exit = memory->getUInt32Value(list) & 0xFFFFFF;
    const uint16_t mask = memory->getUInt16Value(list + 4);
    InterruptHandler* handler = interpreter->getInterruptHandler();
    for (int code = 0; code < kInterruptionCodes; ++code)
        if ((mask & (0x8000 >> code)) != 0) handler->set(code, exit);
}

} // namespace tavix::vm
