/*
 * Serves BSAM block READ and WRITE of a partitioned data set by breaking each block into host
 * record calls. Both requests start in SetBlockArgs, which turns the DECB's length option into the
 * handler's area. F blocks are then looped over here, while V blocks go to the base class's block
 * routines. Record length errors, and end of data on a READ, go back to the caller as codes; a
 * refused request returns kRefused, and other host failures raise an I/O assert.
 */
#include "vm/io_refactoring/nvsam/NVSAMPO.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/Vexa.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

namespace {
// X'40' is kept only to name the option in the refusal text; the switch refuses it like every
// other unlisted value.
constexpr uint8_t kLengthLRECL = 0x00, kLengthBLKSIZE = 0x80, kLengthRecord = 0x40;
constexpr uint8_t kBlank = 0x20;
// The flag word of the block reads of a member.
constexpr int kBlockReadFlags = 0x40;

// Duplicate and not-found are negative codes, yet they count as an answered read, so they neither
// stop the block nor raise the read error.
bool isReadAnswer(int r) { return r >= 0 || r == VEXA_ERR_DUPLICATE || r == VEXA_ERR_NOT_FOUND; }
} // namespace

int NVSAMPO::SetReadArgs(uint64_t decb) { return SetBlockArgs(decb, "READ"); }

int NVSAMPO::SetWriteArgs(uint64_t decb) { return SetBlockArgs(decb, "WRITE"); }

// The DECB's length option: a length (LRECL bytes) or 'S' (BLKSIZE); any
// other is refused (S001).
int NVSAMPO::SetBlockArgs(uint64_t decb, const char* request) {
    int length = 0;
    const uint8_t option = memory->getUInt8Value(decb + kDecbLengthOption);
    switch (option) {
    case kLengthLRECL: length = dcb_data.GetLRECL(); break;
    case kLengthBLKSIZE: length = dcb_data.GetBLKSIZE(); break;
    default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "X'%02X'", option);
        return nvsam_handler.Refuse("S001", std::string(request) + " with the DECB length option " + hex +
                                                (option == kLengthRecord ? " ('L')" : "") +
                                                " of a partitioned data set: a length or 'S' serves it");
    }
    }
    nvsam_handler.RRN = 0;
    // Only one request's length is checked here. Read and Write call CheckArea again for F
    // records, because their loops go on past this length to cover the block.
    SetArea(DecbArea(decb), length);
    return 0;
}

int NVSAMPO::Read(uint64_t decb) {
    Log("NVSAMPO::Read()");
    if (SetReadArgs(decb) != 0) return NVSAMHandler::kRefused;
    const int r = nvsam_handler.buf_length;
    const int blksize = dcb_data.GetBLKSIZE();
    const uint8_t recfm = dcb_data.GetRECFM();
    uint8_t* area = nvsam_handler.buf;
    int result = 0;
    if (DCBWrapper::IsVariable(recfm)) {
        int length = 0;
        // The block's length is dropped here; the program finds it in the BDW that
        // ReadVariableBlock stores.
        result = ReadVariableBlock(area, r, length);
    } else if (DCBWrapper::IsFixed(recfm)) {
        // Whole record slots only: the block must divide into requests.
        if (r <= 0 || blksize <= 0 || blksize % r != 0) {
            // A BLKSIZE of 800 takes requests of 80 bytes, but not of 300, since 800 % 300 leaves
            // 200. The test for r <= 0 comes first, which also keeps the remainder from dividing
            // by zero.
            nvsam_handler.SetError(VEXA_ERR_RECORD_LENGTH);
            return VEXA_ERR_RECORD_LENGTH;
        }
        // The area was set for r bytes, but the loop and the zero fill at end of data reach up to
        // BLKSIZE.
        CheckArea(blksize);
        for (int o = 0; o < blksize; o += r) {
            int length = 0;
            result = ReadRecord(area + o, r, false, nullptr, 0, kBlockReadFlags, length);
            if (result == VEXA_ERR_END_OF_DATA) {
                ioMessage(VM_IO_READ_EOF);
                // The unread rest of the block is cleared: with BLKSIZE 800 and requests of 80,
                // end of data at offset 240 zeroes 560 bytes.
                std::memset(area + o, 0, static_cast<size_t>(blksize - o));
                break;
            }
            if (!isReadAnswer(result)) break;
            if (length < r) std::memset(area + o + length, kBlank, static_cast<size_t>(r - length));
        }
    } else {
        // OPEN refuses the other formats: the program changed the DCB since.
        char hex[8];
        std::snprintf(hex, sizeof hex, "X'%02X'", recfm);
        return nvsam_handler.Refuse("S001", std::string("READ of a DCB whose RECFM is now ") + hex +
                                                ": a partitioned data set holds F or V records");
    }
    nvsam_handler.SetError(result);
    if (result == VEXA_ERR_END_OF_DATA || result == VEXA_ERR_RECORD_LENGTH) return result;
    if (result == VEXA_ERR_BAD_REQUEST) return RefuseRead("READ");
    if (!isReadAnswer(result)) ioAssert(VM_IO_READ_ERROR, DDName(), FD(), result);
    return 0;
}

