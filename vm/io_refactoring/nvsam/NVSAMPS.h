#pragma once
// Sequential data sets: PUT, GET and the BSAM READ and WRITE of a block.
#include <string>

#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

namespace tavix::vm {

class NVSAMPS : public NVSAMOperation {
public:
    using NVSAMOperation::NVSAMOperation;
    // A block into the DECB's area: F records of LRECL bytes up to the
    // request (a short last block holds the records left), a V block (its BDW,
    // then as many whole records as BLKSIZE and the request hold, at least
    // one), or one U block, of up to the request's length. The residual count
    // (the length the READ asked for less the block's) goes to the halfword at
    // +14 of the status area DECB+16 addresses, when it addresses one.
    int Read(uint64_t decb) override;
    // The block the DECB names, whole: F records or one U block of the
    // request's length, or the V records of the BDW's length. Opened UPDAT, the
    // block last READ rewritten in place at its own length
    // (VEXA_ERR_BAD_REQUEST when no block was read since the last WRITE). A
    // length the data set cannot take gives -2019 with the handler's
    // RequestRefusal set (S001, S002).
    int Write(uint64_t decb) override;
    // The request: length option X'80' ('S') BLKSIZE bytes; a length: LRECL
    // bytes of F and V records, the length itself for a U block.
    int SetReadArgs(uint64_t decb) override;
    // The area of the request's length ('S': BLKSIZE, or in update the block last READ).
    int SetWriteArgs(uint64_t decb) override;

private:
    bool Updating() const;
    int WriteLength(uint64_t decb) const;
    // Why a block of `length` bytes cannot be written (or rewritten); empty when it can.
    std::string BlockRefusal(int length, bool update) const;
    // The handler's area written, or rewritten over the block last READ.
    int WriteBlock(bool rewrite);
    void SetResidualCount(uint64_t decb, int length) const;

    bool block_read_ = false;  // a block was READ since the last WRITE
    int block_length_ = 0;     // the bytes of that block
};

} // namespace tavix::vm
