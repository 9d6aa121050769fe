#include "vm/io_refactoring/nvsam/NVSAMIS.h"

#include <vector>

#include "host/Vexa.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

int NVSAMIS::Put(uint64_t address) {
    Log("NVSAMIS::Put()");
    SetPutArgs(address);
    const int keyLength = dcb_data.GetKEYLEN();
    const int keyOffset = dcb_data.GetKEYOFF();
    if (keyOffset + keyLength > nvsam_handler.buf_length) {
        nvsam_handler.SetError(VEXA_ERR_RECORD_LENGTH);
        return VEXA_ERR_RECORD_LENGTH;
    }
    return PutRecord(nvsam_handler.buf + keyOffset, keyLength);
}

int NVSAMIS::Get(uint64_t address) {
    Log("NVSAMIS::Get()");
    SetGetArgs(address);
    const int keyLength = dcb_data.GetKEYLEN();
    const int keyOffset = dcb_data.GetKEYOFF();
    if (keyOffset + keyLength > nvsam_handler.buf_length) {
        nvsam_handler.SetError(VEXA_ERR_RECORD_LENGTH);
        return VEXA_ERR_RECORD_LENGTH;
    }
    // The read fills the area the key is taken from: keep a copy.
    const std::vector<uint8_t> key(nvsam_handler.buf + keyOffset, nvsam_handler.buf + keyOffset + keyLength);
    const int r = GetRecord(key.data(), keyLength, VEXA_FLAG_KEYED);
    nvsam_handler.key = nullptr;
    return r;
}

} // namespace tavix::vm
