// The system-routine service: construction and reset with the host data-set
// libraries, and the record access methods of non-VSAM data sets. Each routine
// finds the handler of its DCB and turns the record operation's result into
// registers, the ECB and the EODAD and SYNAD exits.
#include "vm/Runtime/SystemRuntime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/files/StepEnd.h"
#include "host/HostCall.h"
#include "host/Kelp.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Runtime/HandlerLookup.h"
#include "vm/Runtime/HexText.h"
#include "vm/Runtime/ProgramAbend.h"
#include "vm/Runtime/ServedMacrf.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/wrapper/ACBWrapper.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

namespace {
// Exit addresses up to this value are defaults (an EODAD of 1), not exits.
constexpr uint64_t kLastNonExitAddress = 8191;
// DECB fields.
constexpr uint64_t kDecbType = 5;
constexpr uint64_t kDecbDcb = 8;
// A DCB's request routine address: the 3 bytes from 49.
constexpr uint64_t kDcbRoutine = 49;
// DECB request types: WRITE SF and SD, READ SB and SF.
constexpr uint8_t kWriteTypes[] = {0x20, 0x40};
constexpr uint8_t kReadTypes[] = {0x48, 0x80};

bool isOneOf(uint8_t type, const uint8_t (&types)[2]) { return type == types[0] || type == types[1]; }

constexpr uint8_t kEventComplete = 0x7F;
// Register 15 at entry to a SYNAD exit: the request failed (register 1 holds
// the DCB address, register 14 still the request's return address).
constexpr uint64_t kSynadReturnCode = 8;
constexpr int kTtrSearch = 2;

void reportInitFailure(const char* format, int rc, bool fatal) {
    std::fprintf(stderr, format, rc);
    std::fflush(stderr);
    if (fatal) endStepByFailure();
}
} // namespace

SystemRuntime* SystemRuntime::instance = nullptr;

SystemRuntime::SystemRuntime(Interpreter* interpreter)
    : interpreter(interpreter),
      memory(interpreter->getMemory()),
      dataArea(interpreter->getDataArea()),
      psw(interpreter->getPSW()),
      logger(interpreter->getLogger()),
      startTime(std::chrono::system_clock::now()) {
    for (int n = 0; n < 16; ++n) gpr[n] = interpreter->getRegister(n);
    initializeHost();
}

SystemRuntime* SystemRuntime::getInstance(Interpreter* interpreter) {
    if (instance == nullptr) instance = new SystemRuntime(interpreter);
    return instance;
}

void SystemRuntime::clear() {
    startTime = std::chrono::system_clock::now();
    initializeHost();
}

// The catalog services are required; the DD table and data-set I/O report
// their failures and go on. A process without the host layer runs programs
// that use no data sets (their first data-set call names the missing function).
void SystemRuntime::initializeHost() {
    if (&kelp_initialize == nullptr) return;
    int rc = TAVIX_HOST_CALL(kelp_initialize)();
    if (rc < 0) reportInitFailure("kelp_initialize error(%d)\n", rc, true);
    rc = TAVIX_HOST_CALL(kelpx_initialize)();
    if (rc < 0) reportInitFailure("kelpx_initialize error(%d)\n", rc, true);
    rc = TAVIX_HOST_CALL(lorn_initialize)();
    if (rc < 0) reportInitFailure("lorn_init() error. errcode(%d)\n", rc, false);
    rc = TAVIX_HOST_CALL(vexa_batch_initialize)(3);
    if (rc < 0) reportInitFailure("vexa_batch_initialize() error. errcode(%d)\n", rc, false);
}

[[gnu::always_inline]] inline NVSAMHandler* SystemRuntime::handlerOf(uint64_t dcbAddr) {
    for (const RecentHandler& r : recent) {
        // The DCB's range was checked when it was found; an ACB id takes the full lookup.
        if (r.dcbAddr != dcbAddr || r.generation != IOHandlerFactory::Generation()) continue;
        const uint8_t* block = memory->getBase() + dcbAddr;
        uint64_t field = 0;
        std::memcpy(&field, block + block::kDDNameOffset, sizeof field);
        if (field == r.ddnameField && block[0] != ACBWrapper::kBlockId) return r.handler;
    }
    return findHandler(dcbAddr);
}

[[gnu::noinline]] NVSAMHandler* SystemRuntime::findHandler(uint64_t dcbAddr) {
    const uint64_t generation = IOHandlerFactory::Generation();
    if (findOpenDcbHandler(*memory, dcbAddr) == nullptr) refuseDecbAtQueuedRoutine(dcbAddr);
    NVSAMHandler* handler = requireDcbHandler(*memory, *logger, dcbAddr);
    RecentHandler& slot = recent[nextRecent++ % 2];
    slot.dcbAddr = dcbAddr;
    slot.generation = generation;
    std::memcpy(&slot.ddnameField, memory->getBase() + dcbAddr + block::kDDNameOffset, sizeof slot.ddnameField);
    slot.handler = handler;
    return handler;
}

