#pragma once
// Sequential data sets: PUT, GET and the BSAM READ and WRITE of a block.
#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

namespace tavix::vm {

class NVSAMPS : public NVSAMOperation {
public:
    using NVSAMOperation::NVSAMOperation;
    // A block into the DECB's area: F records of LRECL bytes up to the
    // request (a short last block holds the records left), or one V or U
    // record of up to the request's length.
    int Read(uint64_t decb) override;
    // One record of LRECL bytes from the DECB's area; opened UPDAT, the
    // block last READ rewritten in place by as many records of the area
    // (VEXA_ERR_BAD_REQUEST when no block was read since the last WRITE).
    int Write(uint64_t decb) override;
    // The request: length option X'00' LRECL bytes, X'80' BLKSIZE; any other
    // asserts VM_IO_IO_SIZE_UNSET.
    int SetReadArgs(uint64_t decb) override;
    // Length option X'00' only (LRECL); any other asserts VM_IO_IO_SIZE_UNSET.
    int SetWriteArgs(uint64_t decb) override;

private:
    int RewriteBlock();

    int block_records_ = 0;  // the records of the block last READ, until a WRITE rewrites it
};

} // namespace tavix::vm
