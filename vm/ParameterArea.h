#pragma once
// Records of native buffers copied into simulated storage: on the entry stack
// for the length of an entry run (StackParam), or into a heap block by
// TAVIX_PUSH_PARAM (HeapParam). One record per host buffer pointer.
#include <cstdint>

namespace tavix::vm {

class DataArea;

class StackParam {
public:
    StackParam(DataArea* dataArea, char* ptr, int32_t length);

    // Places the copy: inside the outermost container's copy, or fresh stack
    // space of length + 8 bytes. Nothing when already placed.
    void allocate();
    // One more use; a record without container copies its buffer in. Returns the address.
    uint32_t push();
    // One use less; changed bytes are copied back to the buffer; the last use
    // of a record without container releases its stack space. Returns the uses left.
    int32_t pop();

    uint32_t getAddr() const { return addr; }
    int32_t getLength() const { return length; }
    char* getPtr() const { return ptr; }
    int32_t getReferenceCount() const { return referenceCount; }
    void updateLength(int32_t newLength) { length = newLength; }
    StackParam* GetOverlapParam() const { return overlap_param_; }
    void SetOverlapParam(StackParam* p) {
        overlap_param_ = p;
        sharesCopy = p != nullptr;
    }
    // The container's record is gone; the copy stays shared (it is not this record's to free).
    void forgetOverlapParam() { overlap_param_ = nullptr; }
    bool isSharedCopy() const { return sharesCopy; }

private:
    int32_t referenceCount = 0;
    uint32_t addr = 0;
    char* ptr;
    int32_t length;
    StackParam* overlap_param_ = nullptr;
    DataArea* dataArea;
    bool sharesCopy = false;
};

class HeapParam {
public:
    HeapParam(DataArea* dataArea, char* ptr, int32_t length, uint32_t addr);

    // One more use; the buffer is copied into the block. Returns the block address.
    uint32_t push();
    // Changed bytes are copied back; one use less. Returns the uses left.
    int32_t pop();

    uint32_t getAddr() const { return addr; }
    int32_t getLength() const { return length; }
    char* getPtr() const { return ptr; }
    int32_t getReferenceCount() const { return referenceCount; }

private:
    int32_t referenceCount = 0;
    uint32_t addr;
    char* ptr;
    int32_t length;
    DataArea* dataArea;
};

} // namespace tavix::vm
