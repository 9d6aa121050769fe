// Storage requests: GETMAIN and FREEMAIN in their list (SVC 4, 5), register
// (SVC 10) and RU/RC (SVC 120) forms. Areas are GETMAIN blocks of the heap.
#include "common/RunTimeMessage.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
// Allocates and frees GETMAIN areas in the data area's heap for the four storage SVCs. Each
// handler decodes its own parameter layout from registers and storage, then goes through getmain
// and freemain, which add a failure line when the heap refuses. The unconditional requests of SVC
// 120 call the data area directly and abend instead. Register 15 is 0 on success and 4 on a
// refused conditional request.
constexpr uint8_t kListForm = 0x80;
constexpr uint8_t kVariableForm = 0x40;
constexpr uint32_t kEndOfList = 0x80000000u;
constexpr int kMaxListElements = 22;
constexpr uint32_t kUnconditionalAbend = 1912;
} // namespace

uint64_t SVCRuntime::getmain(uint64_t size, AddressModeType rmode) {
    const uint64_t addr = dataArea->addMain(size, rmode);
    if (addr == 0) runTimeMessage("TAVIX: GETMAIN FAILED");
    return addr;
}

bool SVCRuntime::freemain(uint64_t addr, uint64_t size) {
    // The area is looked up first, so deleteMain runs only for an address that findMain knows; an
    // unknown address and a refused delete give the same failure line.
    if (dataArea->findMain(addr) != 0 && dataArea->deleteMain(addr, size) != 0) return true;
    runTimeMessage("TAVIX: FREEMAIN FAILED");
    return false;
}

void SVCRuntime::SVC4() {
    const AddressModeType mode = psw->getAMODE();
    const uint64_t list = gpr[1]->getAddressValue(mode);
    const uint8_t flags = memory->getUInt8Value(list + 8);

    if ((flags & kVariableForm) != 0) {
        // (minimum, maximum): the maximum is served.
        const uint64_t pair = memory->getAddressValue(list, mode);
        const uint64_t addr = getmain(memory->getUInt32Value(pair + 4), AMODE_24);
        // Register 1 changes only on success; after a refusal it still addresses the parameter
        // list.
        if (addr != 0) gpr[1]->setUInt64Value(addr);
        setReturnCode(addr != 0 ? 0 : 4);
        return;
    }

    if ((flags & kListForm) != 0) {
        // Parallel lists of length words and address words; register 15
        // reports the last element served.
        const uint64_t lengths = memory->getAddressValue(list, mode);
        const uint64_t addresses = memory->getUInt32Value(list + 4);
        for (int i = 0;; ++i) {
            const uint64_t offset = 4 * static_cast<uint64_t>(i);
            const uint32_t word = memory->getUInt32Value(lengths + offset);
            // The top bit of a length word marks the last element and is not part of the length:
            // 0x80000064 asks for 100 bytes and ends the list. A refused element leaves its
            // address word as it was, and the loop goes on.
            const uint64_t addr = getmain(word & ~kEndOfList, AMODE_24);
            if (addr != 0) memory->setUInt32Value(addresses + offset, static_cast<uint32_t>(addr));
            setReturnCode(addr != 0 ? 0 : 4);
            if ((word & kEndOfList) != 0) return;
            // Tested after the end mark, so a list of exactly 22 elements is served when its last
            // word carries the mark; without it the run stops here.
            if (i + 1 == kMaxListElements) interpreter->fatal("list too long in SVC 4");
        }
    }

    // Single form: length word, then the raw address of the word that receives the area.
    const uint64_t addr = getmain(memory->getUInt32Value(list), AMODE_24);
    // Two steps: list + 4 holds the address of a word, and the area's address is stored in that
    // word. SVC 5 reads the area to free through the same two steps.
    if (addr != 0) memory->setUInt32Value(memory->getUInt32Value(list + 4), static_cast<uint32_t>(addr));
    setReturnCode(addr != 0 ? 0 : 4);
}

void SVCRuntime::SVC5() {
    const uint64_t list = gpr[1]->getAddressValue(psw->getAMODE());
    const uint8_t flags = memory->getUInt8Value(list + 8);
    if ((flags & kVariableForm) != 0) interpreter->fatal("SVC 5 with variable length not supported");
    if ((flags & kListForm) != 0) interpreter->fatal("SVC 5 with list not supported");
    const uint32_t length = memory->getUInt32Value(list);
    const uint64_t addr = memory->getUInt32Value(memory->getUInt32Value(list + 4));
    setReturnCode(freemain(addr, length) ? 0 : 4);
}

// Register 1 alone decides the direction: if its low 24 bits are the address of a known area, that
// area is freed, otherwise a new one is allocated. Both registers lose their high byte, so
// 0x12005000 is looked up as 0x005000.
void SVCRuntime::SVC10() {
    const uint64_t addr = gpr[1]->getUInt32Value() & 0xFFFFFFu;
    const uint64_t length = gpr[0]->getUInt32Value() & 0xFFFFFFu;
    if (dataArea->findMain(addr) != 0) {
        setReturnCode(freemain(addr, length) ? 0 : 4);
        return;
    }
    const uint64_t area = getmain(length, AMODE_24);
    if (area != 0) gpr[1]->setUInt64Value(area);
    setReturnCode(area != 0 ? 0 : 4);
}

void SVCRuntime::SVC120() {
    const uint64_t addr = gpr[1]->getAddressValue(psw->getAMODE());
    const uint64_t length = gpr[0]->getUInt32Value();
    // Read before any setReturnCode, which overwrites register 15 and with it the request flags.
    const uint32_t flags = gpr[15]->getUInt32Value();
    const bool unconditional = (flags & 0x02) != 0;

    if (addr == 0) {
        // Both bits of 0x30 must be on for an area in 31-bit storage: flags 0x32 give AMODE_31,
        // flags 0x12 give AMODE_24.
        const AddressModeType rmode = (flags & 0x30) == 0x30 ? AMODE_31 : AMODE_24;
        // An unconditional request skips getmain so that the abend below is not preceded by the
        // GETMAIN failure line. abend does not return, so the return code 4 is left to conditional
        // requests.
        const uint64_t area = unconditional ? dataArea->addMain(length, rmode) : getmain(length, rmode);
        if (area == 0) {
            if (unconditional) abend(kUnconditionalAbend);
            setReturnCode(4);
            return;
        }
        gpr[1]->setUInt64Value(area);
        setReturnCode(0);
        return;
    }
    if ((flags & 0x01) == 0) return;

    if (unconditional) {
        if (dataArea->findMain(addr) == 0 || dataArea->deleteMain(addr, length) == 0) abend(kUnconditionalAbend);
        setReturnCode(0);
        return;
    }
    setReturnCode(freemain(addr, length) ? 0 : 4);
}

} // namespace tavix::vm
