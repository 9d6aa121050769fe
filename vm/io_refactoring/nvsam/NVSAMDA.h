#pragma once
// Direct data sets: PUT and GET as sequential, READ and WRITE of one block by
// its relative block number (0 = first block).
#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

namespace tavix::vm {

class NVSAMDA : public NVSAMOperation {
public:
    using NVSAMOperation::NVSAMOperation;
    int Read(uint64_t decb) override;
    // Rewrites the block; a block not there yet (-2003) is written.
    int Write(uint64_t decb) override;
    // Request length must be BLKSIZE (else the handler's refusal, S002, and
    // NVSAMHandler::kRefused); the relative block number is read through the
    // DECB's block reference.
    int SetReadArgs(uint64_t decb) override;
    int SetWriteArgs(uint64_t decb) override;

private:
    int SetBlockArgs(uint64_t decb);
};

} // namespace tavix::vm
