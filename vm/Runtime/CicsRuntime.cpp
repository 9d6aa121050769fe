// The EXEC CICS request path: the parameter list decoded into the host's
// request record, the command served in the machine or by the host, data the
// host returns by pointer copied into storage, LINK, and the response step.
#include "vm/Runtime/CicsRuntime.h"

#include <cstring>

#include "host/HostCall.h"
#include "host/quarn/QuarnCommandTable.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Memory.h"

namespace tavix::vm {

namespace {

using Handling = CicsHandling;

constexpr uint16_t kReadnext = quarn::quarnFunctionCode("READNEXT");
constexpr CicsCommandRule kReadnextRule = cicsCommandRule(kReadnext);
constexpr uint16_t kReadnextDefaultLength = 220;

int32_t bigEndianWord(const void* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return static_cast<int32_t>(__builtin_bswap32(value));
}

} // namespace

void CicsRuntime::TAVIX_EXEC_CICS() {
    CicsArguments args(*interpreter, gpr[1]->getAddressValue(psw->getAMODE()));
    request = RequestState{};
    request.noHandle = (args.optionFlags() >> quarn::kNoHandleFlagBit) & 1;

    // All slots: slot numbers do not follow the positions of the list words.
    storeQRNParamCICS(kCicsSlots, args.types(), args.record());
    const CicsCommandRule rule = cicsCommandRule(args.eibfn());
    if (rule.setSlot != kNoCicsSlot) prepareSet(args, rule.setSlot);
    if (rule.fn == kReadnext) defaultReadnextLength(args);
    serve(args, rule.handling);
    if (request.endsRun) {
        // RETURN or XCTL: the program's run ends here, as at its exit address.
        psw->SetVmExit(true);
        return;
    }
    loadQRNParamCICS();
    // After the areas came back, so that a SET field in an area keeps the address.
    if (rule.setSlot != kNoCicsSlot) copyReturnedData(args, rule.setSlot, rule.lengthSlot);
    handleException(args.respTarget(), args.resp2Target());
}

void CicsRuntime::serve(CicsArguments& args, Handling handling) {
    const auto op = [&args](int slot) { return args.operand(slot); };
    switch (handling) {
    case Handling::Host: callHost(args); return;
    case Handling::HandleCondition: handleCondition(args); return;
    case Handling::Link: link(args); return;
    case Handling::Address: address(args.argValueFlags(), op(0), op(1), op(2), op(3), op(4), op(5)); break;
    case Handling::Getmain: getmain(op(0), op(1), op(2), op(3)); break;
    case Handling::Freemain: freemain(op(0), op(1)); break;
    case Handling::Load: load(op(0), op(1), op(2), op(3), op(4), op(7)); break;
    case Handling::Release: release(op(0)); break;
    }
    setMachineResponse(request.machineResp);
}

void CicsRuntime::callHost(CicsArguments& args) {
    request.endsRun = TAVIX_HOST_CALL(EXEC_CICS_CALL)(&args.record()) == cics::kEndRun;
    if (!request.endsRun) args.storeRegisterOperands();
}

void CicsRuntime::handleCondition(CicsArguments& args) {
    for (int k = 0; k + 1 < kCicsSlots; k += 2) {
        if (!args.present(k)) continue;
        const uint32_t condition = memory->getUInt32Value(args.address(k));
        if (condition >= kCicsConditions)
            interpreter->fatal("TAVIX: EXEC CICS HANDLE CONDITION NUMBER " + std::to_string(condition) +
                               " IS OUT OF RANGE (0 TO 127)");
        const bool labelled = args.present(k + 1);
        exitAddr[condition] = labelled ? args.address(k + 1) : 0;
        if (labelled) args.record().arg[k + 1].dv_char = exit_label_[condition].data();
    }
    callHost(args);
}

void CicsRuntime::link(CicsArguments& args) {
    const std::size_t depth = contextHandler.size();
    const RequestState linkRequest = request;
    contextHandler.push(&comm, &eib, &eis, gpr, psw, exitAddr);
    try {
        callHost(args);
    } catch (...) {
        // The host ends the transaction by an exception: leave the stack as it was.
        if (contextHandler.size() > depth) contextHandler.pop(&comm, &eib, &eis, gpr, psw, exitAddr);
        throw;
    }
    contextHandler.pop(&comm, &eib, &eis, gpr, psw, exitAddr);
    request = linkRequest;
    // A nested run moved the instruction count the running loop keeps.
    psw->requestReload();
}

// ---- SET: the host stores a host pointer (8 bytes) into the SET argument

void CicsRuntime::prepareSet(CicsArguments& args, int setSlot) {
    if (!args.present(setSlot)) return;
    std::memset(setCell, 0, sizeof setCell);
    args.record().arg[setSlot].dv_void = setCell;
}

void CicsRuntime::defaultReadnextLength(CicsArguments& args) {
    constexpr int setSlot = kReadnextRule.setSlot;
    constexpr int lengthSlot = kReadnextRule.lengthSlot;
    if (!args.present(setSlot) || args.present(lengthSlot)) return;
    readnextLength[0] = kReadnextDefaultLength >> 8;
    readnextLength[1] = kReadnextDefaultLength & 0xFF;
    args.setArgValueFlag(lengthSlot);
    args.record().arg[lengthSlot].dv_void = readnextLength;
}

void CicsRuntime::copyReturnedData(CicsArguments& args, int setSlot, int lengthSlot) {
    if (!args.present(setSlot) || hostEibField(cics::kEibRespOffset) != 0) return;
    const char* data;
    std::memcpy(&data, setCell, sizeof data);
    // The length halfword: by value, or where the LENGTH argument points. With
    // no length the data cannot be copied: the SET field stays as it was.
    const _cics_ecpi_arg_t& lengthArg = args.record().arg[lengthSlot];
    const auto* lengthBytes = reinterpret_cast<const uint8_t*>(
        args.passesValue(lengthSlot) ? lengthArg.dv_alphanumeric : lengthArg.dv_char);
    if (data == nullptr || lengthBytes == nullptr) return;
    const uint64_t length = (uint64_t{lengthBytes[0]} << 8) | lengthBytes[1];
    const uint64_t block = dataArea->allocHeap(length, false, AMODE_24);
    memory->copyVirtualToTavix(block, data, length);
    storeAddress(args.operand(setSlot), block);
}

// ---- the response

int32_t CicsRuntime::hostEibField(std::size_t offset) const {
    if (eib.ptr == nullptr || eib.len < static_cast<int32_t>(offset + 4)) return 0;
    return bigEndianWord(eib.ptr + offset);
}

void CicsRuntime::setMachineResponse(int32_t resp) {
    request.servedInMachine = true;
    request.machineResp = resp;
    if (eib.ptr == nullptr || eib.len < static_cast<int32_t>(cics::kEibResp2Offset + 4)) return;
    const uint32_t fields[2] = {__builtin_bswap32(static_cast<uint32_t>(resp)), 0};
    std::memcpy(eib.ptr + cics::kEibRespOffset, fields, sizeof fields);
}

void CicsRuntime::handleException(uint64_t resp_addr, uint64_t resp2_addr) {
    const int32_t resp = request.servedInMachine ? request.machineResp : hostEibField(cics::kEibRespOffset);
    const int32_t resp2 = request.servedInMachine ? 0 : hostEibField(cics::kEibResp2Offset);
    if (resp_addr != 0 || resp2_addr != 0) {
        if (resp_addr != 0) memory->setInt32Value(resp_addr, resp);
        if (resp2_addr != 0) memory->setInt32Value(resp2_addr, resp2);
        return;
    }
    // A command served here answers for itself; the host knows only its own.
    const bool handled =
        request.servedInMachine ? resp != 0 && !request.noHandle : TAVIX_HOST_CALL(cics_get_handle_idx)() > 0;
    if (handled && resp >= 0 && resp < kCicsConditions && exitAddr[resp] != 0)
        psw->setPC(static_cast<int64_t>(exitAddr[resp]));
}

} // namespace tavix::vm
