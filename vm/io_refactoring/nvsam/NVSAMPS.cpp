/*
 * Reads and writes one block of a sequential data set per request, for F, V and U formats. Read
 * gathers records into the program's area and remembers that a block was read and how long it was.
 * Write uses that state when the data set is open for update: it needs a block from an earlier
 * READ, must match its length, and uses it up. Lengths are checked before the host is called, and
 * a V block's length comes from its descriptor word instead of the DECB.
 */
#include "vm/io_refactoring/nvsam/NVSAMPS.h"

#include <algorithm>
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
constexpr uint8_t kLengthBLKSIZE = 0x80;  // the request's length 'S'
constexpr int kUpdateOption = 4;
// The word at DECB+16 addresses the status area; its halfword at +14 is the residual count.
constexpr uint64_t kDecbStatusArea = 16, kResidualCount = 14;
// Drops the top bit of the word, which is not part of a 31-bit address.
constexpr uint32_t kAddressMask = 0x7FFFFFFF;
} // namespace

// Only the low four bits of the open operation tell the mode; the upper bits are ignored.
bool NVSAMPS::Updating() const { return (nvsam_handler.GetOpenOperation() & 0x0F) == kUpdateOption; }

// A READ reads one block into its area: 'S' names BLKSIZE bytes, a length
// the area's size. F records: those of one block the area holds whole.
int NVSAMPS::SetReadArgs(uint64_t decb) {
    const int blksize = dcb_data.GetBLKSIZE();
    int length = blksize;
    if ((memory->getUInt8Value(decb + kDecbLengthOption) & kLengthBLKSIZE) == 0) {
        length = memory->getUInt16Value(decb + kDecbLength);
        // A length above the block is cut to it: 1000 with BLKSIZE 800 becomes 800. Taking the
        // larger of BLKSIZE and LRECL leaves room for one whole record when BLKSIZE is the
        // smaller.
        if (DCBWrapper::IsFixed(dcb_data.GetRECFM()))
            length = std::min(length, std::max<int>(blksize, dcb_data.GetLRECL()));
    }
    nvsam_handler.RRN = 0;
    SetArea(DecbArea(decb), length);
    return 0;
}

int NVSAMPS::WriteLength(uint64_t decb) const {
    if ((memory->getUInt8Value(decb + kDecbLengthOption) & kLengthBLKSIZE) == 0)
        return memory->getUInt16Value(decb + kDecbLength);
    // A short last block of 240 bytes under BLKSIZE 800 is thus rewritten with 240, the length
    // BlockRefusal demands in update.
    return Updating() && block_read_ ? block_length_ : dcb_data.GetBLKSIZE();
}

int NVSAMPS::SetWriteArgs(uint64_t decb) {
    nvsam_handler.RRN = 0;
    SetArea(DecbArea(decb), WriteLength(decb));
    return 0;
}

int NVSAMPS::Read(uint64_t decb) {
    Log("NVSAMPS::Read()");
    SetReadArgs(decb);
    uint8_t* area = nvsam_handler.buf;
    const int request = nvsam_handler.buf_length;
    const int lrecl = dcb_data.GetLRECL();
    int result = 0;
    int length = 0;
    // Cleared before the read, so that after a failed READ an update WRITE finds no block to
    // rewrite.
    block_read_ = false;
    if (DCBWrapper::IsFixed(dcb_data.GetRECFM())) {
        if (lrecl <= 0 || request < lrecl) result = VEXA_ERR_RECORD_LENGTH;
        // Only whole records are read: a request of 850 with LRECL 80 makes 10 reads, and the last
        // 50 bytes of the area stay untouched. A bad LRECL has already set a negative result, so
        // the loop does not start.
        for (const int records = lrecl > 0 ? request / lrecl : 0; result >= 0 && length < records * lrecl;) {
            int got = 0;
            uint8_t* record = area + length;
            result = ReadRecord(record, lrecl, false, nullptr, 0, length == 0 ? 0 : VEXA_FLAG_BLOCK, got);
            if (result < 0) break;
            if (got < lrecl) std::memset(record + got, ' ', static_cast<size_t>(lrecl - got));
            // A padded record counts as a full LRECL, which keeps the block length a multiple of
            // LRECL for a later rewrite.
            length += lrecl;
        }
        // A short last block: the records that were left.
        if (result == VEXA_ERR_END_OF_DATA && length > 0) result = 0;
    } else if (IsVariable()) {
        result = ReadVariableBlock(area, request, length);
    } else {
        result = ReadRecord(area, request, false, nullptr, 0, 0, length);
        if (result == VEXA_ERR_RECORD_LENGTH)
            nvsam_handler.Refuse("S001", "READ: a block longer than the READ's area of " + std::to_string(request) +
                                             " bytes");
    }
    nvsam_handler.SetError(result);
    if (result == VEXA_ERR_END_OF_DATA || result == VEXA_ERR_RECORD_LENGTH) return result;
    if (result < 0) ioAssert(VM_IO_READ_ERROR, DDName(), FD(), result);
    // Reached only when the read succeeded; the length kept here is the one an update WRITE must
    // match.
    block_read_ = true;
    block_length_ = length;
    SetResidualCount(decb, length);
    return 0;
}

