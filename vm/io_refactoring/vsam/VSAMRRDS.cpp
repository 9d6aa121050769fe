/*
 * Serves GET and PUT of numbered slots, using the handler's RRN as the key in both directions. The
 * base class prepares the area first, then the key is pointed at RRN and the option bits are
 * added; after a successful host call the number goes back to the program.
 */
#include "vm/io_refactoring/vsam/VSAMRRDS.h"

#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/io_refactoring/VSAMHandler.h"

namespace tavix::vm {

namespace {
constexpr int kRrnLength = 4;
} // namespace

// Direct: the number in the search-argument word; sequential: the slot after
// the position (from slot 1 before the first GET).
// Every record holds the cluster's LRECL bytes.
int VSAMRRDS::SetPutArgs(uint64_t rpl) {
    // Must run first: it points the key at the record area, which is replaced by RRN below.
    if (const int r = VSAMOperation::SetPutArgs(rpl); r < 0) return r;
    VSAMHandler& h = vsam_handler;
    // With an LRECL of 80, a PUT of 50 bytes is refused here, before any host call.
    if (h.buf_length != h.LongestRecord()) return VEXA_ERR_RECORD_LENGTH;
    h.key = &h.RRN;
    SetNumber(h.RRN, VEXA_VSAM_RRDS, h.first_read ? VEXA_VSAM_FIRST : VEXA_VSAM_NEXT);
    if (rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_UPD)) AddOption(VEXA_VSAM_UPDATE);
    return 0;
}

int VSAMRRDS::SetGetArgs(uint64_t rpl) {
    VSAMOperation::SetGetArgs(rpl);
    VSAMHandler& h = vsam_handler;
    h.key = &h.RRN;
    SetNumber(h.RRN, VEXA_VSAM_RRDS, VEXA_VSAM_NEXT);
    return 0;
}

int VSAMRRDS::Put(uint64_t rpl) {
    Log("VSAMRRDS::Put()");
    if (const int prepared = SetPutArgs(rpl); prepared < 0) return prepared;
    // SetNumber adds the type only for direct or sequential requests; this covers the rest, and
    // adding it twice changes nothing.
    AddOption(VEXA_VSAM_RRDS);
    VSAMHandler& h = vsam_handler;
    const auto write = rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_UPD) ? TAVIX_HOST_CALL(vexa_batch_rewrite)
                                                                        : TAVIX_HOST_CALL(vexa_batch_write);
    const int r = write(FD(), -1, &h.RRN, kRrnLength, h.buf, h.buf_length, Options());
    if (r >= 0) SetArgumentWord(h.RRN);
    return r;
}

int VSAMRRDS::Get(uint64_t rpl) {
    Log("VSAMRRDS::Get()");
    SetGetArgs(rpl);
    const int r = ReadRecord(&vsam_handler.RRN, kRrnLength);
    if (r >= 0) SetArgumentWord(vsam_handler.RRN);
    return r;
}

} // namespace tavix::vm
