#pragma once
// Sequential data sets: PUT, GET and the BSAM record WRITE (READ is refused).
#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

namespace tavix::vm {

class NVSAMPS : public NVSAMOperation {
public:
    using NVSAMOperation::NVSAMOperation;
    // One record of LRECL bytes from the DECB's area.
    int Write(uint64_t decb) override;
    // Length option X'00' only (LRECL); any other asserts VM_IO_IO_SIZE_UNSET.
    int SetWriteArgs(uint64_t decb) override;
};

} // namespace tavix::vm
