#include "vm/io_refactoring/vsam/VSAMKSDS.h"

#include <cstring>

#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/VSAMHandler.h"

namespace tavix::vm {

bool VSAMKSDS::KeyFits() const {
    const VEXAWrapper& v = vsam_handler.GetVEXA();
    return v.vexa_key_offset + v.vexa_key_length <= vsam_handler.buf_length;
}

bool VSAMKSDS::SkipSequential() const {
    return rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_SKP) && !rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_SEQ);
}

bool VSAMKSDS::Backward() const { return rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_BWD); }

int VSAMKSDS::PlaceKey(bool fromArgument) {
    VSAMHandler& h = vsam_handler;
    const VEXAWrapper& v = h.GetVEXA();
    h.key_length = v.vexa_key_length;
    AddOption(VEXA_VSAM_KEY_IN_RECORD);
    if (!KeyFits()) return VEXA_ERR_RECORD_LENGTH;
    if (fromArgument) {
        const uint8_t* argument = HostPtr(rpl_data->GetKey(), v.vexa_key_length);
        std::memmove(h.buf + v.vexa_key_offset, argument, v.vexa_key_length);
        h.key = argument;
    }
    return 0;
}

// An insert takes its key from the record; a direct update PUT from the
// search argument.
int VSAMKSDS::SetPutArgs(uint64_t rpl) {
    if (const int r = VSAMOperation::SetPutArgs(rpl); r < 0) return r;
    const bool update = rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_UPD);
    return PlaceKey(update && rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_DIR));
}

// Direct and skip-sequential GETs take the key from the search argument.
int VSAMKSDS::SetGetArgs(uint64_t rpl) {
    VSAMOperation::SetGetArgs(rpl);
    const bool keyed = rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_DIR) || SkipSequential();
    return PlaceKey(keyed);
}

// Adds (or with UPD rewrites) the record whose key lies in the area. Writes
// leave the host position where it was.
int VSAMKSDS::Put(uint64_t rpl) {
    Log("VSAMKSDS::Put()");
    const int prepared = SetPutArgs(rpl);
    if (prepared < 0) return prepared;
    VSAMHandler& h = vsam_handler;
    const auto write = rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_UPD) ? TAVIX_HOST_CALL(vexa_batch_rewrite)
                                                                        : TAVIX_HOST_CALL(vexa_batch_write);
    return write(FD(), -1, nullptr, h.key_length, h.buf, h.buf_length, Options());
}

int VSAMKSDS::Get(uint64_t rpl) {
    Log("VSAMKSDS::Get()");
    const int prepared = SetGetArgs(rpl);
    if (prepared < 0) return prepared;
    VSAMHandler& h = vsam_handler;
    const bool direct = rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_DIR);
    const bool sequential = !direct && rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_SEQ);
    const bool skip = !direct && SkipSequential();
    if (sequential) {
        if (!is_seq_read) RestoreReadPosition();
        AddOption(Backward() ? VEXA_VSAM_PREVIOUS : VEXA_VSAM_NEXT);
    } else if (skip) {
        AddOption(VEXA_VSAM_KGE);
    }
    const int r = ReadRecord(nullptr, h.key_length);
    is_seq_read = r >= 0 && (sequential || skip);
    if (is_seq_read) {
        StoreReadPosition(h.buf + h.GetVEXA().vexa_key_offset, h.key_length);
        point_flag = false;
    }
    return r;
}

// The search argument itself, RPL key length bytes (generic when shorter
// than the cluster's key; the whole key when 0; never longer).
int VSAMKSDS::SetPointArgs(uint64_t rpl) {
    VSAMOperation::SetPointArgs(rpl);
    VSAMHandler& h = vsam_handler;
    const int length = rpl_data->GetKeyLen();
    const int keyLength = h.GetVEXA().vexa_key_length;
    if (length > keyLength)
        return RefuseRequest("KEYLEN " + std::to_string(length) + " of the RPL, longer than the cluster's key of " +
                                 std::to_string(keyLength) + " bytes",
                             kKeyLengthRefused);
    h.key_length = length != 0 ? length : keyLength;
    h.key = HostPtr(rpl_data->GetKey(), h.key_length);
    const bool kge = rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_KGE) || SkipSequential();
    AddOption(kge ? VEXA_VSAM_KGE : VEXA_VSAM_KEQ);
    AddOption(Backward() ? VEXA_VSAM_PREVIOUS : VEXA_VSAM_NEXT);
    return 0;
}

int VSAMKSDS::Point(uint64_t rpl) {
    Log("VSAMKSDS::Point()");
    if (const int prepared = SetPointArgs(rpl); prepared < 0) return prepared;
    VSAMHandler& h = vsam_handler;
    const int r = TAVIX_HOST_CALL(vexa_batch_start)(FD(), -1, h.key, h.key_length, Options());
    if (r >= 0) StoreReadPosition(static_cast<const uint8_t*>(h.key), h.key_length);
    is_seq_read = r >= 0;
    if (is_seq_read) point_flag = true;
    return r;
}

// After a GET the record read is erased (its key in the area); otherwise the
// key of the previous request.
int VSAMKSDS::SetDeleteArgs(uint64_t rpl) {
    VSAMOperation::SetDeleteArgs(rpl);
    VSAMHandler& h = vsam_handler;
    if (h.key == nullptr) {
        ioMessage(VM_IO_KEY_ERROR);
        return kNoRecordForUpdate;
    }
    const int keyLength = h.GetVEXA().vexa_key_length;
    if (h.is_read || h.key == h.buf) {
        h.key = h.buf;
        h.key_length = keyLength;
        AddOption(VEXA_VSAM_KEY_IN_RECORD);
        if (!KeyFits()) return VEXA_ERR_RECORD_LENGTH;
    } else if (h.key_length != keyLength) {
        // A generic POINT names no one record.
        return RefuseRequest("ERASE with no record held for update: the last key was generic, " +
                                 std::to_string(h.key_length) + " of the key's " + std::to_string(keyLength) +
                                 " bytes",
                             kNoRecordForUpdate);
    }
    return 0;
}

int VSAMKSDS::Delete(uint64_t rpl) {
    Log("VSAMKSDS::Delete()");
    const int prepared = SetDeleteArgs(rpl);
    if (prepared < 0) return prepared;
    VSAMHandler& h = vsam_handler;
    return TAVIX_HOST_CALL(vexa_batch_delete)(FD(), -1, h.key, h.key_length, Options());
}

void VSAMKSDS::StoreReadPosition(const uint8_t* key, int length) { last_stmt_key.assign(key, key + length); }

// Back to the saved position: at the pointed record, or past the record last
// read sequentially (when it is gone: before the record that followed it).
void VSAMKSDS::RestoreReadPosition() {
    if (last_stmt_key.empty()) return;
    const int fd = FD();
    const int length = static_cast<int>(last_stmt_key.size());
    const auto start = TAVIX_HOST_CALL(vexa_batch_start);
    if (point_flag) {
        start(fd, -1, last_stmt_key.data(), length, VEXA_VSAM_KGE);
        return;
    }
    const bool found = start(fd, -1, last_stmt_key.data(), length, VEXA_VSAM_KEQ) >= 0;
    if (!found) start(fd, -1, last_stmt_key.data(), length, VEXA_VSAM_KGE);
    if (!found && !Backward()) return;
    scratch.resize(kLocateBufferLength);
    int scratchLength = kLocateBufferLength;
    TAVIX_HOST_CALL(vexa_batch_read2)(fd, -1, nullptr, 0, scratch.data(), &scratchLength, VEXA_VSAM_NEXT);
}

} // namespace tavix::vm
