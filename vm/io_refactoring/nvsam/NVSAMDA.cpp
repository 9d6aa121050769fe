/*
 * Serves READ and WRITE of one fixed-length block of a direct data set. Both first run
 * SetBlockArgs, which checks the length, sets the area and leaves the block number in the
 * handler's RRN, the key of the host call. A refused request stops before the host is called;
 * otherwise SetError records the host's result.
 */
#include "vm/io_refactoring/nvsam/NVSAMDA.h"

#include <cstring>
#include <string>

#include "host/Vexa.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

namespace {
constexpr uint32_t kAddressMask = 0x7FFFFFFF;
// The relative block number is a 4-byte host int.
constexpr int kRelativeKeyLength = 4;
} // namespace

int NVSAMDA::SetReadArgs(uint64_t decb) { return SetBlockArgs(decb); }

int NVSAMDA::SetWriteArgs(uint64_t decb) { return SetBlockArgs(decb); }

int NVSAMDA::SetBlockArgs(uint64_t decb) {
    const int length = memory->getUInt16Value(decb + kDecbLength);
    // A direct data set's blocks are all BLKSIZE long.
    if (length != dcb_data.GetBLKSIZE())
        return nvsam_handler.Refuse("S002", "a request of " + std::to_string(length) + " bytes, not the BLKSIZE " +
                                                std::to_string(dcb_data.GetBLKSIZE()));
    SetArea(DecbArea(decb), length);
    // DECB+20 addresses a word that holds the address of the 3-byte block reference.
    const uint64_t reference = memory->getUInt32Value(decb + kDecbBlockRef) & kAddressMask;
    const uint64_t block = memory->getUInt32Value(reference) & kAddressMask;
    // The word is read one byte early so that the 3-byte number fills its low bytes, and the mask
    // drops the foreign byte: X'FF000102' gives block 258.
    nvsam_handler.RRN = static_cast<int>(memory->getUInt32Value(block - 1) & 0xFFFFFFu);
    // The key is the address of the handler's own field, so it stays valid after this method
    // returns.
    nvsam_handler.key = &nvsam_handler.RRN;
    nvsam_handler.key_length = kRelativeKeyLength;
    return 0;
}

int NVSAMDA::Read(uint64_t decb) {
    Log("NVSAMDA::Read()");
    if (SetReadArgs(decb) != 0) return NVSAMHandler::kRefused;
    int length = 0;
    const int r = ReadRecord(nvsam_handler.buf, nvsam_handler.buf_length, false, &nvsam_handler.RRN,
                             kRelativeKeyLength, VEXA_FLAG_RELATIVE, length);
    nvsam_handler.SetError(r);
    if (r == VEXA_ERR_END_OF_DATA) {
        // The program finds zeros, not the bytes of an earlier block, after end of data.
        std::memset(nvsam_handler.buf, 0, static_cast<size_t>(nvsam_handler.buf_length));
        return r;
    }
    if (r == VEXA_ERR_RECORD_LENGTH) return r;
    if (r < 0 && r != VEXA_ERR_DUPLICATE) ioAssert(VM_IO_READ_ERROR, DDName(), FD(), r);
    return 0;
}

int NVSAMDA::Write(uint64_t decb) {
    Log("NVSAMDA::Write()");
    if (SetWriteArgs(decb) != 0) return NVSAMHandler::kRefused;
    const auto write = [&](bool rewrite) {
        return WriteRecord(rewrite, nvsam_handler.buf, nvsam_handler.buf_length, false, &nvsam_handler.RRN,
                           kRelativeKeyLength, VEXA_FLAG_RELATIVE);
    };
    // Only the last attempt's result is recorded, so a block that was missing and then written
    // counts as a success.
    int r = write(true);
    if (r == VEXA_ERR_NOT_FOUND) r = write(false);
    nvsam_handler.SetError(r);
    if (r == VEXA_ERR_RECORD_LENGTH) return r;
    if (r < 0 && r != VEXA_ERR_KEY_SEQUENCE && r != VEXA_ERR_DUPLICATE) ioAssert(VM_IO_WRITE_ERROR, DDName(), FD(), r);
    return 0;
}

} // namespace tavix::vm
