// The VSAM request routine: GET, PUT, POINT and ERASE of the RPL in register
// 1, by the request code in the low byte of register 0. The result becomes
// register 15 and, for end of data and the logical errors, a branch to the
// exit of the ACB's exit list.
#include <array>
#include <string>

#include "common/RunTimeMessage.h"
#include "host/Vexa.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/HandlerLookup.h"
#include "vm/Runtime/SystemRuntime.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/VSAMHandler.h"
#include "vm/io_refactoring/vsam/VSAMOperation.h"
#include "vm/io_refactoring/wrapper/RPLWrapper.h"

namespace tavix::vm {

namespace {

// Request codes; code 4 (ENDREQ) has nothing to do. Any other code is a
// logical error of the request.
struct VsamRequest {
    int code;
    const char* name;
    int (VSAMHandler::*operation)(uint64_t);
};
constexpr std::array<VsamRequest, 5> kRequests{{{0, "GET", &VSAMHandler::Get},
                                                {1, "PUT", &VSAMHandler::Put},
                                                {3, "POINT", &VSAMHandler::Point},
                                                {4, "ENDREQ", nullptr},
                                                {5, "ERASE", &VSAMHandler::Delete}}};

// Exit-list entries: EODAD, LERAD, SYNAD.
constexpr int kEndOfDataExit = 0, kLogicalErrorExit = 1, kErrorExit = 2;
constexpr uint64_t kFailed = 8;

// Logical errors: register 15 = 8 and the LERAD exit, or without one the
// SYNAD exit.
constexpr std::array<int, 13> kLogicalErrors{VEXA_ERR_RECORD_LENGTH,
                                            VEXA_ERR_NO_SPACE,
                                            VEXA_ERR_NOT_FOUND,
                                            VEXA_ERR_DUPLICATE,
                                            VEXA_ERR_KEY_SEQUENCE,
                                            VSAMOperation::kNoRecordForUpdate,
                                            VSAMOperation::kRequestNotServed,
                                            VSAMOperation::kEraseOfEntrySequenced,
                                            VSAMHandler::kNotOpenForOutput,
                                            VSAMHandler::kLengthRefused,
                                            VSAMHandler::kAreaTooShort,
                                            VSAMHandler::kLengthChanged,
                                            VSAMOperation::kKeyLengthRefused};

const VsamRequest* findRequest(int code) {
    for (const VsamRequest& request : kRequests)
        if (request.code == code) return &request;
    return nullptr;
}

bool isLogicalError(int result) {
    for (const int code : kLogicalErrors)
        if (code == result) return true;
    return false;
}

} // namespace

// Register 15 and the request's feedback: the RPL's return code and
// reason code, which SHOWCB FDBK gives the program.
void SystemRuntime::endVsamRequest(uint64_t rpl, uint64_t returnCode, int feedback) {
    RPLWrapper(rpl, memory).SetFeedback(static_cast<uint8_t>(returnCode), static_cast<uint8_t>(feedback));
    gpr[15]->setUInt64Value(returnCode);
}

// The request routine field of an ACB never opened holds 0: a request
// branches there with register 1 addressing its RPL.
bool SystemRuntime::requestThroughUnopenedAcb(uint64_t target) {
    const uint64_t rpl = gpr[1]->getAddressValue(psw->getAMODE());
    if (!Memory::inRange(rpl, RPLWrapper::kAcbOffset + 4)) return false;
    const uint64_t acb = RPLWrapper(rpl, memory).GetACB();
    if (!Memory::inRange(acb, ACBWrapper::kLength) || memory->getUInt8Value(acb) != ACBWrapper::kBlockId ||
        memory->getUInt32Value(acb + ACBWrapper::kRoutineOffset) != target)
        return false;
    VsamIo();
    return true;
}

void SystemRuntime::VsamIo() {
    const uint64_t rpl = gpr[1]->getAddressValue(psw->getAMODE());
    const uint64_t acb = RPLWrapper(rpl, memory).GetACB();
    const int code = static_cast<int>(gpr[0]->getUInt64Value() & 0xFF);
    const VsamRequest* request = findRequest(code);
    // An ACB not open (never, or closed again) serves no request: a logical error, no exit taken.
    uint8_t* block = IOHandlerFactory::GetBlockPtr(*memory, acb);
    if (IOHandlerFactory::FindRegistered(block) == nullptr) {
        const std::string name = request != nullptr ? request->name : "request code " + std::to_string(code);
        runTimeMessage("TAVIX: DD " + ACBWrapper(block).GetDDNAME() + ": " + name +
                       " through an ACB that is not open" + VSAMHandler::FeedbackText(VSAMHandler::kNotOpenFeedback));
        return endVsamRequest(rpl, kFailed, VSAMHandler::kNotOpenFeedback);
    }
    VSAMHandler* handler = requireAcbHandler(*memory, *logger, acb);
    int result = 0;
    if (request == nullptr)
        result = handler->LogicalError("request code " + std::to_string(code) +
                                           " is not served: GET 0, PUT 1, POINT 3, ENDREQ 4, ERASE 5",
                                       VSAMOperation::kRequestNotServed, VSAMHandler::OPEN);
    else if (request->operation != nullptr)
        result = (handler->*request->operation)(rpl);
    uint32_t address = 0;
    if (result == VEXA_ERR_END_OF_DATA) {
        address = handler->GetExitAddr(kEndOfDataExit);
    } else if (isLogicalError(result)) {
        address = handler->GetExitAddr(kLogicalErrorExit);
        if (address == 0) address = handler->GetExitAddr(kErrorExit);
    } else {
        return endVsamRequest(rpl, 0, 0);
    }
    if (address != 0) psw->setPC(address);
    endVsamRequest(rpl, kFailed, handler->GetLastError());
}

} // namespace tavix::vm