void SystemRuntime::takeEndOfData(NVSAMHandler* handler) {
    const uint64_t eodad = handler->GetDCB().GetEODAD();
    if (eodad > kLastNonExitAddress) psw->setPC(static_cast<int64_t>(eodad));
}

void SystemRuntime::abendAtRequest(const std::string& what) {
    endByAbendAt(*interpreter, what, gpr[14]->getUInt64Value());
}

// A GET at the end of data without an exit ends the step there, as a system
// abend (status 255, the outputs kept), at the address the request returns to.
void SystemRuntime::endWithoutEodad(NVSAMHandler* handler) {
    abendAtRequest("TAVIX: end of data on DD " + handler->GetDDNAME() + " and no EODAD exit");
}

// A program error, as on the mainframe: the access method's completion code
// 001, the request refused without touching the data set.
void SystemRuntime::refuseDirection(NVSAMHandler* handler, const char* request) {
    const char* open = handler->GetVEXA().OpenForInput() ? "input" : "output";
    endByDataSetAbend(*interpreter, "S001", handler->GetDDNAME(), std::string(request) + " on a DCB opened for " + open,
                      gpr[14]->getUInt64Value());
}

void SystemRuntime::refuseRequest(NVSAMHandler* handler) {
    const NVSAMHandler::Refusal& refusal = handler->RequestRefusal();
    endByDataSetAbend(*interpreter, refusal.code, handler->GetDDNAME(), refusal.what, gpr[14]->getUInt64Value());
}

bool SystemRuntime::takeSynad(NVSAMHandler* handler, uint64_t dcbAddr) {
    const uint64_t synad = interpreter->maskAddress(handler->GetDCB().GetSYNAD());
    if (synad <= kLastNonExitAddress) return false;
    gpr[1]->setUInt64Value(dcbAddr);
    gpr[15]->setUInt64Value(kSynadReturnCode);
    psw->setPC(static_cast<int64_t>(synad));
    return true;
}

void SystemRuntime::refuseOrTakeSynad(NVSAMHandler* handler, uint64_t dcbAddr) {
    if (handler->RequestRefusal().synad && takeSynad(handler, dcbAddr)) return;
    refuseRequest(handler);
}

void SystemRuntime::takeRecordLengthFault(NVSAMHandler* handler, uint64_t dcbAddr, const char* request) {
    if (takeSynad(handler, dcbAddr)) return;
    // A block the data set's format cannot hold: the program's error, as an I/O error without a SYNAD exit.
    const std::string_view name = request;
    const bool writing = name == "PUT" || name == "WRITE";
    if ((name == "WRITE" || name == "READ") && !handler->RequestRefusal().what.empty()) refuseRequest(handler);
    // A V record whose descriptor word is wrong is an invalid record (S002); a
    // record longer than its place a wrong-length record (S001).
    const bool variable = DCBWrapper::IsVariable(handler->GetDCB().GetRECFM());
    const bool invalid = variable && !(name == "READ" && handler->ShortArea());
    std::string what = request;
    if (writing && variable && handler->buf != nullptr && handler->buf_length >= 4)
        what += " of " + std::to_string(block::halfAt(handler->buf, 0)) + " bytes";
    what += ": " + handler->RecordLengthCause(!writing);
    endByDataSetAbend(*interpreter, invalid ? "S002" : "S001", handler->GetDDNAME(), what,
                      gpr[14]->getUInt64Value());
}

// Queued output. Locate mode: the record the program built in the buffer is
// written by the next PUT (or CLOSE); register 1 gets the cleared buffer.
[[gnu::flatten]] void SystemRuntime::PUT() {
    const uint64_t mask = psw->getAddressMask();
    const uint64_t dcbAddr = gpr[1]->getUInt64Value() & mask;
    NVSAMHandler* handler = handlerOf(dcbAddr);
    if (!handler->GetVEXA().OpenForOutput()) refuseDirection(handler, "PUT");
    const uint64_t buffer = handler->GetBuffer();
    int result = 0;
    if (buffer == 0) {
        result = handler->Put(gpr[0]->getUInt64Value() & mask);
    } else if (handler->IsBuffered()) {
        result = handler->Put(buffer);
    } else {
        handler->SetBuffered();
    }
    if (result == NVSAMHandler::kRefused) return refuseOrTakeSynad(handler, dcbAddr);
    if (result == VEXA_ERR_RECORD_LENGTH) return takeRecordLengthFault(handler, dcbAddr, "PUT");
    if (buffer != 0) {
        memory->set(buffer, 0, handler->GetDCB().GetLRECL());
        gpr[1]->setUInt64Value(buffer);
    }
    gpr[15]->setInt64Value(result);
}

