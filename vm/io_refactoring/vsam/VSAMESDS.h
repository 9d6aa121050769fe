#pragma once
// Entry-sequenced cluster: GET by relative byte address or sequentially, PUT
// that adds at the end or rewrites the record read. The host reads and stores
// the address through the handler's RBA.
#include "vm/io_refactoring/vsam/VSAMOperation.h"

namespace tavix::vm {

class VSAMESDS : public VSAMOperation {
public:
    using VSAMOperation::VSAMOperation;

    // Both store the record's address at RPL+64.
    int Put(uint64_t rpl) override;
    int Get(uint64_t rpl) override;
    int SetPutArgs(uint64_t rpl) override;
    int SetGetArgs(uint64_t rpl) override;

private:
    void SetRBA();
};

} // namespace tavix::vm
