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
#include <string_view>

#include "common/LibraryLocal.h"
#include "host/Vexa.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

class DataArea;

// The names the sequential record path of an organisation logs.
struct SequentialNames {
    std::string_view put;
    std::string_view get;
};

class NVSAMOperation {
public:
    NVSAMOperation(NVSAMHandler* handler, Memory* memory, DataArea* dataArea);
    virtual ~NVSAMOperation() = default;
    NVSAMOperation(const NVSAMOperation&) = delete;
    NVSAMOperation& operator=(const NVSAMOperation&) = delete;

    // Results as NVSAMHandler's: 0, -2004 end of data, -2019 record length.
    // PUT and GET of IS; PS, PO and DA take the sequential path below.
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

    // Sequential put and get of PS, PO and DA: the record at `address` (the
    // handler writes their trace lines).
    TAVIX_LIBRARY_LOCAL int SequentialPut(uint64_t address);
    TAVIX_LIBRARY_LOCAL int SequentialGet(uint64_t address);

protected:
    static constexpr int kRdwLength = 4;

    // The record path below is called directly within the library.
    // The handler's record (buf, buf_length) written or read with the result
    // rules of PUT (4009) and GET (4010); -2019 and -2004 are returned.
    TAVIX_LIBRARY_LOCAL int PutRecord(const void* key, int keyLength);
    TAVIX_LIBRARY_LOCAL int GetRecord(const void* key, int keyLength, int flags);
    // One host write (or rewrite) of a record of `length` bytes; a V record
    // gives its RDW length, from 4 to `length`, else -2019. Records of a line
    // data set are written as lines (line::toLine).
    TAVIX_LIBRARY_LOCAL int WriteRecord(bool rewrite, const uint8_t* record, int length, bool variable,
                                        const void* key, int keyLength, int flags);
    // One host read into `capacity` bytes; `length` receives the record's
    // length. Lines are turned into records (blank-filled, or given an RDW).
    TAVIX_LIBRARY_LOCAL int ReadRecord(uint8_t* area, int capacity, bool variable, const void* key, int keyLength,
                                       int flags, int& length);

    // V blocks of READ and WRITE (VariableBlock.cpp). A data set keeps V
    // records one after another: a block read is its BDW (its length, then
    // X'0000') and the next records, as many whole ones as fit with it into
    // BLKSIZE and the request (at least one; a first that does not fit, or
    // whose RDW is wrong, -2019, the handler's RequestRefusal set for an area
    // shorter than the longest record).
    TAVIX_LIBRARY_LOCAL int ReadVariableBlock(uint8_t* area, int request, int& length);
    // Whether the block at the DECB's area is refused, the handler's
    // RequestRefusal set: its BDW must be 8 to BLKSIZE (and `rewriteLength`
    // when that is 0 or more: S001), each record's RDW 4 to LRECL, the
    // records filling the block (S002). Else the handler's area is the block.
    TAVIX_LIBRARY_LOCAL bool VariableBlockRefused(uint64_t decb, int rewriteLength);
    // The records of the handler's area, a block VariableBlockRefused took, in
    // one host write (or rewrite), as lines on a line data set.
    TAVIX_LIBRARY_LOCAL int WriteVariableBlock(bool rewrite);
    static constexpr int kBdwLength = 4;

    // The handler's area: `length` bytes at VM `address`, range-checked.
    void SetArea(uint64_t address, uint64_t length) {
        nvsam_handler.buf = memory->getCheckedPtr(address, length);
        nvsam_handler.buf_length = static_cast<int>(length);
        area_address = address;
    }
    // The current area range-checked again for `length` bytes.
    void CheckArea(uint64_t length) const;
    uint64_t DecbArea(uint64_t decb) const;
    // A read the host refused (-2105), as the program's error: a partitioned
    // data set has no member until a FIND. NVSAMHandler::kRefused.
    int RefuseRead(const char* request);
    void Log(std::string_view name) const { logger->printLog(name, Logger::LEVEL_ALL); }
    const char* DDName() const { return nvsam_handler.GetDDNameText(); }
    int FD() const { return nvsam_handler.GetFD(); }
    bool IsVariable() const { return DCBWrapper::IsVariable(dcb_data.GetRECFM()); }
    // Records of a line data set, unless `flags` ask for a relative block (a
    // relative block is bytes at a place in the file, never a line).
    bool IsLine(int flags = 0) const {
        return nvsam_handler.GetVEXA().IsLineDataSet() && (flags & VEXA_FLAG_RELATIVE) == 0;
    }

    DCBWrapper& dcb_data;
    NVSAMHandler& nvsam_handler;
    DataArea* data_area_;
    Memory* memory;
    Logger* logger;
    uint64_t area_address = 0;
};

} // namespace tavix::vm
