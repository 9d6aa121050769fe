// V blocks of BSAM: a block descriptor word, then records with their own
// descriptor words; the data set keeps the records alone, one after another.
#include "vm/io_refactoring/nvsam/NVSAMOperation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/nvsam/LineRecord.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

// The records follow one another in the data set: a block takes the next
// ones while they fit whole, with its BDW, into BLKSIZE and the area.
int NVSAMOperation::ReadVariableBlock(uint8_t* area, int request, int& length) {
    const int blksize = dcb_data.GetBLKSIZE();
    // The block may exceed neither the area nor BLKSIZE; without a positive BLKSIZE the area alone
    // limits it.
    const int capacity = blksize > 0 ? std::min(request, blksize) : request;
    // Starting at 4 keeps room for the BDW, which is stored only once the block's length is known.
    length = kBdwLength;
    for (;;) {
        const bool first = length == kBdwLength;
        const int space = capacity - length;
        int got = 0;
        // With fewer than 4 bytes left not even an RDW fits, so the host is not asked. For the
        // first record this is an error; for a later one it just ends the block.
        int result = space < kRdwLength ? VEXA_ERR_RECORD_LENGTH
                                        : ReadRecord(area + length, space, true, nullptr, 0,
                                                     first ? 0 : VEXA_FLAG_BLOCK | VEXA_FLAG_IF_FITS, got);
        // Once one record is in, any failure except an I/O error closes the block successfully.
        // With capacity 100 and records of 40 bytes, length goes 4, 44, 84; the third does not fit
        // in the 16 left, so the block is 84 bytes.
        if (!first && result < 0 && result != VEXA_ERR_IO) break;
        // The refusal is set only if the area could be too small for the longest record: with
        // LRECL 84, a capacity of 88 is enough and 87 is not. Otherwise the bare code is returned.
        if (result == VEXA_ERR_RECORD_LENGTH && capacity - kBdwLength < dcb_data.GetLRECL())
            nvsam_handler.Refuse("S001", "READ: a record longer than the READ's area of " + std::to_string(request) +
                                             " bytes less the block descriptor word, or whose descriptor word "
                                             "gives a length outside 4 to LRECL " +
                                             std::to_string(dcb_data.GetLRECL()));
        if (result < 0) return result;
        length += got;
    }
    // The first halfword is the length including the BDW itself. An error return above leaves
    // these four bytes unwritten.
    block::setHalf(area, 0, static_cast<uint16_t>(length));
    block::setHalf(area, 2, 0);
    return 0;
}

bool NVSAMOperation::VariableBlockRefused(uint64_t decb, int rewriteLength) {
    // The block's length is not known yet, so only the BDW is range-checked here; the whole block
    // is checked below, once its length is accepted.
    SetArea(DecbArea(decb), kBdwLength);
    const int length = block::halfAt(nvsam_handler.buf, 0);
    const auto refuse = [this, length](const char* code, const std::string& why) {
        nvsam_handler.Refuse(code, "WRITE of " + std::to_string(length) + " bytes" + why);
        return true;
    };
    const int blksize = dcb_data.GetBLKSIZE();
    // The lower limit of 8 is the BDW plus one RDW, a block with a single record without data.
    if (length < kBdwLength + kRdwLength || length > blksize)
        return refuse("S002", ": a block descriptor word outside 8 to BLKSIZE " + std::to_string(blksize));
    // A negative rewriteLength means a new block, with no length to match.
    if (rewriteLength >= 0 && length != rewriteLength)
        return refuse("S001", " in update: the block READ holds " + std::to_string(rewriteLength) +
                                  " bytes, and a rewrite keeps a block's length");
    SetArea(DecbArea(decb), static_cast<uint64_t>(length));
    const uint8_t* area = nvsam_handler.buf;
    const int lrecl = dcb_data.GetLRECL();
    // A block of 84 bytes with two records of 40 moves the offset 4, 44, 84 and ends exactly on
    // its length. Each record is known to be at least 4 bytes before it is added, so the walk
    // always advances.
    for (int offset = kBdwLength; offset < length;) {
        const std::string at = " at offset " + std::to_string(offset);
        // Tested before the RDW is read, so that its four bytes lie inside the checked area.
        if (length - offset < kRdwLength)
            return refuse("S002", ": its last " + std::to_string(length - offset) + " bytes," + at +
                                      ", hold no whole record descriptor word");
        const int record = block::halfAt(area, offset);
        if (record < kRdwLength || record > lrecl)
            return refuse("S002", ": a record whose descriptor word gives a length outside 4 to LRECL " +
                                      std::to_string(lrecl) + " (" + std::to_string(record) + " bytes" + at + ")");
        if (record > length - offset)
            return refuse("S002", ": a record whose descriptor word gives " + std::to_string(record) + " bytes" + at +
                                      ", past the block's end");
        offset += record;
    }
    return false;
}

// Call this only after VariableBlockRefused returned false: the area and its length are taken from
// the handler, and the RDWs are followed without another check. A zero RDW would keep the line
// loop from advancing.
int NVSAMOperation::WriteVariableBlock(bool rewrite) {
    const uint8_t* area = nvsam_handler.buf;
    const int length = nvsam_handler.buf_length;
    const auto write = rewrite ? TAVIX_HOST_CALL(vexa_batch_rewrite) : TAVIX_HOST_CALL(vexa_batch_write);
    // The records after the BDW, as the data set keeps them (as lines on a line data set).
    std::vector<uint8_t> lines;
    // On a data set without lines the condition fails at once, and the records are sent straight
    // from the program's area.
    for (int offset = kBdwLength; IsLine() && offset < length; offset += block::halfAt(area, offset)) {
        const std::vector<uint8_t> line = line::toLine(area + offset, block::halfAt(area, offset), true);
        lines.insert(lines.end(), line.begin(), line.end());
    }
    // The BDW is not sent: a block of 84 bytes passes 80 to the host, each record still with its
    // RDW unless it became a line.
    const int r = IsLine() ? write(FD(), 0, nullptr, 0, lines.data(), static_cast<int>(lines.size()),
                                   VEXA_FLAG_BLOCK)
                           : write(FD(), 0, nullptr, 0, area + kBdwLength, length - kBdwLength, VEXA_FLAG_BLOCK);
    // Records the data set's own length refuses: invalid records (S002).
    if (r == VEXA_ERR_RECORD_LENGTH)
        nvsam_handler.Refuse("S002", "WRITE of " + std::to_string(length) + " bytes: " +
                                         nvsam_handler.RecordLengthCause(false));
    // The host's code is returned unchanged; the callers decide which negative codes count as
    // success.
    return r;
}

} // namespace tavix::vm