int NVSAMPO::Write(uint64_t decb) {
    Log("NVSAMPO::Write()");
    if (SetWriteArgs(decb) != 0) return NVSAMHandler::kRefused;
    // V blocks leave before the LRECL arithmetic, because their length comes from the BDW and
    // their area is set anew from it.
    if (IsVariable()) return WriteBlockOfRecords(decb);
    const int r = nvsam_handler.buf_length;
    const int lrecl = dcb_data.GetLRECL();
    const int blksize = dcb_data.GetBLKSIZE();
    if (lrecl == 0 || r % lrecl != 0)
        return nvsam_handler.Refuse("S001", "WRITE of " + std::to_string(r) + " bytes: not whole records of LRECL " +
                                                std::to_string(lrecl));
    if (r <= 0 || blksize <= 0) {
        nvsam_handler.SetError(VEXA_ERR_RECORD_LENGTH);
        return VEXA_ERR_RECORD_LENGTH;
    }
    // The loop steps by whole requests while the offset is below BLKSIZE, so the last one can run
    // past it. Rounding up checks all that is touched: BLKSIZE 800 with requests of 300 gives 3
    // steps and 900 bytes.
    CheckArea(static_cast<uint64_t>((blksize + r - 1) / r) * r);
    const uint8_t* area = nvsam_handler.buf;
    const bool line = IsLine();
    int result = 0;
    for (int o = 0; o < blksize && result >= 0; o += r) {
        if (line) {
            // Each record of the request becomes its own line.
            for (int k = 0; k < r && result >= 0; k += lrecl)
                result = WriteRecord(false, area + o + k, lrecl, false, nullptr, 0, 0);
        } else {
            result = WriteRecord(false, area + o, r, false, nullptr, 0, VEXA_FLAG_BLOCK);
        }
        if (result == VEXA_ERR_DUPLICATE || result == VEXA_ERR_NOT_FOUND || result == VEXA_ERR_END_OF_DATA) result = 0;
    }
    nvsam_handler.SetError(result);
    if (result == VEXA_ERR_RECORD_LENGTH) return result;
    if (result < 0) ioAssert(VM_IO_WRITE_ERROR, DDName(), FD(), result);
    return 0;
}

// A V block: the records its BDW covers, whole or not at all.
int NVSAMPO::WriteBlockOfRecords(uint64_t decb) {
    // The -1 says there is no earlier block whose length must match. The block is checked in full
    // before the host call, so a refused one writes nothing.
    int result = VariableBlockRefused(decb, -1) ? VEXA_ERR_RECORD_LENGTH : WriteVariableBlock(false);
    if (result == VEXA_ERR_DUPLICATE || result == VEXA_ERR_NOT_FOUND || result == VEXA_ERR_END_OF_DATA) result = 0;
    nvsam_handler.SetError(result);
    if (result == VEXA_ERR_RECORD_LENGTH) return result;
    if (result < 0) ioAssert(VM_IO_WRITE_ERROR, DDName(), FD(), result);
    return 0;
}

} // namespace tavix::vm