// Queued input into the area at register 0, or in locate mode into the
// cleared buffer that register 1 then addresses.
[[gnu::flatten]] void SystemRuntime::GET() {
    const uint64_t mask = psw->getAddressMask();
    const uint64_t dcbAddr = gpr[1]->getUInt64Value() & mask;
    NVSAMHandler* handler = handlerOf(dcbAddr);
    if (!handler->GetVEXA().OpenForInput()) refuseDirection(handler, "GET");
    uint64_t area = handler->GetBuffer();
    if (area != 0) {
        memory->set(area, 0, handler->GetDCB().GetLRECL());
        gpr[1]->setUInt64Value(area);
    } else {
        area = gpr[0]->getUInt64Value() & mask;
    }
    int result = handler->Get(area);
    if (result == NVSAMHandler::kRefused) return refuseOrTakeSynad(handler, dcbAddr);
    if (result == VEXA_ERR_RECORD_LENGTH) return takeRecordLengthFault(handler, dcbAddr, "GET");
    if (result == VEXA_ERR_END_OF_DATA) {
        if (handler->GetDCB().GetEODAD() <= kLastNonExitAddress) endWithoutEodad(handler);
        result = 0;
        takeEndOfData(handler);
    }
    gpr[15]->setInt64Value(result);
}

// A READ or WRITE through a DCB opened for GET and PUT branches to the GET
// or PUT routine with its DECB in register 1: the program's error, as a GET or
// PUT through a DCB opened for READ and WRITE.
void SystemRuntime::refuseDecbAtQueuedRoutine(uint64_t decbAddr) {
    if (!Memory::inRange(decbAddr, kDecbDcb + 4)) return;
    const uint8_t type = memory->getUInt8Value(decbAddr + kDecbType);
    const bool read = isOneOf(type, kReadTypes);
    if (!read && !isOneOf(type, kWriteTypes)) return;
    const uint64_t dcbAddr = memory->getUInt32Value(decbAddr + kDecbDcb) & psw->getAddressMask();
    const NVSAMHandler* handler = findOpenDcbHandler(*memory, dcbAddr);
    if (handler == nullptr) return;
    const int64_t routine = memory->getUInt32Value(dcbAddr + kDcbRoutine - 1) & 0xFFFFFFu;
    const Loader& loader = *interpreter->getLoader();
    const char* served = routine == loader.findSystemProgramAddr(SYSTEM_RUNTIME_GET)   ? "GET"
                         : routine == loader.findSystemProgramAddr(SYSTEM_RUNTIME_PUT) ? "PUT"
                                                                                        : nullptr;
    if (served == nullptr) return;
    const std::string what = std::string(read ? "READ" : "WRITE") + " on a DCB opened for GET and PUT (QSAM): " +
                             "its routine serves " + served;
    endByDataSetAbend(*interpreter, "S001", handler->GetDDNAME(), what, gpr[14]->getUInt64Value());
}

// The request is the one the closed DCB's MACRF makes through its routine
// field: with register 1 the DCB itself a GET or a PUT, with register 1 a
// DECB naming the DCB a READ or a WRITE. The mainframe's CLOSE leaves the
// MACRF bytes there, a branch into storage the program check S0C1 ends.
void SystemRuntime::requestThroughClosedDcb(uint64_t stubAddress) {
    const std::size_t index = (stubAddress - interpreter->getLoader()->closedDcbStub(0)) / 4;
    const ServedMacrf& served = kServedMacrfs[index];
    const auto routineIsStub = [&](uint64_t dcbAddr) {
        return Memory::inRange(dcbAddr, DCBWrapper::kLength) &&
               (memory->getUInt32Value(dcbAddr + kDcbRoutine - 1) & 0xFFFFFFu) == stubAddress;
    };
    const uint64_t mask = psw->getAddressMask();
    uint64_t dcbAddr = gpr[1]->getUInt64Value() & mask;
    std::string request;
    if (routineIsStub(dcbAddr)) {
        const bool input = (served.macrf >> 8) != 0, output = (served.macrf & 0xFF) != 0;
        request = !served.queued || (input && output) ? "GET or PUT" : input ? "GET" : "PUT";
    } else if (Memory::inRange(dcbAddr, kDecbDcb + 4) &&
               routineIsStub(memory->getUInt32Value(dcbAddr + kDecbDcb) & mask)) {
        const uint8_t type = memory->getUInt8Value(dcbAddr + kDecbType);
        request = isOneOf(type, kReadTypes) ? "READ" : isOneOf(type, kWriteTypes) ? "WRITE" : "READ or WRITE";
        dcbAddr = memory->getUInt32Value(dcbAddr + kDecbDcb) & mask;
    } else {
        endByAbendAt(*interpreter, "TAVIX: ABEND=S0C1 a request through the routine of a closed DCB",
                     gpr[14]->getUInt64Value());
    }
    endByDataSetAbend(*interpreter, "S0C1", block::ddnameOf(memory->getBase() + dcbAddr),
                      request + " through a closed DCB", gpr[14]->getUInt64Value());
}

