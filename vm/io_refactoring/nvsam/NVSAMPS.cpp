#include "vm/io_refactoring/nvsam/NVSAMPS.h"

#include <cstring>
#include <vector>

#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/nvsam/LineRecord.h"

namespace tavix::vm {

namespace {
constexpr uint8_t kLengthLRECL = 0x00, kLengthBLKSIZE = 0x80;
constexpr int kUpdateOption = 4;
} // namespace

int NVSAMPS::SetReadArgs(uint64_t decb) {
    int length = 0;
    switch (memory->getUInt8Value(decb + kDecbLengthOption)) {
    case kLengthLRECL: length = dcb_data.GetLRECL(); break;
    case kLengthBLKSIZE: length = dcb_data.GetBLKSIZE(); break;
    default: ioAssert(VM_IO_IO_SIZE_UNSET);
    }
    nvsam_handler.RRN = 0;
    SetArea(DecbArea(decb), length);
    return 0;
}

int NVSAMPS::SetWriteArgs(uint64_t decb) {
    if (memory->getUInt8Value(decb + kDecbLengthOption) != 0) ioAssert(VM_IO_IO_SIZE_UNSET);
    nvsam_handler.RRN = 0;
    SetArea(DecbArea(decb), dcb_data.GetLRECL());
    return 0;
}

int NVSAMPS::Read(uint64_t decb) {
    Log("NVSAMPS::Read()");
    SetReadArgs(decb);
    uint8_t* area = nvsam_handler.buf;
    const int request = nvsam_handler.buf_length;
    const int lrecl = dcb_data.GetLRECL();
    int result = 0;
    block_records_ = 0;
    if (DCBWrapper::IsFixed(dcb_data.GetRECFM())) {
        if (lrecl <= 0 || request < lrecl) result = VEXA_ERR_RECORD_LENGTH;
        for (int records = lrecl > 0 ? request / lrecl : 0; result >= 0 && block_records_ < records;) {
            int length = 0;
            uint8_t* record = area + block_records_ * lrecl;
            result = ReadRecord(record, lrecl, false, nullptr, 0, block_records_ == 0 ? 0 : VEXA_FLAG_BLOCK, length);
            if (result < 0) break;
            if (length < lrecl) std::memset(record + length, ' ', static_cast<size_t>(lrecl - length));
            ++block_records_;
        }
        // A short last block: the records that were left.
        if (result == VEXA_ERR_END_OF_DATA && block_records_ > 0) result = 0;
    } else {
        int length = 0;
        result = ReadRecord(area, request, IsVariable(), nullptr, 0, 0, length);
        if (result >= 0) block_records_ = 1;
    }
    nvsam_handler.SetError(result);
    if (result == VEXA_ERR_END_OF_DATA || result == VEXA_ERR_RECORD_LENGTH) return result;
    if (result < 0) ioAssert(VM_IO_READ_ERROR, DDName(), FD(), result);
    return 0;
}

int NVSAMPS::Write(uint64_t decb) {
    Log("NVSAMPS::Write()");
    SetWriteArgs(decb);
    const bool update = (nvsam_handler.GetOpenOperation() & 0x0F) == kUpdateOption;
    const int r = update ? RewriteBlock()
                         : WriteRecord(false, nvsam_handler.buf, nvsam_handler.buf_length, IsVariable(), nullptr, 0, 0);
    nvsam_handler.SetError(r);
    if (r == VEXA_ERR_RECORD_LENGTH || r == VEXA_ERR_BAD_REQUEST) return r;
    if (r < 0 && r != VEXA_ERR_DUPLICATE && r != VEXA_ERR_NOT_FOUND && r != VEXA_ERR_END_OF_DATA)
        ioAssert(VM_IO_WRITE_ERROR, DDName(), FD(), r);
    return 0;
}

// The block last READ replaced by the same number of records of the area, in
// one host call: F records back to back (as lines on a line data set).
int NVSAMPS::RewriteBlock() {
    const int records = block_records_;
    block_records_ = 0;
    if (records == 0) return VEXA_ERR_BAD_REQUEST;
    const uint8_t* area = nvsam_handler.buf;
    if (!DCBWrapper::IsFixed(dcb_data.GetRECFM()))
        return WriteRecord(true, area, nvsam_handler.buf_length, IsVariable(), nullptr, 0, 0);
    const int lrecl = dcb_data.GetLRECL();
    CheckArea(static_cast<uint64_t>(records) * lrecl);
    if (!IsLine())
        return TAVIX_HOST_CALL(vexa_batch_rewrite)(FD(), 0, nullptr, 0, area, records * lrecl, VEXA_FLAG_BLOCK);
    std::vector<uint8_t> lines;
    for (int i = 0; i < records; ++i) {
        const std::vector<uint8_t> line = line::toLine(area + i * lrecl, lrecl, false);
        lines.insert(lines.end(), line.begin(), line.end());
    }
    return TAVIX_HOST_CALL(vexa_batch_rewrite)(FD(), 0, nullptr, 0, lines.data(), static_cast<int>(lines.size()),
                                               VEXA_FLAG_BLOCK);
}

} // namespace tavix::vm
