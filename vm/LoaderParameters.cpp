// Entry parameters: copies of the caller's buffers on the entry stack, the
// parameter address list of register 1 and the save area of register 13.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"
#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/TavixVM.h"

namespace tavix::vm {

namespace {

// Moves the caller's buffers into the machine before an entry call and back after it.
// loadParameters places the copies and collects their machine addresses, buildParameterAddressList
// turns these into the word list register 1 points to, and storeParameters flushes the copies
// afterwards. The address list and the save area are taken by lowering the stack pointer, so they
// have to be released in the reverse order of building.
std::string indent(int depth) { return std::string(static_cast<std::size_t>(depth > 0 ? depth : 0) * 4, ' '); }

// A count of 0 passes even with a null array, since the loops then read nothing from it.
void checkParameterArray(const ::tavix_param* param, int paramCnt) {
    if (paramCnt < 0) {
        std::printf("TAVIX: INVALID PARAMETER COUNT = [%d]\n", paramCnt);
        std::fflush(stdout);
        endStepByFailure();
    }
    if (paramCnt > 0 && param == nullptr) TavixErrorHandler::getErrorHandler()->assertNow(VM_NULL_PARAM, 255, 0);
}

} // namespace

// Addresses are appended in parameter order, so paramAddrList[i] belongs to param[i] only when the
// list comes in empty. depth affects the log output alone.
void Loader::loadParameters(::tavix_param* param, int paramCnt, std::vector<int64_t>& paramAddrList, int depth) {
    if (depth == 0) logger->printLog("Loader::loadParameters()", Logger::LEVEL_ALL);
    checkParameterArray(param, paramCnt);
    // Records with nested lists are copied like plain buffers: their own bytes at addr.
    for (int i = 0; i < paramCnt; ++i) dataArea->generateParamStackMap(param[i].addr, param[i].length);
    // Has to stand between the loops: every buffer is registered by now, and no address has been
    // handed out yet.
    dataArea->MappingOverlapParam();
    for (int i = 0; i < paramCnt; ++i) {
        const uint32_t addr = dataArea->generateParamStack(param[i].addr);
        paramAddrList.push_back(addr);
        if (logger->checkLogCondition(Logger::LEVEL_ALL)) {
            const StackParam* record = dataArea->findStackParamMap(param[i].addr);
            DataArea::printParamLine((indent(depth) + "load param map").c_str(), static_cast<std::size_t>(i), addr,
                                     param[i].addr, record->getLength());
        }
    }
}

void Loader::buildParameterAddressList(const std::vector<int64_t>& paramAddrList) {
    logger->printLog("Loader::buildParameterAddressList()", Logger::LEVEL_ALL);
    Register* r1 = dataArea->getRegister(1);
    if (paramAddrList.empty()) {
        // Without parameters no stack is taken; freeParameterAddressList skips its release in the
        // same case.
        r1->setUInt64Value(0);
        return;
    }
    const int64_t list = dataArea->lowerStackPointer(4 * static_cast<int64_t>(paramAddrList.size()));
    r1->setUInt64Value(static_cast<uint64_t>(list));
    Memory* memory = dataArea->getMemory();
    for (std::size_t i = 0; i < paramAddrList.size(); ++i) {
        uint32_t word = static_cast<uint32_t>(paramAddrList[i]);
        // The high bit marks the last word of the list, so a callee can find its end: 0x00012340
        // is stored as 0x80012340.
        if (i + 1 == paramAddrList.size()) word |= 0x80000000u;
        memory->setUInt32Value(static_cast<uint64_t>(list) + 4 * i, word);
    }
}

int64_t Loader::buildSaveArea() {
    const int64_t saveArea = dataArea->lowerStackPointer(80);
    dataArea->getMemory()->set(static_cast<uint64_t>(saveArea), 0, 80);
    return saveArea;
}

// Sets the pointer absolutely, whatever it was before: a save area at 1000 puts it at 1080.
int Loader::freeSaveArea(int64_t saveArea) {
    dataArea->setStackPointer(saveArea + 80);
    return 0;
}

// Works relative to the current pointer, so it must run after freeSaveArea and with as many
// entries as were built.
void Loader::freeParameterAddressList(const std::vector<int64_t>& paramAddrList) {
    logger->printLog("Loader::freeParameterAddressList()", Logger::LEVEL_ALL);
    if (!paramAddrList.empty())
        dataArea->setStackPointer(dataArea->getStackPointer() + 4 * static_cast<int64_t>(paramAddrList.size()));
}

int Loader::storeParameters(::tavix_param* param, int paramCnt, int depth) {
    if (depth == 0) logger->printLog("Loader::storeParameters()", Logger::LEVEL_ALL);
    checkParameterArray(param, paramCnt);
    // Last to first; copies that share storage or lie out of stack order are
    // handled by the records themselves.
    for (int i = paramCnt - 1; i >= 0; --i) {
        char* ptr = param[i].addr;
        // Address and length are fetched before the flush, for the log line; a buffer without a
        // record shows 0 for both.
        const StackParam* record = dataArea->findStackParamMap(ptr);
        const uint32_t addr = record != nullptr ? record->getAddr() : 0;
        const int32_t length = record != nullptr ? record->getLength() : 0;
        dataArea->flushParamStack(ptr);
        if (logger->checkLogCondition(Logger::LEVEL_ALL))
            DataArea::printParamLine((indent(depth) + "store param map").c_str(), static_cast<std::size_t>(i), addr,
                                     ptr, length);
    }
    return 0;
}

} // namespace tavix::vm