// The residual count: the bytes the READ asked for ('S': BLKSIZE) less those read.
void NVSAMPS::SetResidualCount(uint64_t decb, int length) const {
    // The mask comes before the zero test, so a word with just its top bit set also means there is
    // no status area.
    const uint64_t status = memory->getUInt32Value(decb + kDecbStatusArea) & kAddressMask;
    if (status == 0) return;
    const bool blockOption = (memory->getUInt8Value(decb + kDecbLengthOption) & kLengthBLKSIZE) != 0;
    // This is the length as the DECB gives it, before SetReadArgs cuts it: 1000 asked and 800 read
    // leaves 200. A longer block than asked counts as 0, as the halfword is unsigned.
    const int asked = blockOption ? dcb_data.GetBLKSIZE() : memory->getUInt16Value(decb + kDecbLength);
    memory->setUInt16Value(status + kResidualCount, static_cast<uint16_t>(asked > length ? asked - length : 0));
}

std::string NVSAMPS::BlockRefusal(int length, bool update) const {
    const auto write = [length](const std::string& why) {
        return "WRITE of " + std::to_string(length) + " bytes" + why;
    };
    // In update only the length has to match; the BLKSIZE and LRECL rules below apply to new
    // blocks.
    if (update) {
        if (length == block_length_) return "";
        return write(" in update: the block READ holds " + std::to_string(block_length_) +
                     " bytes, and a rewrite keeps a block's length");
    }
    const int blksize = dcb_data.GetBLKSIZE();
    if (length > blksize) return write(": more than BLKSIZE " + std::to_string(blksize));
    if (length == 0) return write(": a block holds at least one byte");
    const int lrecl = dcb_data.GetLRECL();
    // LRECL is tested for zero before it divides. With LRECL 80, 240 bytes pass and 250 are
    // refused.
    if (DCBWrapper::IsFixed(dcb_data.GetRECFM()) && (lrecl <= 0 || length % lrecl != 0))
        return write(": not whole records of LRECL " + std::to_string(lrecl));
    return "";
}

int NVSAMPS::Write(uint64_t decb) {
    Log("NVSAMPS::Write()");
    const bool update = Updating();
    // This value stands when the data set is open for update and no block has been read; it goes
    // back to the caller without an I/O assert.
    int r = VEXA_ERR_BAD_REQUEST;
    // Opened UPDAT, one WRITE per block READ.
    if (!update || block_read_) {
        if (IsVariable()) {
            r = VariableBlockRefused(decb, update ? block_length_ : -1) ? VEXA_ERR_RECORD_LENGTH
                                                                         : WriteVariableBlock(update);
        } else if (const std::string refusal = BlockRefusal(WriteLength(decb), update); refusal.empty()) {
            // The area is set only after the length is accepted, so a refused length never reaches
            // the range check.
            SetWriteArgs(decb);
            r = WriteBlock(update);
        } else {
            nvsam_handler.Refuse("S001", refusal);
            r = VEXA_ERR_RECORD_LENGTH;
        }
    }
    // Cleared whatever the outcome: after a refused or failed update WRITE too, the program must
    // READ again before the next one.
    block_read_ = false;
    nvsam_handler.SetError(r);
    if (r == VEXA_ERR_RECORD_LENGTH || r == VEXA_ERR_BAD_REQUEST) return r;
    if (r < 0 && r != VEXA_ERR_DUPLICATE && r != VEXA_ERR_NOT_FOUND && r != VEXA_ERR_END_OF_DATA)
        ioAssert(VM_IO_WRITE_ERROR, DDName(), FD(), r);
    return 0;
}

// One host call: F records back to back (as lines on a line data set), a U
// block as it is.
int NVSAMPS::WriteBlock(bool rewrite) {
    const uint8_t* area = nvsam_handler.buf;
    const int length = nvsam_handler.buf_length;
    const auto write = rewrite ? TAVIX_HOST_CALL(vexa_batch_rewrite) : TAVIX_HOST_CALL(vexa_batch_write);
    // A U block has no records to separate, so it goes out without VEXA_FLAG_BLOCK and without
    // line conversion.
    if (DCBWrapper::IsUndefined(dcb_data.GetRECFM())) return write(FD(), 0, nullptr, 0, area, length, 0);
    if (!IsLine()) return write(FD(), 0, nullptr, 0, area, length, VEXA_FLAG_BLOCK);
    const int lrecl = dcb_data.GetLRECL();
    std::vector<uint8_t> lines;
    // The lines are collected first so that the block still goes out in one host call: 240 bytes
    // with LRECL 80 become three lines. LRECL must be positive, or the offset would not advance.
    for (int offset = 0; offset < length; offset += lrecl) {
        const std::vector<uint8_t> line = line::toLine(area + offset, lrecl, false);
        lines.insert(lines.end(), line.begin(), line.end());
    }
    return write(FD(), 0, nullptr, 0, lines.data(), static_cast<int>(lines.size()), VEXA_FLAG_BLOCK);
}

} // namespace tavix::vm
