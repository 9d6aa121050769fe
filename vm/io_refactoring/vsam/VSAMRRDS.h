#pragma once
// Relative-record cluster: GET and PUT by record number or sequentially. The
// host reads and stores the number through the handler's RRN; it is given
// back in the program's search-argument word.
#include "vm/io_refactoring/vsam/VSAMOperation.h"

namespace tavix::vm {

class VSAMRRDS : public VSAMOperation {
public:
    using VSAMOperation::VSAMOperation;

    int Put(uint64_t rpl) override;
    int Get(uint64_t rpl) override;
    int SetPutArgs(uint64_t rpl) override;
    int SetGetArgs(uint64_t rpl) override;
};

} // namespace tavix::vm
