/*
 * Gives cluster types their default request handlers and the steps they share for preparing and
 * finishing a host call. The Set...Args methods turn the RPL into the handler's buf, buf_length,
 * key and is_read; option bits gather in the handler's vexa_optcd_flag, and ReadRecord hands all
 * of it to the host and writes the record length back. SetRPLData must have supplied a view before
 * a request runs, because rpl_data starts null and is used unchecked.
 */
#include "vm/io_refactoring/vsam/VSAMOperation.h"

#include <cstdio>
#include <string>

#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/DataArea.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/VSAMHandler.h"

namespace tavix::vm {

namespace {
// RPL fields written back.
constexpr uint64_t kRplRecordLength = 48;
} // namespace

VSAMOperation::VSAMOperation(VSAMHandler* handler, Memory* memory, DataArea* dataArea)
    : acb_data(handler->GetACB()), vsam_handler(*handler), memory(memory), logger(Logger::getInstance()),
      data_area_(dataArea) {}

namespace {
const char* clusterName(int vsamType) {
    switch (vsamType) {
    case VSAMHandler::VSAM_ESDS: return "an entry-sequenced cluster";
    case VSAMHandler::VSAM_RRDS: return "a relative-record cluster";
    default: return "a key-sequenced cluster";
    }
}
} // namespace

int VSAMOperation::RefuseRequest(const std::string& what, int result) const {
    return vsam_handler.LogicalError(what, result, VSAMHandler::OPEN);
}

int VSAMOperation::Put(uint64_t) { return Unserved("PUT"); }
int VSAMOperation::Get(uint64_t) { return Unserved("GET"); }
int VSAMOperation::Point(uint64_t) { return Unserved("POINT"); }

// The entry-sequenced case is split off only to give it its own result, -8208; other types that
// reach this default get -8207.
int VSAMOperation::Delete(uint64_t) {
    if (vsam_handler.GetVSAMType() == VSAMHandler::VSAM_ESDS)
        return RefuseRequest("ERASE of an entry-sequenced cluster, whose records are never erased",
                             kEraseOfEntrySequenced);
    return Unserved("ERASE");
}

int VSAMOperation::Unserved(const char* request) const {
    return RefuseRequest(std::string(request) + " is not served for " + clusterName(vsam_handler.GetVSAMType()),
                         kRequestNotServed);
}

// The record to write: RECLEN bytes of the area (the area length when RECLEN is 0).
int VSAMOperation::SetPutArgs(uint64_t) {
    VSAMHandler& h = vsam_handler;
    // With RECLEN 50 and an area of 80, 50 bytes are written; with RECLEN 0, 80 are.
    const uint32_t length = rpl_data->GetRecLen() != 0 ? rpl_data->GetRecLen() : rpl_data->GetBufLen();
    h.buf = HostPtr(rpl_data->GetBuf(), length);
    h.buf_length = static_cast<int>(length);
    h.key = h.buf;
    // SetGetArgs sets is_read, while this method and SetPointArgs clear it, so one GET allows one
    // PUT for update and a second in a row gets -8205.
    if (rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_UPD) && !h.is_read)
        return RefuseRequest("PUT for update with no GET for update before it", kNoRecordForUpdate);
    h.is_read = false;
    return 0;
}

// Move mode reads into the area; locate mode into the operation's buffer,
// whose address goes into the program's pointer field named by the area word.
int VSAMOperation::SetGetArgs(uint64_t) {
    VSAMHandler& h = vsam_handler;
    if (rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_LOC)) {
        // Allocated by the first locate-mode GET and reused until ReleaseBuffer, so each such GET
        // overwrites the record the program was last pointed at.
        if (system_buffer_addr_ == 0) system_buffer_addr_ = data_area_->allocHeap(kLocateBufferLength, false, AMODE_24);
        // Stored before the host read, so the program's pointer is set even when the read then
        // fails.
        memory->setUInt32Value(rpl_data->GetBuf(), static_cast<uint32_t>(system_buffer_addr_));
        h.buf = HostPtr(system_buffer_addr_, kLocateBufferLength);
        h.buf_length = kLocateBufferLength;
    } else {
        h.buf = HostPtr(rpl_data->GetBuf(), rpl_data->GetBufLen());
        h.buf_length = static_cast<int>(rpl_data->GetBufLen());
    }
    h.key = h.buf;
    h.is_read = true;
    return 0;
}

int VSAMOperation::SetPointArgs(uint64_t) {
    // A record read earlier no longer counts for update once a POINT is prepared; another GET must
    // come first.
    vsam_handler.is_read = false;
    return 0;
}

int VSAMOperation::SetDeleteArgs(uint64_t) { return 0; }

void VSAMOperation::ReleaseBuffer() {
    if (system_buffer_addr_ != 0) data_area_->releaseHeap(system_buffer_addr_);
    // Zero makes a repeated release do nothing and lets a later locate-mode GET allocate again.
    system_buffer_addr_ = 0;
}

uint8_t* VSAMOperation::HostPtr(uint64_t address, uint64_t length) const {
    return memory->getCheckedPtr(address, length);
}

int VSAMOperation::ArgumentWord() const { return memory->getInt32Value(rpl_data->GetKey()); }

void VSAMOperation::SetArgumentWord(int value) {
    if (rpl_data->GetKey() != 0) memory->setInt32Value(rpl_data->GetKey(), value);
}

void VSAMOperation::SetNumber(int& number, int type, int sequential) {
    // Direct wins when both bits are on. A direct request with 7 in the argument word sets
    // `number` to 7 and adds `type` alone; a sequential one leaves `number` as it was. With
    // neither bit, nothing changes.
    if (rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_DIR)) {
        number = ArgumentWord();
        AddOption(type);
    } else if (rpl_data->TestOPTCD(RPLWrapper::TAVIX_OPTCD_SEQ)) {
        AddOption(type | sequential);
    }
}

void VSAMOperation::SetRecordLength(int length) {
    memory->setUInt32Value(rpl_data->GetRPLAddr() + kRplRecordLength, static_cast<uint32_t>(length));
}

// Bits are only ever added here, so the word has to be reset between requests or the previous
// request's options carry over.
void VSAMOperation::AddOption(int bits) { vsam_handler.GetVEXA().vexa_optcd_flag |= bits; }

int VSAMOperation::Options() const { return vsam_handler.GetVEXA().vexa_optcd_flag; }

int VSAMOperation::FD() const { return vsam_handler.GetFD(); }

void VSAMOperation::Log(const char* name) const { logger->printLog(name, Logger::LEVEL_ALL); }

int VSAMOperation::ReadRecord(const void* key, int keyLength) {
    // Goes in as the size of the area and comes back as the length of the record.
    int length = vsam_handler.buf_length;
    const int r = TAVIX_HOST_CALL(vexa_batch_read2)(FD(), -1, key, keyLength, vsam_handler.buf, &length, Options());
    // With an area of 80 and a record of 100, the error is still returned but RECLEN becomes 100,
    // which tells the program the size it needs. Other failures leave RECLEN and record_length
    // alone.
    const bool tooLong = r == VEXA_ERR_RECORD_LENGTH && length > vsam_handler.buf_length;
    if (r >= 0 || tooLong) {
        vsam_handler.record_length = length;
        SetRecordLength(length);
    }
    return r;
}

} // namespace tavix::vm
