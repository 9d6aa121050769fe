/*
 * Serves keyed PUT and GET by taking the key out of the record area the request addresses. The
 * area must be set before KeyFits, which tests against its length.
 */
#include "vm/io_refactoring/nvsam/NVSAMIS.h"

#include <vector>

#include "host/Vexa.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

bool NVSAMIS::KeyFits() {
    // A key of 8 bytes at offset 10 needs an area of at least 18.
    if (dcb_data.GetKEYOFF() + dcb_data.GetKEYLEN() <= nvsam_handler.buf_length) return true;
    nvsam_handler.SetError(VEXA_ERR_RECORD_LENGTH);
    return false;
}

int NVSAMIS::Put(uint64_t address) {
    Log("NVSAMIS::Put()");
    SetPutArgs(address);
    if (!KeyFits()) return VEXA_ERR_RECORD_LENGTH;
    return PutRecord(nvsam_handler.buf + dcb_data.GetKEYOFF(), dcb_data.GetKEYLEN());
}

int NVSAMIS::Get(uint64_t address) {
    Log("NVSAMIS::Get()");
    SetGetArgs(address);
    if (!KeyFits()) return VEXA_ERR_RECORD_LENGTH;
    // The read fills the area the key is taken from: keep a copy.
    const uint8_t* key = nvsam_handler.buf + dcb_data.GetKEYOFF();
    const std::vector<uint8_t> copy(key, key + dcb_data.GetKEYLEN());
    const int r = GetRecord(copy.data(), dcb_data.GetKEYLEN(), VEXA_FLAG_KEYED);
    // GetRecord stored the address of the copy, which is destroyed on return.
    nvsam_handler.key = nullptr;
    return r;
}

} // namespace tavix::vm
