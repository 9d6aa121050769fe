#pragma once
// Partitioned data sets (a member or the directory): PUT, GET, and the BSAM
// block READ and WRITE.
#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

namespace tavix::vm {

class NVSAMPO : public NVSAMOperation {
public:
    using NVSAMOperation::NVSAMOperation;
    // Fills one block of BLKSIZE bytes record by record (a V block: its BDW
    // and the records that fit whole into the request).
    int Read(uint64_t decb) override;
    // Writes BLKSIZE bytes of the area in requests of the request length (a
    // V block: the records its BDW covers).
    int Write(uint64_t decb) override;
    // Request length by the length option at DECB+4: X'00' LRECL, X'80' BLKSIZE.
    int SetReadArgs(uint64_t decb) override;
    int SetWriteArgs(uint64_t decb) override;

private:
    int SetBlockArgs(uint64_t decb, const char* request);
    int WriteBlockOfRecords(uint64_t decb);
};

} // namespace tavix::vm
