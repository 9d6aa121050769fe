/*
 * Reads, adds and rewrites records of an entry-sequenced cluster by relative byte address. The
 * handler's RBA serves as the key in both directions: the host call gets its address, and after a
 * successful call SetRBA copies its value into the program's RPL.
 */
#include "vm/io_refactoring/vsam/VSAMESDS.h"

#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/VSAMHandler.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kRplRba = 64;
constexpr int kRbaLength = 4;
} // namespace

int VSAMESDS::SetPutArgs(uint64_t rpl) {
    if (const int r = VSAMOperation::SetPutArgs(rpl); r < 0) return r;
    vsam_handler.key = &vsam_handler.RBA;
    return 0;
}

int VSAMESDS::SetGetArgs(uint64_t rpl) {
    VSAMOperation::SetGetArgs(rpl);
    VSAMHandler& h = vsam_handler;
    h.key = &h.RBA;
    SetNumber(h.RBA, VEXA_VSAM_ESDS, h.first_read ? VEXA_VSAM_FIRST : VEXA_VSAM_NEXT);
    if (rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_UPD)) AddOption(VEXA_VSAM_UPDATE);
    return 0;
}

// Adds at the end, or (UPD) rewrites the record the last GET read.
int VSAMESDS::Put(uint64_t rpl) {
    Log("VSAMESDS::Put()");
    if (const int prepared = SetPutArgs(rpl); prepared < 0) return prepared;
    VSAMHandler& h = vsam_handler;
    const bool update = rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_UPD);
    // Only an addition carries the append option; a rewrite goes to the address still held in the
    // handler's RBA.
    AddOption(update ? VEXA_VSAM_ESDS : VEXA_VSAM_ESDS | VEXA_VSAM_APPEND);
    const auto write = update ? TAVIX_HOST_CALL(vexa_batch_rewrite) : TAVIX_HOST_CALL(vexa_batch_write);
    const int r = write(FD(), -1, &h.RBA, kRbaLength, h.buf, h.buf_length, Options());
    // A failed PUT leaves the address in the RPL as it was.
    if (r >= 0) SetRBA();
    return r;
}

int VSAMESDS::Get(uint64_t rpl) {
    Log("VSAMESDS::Get()");
    SetGetArgs(rpl);
    const int r = ReadRecord(&vsam_handler.RBA, kRbaLength);
    if (r >= 0) SetRBA();
    return r;
}

void VSAMESDS::SetRBA() {
    memory->setInt32Value(rpl_data->GetRPLAddr() + kRplRba, vsam_handler.RBA);
}

} // namespace tavix::vm
