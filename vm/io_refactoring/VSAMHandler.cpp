/*
 * Opens a cluster for an ACB and carries its GET, PUT, POINT and ERASE requests to a record
 * operation chosen by the cluster's type. Open runs OpenSteps, which collects the names, type, key
 * position and open mode, and Init then builds the operation from that type, so a request before a
 * successful Open has no operation to call. A request passes through Prepare, the operation and
 * SetError, which leaves the feedback code in reason_code. Handler and operation share the request
 * through public fields such as buf_length and record_length.
 */
#include "vm/io_refactoring/VSAMHandler.h"

#include <array>
#include <cstdio>
#include <string>

#include "host/HostCall.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/vsam/VSAMESDS.h"
#include "vm/io_refactoring/vsam/VSAMOperation.h"
#include "vm/io_refactoring/vsam/VSAMKSDS.h"
#include "vm/io_refactoring/vsam/VSAMRRDS.h"

namespace tavix::vm {

namespace {

constexpr int kOpenSvc = 19;
// Bytes of an RPL the requests reach.
constexpr uint64_t kRplLength = 76;
constexpr uint8_t kOpenFlag = 0x10;
// ACB MACRF first byte: OUT; OUT alone is an output-only open.
constexpr uint8_t kOut = 0x02;

// Feedback codes of the host results; any other result is its own code.
struct Feedback {
    int result;
    int code;
};
constexpr int kNoDdEntry = -8201;
// The array size must grow with the rows. Each result may stand here once, because SetError
// searches to the end and a later match would win. Put and Get turn VEXA_ERR_RECORD_LENGTH into a
// more exact result before they call SetError, so its code 12 does not come from them.
constexpr std::array<Feedback, 16> kFeedback{{{VEXA_ERR_END_OF_DATA, 4},
                                             {VEXA_ERR_NOT_FOUND, 16},
                                             {VEXA_ERR_DUPLICATE, 8},
                                             {VEXA_ERR_KEY_SEQUENCE, 8},
                                             {VEXA_ERR_NO_SPACE, 28},
                                             {VEXA_ERR_RECORD_LENGTH, 12},
                                             {kNoDdEntry, 128},
                                             {VEXA_ERR_NO_DD, 128},
                                             {VSAMOperation::kNoRecordForUpdate, 92},
                                             {VSAMOperation::kRequestNotServed, 104},
                                             {VSAMOperation::kEraseOfEntrySequenced, 80},
                                             {VSAMHandler::kNotOpenForOutput, VSAMHandler::kNotOpenFeedback},
                                             {VSAMHandler::kLengthRefused, 108},
                                             {VSAMHandler::kAreaTooShort, 44},
                                             {VSAMHandler::kLengthChanged, 100},
                                             {VSAMOperation::kKeyLengthRefused, 112}}};

// Exit list: the length halfword at 2, entry k's address at 6 + 5 k.
constexpr uint64_t kExitListLength = 2, kExitFirst = 6, kExitEntry = 5;

} // namespace

// Nothing is opened here: io_operation stays null until Init. The memory and data area pointers
// are kept, not owned, and must outlive the handler.
VSAMHandler::VSAMHandler(uint8_t* acb, Memory* memory, DataArea* dataArea) : IOHandler(acb), acb_data(acb) {
    this->memory = memory;
    data_area_ = dataArea;
    io_handler_type = IOHANDLER_VSAM;
}

// Defined here because the header only forward-declares VSAMOperation, and destroying the
// unique_ptr needs the complete type.
VSAMHandler::~VSAMHandler() = default;

void VSAMHandler::SetError(int result, IOOperationType) {
    // Success of any size is feedback 0.
    if (result >= 0) {
        reason_code = 0;
        return;
    }
    // A result without a row keeps its own negative value as the code; -2003, for example, finds
    // its row and becomes 16.
    reason_code = result;
    for (const Feedback& f : kFeedback)
        if (f.result == result) reason_code = f.code;
}

int VSAMHandler::Open(int) {
    if (OpenSteps() != 0) {
        // The handle is negative when lorn_get itself failed, and then there is no DD entry to
        // give back.
        if (handle >= 0) TAVIX_HOST_CALL(lorn_discard)(handle);
        return -1;
    }
    open_flag = true;
    acb_data.SetOFLGS(kOpenFlag);
    logger->printLog("VSAMHandler::Open() success", Logger::LEVEL_ALL);
    // Init needs the vsam_type that OpenSteps read from the catalog, so it cannot run earlier.
    Init();
    return 0;
}

// INIT, ACCESSMODE, OPENMODE and OPEN: 0 when every host call succeeded.
int VSAMHandler::OpenSteps() {
    const std::string name = acb_data.GetDDNAME();
    // The name is cut to the size of ddname and always NUL-ended.
    std::snprintf(ddname, sizeof ddname, "%s", name.c_str());
    handle = TAVIX_HOST_CALL(lorn_get)(ddname);
    if (handle < 0) {
        // Whatever negative value lorn_get gave, the program sees the feedback of a missing DD,
        // 128.
        SetError(VEXA_ERR_NO_DD, OPEN);
        ioMessage(VM_IO_DD_NOT_FOUND, kOpenSvc, ddname);
        return -1;
    }
    lorn_dcbs* dcbs = TAVIX_HOST_CALL(lorn_get_dcbs)(handle);
    int scratch = 0;
    int r = TAVIX_HOST_CALL(vexa_dcb_get_type)(dcbs, &vexa_data.vexa_type, &scratch);
    if (r < 0) return HostError("vexa_dcb_get_type()", r);
    r = TAVIX_HOST_CALL(vexa_dcb_get_info)(dcbs, 0, &vexa_data.vexa_stat, nullptr, &vexa_data.vexa_dcb_flag);
    if (r < 0) return HostError("vexa_dcb_get_info()", r);
    r = TAVIX_HOST_CALL(vexa_dcb_dsname)(dcbs, 0, dsname);
    // The terminator is set before the result is tested, so dsname is a bounded string on the
    // failure path too.
    dsname[sizeof dsname - 1] = '\0';
    if (r < 0) return HostError("vexa_dcb_dsname()", r);
    r = TAVIX_HOST_CALL(vexa_dcb_vsamtype)(dcbs, TAVIX_HOST_CALL(lorn_get_aix_index)(handle), &vsam_type, &rgattr);
    if (r < 0) return HostErrorWithName("vexa_dcb_vsamtype()", r);
    r = TAVIX_HOST_CALL(vexa_dcb_key_info)(dcbs, 0, &vexa_data.vexa_key_offset, &vexa_data.vexa_key_length);
    if (r < 0) return HostErrorWithName("vexa_dcb_key_info()", r);

    // Sequential and direct access whatever MACRF says; an ACB without OUT
    // only reads, so that it shares the cluster with other readers.
    const uint8_t macrf = acb_data.GetMACR1();
    // Adding the mode works like an OR only while its bits are distinct from the sequential and
    // direct bits. A MACRF byte of X'02' gives OUTPUT, X'12' gives INOUT because another bit
    // accompanies OUT, and X'10' gives INPUT.
    vexa_data.vexa_open_flag = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT;
    vexa_data.vexa_open_flag += macrf == kOut ? VEXA_OPEN_OUTPUT
                                : (macrf & kOut) != 0 ? VEXA_OPEN_INOUT
                                                      : VEXA_OPEN_INPUT;

    return OpenInHost(dcbs, vexa_data.vexa_open_flag);
}

// A second Open replaces the operation of the first one, and any state held in it goes with it. A
// type other than the three served ends in ioAssert.
void VSAMHandler::Init() {
    logger->printLog("VSAMHandler::Init()", Logger::LEVEL_ALL);
    switch (vsam_type) {
    case VSAM_KSDS: io_operation = std::make_unique<VSAMKSDS>(this, memory, data_area_); break;
    case VSAM_RRDS: io_operation = std::make_unique<VSAMRRDS>(this, memory, data_area_); break;
    case VSAM_ESDS: io_operation = std::make_unique<VSAMESDS>(this, memory, data_area_); break;
    default: ioAssert(VM_IO_NOT_SUPPORT_VSAMTYPE, "INIT", vsam_type);
    }
}

// The locate-mode buffer goes back to the heap; the open flags stay.
int VSAMHandler::Close() {
    if (!open_flag) return 4;
    // Cleared before the host close, so a repeated Close returns 4 even when this one fails.
    open_flag = false;
    // Only the buffer is released; the operation object itself lives on until the next Init or the
    // destructor.
    if (io_operation) io_operation->ReleaseBuffer();
    return CloseInHost();
}

void VSAMHandler::SetRPLAddr(uint64_t rpl) {
    // Called for its range check alone; the pointer is not needed. All 76 bytes are checked here,
    // before the RPL view is pointed at them.
    memory->getCheckedPtr(rpl, kRplLength);
    if (rpl_data)
        rpl_data->UpdateRPLAddr(rpl);
    else
        rpl_data = std::make_unique<RPLWrapper>(rpl, memory);
}

// Must run first in every request: it replaces the RPL of the previous request and clears the
// option flags, which would otherwise carry over into this one.
void VSAMHandler::Prepare(const char* name, uint64_t rpl) {
    logger->printLog(name, Logger::LEVEL_ALL);
    SetRPLAddr(rpl);
    io_operation->SetRPLData(rpl_data.get());
    vexa_data.vexa_optcd_flag = 0;
}

// A duplicate key (or occupied slot), no record at the number given (or none
// to update), a full cluster and a length the cluster refuses are logical
// errors the program sees in its feedback code; any other failure ends the
// run.
int VSAMHandler::Put(uint64_t rpl) {
    Prepare("VSAMHandler::Put()", rpl);
    if (!vexa_data.OpenForOutput()) return RefuseOutput(PUT);
    const int r = io_operation->Put(rpl);
    // Taken out before SetError, because one host result stands for several causes and
    // RefusePutLength chooses between feedback 108 and 100.
    if (r == VEXA_ERR_RECORD_LENGTH) return RefusePutLength();
    SetError(r, PUT);
    if (r == VEXA_ERR_DUPLICATE || r == VEXA_ERR_KEY_SEQUENCE || r == VEXA_ERR_NOT_FOUND || r == VEXA_ERR_NO_SPACE ||
        r == VSAMOperation::kNoRecordForUpdate)
        return r;
    if (r < 0) ioAssert(VM_IO_PUT_ERROR, ddname, fd, r);
    return 0;
}

int VSAMHandler::LongestRecord() const {
    int longest = 0, shortest = 0;
    // The host is asked at each call through the DD handle, so the handle must still be valid.
    TAVIX_HOST_CALL(vexa_dcb_maxlrecl)(TAVIX_HOST_CALL(lorn_get_dcbs)(handle), &longest, &shortest);
    return longest;
}

// Why the record of buf_length bytes was refused.
int VSAMHandler::RefusePutLength() {
    // The tests run from the most specific cause to the least, and each later message relies on
    // the earlier ones having failed.
    if (buf_length == 0)
        return LogicalError("no record length given: RECLEN and AREALEN of the RPL are both 0", kLengthRefused, PUT);
    const int longest = LongestRecord();
    // With a key of 8 bytes at offset 10 the key ends at byte 18, so a 12-byte record is too
    // short. For the other cluster types the end is 0 and the test below cannot succeed.
    const int keyEnd = vsam_type == VSAM_KSDS ? vexa_data.vexa_key_offset + vexa_data.vexa_key_length : 0;
    const std::string record = "a record of " + std::to_string(buf_length) + " bytes";
    if (buf_length < keyEnd)
        return LogicalError(record + ", too short for the key, which ends at byte " + std::to_string(keyEnd),
                            kLengthRefused, PUT);
    if (buf_length > longest)
        return LogicalError(record + ", more than the " + std::to_string(longest) + " of the cluster's records",
                            kLengthRefused, PUT);
    if (vsam_type == VSAM_RRDS)
        return LogicalError(
            record + ", not the " + std::to_string(longest) + " every record of a relative-record cluster holds",
            kLengthRefused, PUT);
    // Reached only when the length is not 0, covers the key, does not exceed the longest record
    // and the cluster is not relative-record.
    return LogicalError(
        record + " for update, not the length of the record it replaces (an entry-sequenced record keeps its length)",
        kLengthChanged, PUT);
}

std::string VSAMHandler::FeedbackText(int code) {
    char feedback[48];
    // Code 108 prints as X'6C', 34 characters in all. A negative code prints as eight hex digits,
    // 40 characters, which still fits the 48 bytes.
    std::snprintf(feedback, sizeof feedback, " (register 15 = 8, feedback X'%02X')", static_cast<unsigned>(code));
    return feedback;
}

int VSAMHandler::LogicalError(const std::string& what, int result, IOOperationType operation) {
    // SetError comes first because the text below prints the reason_code it sets. The caller gets
    // the result, not the feedback code: kLengthRefused returns -8209 while the program sees 108.
    SetError(result, operation);
    TellCause(what + FeedbackText(reason_code));
    return result;
}

// A record longer than the area is a logical error: its length goes into the
// RPL's RECLEN and it stays the next record, for a GET with a larger area.
int VSAMHandler::Get(uint64_t rpl) {
    Prepare("VSAMHandler::Get()", rpl);
    // Reset so that GetLengthCause does not judge this request by the length of an earlier record.
    record_length = 0;
    const int r = io_operation->Get(rpl);
    // Cleared after any GET, whether or not it found a record.
    first_read = false;
    if (r == VEXA_ERR_RECORD_LENGTH) return LogicalError(GetLengthCause(), kAreaTooShort, GET);
    SetError(r, GET);
    if (r >= 0) return 0;
    if (r == VEXA_ERR_END_OF_DATA || r == VEXA_ERR_NOT_FOUND) return r;
    ioAssert(VM_IO_GET_ERROR, ddname, fd, r);
}

std::string VSAMHandler::GetLengthCause() const {
    const std::string area = std::to_string(buf_length) + " bytes";
    // A record of 120 bytes for an area of 80 takes this branch. When record_length does not
    // exceed the area, the area was too short to hold the key.
    if (record_length > buf_length)
        return "a record of " + std::to_string(record_length) + " bytes, longer than its area of " + area;
    const int keyEnd = vexa_data.vexa_key_offset + vexa_data.vexa_key_length;
    return "an area of " + area + ", too short for the key, which ends at byte " + std::to_string(keyEnd);
}

int VSAMHandler::RefuseOutput(IOOperationType operation) {
    // Sets feedback 68 without telling a cause line, unlike LogicalError.
    SetError(kNotOpenForOutput, operation);
    return kNotOpenForOutput;
}

// Every result goes back to the caller, negative ones included; unlike Put and Get, no failure
// ends the run here.
int VSAMHandler::Point(uint64_t rpl) {
    Prepare("VSAMHandler::Point()", rpl);
    const int r = io_operation->Point(rpl);
    SetError(r, POINT);
    return r;
}

int VSAMHandler::Delete(uint64_t rpl) {
    Prepare("VSAMHandler::Delete()", rpl);
    if (!vexa_data.OpenForOutput()) return RefuseOutput(DELETE);
    // Reached only with the output bit set, so an input-only ACB leaves the cluster untouched.
    const int r = io_operation->Delete(rpl);
    SetError(r, DELETE);
    return r;
}

uint32_t VSAMHandler::GetExitAddr(int k) {
    const uint64_t list = acb_data.GetEXLST();
    if (list == 0) return 0;
    // Entry 2 needs a list length of at least 15, and its address is then read at offset 16. An
    // ACB without a list gives 0 as well.
    if (memory->getUInt16Value(list + kExitListLength) < kExitEntry * (k + 1)) return 0;
    return memory->getUInt32Value(list + kExitFirst + kExitEntry * k);
}

} // namespace tavix::vm