void SystemRuntime::READWRITE() {
    const uint64_t decb = gpr[1]->getAddressValue(psw->getAMODE());
    const uint8_t type = memory->getUInt8Value(decb + kDecbType);
    if (isOneOf(type, kWriteTypes)) return WRITE();
    if (isOneOf(type, kReadTypes)) return READ();
    // GET and PUT of a DCB opened for READ and WRITE reach this routine with the DCB itself.
    const IOHandler* own = IOHandlerFactory::FindRegistered(IOHandlerFactory::GetBlockPtr(*memory, decb));
    if (own != nullptr && own->GetBlock() == memory->getBase() + decb)
        endByDataSetAbend(*interpreter, "S001", own->GetDDNAME(),
                          "GET or PUT on a DCB opened for READ and WRITE (BSAM): its routine serves READ and WRITE",
                          gpr[14]->getUInt64Value());
    NVSAMHandler* handler = handlerOf(memory->getUInt32Value(decb + kDecbDcb));
    endByDataSetAbend(*interpreter, "S001", handler->GetDDNAME(),
                      "a DECB of request type " + hexText(type, 2) + ", which names no READ or WRITE",
                      gpr[14]->getUInt64Value());
}

void SystemRuntime::WRITE() {
    const uint64_t decb = gpr[1]->getAddressValue(psw->getAMODE());
    const uint64_t dcbAddr = memory->getUInt32Value(decb + kDecbDcb);
    NVSAMHandler* handler = handlerOf(dcbAddr);
    if (!handler->GetVEXA().OpenForOutput()) refuseDirection(handler, "WRITE");
    const int result = handler->Write(decb);
    if (result == NVSAMHandler::kRefused) refuseRequest(handler);
    if (result == VEXA_ERR_RECORD_LENGTH) return takeRecordLengthFault(handler, dcbAddr, "WRITE");
    // Opened UPDAT, a WRITE rewrites the block last READ: without one it is the program's error.
    if (result == VEXA_ERR_BAD_REQUEST)
        abendAtRequest("TAVIX: ABEND=S001 DD " + handler->GetDDNAME() +
                       ": WRITE in update with no block READ to rewrite");
    memory->setUInt8Value(decb, kEventComplete);
}

void SystemRuntime::READ() {
    const uint64_t decb = gpr[1]->getAddressValue(psw->getAMODE());
    const uint64_t dcbAddr = memory->getUInt32Value(decb + kDecbDcb);
    NVSAMHandler* handler = handlerOf(dcbAddr);
    if (!handler->GetVEXA().OpenForInput() && !handler->ReadsAfterOutput()) refuseDirection(handler, "READ");
    const int result = handler->Read(decb);
    if (result == NVSAMHandler::kRefused) refuseRequest(handler);
    if (result == VEXA_ERR_RECORD_LENGTH) return takeRecordLengthFault(handler, dcbAddr, "READ");
    if (result == VEXA_ERR_END_OF_DATA) takeEndOfData(handler);
    if (result == 0 || result == VEXA_ERR_END_OF_DATA) memory->setUInt8Value(decb, kEventComplete);
}

// The requests complete within READ and WRITE; SETL and NOTE have nothing to do.
void SystemRuntime::CHECK() {}
void SystemRuntime::SETL() {}
void SystemRuntime::NOTE() {}

// Positions to the block whose TTR the DCB's first three bytes hold.
void SystemRuntime::POINT() {
    const uint64_t dcbAddr = gpr[1]->getUInt32Value();
    NVSAMHandler* handler = handlerOf(dcbAddr);
    const int ttr = static_cast<int>((memory->getUInt32Value(dcbAddr) >> 8) & 0xFFFFFFu);
    const int rc = TAVIX_HOST_CALL(vexa_batch_find)(handler->GetFD(), &ttr, kTtrSearch);
    gpr[0]->setUInt64Value(0);
    gpr[15]->setUInt64Value(rc == 0 ? 0 : 4);
}

} // namespace tavix::vm
