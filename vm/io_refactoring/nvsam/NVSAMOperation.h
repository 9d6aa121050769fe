#pragma once
// Record operations of a non-VSAM data set, one subclass per organisation
// (NVSAMPS, NVSAMPO, NVSAMDA, NVSAMIS). They move records between the
// program's storage and the host data-set library, using the handler's
// current request (buf, buf_length, key, key_length, RRN). Requests an
// organisation does not serve assert VM_IO_NOT_SUPPORT_OPERATION.
//
// Record areas are range-checked once when the request is set up. Records of
// a line data set go through one conversion (LineRecord.h) on every read and
// write.
#include <cstdint>

namespace tavix::vm {

class NVSAMHandler;
class DCBWrapper;
class DataArea;
class Memory;
class Logger;

class NVSAMOperation {
public:
    NVSAMOperation(NVSAMHandler* handler, Memory* memory, DataArea* dataArea);
    virtual ~NVSAMOperation() = default;
    NVSAMOperation(const NVSAMOperation&) = delete;
    NVSAMOperation& operator=(const NVSAMOperation&) = delete;

    // Results as NVSAMHandler's: 0, -2004 end of data, -2019 record length.
    virtual int Put(uint64_t address);
    virtual int Get(uint64_t address);
    virtual int Read(uint64_t decb);
    virtual int Write(uint64_t decb);
    // The record area at `address`, LRECL bytes.
    virtual int SetPutArgs(uint64_t address);
    virtual int SetGetArgs(uint64_t address);
    // The area of the DECB (word at +12) and the request length (halfword at +6).
    virtual int SetReadArgs(uint64_t decb);
    virtual int SetWriteArgs(uint64_t decb);

    // DECB fields.
    static constexpr int kDecbLengthOption = 4, kDecbLength = 6, kDecbArea = 12, kDecbBlockRef = 20;

protected:
    // Sequential put and get shared by PS, PO and DA (IS adds its key).
    int SequentialPut(uint64_t address, const void* key, int keyLength);
    int SequentialGet(uint64_t address, const void* key, int keyLength, int flags);
    // The handler's area for `length` bytes at VM `address`, range-checked.
    void SetArea(uint64_t address, uint64_t length);
    void Log(const char* name) const;
    const char* DDName() const;
    int FD() const;

    DCBWrapper& dcb_data;
    NVSAMHandler& nvsam_handler;
    DataArea* data_area_;
    Memory* memory;
    Logger* logger;
};

} // namespace tavix::vm
