/*
 * Brings a DCB and its data set into agreement in a fixed series of steps, then hands record
 * requests to an operation object chosen by DSORG. The steps pass results on through dcb_data and
 * vexa_data: later ones read the record format, lengths and open flags that earlier ones settled.
 * The first step that fails stops the series, and Open releases the DD entry if one is held. Once
 * open, PUT and GET take the sequential calls for PS, PO and DA and the general ones for IS; Close
 * first writes a locate-mode record still pending.
 */
#include "vm/io_refactoring/NVSAMHandler.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "common/RunTimeMessage.h"
#include "host/HostCall.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "vm/Logger.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/nvsam/NVSAMDA.h"
#include "vm/io_refactoring/nvsam/NVSAMIS.h"
#include "vm/io_refactoring/nvsam/NVSAMPO.h"
#include "vm/io_refactoring/nvsam/NVSAMPS.h"

namespace tavix::vm {

namespace {

constexpr int kOpenSvc = 19;
// Bytes taken by the word at the head of a V block; BLKSIZE has to cover it as well as the record.
constexpr int kBlockDescriptorLength = 4;

// Open-mode bits by the low four bits of the OPEN option; a message ends the run.
struct OpenMode {
    // Used only when refusal is null; the refused rows hold 0.
    int bits;
    const char* refusal;
};
constexpr const char* kInvalidMode = "TAVIX: INVALID OPEN MODE ERROR IN SVC 19";
// The position of a row is its meaning, so rows must not be moved. With sixteen of them, an index
// masked with 0x0F needs no range check: option X'8F' selects row 15.
constexpr std::array<OpenMode, 16> kOpenModes{{
    {VEXA_OPEN_INPUT, nullptr},                                     // 0 INPUT
    {0, "TAVIX: OPEN MODE RDBACK NOT IMPLEMENTED ERROR IN SVC 19"}, // 1 RDBACK
    {0, kInvalidMode},
    {VEXA_OPEN_INOUT, nullptr}, // 3 INOUT
    {VEXA_OPEN_UPDATE, nullptr}, // 4 UPDAT
    {0, kInvalidMode},
    {0, "TAVIX: OPEN MODE OUTINX NOT IMPLEMENTED ERROR IN SVC 19"}, // 6 OUTINX
    {VEXA_OPEN_OUTPUT, nullptr},                                    // 7 OUTIN of BSAM: output
    {0, kInvalidMode},
    {0, kInvalidMode},
    {0, kInvalidMode},
    {0, kInvalidMode},
    {0, kInvalidMode},
    {0, kInvalidMode},
    {VEXA_OPEN_EXTEND, nullptr}, // 14 EXTEND
    {VEXA_OPEN_OUTPUT, nullptr}, // 15 OUTPUT (DA: input and output)
}};
// The two options for which StepOpenMode opens a DA data set for input and output.
constexpr int kOutinOption = 7, kOutputOption = 15;

constexpr SequentialNames kSequentialPS{"NVSAMPS::Put()", "NVSAMPS::Get()"};
constexpr SequentialNames kSequentialPO{"NVSAMPO::Put()", "NVSAMPO::Get()"};
constexpr SequentialNames kSequentialDA{"NVSAMDA::Put()", "NVSAMDA::Get()"};

} // namespace

// The base class owns these members, so they are assigned in the body. The parameter memory hides
// the member of that name, hence this->.
NVSAMHandler::NVSAMHandler(uint8_t* dcb, Memory* memory, DataArea* dataArea) : IOHandler(dcb), dcb_data(dcb) {
    this->memory = memory;
    data_area_ = dataArea;
    io_handler_type = IOHANDLER_NVSAM;
}

// Defaulted here because the header only declares NVSAMOperation, and unique_ptr needs the
// complete type to delete it.
NVSAMHandler::~NVSAMHandler() = default;

// Usable only once StepInit has obtained the DD entry; before that, handle is negative.
lorn_dcbs* NVSAMHandler::Dcbs() const { return TAVIX_HOST_CALL(lorn_get_dcbs)(handle); }

int NVSAMHandler::Open(int option) {
    open_operation = option;
    // The order matters. StepInit obtains the handle that Dcbs() needs, RECFM must be settled
    // before the LRECL and BLKSIZE steps branch on it, and the block check compares BLKSIZE with
    // the final LRECL. The access and open mode steps build the flags that StepOpen passes to the
    // host.
    static constexpr std::array<Step, 8> kSteps{&NVSAMHandler::StepInit,       &NVSAMHandler::StepRecfm,
                                                &NVSAMHandler::StepLrecl,      &NVSAMHandler::StepBlksize,
                                                &NVSAMHandler::StepKeylen,     &NVSAMHandler::StepAccessMode,
                                                &NVSAMHandler::StepOpenMode,   &NVSAMHandler::StepOpen};
    for (const Step step : kSteps) {
        // Any nonzero result counts as failure and becomes -1, including a host code from
        // StepBlksize. If StepInit found no DD entry, handle is negative and there is nothing to
        // release.
        if ((this->*step)() != 0) {
            if (handle >= 0) TAVIX_HOST_CALL(lorn_discard)(handle);
            return -1;
        }
    }
    open_flag = true;
    dcb_data.SetOFLGS(DCBWrapper::kOpenFlag);
    logger->printLog("NVSAMHandler::Open() success", Logger::LEVEL_ALL);
    Init();
    return 0;
}

// Tests the special cases first: a line data set, then a V record read into a short area, then
// other V records, then the rest. A line too long for an FB DCB of LRECL 80 gives "a line longer
// than the record (LRECL 80)".
std::string NVSAMHandler::RecordLengthCause(bool reading) {
    const std::string lrecl = "LRECL " + std::to_string(dcb_data.GetLRECL());
    const bool variable = DCBWrapper::IsVariable(dcb_data.GetRECFM());
    if (reading && vexa_data.IsLineDataSet())
        return "a line longer than the record (" + lrecl + (variable ? " with its descriptor word)" : ")");
    if (variable && reading && ShortArea())
        return "a record longer than the READ's area of " + std::to_string(buf_length) +
               " bytes, or whose descriptor word gives a length outside 4 to " + lrecl;
    if (variable) return "a record whose descriptor word gives a length outside 4 to " + lrecl;
    return reading ? "a record longer than its area of " + lrecl : "a record that does not fit " + lrecl;
}

// Each step gives 0 when its host calls succeeded, -1 after a failure.
int NVSAMHandler::StepInit() {
    const std::string name = dcb_data.GetDDNAME();
    // Copies at most 8 characters and always ends them with a NUL, so ddname can be passed to the
    // host and to messages as a string.
    std::snprintf(ddname, sizeof ddname, "%s", name.c_str());
    handle = TAVIX_HOST_CALL(lorn_get)(ddname);
    if (handle < 0) {
        ioMessage(VM_IO_DD_NOT_FOUND, kOpenSvc, ddname);
        return -1;
    }
    TAVIX_HOST_CALL(vexa_dcb_set_dsorg)(Dcbs(), 0, dcb_data.GetDSORGString().c_str());
    int scratch = 0;
    int r = TAVIX_HOST_CALL(vexa_dcb_get_type)(Dcbs(), &vexa_data.vexa_type, &scratch);
    if (r < 0) {
        // The data-set name is not known until the last call of this step, so these failures use
        // the message without it.
        HostError("vexa_dcb_get_type()", r);
        return -1;
    }
    r = TAVIX_HOST_CALL(vexa_dcb_get_info)(Dcbs(), 0, &vexa_data.vexa_stat, nullptr, &vexa_data.vexa_dcb_flag);
    if (r < 0) {
        HostError("vexa_dcb_get_info()", r);
        return -1;
    }
    r = TAVIX_HOST_CALL(vexa_dcb_dsname)(Dcbs(), 0, dsname);
    // Done before the result is tested, so that dsname is a terminated string whatever the call
    // wrote.
    dsname[sizeof dsname - 1] = '\0';
    if (r < 0) {
        HostError("vexa_dcb_dsname()", r);
        return -1;
    }
    return 0;
}

// Settles which side decides RECFM. A line data set gets FB unless the DCB says V. Otherwise a
// nonzero RECFM in the DCB, or the host's flag, sends the DCB's format to the host; failing both,
// the data set's format is copied into the DCB, where the later steps read it.
int NVSAMHandler::StepRecfm() {
    const int type = vexa_data.vexa_type;
    if (type != VEXA_TYPE_SEQUENTIAL && type != VEXA_TYPE_INDEXED && type != VEXA_TYPE_HOST_FILE) return 0;
    int scratch = 0;
    int r = TAVIX_HOST_CALL(vexa_dcb_nvsm_info)(Dcbs(), &scratch, vexa_data.vexa_recfm_string);
    vexa_data.vexa_recfm_string[sizeof vexa_data.vexa_recfm_string - 1] = '\0';
    if (r < 0) {
        HostErrorWithName("vexa_dcb_nvsm_info()", r);
        return -1;
    }
    if (vexa_data.IsLineDataSet()) {
        // Lines are read and written as fixed records, or as V records when the DCB says V.
        if (!DCBWrapper::IsVariable(dcb_data.GetRECFM())) dcb_data.SetRECFMString("FB");
    } else if ((vexa_data.vexa_dcb_flag & VEXA_FLAG_RECFM_FROM_DCB) != 0 || dcb_data.GetRECFM() != 0) {
        r = TAVIX_HOST_CALL(vexa_dcb_set_recfm)(Dcbs(), 0, dcb_data.GetRECFMString().c_str());
        if (r < 0) {
            HostErrorWithName("vexa_dcb_set_recfm()", r);
            return -1;
        }
    } else {
        dcb_data.SetRECFMString(vexa_data.vexa_recfm_string);
    }
    return 0;
}

// Settles LRECL between the two sides: a DCB value that differs from the data set's goes to the
// host, while a zero or equal one is filled from the data set. If neither gives a length, only
// undefined-length records can go on.
int NVSAMHandler::StepLrecl() {
    int max = 0, scratch = 0;
    const int r = TAVIX_HOST_CALL(vexa_dcb_maxlrecl)(Dcbs(), &max, &scratch);
    if (r < 0) {
        HostErrorWithName("vexa_dcb_maxlrecl()", r);
        return -1;
    }
    // A DA data set keeps the LRECL of its DCB, though a failure of the host call above still
    // fails the open.
    if (dcb_data.GetDSORG() == DCBWrapper::kDsorgDA) return 0;
    const int lrecl = dcb_data.GetLRECL();
    if (lrecl != 0 && lrecl != max) {
        const bool variable = dcb_data.GetRECFMString().find('V') != std::string::npos;
        // A V format adds 4 to the length for the host: with LRECL 100 in the DCB and 80 in the
        // data set, the host is given 104 for V and 100 for other formats. The DCB keeps 100.
        const int s = TAVIX_HOST_CALL(vexa_dcb_set_lrecl)(Dcbs(), 0, variable ? lrecl + 4 : lrecl);
        if (s < 0) {
            HostErrorWithName("vexa_dcb_set_lrecl()", s);
            return -1;
        }
    } else if (max >= 1) {
        dcb_data.SetLRECL(static_cast<uint16_t>(max));
    } else if (!DCBWrapper::IsUndefined(dcb_data.GetRECFM())) {
        // A U block is described by BLKSIZE alone.
        open_refusal = "no LRECL in the DCB or the data set";
        // No message is printed here; the reason stays in open_refusal for the caller of Open to
        // fetch.
        return -1;
    }
    return 0;
}

// A nonzero BLKSIZE in the DCB is imposed on the host; a zero one is filled from the data set.
// Both ways end in BlockRefusal, which needs the final BLKSIZE in the DCB.
int NVSAMHandler::StepBlksize() {
    const int blksize = dcb_data.GetBLKSIZE();
    if (blksize != 0) {
        const int r = TAVIX_HOST_CALL(vexa_dcb_set_blksize)(Dcbs(), 0, blksize);
        if (r < 0) HostErrorWithName("vexa_dcb_set_blksize()", r);
        return r < 0 ? r : BlockRefusal();
    }
    int size = 0, scratch = 0;
    const int r = TAVIX_HOST_CALL(vexa_dcb_cisize)(Dcbs(), 0, &size, &scratch);
    if (r < 0) {
        HostErrorWithName("vexa_dcb_cisize()", r);
        return r;
    }
    // Without a block size anywhere a V block holds one record of LRECL after its descriptor word.
    if (DCBWrapper::IsVariable(dcb_data.GetRECFM()) && (vexa_data.vexa_dcb_flag & VEXA_FLAG_NO_BLKSIZE) != 0)
        size = dcb_data.GetLRECL() + kBlockDescriptorLength;
    // A size computed from LRECL just passes the check that follows: LRECL 100 gives 104, and 100
    // is not greater than 104 - 4.
    dcb_data.SetBLKSIZE(static_cast<uint16_t>(size));
    return BlockRefusal();
}

// A block size that cannot hold the records LRECL describes: V blocks hold a
// record of LRECL after the block's descriptor word; a U block needs BLKSIZE.
int NVSAMHandler::BlockRefusal() {
    const uint8_t recfm = dcb_data.GetRECFM();
    const int lrecl = dcb_data.GetLRECL(), blksize = dcb_data.GetBLKSIZE();
    // For V blocks, the test after this one refuses LRECL 80 with BLKSIZE 80, since 80 is greater
    // than 76, and accepts it with BLKSIZE 84.
    if (DCBWrapper::IsUndefined(recfm) && blksize == 0) open_refusal = "no BLKSIZE in the DCB or the data set";
    if (DCBWrapper::IsVariable(recfm) && lrecl > blksize - kBlockDescriptorLength)
        open_refusal = "LRECL " + std::to_string(lrecl) + " and BLKSIZE " + std::to_string(blksize) +
                       ": a V block holds its descriptor word and a record of up to LRECL, so LRECL is at most "
                       "BLKSIZE - 4";
    // The text doubles as the result: any reason found means failure.
    return open_refusal.empty() ? 0 : -1;
}

int NVSAMHandler::StepKeylen() {
    const int type = vexa_data.vexa_type;
    const bool indexed = dcb_data.GetDSORG() == DCBWrapper::kDsorgIS;
    // Keys concern an indexed data set, or a sequential one opened through a DCB of DSORG=IS. For
    // other combinations KEYLEN and KEYOFF in the DCB stay as they are.
    if (type != VEXA_TYPE_INDEXED && !(type == VEXA_TYPE_SEQUENTIAL && indexed)) return 0;
    int offset = 0, length = 0;
    int r = TAVIX_HOST_CALL(vexa_dcb_key_info)(Dcbs(), 0, &offset, &length);
    if (r < 0) {
        HostErrorWithName("vexa_dcb_key_info()", r);
        return -1;
    }
    if ((vexa_data.vexa_dcb_flag & VEXA_FLAG_KEY_FROM_DCB) != 0 || length == 0) {
        r = TAVIX_HOST_CALL(vexa_dcb_set_keylen)(Dcbs(), 0, length, offset);
        if (r < 0) {
            HostErrorWithName("vexa_dcb_set_keylen()", r);
            return -1;
        }
    }
    // The casts keep 8 bits of the length and 16 of the offset, so the DCB can describe keys of up
    // to 255 bytes at offsets up to 65535.
    dcb_data.SetKEYLEN(static_cast<uint8_t>(length));
    dcb_data.SetKEYOFF(static_cast<uint16_t>(offset));
    return 0;
}

int NVSAMHandler::StepAccessMode() {
    const uint16_t dsorg = dcb_data.GetDSORG();
    const bool direct = dsorg == DCBWrapper::kDsorgDA || dsorg == DCBWrapper::kDsorgIS;
    // The open flags are built by addition, not by OR, so each part may be added only once in an
    // open; adding the same bit twice would carry into the next one.
    vexa_data.vexa_open_flag += direct ? VEXA_OPEN_DIRECT : VEXA_OPEN_SEQUENTIAL;
    return 0;
}

int NVSAMHandler::StepOpenMode() {
    const int option = open_operation & 0x0F;
    const OpenMode& mode = kOpenModes[option];
    // ioFatal does not return, so below this line the row is one that may be opened.
    if (mode.refusal != nullptr) ioFatal(mode.refusal);
    // Here direct means DA alone, whereas StepAccessMode counts IS as direct too.
    const bool direct = dcb_data.GetDSORG() == DCBWrapper::kDsorgDA;
    const bool output = option == kOutputOption || option == kOutinOption;
    // Option 15 adds VEXA_OPEN_INOUT for a DA data set and VEXA_OPEN_OUTPUT for a PS one; option 0
    // adds VEXA_OPEN_INPUT for both.
    vexa_data.vexa_open_flag += output && direct ? VEXA_OPEN_INOUT : mode.bits;
    const uint8_t recfm = dcb_data.GetRECFM();
    if (DCBWrapper::IsVariable(recfm)) {
        vexa_data.vexa_open_flag += VEXA_OPEN_VARIABLE;
    } else if (DCBWrapper::IsUndefined(recfm)) {
        // U records narrow what the DCB may ask for, and a refusal here stops the open before the
        // host opens the data set.
        open_refusal = UndefinedRefusal();
        if (!open_refusal.empty()) return -1;
    } else if (!DCBWrapper::IsFixed(recfm)) {
        runTimeMessage("TAVIX: NOT SUPPORTED RECFM ERROR IN SVC 19");
    }
    return 0;
}

// Undefined-length blocks are served by READ and WRITE of a sequential data
// set: what refuses any other DCB of them, empty for one that is served.
std::string NVSAMHandler::UndefinedRefusal() {
    constexpr uint16_t kQueuedRequests = 0x4040;  // GM, GL, PM, PL
    const std::string what = "RECFM=" + dcb_data.GetRECFMString() + " is not served ";
    const std::string served = ": READ and WRITE through a DCB of DSORG=PS serve it";
    // The mask has one bit in each byte of MACR, and either is enough to refuse: X'0040' does.
    // This test comes first, so a PO DCB with such a bit is refused for GET and PUT, not for its
    // DSORG.
    if ((dcb_data.GetMACR() & kQueuedRequests) != 0) return what + "by GET and PUT" + served;
    if (dcb_data.GetDSORG() != DCBWrapper::kDsorgPS) return what + "for DSORG=" + dcb_data.GetDSORGString() + served;
    return "";
}

int NVSAMHandler::StepOpen() {
    // A missing member comes back without a message, so its reason is put into words below; for
    // other failures OpenInHost has already printed one.
    const int r = OpenInHost(Dcbs(), vexa_data.vexa_open_flag);
    if (r == VEXA_ERR_NO_MEMBER)
        open_refusal = std::string(dsname) + " is partitioned and the DD names no member (DSORG=" +
                       dcb_data.GetDSORGString() + " reads one member: DSN=" + dsname + "(member))";
    return r;
}

// Sets io_operation and sequential_names as a pair. Put and Get choose their path by whether the
// names are null, so a new organisation has to set both to match.
void NVSAMHandler::Init() {
    logger->printLog("NVSAMHandler::Init()", Logger::LEVEL_ALL);
    switch (dcb_data.GetDSORG()) {
    case DCBWrapper::kDsorgPO:
        io_operation = std::make_unique<NVSAMPO>(this, memory, data_area_);
        sequential_names = &kSequentialPO;
        break;
    case DCBWrapper::kDsorgDA:
        io_operation = std::make_unique<NVSAMDA>(this, memory, data_area_);
        sequential_names = &kSequentialDA;
        break;
    case DCBWrapper::kDsorgPS:
        io_operation = std::make_unique<NVSAMPS>(this, memory, data_area_);
        sequential_names = &kSequentialPS;
        break;
    case DCBWrapper::kDsorgIS:
        io_operation = std::make_unique<NVSAMIS>(this, memory, data_area_);
        sequential_names = nullptr;
        break;
    // Does not return, so io_operation is set whenever Init comes back.
    default: ioAssert(VM_IO_DSORG_NOT_FOUND);
    }
}

int NVSAMHandler::Close() {
    // A second Close stops here, so the descriptor and the DD entry are not released twice.
    if (!open_flag) return 4;
    if (write_buffer_flag) {
        // Cleared first, so that the Put below starts with no record marked as pending.
        write_buffer_flag = false;
        // No exit can be taken inside CLOSE: a pending record that does not fit
        // or is refused is the step's end (the records before it kept).
        const int put = Put(GetBuffer());
        // This return and the one for a record length leave open_flag set and the data set open in
        // the host; ending the step is left to the caller.
        if (put == kRefused) return kRefused;
        if (put == VEXA_ERR_RECORD_LENGTH) {
            // Chooses the completion code by format: a fixed record that does not fit LRECL 80
            // gives S001 with "a record that does not fit LRECL 80", and a V record gives S002.
            const bool variable = DCBWrapper::IsVariable(dcb_data.GetRECFM());
            return Refuse(variable ? "S002" : "S001", "PUT at CLOSE of the record built in the buffer: " +
                                                          RecordLengthCause(false));
        }
    }
    // Cleared before the host close, so the handler counts as closed even when CloseInHost gives
    // 4.
    open_flag = false;
    dcb_data.SetOFLGS(DCBWrapper::kOpenFlag);
    return CloseInHost();
}

// One log check per record: the handler's trace line, then the sequential path's.
void NVSAMHandler::LogRecordCall(std::string_view call, std::string_view path) const {
    // This runs for every PUT and GET, so with tracing off it costs a single test. The path is
    // empty for IS, which then logs one line.
    if (!logger->checkLogCondition(Logger::LEVEL_ALL)) return;
    logger->printLog(call, Logger::LEVEL_ALL);
    if (!path.empty()) logger->printLog(path, Logger::LEVEL_ALL);
}

// The flatten attribute asks the compiler to inline the calls made here where it can, since this
// runs once per record. Init must have run, because io_operation is null before it.
[[gnu::flatten]] int NVSAMHandler::Put(uint64_t address) {
    LogRecordCall("NVSAMHandler::Put()", sequential_names != nullptr ? sequential_names->put : std::string_view{});
    return sequential_names != nullptr ? io_operation->SequentialPut(address) : io_operation->Put(address);
}

// Chooses its path as Put does, so both directions of a data set use the same kind of call.
[[gnu::flatten]] int NVSAMHandler::Get(uint64_t address) {
    LogRecordCall("NVSAMHandler::Get()", sequential_names != nullptr ? sequential_names->get : std::string_view{});
    return sequential_names != nullptr ? io_operation->SequentialGet(address) : io_operation->Get(address);
}

int NVSAMHandler::Write(uint64_t decb) {
    logger->printLog("NVSAMHandler::Write()", Logger::LEVEL_ALL);
    // Drops what an earlier request left, so a refusal found after this call does not stem from an
    // older one.
    refusal = {};
    return io_operation->Write(decb);
}

int NVSAMHandler::Read(uint64_t decb) {
    logger->printLog("NVSAMHandler::Read()", Logger::LEVEL_ALL);
    refusal = {};
    // Opened OUTIN, the data set ends after the last block written.
    if (ReadsAfterOutput()) {
        // The operation is not called, so the DECB and its area stay untouched. The code is both
        // stored and returned, so GetLastError agrees with the result.
        SetError(VEXA_ERR_END_OF_DATA);
        return VEXA_ERR_END_OF_DATA;
    }
    return io_operation->Read(decb);
}

} // namespace tavix::vm
