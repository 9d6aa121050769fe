#include "vm/ParameterArea.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"
#include "vm/DataArea.h"
#include "vm/FatalLine.h"

namespace tavix::vm {

namespace {

// Copies the storage bytes back into the buffer when they differ from it.
void copyBackChanged(DataArea* dataArea, char* ptr, uint32_t addr, int32_t length) {
    if (length <= 0) return;
    const uint8_t* copy = dataArea->getMemory()->getCheckedPtr(addr, static_cast<uint64_t>(length));
    if (std::memcmp(ptr, copy, static_cast<std::size_t>(length)) != 0)
        std::memcpy(ptr, copy, static_cast<std::size_t>(length));
}

bool contains(const StackParam* outer, const StackParam* inner) {
    const auto os = reinterpret_cast<uintptr_t>(outer->getPtr());
    const auto is = reinterpret_cast<uintptr_t>(inner->getPtr());
    const uintptr_t oe = os + static_cast<uintptr_t>(outer->getLength());
    const uintptr_t ie = is + static_cast<uintptr_t>(inner->getLength());
    return os < is && is < oe && ie <= oe;
}

} // namespace

// ---- StackParam

StackParam::StackParam(DataArea* dataArea, char* ptr, int32_t length) : ptr(ptr), length(length), dataArea(dataArea) {}

void StackParam::allocate() {
    if (addr != 0) return;
    if (overlap_param_ != nullptr) {
        StackParam* outer = overlap_param_;
        while (outer->overlap_param_ != nullptr) outer = outer->overlap_param_;
        outer->allocate();
        const auto distance = reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(outer->ptr);
        addr = static_cast<uint32_t>(outer->addr + distance);
        return;
    }
    // Each copy is followed by 8 unused bytes.
    addr = static_cast<uint32_t>(dataArea->lowerStackPointer(static_cast<int64_t>(length) + 8));
}

uint32_t StackParam::push() {
    ++referenceCount;
    if (!sharesCopy && length > 0)
        dataArea->getMemory()->copyVirtualToTavix(addr, ptr, static_cast<uint64_t>(length));
    return addr;
}

int32_t StackParam::pop() {
    --referenceCount;
    copyBackChanged(dataArea, ptr, addr, length);
    if (referenceCount <= 0 && !sharesCopy) {
        // Copies may be released in any order: space above the stack pointer is
        // given back once the space below it is.
        if (!dataArea->releaseStackSpace(addr, static_cast<int64_t>(length) + 8))
            fatalLine("param stack corrupted while pop param");
    }
    return referenceCount;
}

// ---- HeapParam

HeapParam::HeapParam(DataArea* dataArea, char* ptr, int32_t length, uint32_t addr)
    : addr(addr), ptr(ptr), length(length), dataArea(dataArea) {}

uint32_t HeapParam::push() {
    ++referenceCount;
    if (length > 0) dataArea->getMemory()->copyVirtualToTavix(addr, ptr, static_cast<uint64_t>(length));
    return addr;
}

int32_t HeapParam::pop() {
    copyBackChanged(dataArea, ptr, addr, length);
    return --referenceCount;
}

// ---- entry-stack records

void DataArea::generateParamStackMap(char* ptr, int64_t length) {
    if (ptr == nullptr) TavixErrorHandler::getErrorHandler()->assertNow(VM_NULL_PARAM, 255, 0);
    if (length < 0 || length > INT32_MAX) {
        std::printf("TAVIX: INVALID PARAMETER LENGTH = [%lld]\n", static_cast<long long>(length));
        std::fflush(stdout);
        endStepByFailure();
    }
    const auto len = static_cast<int32_t>(length);
    auto it = stack_param_map_.find(ptr);
    if (it == stack_param_map_.end()) {
        stack_param_map_.emplace(ptr, new StackParam(this, ptr, len));
        return;
    }
    StackParam* param = it->second;
    if (len <= param->getLength()) return;
    // A copy in use (an outer entry's) cannot grow in place: it would overrun
    // the stack space next to it.
    if (param->getAddr() != 0) fatalLine("TAVIX: PARAMETER LONGER THAN ITS COPY IN USE");
    param->updateLength(len);
}

void DataArea::MappingOverlapParam() {
    for (auto x = stack_param_map_.rbegin(); x != stack_param_map_.rend(); ++x) {
        StackParam* inner = x->second;
        // A copy already placed (by an outer entry) keeps its place.
        if (inner->getAddr() != 0) continue;
        StackParam* container = nullptr;
        for (auto y = stack_param_map_.begin(); y != stack_param_map_.end() && y->first < x->first; ++y) {
            if (contains(y->second, inner)) {
                container = y->second;
                break;
            }
        }
        inner->SetOverlapParam(container);
    }
}

uint32_t DataArea::generateParamStack(char* ptr) {
    auto* handler = TavixErrorHandler::getErrorHandler();
    if (ptr == nullptr) handler->assertNow(VM_NULL_PARAM, 255, 0);
    StackParam* param = findStackParamMap(ptr);
    if (param == nullptr) handler->assertNow(VM_PARAM_NOT_FOUND, 255, 0);
    param->allocate();
    return param->push();
}

void DataArea::dropStackParam(std::map<char*, StackParam*>::iterator it) {
    StackParam* gone = it->second;
    stack_param_map_.erase(it);
    for (auto& [p, param] : stack_param_map_)
        if (param->GetOverlapParam() == gone) param->forgetOverlapParam();
    delete gone;
}

char* DataArea::flushParamStack(char* ptr) {
    auto it = stack_param_map_.find(ptr);
    if (it == stack_param_map_.end()) fatalLine("TAVIX: CANNOT FIND ADDRESS FOR flushParamStack()");
    if (it->second->pop() > 0) return nullptr;
    dropStackParam(it);
    return ptr;
}

char* DataArea::flushParamStack(uint32_t addr) {
    for (auto& [ptr, param] : stack_param_map_)
        if (param->getAddr() == addr) return flushParamStack(ptr);
    return getVirtualAddr(addr);
}

StackParam* DataArea::findStackParamMap(char* ptr) {
    auto it = stack_param_map_.find(ptr);
    return it == stack_param_map_.end() ? nullptr : it->second;
}

StackParam* DataArea::findStackParamMap(uint32_t addr) {
    for (auto& [ptr, param] : stack_param_map_)
        if (param->getAddr() == addr) return param;
    return nullptr;
}

void DataArea::showStackParamMap() {
    std::size_t index = 0;
    for (auto& [ptr, param] : stack_param_map_)
        printParamLine("current param map", index++, param->getAddr(), ptr, param->getLength());
}

// ---- heap records

uint32_t DataArea::pushHeap(char* ptr, int32_t length) {
    if (ptr == nullptr) fatalLine("push Param with NULL value");
    if (length == 0) return 0;
    auto it = heap_param_map_.find(ptr);
    if (it == heap_param_map_.end()) {
        const uint64_t block = allocHeap(static_cast<uint64_t>(static_cast<int64_t>(length)), false, AMODE_24);
        it = heap_param_map_.emplace(ptr, new HeapParam(this, ptr, length, static_cast<uint32_t>(block))).first;
    } else if (it->second->getLength() != length) {
        fatalLine("TAVIX: push param length not matched");
    }
    return it->second->push();
}

void DataArea::dropHeapParam(std::unordered_map<char*, HeapParam*>::iterator it) {
    HeapParam* gone = it->second;
    heap_param_map_.erase(it);
    // The copy goes back to the heap, so pushing and popping without a clear
    // does not use up the arena.
    heapManager->releaseHeap(gone->getAddr());
    delete gone;
}

char* DataArea::popHeap(uint32_t addr) {
    for (auto it = heap_param_map_.begin(); it != heap_param_map_.end(); ++it) {
        if (it->second->getAddr() != addr) continue;
        if (it->second->pop() > 0) return nullptr;
        char* ptr = it->first;
        dropHeapParam(it);
        return ptr;
    }
    return getVirtualAddr(addr);
}

char* DataArea::popHeap(char* ptr) {
    auto it = heap_param_map_.find(ptr);
    if (it == heap_param_map_.end()) fatalLine("TAVIX: CANNOT FIND ADDRESS FOR popStack()");
    if (it->second->pop() > 0) return nullptr;
    dropHeapParam(it);
    return ptr;
}

} // namespace tavix::vm
