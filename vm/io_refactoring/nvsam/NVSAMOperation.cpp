/*
 * Turns record requests into host batch calls and the host's results into outcomes the program
 * sees. The argument setters place the area in the handler, and PutRecord and GetRecord then work
 * from it, so the setters must run first. WriteRecord and ReadRecord below them deal with record
 * descriptor words and text lines, and report bad lengths as VEXA_ERR_RECORD_LENGTH.
 */
#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

#include <string>
#include <vector>

#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/nvsam/LineRecord.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

NVSAMOperation::NVSAMOperation(NVSAMHandler* handler, Memory* memory, DataArea* dataArea)
    : dcb_data(handler->GetDCB()), nvsam_handler(*handler), data_area_(dataArea), memory(memory),
      logger(Logger::getInstance()) {}

// The four base requests stop in ioAssert, so a subclass overrides those its data set serves.
int NVSAMOperation::Put(uint64_t) { ioAssert(VM_IO_NOT_SUPPORT_OPERATION); }
int NVSAMOperation::Get(uint64_t) { ioAssert(VM_IO_NOT_SUPPORT_OPERATION); }
int NVSAMOperation::Read(uint64_t) { ioAssert(VM_IO_NOT_SUPPORT_OPERATION); }
int NVSAMOperation::Write(uint64_t) { ioAssert(VM_IO_NOT_SUPPORT_OPERATION); }

int NVSAMOperation::SetPutArgs(uint64_t address) {
    SetArea(address, dcb_data.GetLRECL());
    return 0;
}

int NVSAMOperation::SetGetArgs(uint64_t address) {
    SetArea(address, dcb_data.GetLRECL());
    return 0;
}

int NVSAMOperation::SetReadArgs(uint64_t decb) {
    SetArea(DecbArea(decb), memory->getUInt16Value(decb + kDecbLength));
    return 0;
}

int NVSAMOperation::SetWriteArgs(uint64_t decb) { return SetReadArgs(decb); }

int NVSAMOperation::RefuseRead(const char* request) {
    if (dcb_data.GetDSORG() == DCBWrapper::kDsorgPO)
        return nvsam_handler.Refuse("S001", std::string(request) + " with no member: a FIND names it first");
    return nvsam_handler.Refuse("S001", std::string(request) + " the data set does not serve");
}

uint64_t NVSAMOperation::DecbArea(uint64_t decb) const { return memory->getUInt32Value(decb + kDecbArea); }

// Called for the range check alone; the pointer is dropped.
void NVSAMOperation::CheckArea(uint64_t length) const { memory->getCheckedPtr(area_address, length); }

int NVSAMOperation::WriteRecord(bool rewrite, const uint8_t* record, int length, bool variable, const void* key,
                                int keyLength, int flags) {
    int n = length;
    if (variable) {
        if (length < kRdwLength) return VEXA_ERR_RECORD_LENGTH;
        // The RDW, not the area, gives the length written: X'0014' in an 84-byte area writes 20
        // bytes. A value below 4 or past the area is refused before the host sees it.
        n = block::halfAt(record, 0);
        if (n < kRdwLength || n > length) return VEXA_ERR_RECORD_LENGTH;
    }
    const auto write = rewrite ? TAVIX_HOST_CALL(vexa_batch_rewrite) : TAVIX_HOST_CALL(vexa_batch_write);
    if (!IsLine(flags)) return write(FD(), 0, key, keyLength, record, n, flags);
    // For a line data set those 20 bytes become 16 of data and the X'0A', 17 in all. The vector
    // must live until the host call returns.
    const std::vector<uint8_t> text = line::toLine(record, n, variable);
    return write(FD(), 0, key, keyLength, text.data(), static_cast<int>(text.size()), flags);
}

int NVSAMOperation::ReadRecord(uint8_t* area, int capacity, bool variable, const void* key, int keyLength,
                               int flags, int& length) {
    const bool line = IsLine(flags);
    // Room for the RDW is left free at the front, since the host line carries none. An 84-byte
    // area offers the host 80 bytes, and a 16-byte line then makes a record of 20.
    const int skip = line && variable ? kRdwLength : 0;
    int n = capacity - skip;
    if (n < 0) return VEXA_ERR_RECORD_LENGTH;
    const int r = TAVIX_HOST_CALL(vexa_batch_read2)(FD(), 0, key, keyLength, area + skip, &n, flags);
    if (r < 0) return r;
    // The host overwrites n with the length it read. This test must precede fromLine, whose blank
    // fill relies on a line no longer than the area.
    if (n < 0 || n > capacity - skip) return VEXA_ERR_RECORD_LENGTH;
    length = line ? line::fromLine(area, n, capacity, variable) : n;
    return r;
}

int NVSAMOperation::PutRecord(const void* key, int keyLength) {
    nvsam_handler.key = key;
    nvsam_handler.key_length = keyLength;
    const int r = WriteRecord(false, nvsam_handler.buf, nvsam_handler.buf_length, IsVariable(), key,
                              keyLength, 0);
    // Recorded before the cases are told apart, so the feedback is set on each path below.
    nvsam_handler.SetError(r);
    if (r == VEXA_ERR_RECORD_LENGTH) return r;
    if (r == VEXA_ERR_DUPLICATE)
        return nvsam_handler.RefuseCondition("S001", "PUT of a key the data set holds already");
    if (r < 0) ioAssert(VM_IO_PUT_ERROR, DDName(), FD(), r);
    return 0;
}

int NVSAMOperation::GetRecord(const void* key, int keyLength, int flags) {
    nvsam_handler.key = key;
    nvsam_handler.key_length = keyLength;
    int length = 0;
    const int r =
        ReadRecord(nvsam_handler.buf, nvsam_handler.buf_length, IsVariable(), key, keyLength, flags, length);
    nvsam_handler.SetError(r);
    if (r >= 0) return 0;
    if (r == VEXA_ERR_END_OF_DATA || r == VEXA_ERR_RECORD_LENGTH) return r;
    // RefuseRead words the refusal by DSORG: a partitioned data set needs a member named first,
    // another one does not serve the request.
    if (r == VEXA_ERR_BAD_REQUEST) return RefuseRead("GET");
    // Without a key there was no lookup to fail, so the same result falls through to ioAssert.
    if (r == VEXA_ERR_NOT_FOUND && key != nullptr)
        return nvsam_handler.RefuseCondition("S001", "GET of a key the data set does not hold");
    ioAssert(VM_IO_GET_ERROR, DDName(), FD(), r);
}

// The per-record path of PUT and GET: the calls below are inlined into it.
[[gnu::flatten]] int NVSAMOperation::SequentialPut(uint64_t address) {
    // The qualified name binds the call at compile time, which permits the inlining; a subclass's
    // own SetPutArgs is not used on this path.
    NVSAMOperation::SetPutArgs(address);
    return PutRecord(nullptr, 0);
}

[[gnu::flatten]] int NVSAMOperation::SequentialGet(uint64_t address) {
    NVSAMOperation::SetGetArgs(address);
    // No key and no flags: the host gives the next record in sequence.
    return GetRecord(nullptr, 0, 0);
}

} // namespace tavix::vm
