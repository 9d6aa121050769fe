/*
 * Keeps the machine state that running programs read and change, and the rules that tie its parts
 * together. The entry stack grows down from kStackTop towards the 24-bit heap; the heap manager
 * holds the addresses of the stack and heap pointers, so both sides work from the same values.
 * Linkage stack entries copy the registers and PSW out and later put most of them back. Stack
 * space may be released in any order: what cannot be given back at once waits in
 * releasedStackSpace until the stack pointer reaches it.
 */
#include "vm/DataArea.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vm/FatalLine.h"

namespace tavix::vm {

// ---- linkage stack entries

void LinkageStackEntry::storeAll(DataArea* dataArea) {
    for (int i = 0; i < 16; ++i) grValue[i] = dataArea->getRegister(i)->getUInt64Value();
    PSW* psw = dataArea->getPSW();
    amode = psw->getAMODE();
    key = psw->getKey();
    programMask = psw->getProgramMask();
    cc = static_cast<uint8_t>(psw->getCC());
    pc = static_cast<uint64_t>(psw->getPC());
}

void LinkageStackEntry::loadAll(DataArea* dataArea) const {
    // Because registers 0, 1 and 15 are skipped, values the returning program leaves in them reach
    // its caller.
    for (int i = 2; i <= 14; ++i) dataArea->getRegister(i)->setUInt64Value(grValue[i]);
    PSW* psw = dataArea->getPSW();
    psw->setAMODE(amode);
    psw->setKey(key);
    psw->setProgramMask(programMask);
    psw->setCC(static_cast<int8_t>(cc));
    psw->setPC(static_cast<int64_t>(pc));
}

void LinkageStackEntry::extractRegister(DataArea* dataArea, int from, int to, bool mode32) const {
    // The test stands at the end so that from == to handles one register. From 14 to 1 handles 14,
    // 15, 0 and 1; from 3 to 2 handles all sixteen.
    for (int r = from & 15;; r = (r + 1) & 15) {
        Register* reg = dataArea->getRegister(r);
        if (mode32)
            reg->setUInt32Value(static_cast<uint32_t>(grValue[r]));
        else
            reg->setUInt64Value(grValue[r]);
        if (r == (to & 15)) break;
    }
}

// ---- construction

DataArea::DataArea() : psw(new PSW()), memory(new Memory()) {
    for (int i = 0; i < 16; ++i) {
        gpr[i].setRegNo(static_cast<uint8_t>(i));
        fpr[i].setRegNo(static_cast<uint8_t>(i));
        fpcr[i].setRegNo(static_cast<uint8_t>(i));
    }
    // The manager keeps pointers to these three members, so they must stay at one address as long
    // as it lives; copying a DataArea is deleted.
    heapManager = new HeapManager(&stackPointer, &heapPointer24, &heapPointer31);
}

DataArea::~DataArea() {
    // The parameter maps own their records, so each record is deleted with its map entry.
    for (auto& [ptr, param] : stack_param_map_) delete param;
    for (auto& [ptr, param] : heap_param_map_) delete param;
    delete heapManager;
    delete memory;
    delete psw;
}

void DataArea::clear() {
    linkageStackVector.clear();
    for (auto& [ptr, param] : stack_param_map_) delete param;
    stack_param_map_.clear();
    for (auto& [ptr, param] : heap_param_map_) delete param;
    heap_param_map_.clear();
    psw->clear();
    memory->clear();
    heapManager->clear();
    // Set directly, not through setStackPointer, which could add old released blocks to the new
    // top. The records are then dropped, as they describe a stack that no longer exists.
    stackPointer = kStackTop;
    releasedStackSpace.clear();
}

// ---- entry stack

int64_t DataArea::lowerStackPointer(int64_t size) {
    // The stack must stay above the 24-bit heap, as the heap must stay below it.
    if (size < 0 || size > stackPointer || stackPointer - size <= heapPointer24)
        fatalLine("TAVIX: STACK CORRUPTED! HEAP AREA OVERFLOWED STACK AREA");
    // The size tests before this keep the result from going negative. With the stack pointer at
    // 16,777,215 and heapPointer24 at 8,196, the largest size accepted is 16,769,018, which leaves
    // the pointer at 8,197. The storage taken is not cleared here.
    stackPointer -= size;
    return stackPointer;
}

bool DataArea::releaseStackSpace(int64_t addr, int64_t size) {
    if (addr < stackPointer) return false;
    // Space above the top is still covered by a block in use below it, so it is only noted.
    // Releasing the same address again replaces the noted size.
    if (addr > stackPointer) {
        releasedStackSpace[addr] = size;
        return true;
    }
    // The released block is the lowest one, so the pointer moves up past it, and setStackPointer
    // adds any noted blocks that follow.
    setStackPointer(addr + size);
    return true;
}

void DataArea::setStackPointer(int64_t value) {
    stackPointer = value;
    // Space released earlier above the new top comes back with it; anything
    // recorded below the new top is free space already.
    releasedStackSpace.erase(releasedStackSpace.begin(), releasedStackSpace.lower_bound(stackPointer));
    // Noted blocks can lie end to end, so the search repeats from each new top. With 50 bytes
    // noted at 1100 and 30 at 1150, setting the pointer to 1100 ends at 1180.
    for (auto it = releasedStackSpace.find(stackPointer); it != releasedStackSpace.end();
         it = releasedStackSpace.find(stackPointer)) {
        stackPointer += it->second;
        releasedStackSpace.erase(it);
    }
}

// ---- heap

uint64_t DataArea::allocHeap(uint64_t size, bool sharedFlag, AddressModeType rmode) {
    const uint64_t addr = heapManager->allocHeap(size, false, sharedFlag, rmode);
    // Address 0 means no block was obtained; clearing there would overwrite the start of the
    // machine's storage.
    if (addr != 0) memory->set(addr, 0, size);
    return addr;
}

uint64_t DataArea::freeHeap(uint64_t location) { return heapManager->deallocHeap(location); }

uint64_t DataArea::releaseHeap(uint64_t location) { return heapManager->releaseHeap(location); }

uint64_t DataArea::addMain(uint64_t size, AddressModeType amode) {
    const uint64_t addr = heapManager->tryAllocHeap(size, true, amode);
    // The same guard as in allocHeap: on failure the 0 goes back to the caller and storage is left
    // untouched.
    if (addr != 0) memory->set(addr, 0, size);
    return addr;
}

uint64_t DataArea::findMain(uint64_t addr) { return heapManager->findHeap(addr); }

uint64_t DataArea::deleteMain(uint64_t addr, uint64_t /*size: the whole block is freed*/) {
    const uint64_t result = heapManager->deallocHeap(addr);
    // An unknown address does not stop the run; the caller learns of it only through the printed
    // line and the 0.
    if (result == 0) {
        std::printf("TAVIX: FREEMAIN ADDRESS NOT FOUND = [%" PRIu64 "]\n", addr);
        std::fflush(stdout);
    }
    return result;
}

// ---- linkage stack

bool DataArea::pushLinkageStackEntry() {
    // Tested before the state is captured, so a refused push changes nothing and the caller must
    // act on the false.
    if (linkageStackVector.size() >= kLinkageStackCapacity) return false;
    LinkageStackEntry entry;
    entry.storeAll(this);
    linkageStackVector.push_back(entry);
    return true;
}

void DataArea::popLinkageStackEntry() {
    // fatalLine must not return, since back() on an empty vector is undefined.
    if (linkageStackVector.empty()) fatalLine("PR: linkage stack is empty");
    // Restored before the pop, because back() refers to the entry that the pop destroys.
    linkageStackVector.back().loadAll(this);
    linkageStackVector.pop_back();
}

LinkageStackEntry DataArea::loadLinkageStackEntry(std::size_t index) const {
    if (index >= linkageStackVector.size()) fatalLine("PC: entry for linkage stack entry number is not found");
    // Index 0 is the oldest entry. The caller gets a copy, which later pushes and pops do not
    // affect.
    return linkageStackVector[index];
}

// ---- helpers

void DataArea::copyVirtualToTAVIX(uint32_t dest, const char* src, int32_t length) {
    // Zero and negative lengths do nothing, even with a null source. Without this test, -1 would
    // turn into a huge unsigned length in the cast below.
    if (length <= 0) return;
    if (src == nullptr) fatalLine("TAVIX: COPY FROM NULL BUFFER");
    memory->copyVirtualToTavix(dest, src, static_cast<uint64_t>(length));
}

bool DataArea::isVMPtr(const char* ptr) const {
    const auto p = reinterpret_cast<uintptr_t>(ptr);
    const auto base = reinterpret_cast<uintptr_t>(memory->getBase());
    // The lower bound is tested first, because p - base would wrap to a large value for a pointer
    // below the image.
    return p >= base && p - base <= Memory::kSize;
}

char* DataArea::getVirtualAddr(uint32_t lc) const { return reinterpret_cast<char*>(memory->getMemPtr(lc)); }

HeapParam* DataArea::findHeapParamMap(char* ptr) {
    // Matches only the exact pointer that was recorded, not one inside its block. Using find
    // avoids the null entry that operator[] would insert, and the record stays owned by the map.
    auto it = heap_param_map_.find(ptr);
    return it == heap_param_map_.end() ? nullptr : it->second;
}

void DataArea::printParamLine(const char* prefix, std::size_t index, uint32_t addr, const char* ptr,
                              int64_t length) {
    std::printf("%s[%zu] : Addr=[%u], Ptr=[%p], Length=[%" PRId64 "], Value=[0x", prefix, index, addr,
                static_cast<const void*>(ptr), length);
    const int64_t shown = length > 0 ? length % 10000 : 0;
    // The cast keeps each byte at two digits: where char is signed, the byte F0 would otherwise
    // print as fffffff0. With a length of zero or less, ptr is not read.
    for (int64_t i = 0; i < shown; ++i) std::printf("%02x", static_cast<unsigned char>(ptr[i]));
    std::printf("]\n");
    std::fflush(stdout);
}

} // namespace tavix::vm
