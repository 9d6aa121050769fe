#pragma once
// The machine state of the virtual machine: storage, registers, PSW, heap,
// entry-stack pointer, linkage stack and the native parameter maps.
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "common/CommDef.h"
#include "vm/HeapManager.h"
#include "vm/Memory.h"
#include "vm/PSW.h"
#include "vm/ParameterArea.h"
#include "vm/Register.h"

namespace tavix::vm {

class DataArea;

// One state entry of the linkage stack (BAKR / PR / EREG).
struct LinkageStackEntry {
    uint64_t grValue[16] = {};
    AddressModeType amode = AMODE_24;
    uint8_t key = 0;
    uint8_t programMask = 0;
    uint8_t cc = 0;
    uint64_t pc = 0;

    // All 64 bits of the 16 general registers and the PSW fields.
    void storeAll(DataArea* dataArea);
    // Registers 2 to 14 and the PSW fields; registers 0, 1 and 15 are kept.
    void loadAll(DataArea* dataArea) const;
    // Registers `from` to `to`, wrapping from 15 to 0; mode32 replaces low words only.
    void extractRegister(DataArea* dataArea, int from, int to, bool mode32) const;
};

class DataArea {
public:
    static constexpr int64_t kStackTop = 0xFFFFFF;

    // Registers numbered, PSW and storage made, heap pointers 8196 / 0x1000000,
    // stack pointer 0xFFFFFF. Failure to obtain storage ends the process (3014).
    DataArea();
    ~DataArea();
    DataArea(const DataArea&) = delete;
    DataArea& operator=(const DataArea&) = delete;

    // Registers: n is 0 to 15 (callers decode it from a 4-bit field).
    Register* getRegister(int n) { return &gpr[n]; }
    Register* getFloatingPointRegister(int n) { return &fpr[n]; }
    Register* getFloatingPointControlRegister() { return &fpcr[0]; }
    Memory* getMemory() { return memory; }
    PSW* getPSW() { return psw; }

    // Entry stack. lowerStackPointer takes `size` bytes below the stack pointer
    // and returns the new stack pointer; a stack that would reach the 24-bit
    // heap ends the process with the heap-overflow message.
    int64_t getStackPointer() const { return stackPointer; }
    // Sets the stack pointer; space released out of order right above it comes back too.
    void setStackPointer(int64_t value);
    int64_t lowerStackPointer(int64_t size);
    // Gives back `size` bytes at `addr` of the entry stack. Space released out
    // of order is kept aside and given back when the space below it is.
    // Returns false when `addr` lies below the stack pointer (already free).
    bool releaseStackSpace(int64_t addr, int64_t size);
    int64_t getHeapPointer24() const { return heapPointer24; }
    int64_t getHeapPointer31() const { return heapPointer31; }

    // Heap. allocHeap and addMain zero `size` bytes of the block they return.
    uint64_t allocHeap(uint64_t size, bool sharedFlag, AddressModeType rmode);
    // FREEMAIN: gives back a GETMAIN block only.
    uint64_t freeHeap(uint64_t location);
    // Gives back a block taken with allocHeap (a buffer, a work area).
    uint64_t releaseHeap(uint64_t location);
    // GETMAIN: 0 when the heap cannot serve the request (the caller decides
    // whether that ends the run).
    uint64_t addMain(uint64_t size, AddressModeType amode);
    uint64_t findMain(uint64_t addr);
    // FREEMAIN: the whole block is freed; not found prints a line and gives 0.
    uint64_t deleteMain(uint64_t addr, uint64_t size);
    HeapManager* getHeapManager() { return heapManager; }

    // Linkage stack. Its fixed capacity is the stack-full condition: a push
    // onto a full stack appends nothing and gives false. 16,384 entries (about
    // 2.5 MB of host memory) leave room for any program that unwinds what it
    // stacks, and a program that stacks without end stops in a few milliseconds.
    static constexpr std::size_t kLinkageStackCapacity = 16384;
    [[nodiscard]] bool pushLinkageStackEntry();
    void popLinkageStackEntry();
    LinkageStackEntry loadLinkageStackEntry(std::size_t index) const;
    std::size_t getLinkageStackSize() const { return linkageStackVector.size(); }

    // Entry-stack parameter records.
    void generateParamStackMap(char* ptr, int64_t length);
    void MappingOverlapParam();
    uint32_t generateParamStack(char* ptr);
    char* flushParamStack(char* ptr);
    char* flushParamStack(uint32_t addr);
    StackParam* findStackParamMap(char* ptr);
    StackParam* findStackParamMap(uint32_t addr);
    void showStackParamMap();
    std::size_t getStackParamCount() const { return stack_param_map_.size(); }

    // Heap parameter records (TAVIX_PUSH_PARAM / TAVIX_POP_PARAM).
    uint32_t pushHeap(char* ptr, int32_t length);
    char* popHeap(uint32_t addr);
    char* popHeap(char* ptr);
    HeapParam* findHeapParamMap(char* ptr);
    std::size_t getHeapParamCount() const { return heap_param_map_.size(); }

    void copyVirtualToTAVIX(uint32_t dest, const char* src, int32_t length);
    // True when ptr lies from the image start to 0x3FFFFFFF bytes past it, inclusive.
    bool isVMPtr(const char* ptr) const;
    // Host pointer of a VM address, tested as a one-byte access.
    char* getVirtualAddr(uint32_t lc) const;

    // Linkage stack and parameter maps emptied, PSW cleared, heap cleared,
    // stack pointer 0xFFFFFF. Storage, registers and heap pointers are kept.
    void clear();

    // One parameter record line: "<prefix>[i] : Addr=[..], Ptr=[..], Length=[..], Value=[0x..]".
    static void printParamLine(const char* prefix, std::size_t index, uint32_t addr, const char* ptr,
                               int64_t length);

private:
    void dropStackParam(std::map<char*, StackParam*>::iterator it);
    void dropHeapParam(std::unordered_map<char*, HeapParam*>::iterator it);

    PSW* psw;
    Memory* memory;
    std::array<Register, 16> gpr;
    std::array<Register, 16> fpr;
    std::array<Register, 16> fpcr;
    int64_t heapPointer24 = HeapManager::kArena0Start;
    int64_t heapPointer31 = HeapManager::kArena1Start;
    int64_t stackPointer = kStackTop;
    std::vector<LinkageStackEntry> linkageStackVector;
    HeapManager* heapManager;
    std::map<char*, StackParam*> stack_param_map_;
    std::unordered_map<char*, HeapParam*> heap_param_map_;
    // Stack space released out of order: address to size.
    std::map<int64_t, int64_t> releasedStackSpace;
};

} // namespace tavix::vm
