#pragma once
// Indexed-sequential data sets: keyed PUT and GET (the key is KEYLEN bytes at
// KEYOFF in the record); READ and WRITE are refused.
#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

namespace tavix::vm {

class NVSAMIS : public NVSAMOperation {
public:
    using NVSAMOperation::NVSAMOperation;
    int Put(uint64_t address) override;
    int Get(uint64_t address) override;

private:
    // The key lies inside the record area; else the request gives -2019.
    bool KeyFits();
};

} // namespace tavix::vm
