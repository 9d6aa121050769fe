#include "vm/VM.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "common/files/CommittedFile.h"
#include "error/TavixErrorHandler.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/StopSignal.h"
#include "vm/TaskScope.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/Runtime/CicsRuntime.h"

namespace tavix::vm {

VM* VM::instance = nullptr;

VM* VM::getVMInstance(bool cicsFlag) {
    if (instance == nullptr) instance = new VM(cicsFlag);
    return instance;
}

VM::VM(bool cicsFlag) {
    // A write beyond the file-size limit fails and is reported, never ends the step silently.
    ignoreFileSizeSignal();
    logger = Logger::getInstance();
    logger->clear(cicsFlag);
    dataArea = new DataArea();
    loader = new Loader(dataArea, logger, cicsFlag);
    interpreter = new Interpreter(dataArea, loader, logger);
    initFlag = true;
}

VM::~VM() {
    delete interpreter;
    delete loader;
    delete dataArea;
}

std::string VM::tooDeepText(const std::string& programName, const std::string& entryName) {
    return "TAVIX: ENTRY RUNS NESTED MORE THAN " + std::to_string(kMaxEntryDepth) + " DEEP: ENTRY [" + entryName +
           "] OF PROGRAM [" + programName + "]";
}

int VM::vmEntry(const std::string& programName, const std::string& entryName, ::tavix_param* param, int paramCnt) {
    if (!canNestEntry()) interpreter->fatal(tooDeepText(programName, entryName));
    // An entry run from outside is a task of its own; a nested one belongs to its caller's.
    const TaskScope task;
    ++entryDepth;
    CicsRuntime* const cics = interpreter->getCicsRuntime();
    cics->enterRun(entryDepth);
    logger->printLog("VM::start()", Logger::LEVEL_ALL);
    if (logger->checkLogCondition(Logger::LEVEL_ALL)) {
        logger->printLog("DataArea::showParamMap()", Logger::LEVEL_ALL);
        dataArea->showStackParamMap();
    }

    const int64_t entryPoint = loader->loadProgram(programName, entryName);
    if (entryPoint < 0)
        TavixErrorHandler::getErrorHandler()->assertNow(VM_EXTERNAL_SYMBOL_NOT_FOUND, 255, "SYMBOL = " + programName,
                                                        logger->getInstCount());

    std::vector<int64_t> paramAddrList;
    loader->loadParameters(param, paramCnt, paramAddrList, 0);
    loader->buildParameterAddressList(paramAddrList);
    const int64_t saveArea = loader->buildSaveArea();

    // The run may end by a host exception thrown through the interpreter (a
    // transaction's ABEND): the save area, the parameter list, the CICS areas of
    // the run and the depth are given back on every way out.
    struct EntryScope {
        VM& vm;
        CicsRuntime& cics;
        int64_t saveArea;
        std::vector<int64_t>& paramAddrList;
        ::tavix_param* param;
        int paramCnt;
        ~EntryScope() {
            vm.loader->freeSaveArea(saveArea);
            vm.loader->freeParameterAddressList(paramAddrList);
            vm.loader->storeParameters(param, paramCnt, 0);
            cics.leaveRun(vm.entryDepth);
            --vm.entryDepth;
        }
    } scope{*this, *cics, saveArea, paramAddrList, param, paramCnt};

    interpreter->init(static_cast<uint64_t>(saveArea), static_cast<uint64_t>(entryPoint), programName);
    if (initFlag) {
        dataArea->getPSW()->setAMODE(loader->getAddressMode(programName));
        initFlag = false;
    }

    installStopSignals(dataArea->getPSW());
    interpreter->run();
    return dataArea->getRegister(15)->getInt32Value();
}

int VM::clear(bool cicsFlag) {
    logger->clear(cicsFlag);
    dataArea->clear();
    loader->clear(cicsFlag);
    interpreter->clear();
    initFlag = true;
    return 0;
}

const char* VM::dumpReg() {
    regText.clear();
    char line[64];
    for (int n = 0; n < 16; ++n) {
        std::snprintf(line, sizeof line, "R%d = [0x%" PRIx64 "]\n", n, dataArea->getRegister(n)->getUInt64Value());
        regText += line;
    }
    return regText.c_str();
}

} // namespace tavix::vm
