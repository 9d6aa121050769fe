#include "vm/io_refactoring/nvsam/NVSAMPS.h"

#include "host/Vexa.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

int NVSAMPS::SetWriteArgs(uint64_t decb) {
    if (memory->getUInt8Value(decb + kDecbLengthOption) != 0) ioAssert(VM_IO_IO_SIZE_UNSET);
    nvsam_handler.RRN = 0;
    SetArea(DecbArea(decb), dcb_data.GetLRECL());
    return 0;
}

int NVSAMPS::Write(uint64_t decb) {
    Log("NVSAMPS::Write()");
    SetWriteArgs(decb);
    const int r = WriteRecord(false, nvsam_handler.buf, nvsam_handler.buf_length, IsVariable(), nullptr, 0, 0);
    nvsam_handler.SetError(r);
    if (r == VEXA_ERR_RECORD_LENGTH) return r;
    if (r < 0 && r != VEXA_ERR_DUPLICATE && r != VEXA_ERR_NOT_FOUND && r != VEXA_ERR_END_OF_DATA)
        ioAssert(VM_IO_WRITE_ERROR, DDName(), FD(), r);
    return 0;
}

} // namespace tavix::vm
