/*
 * Finds the I/O handler that belongs to a control block in the machine's storage, keyed by the
 * block's host pointer. The find functions return null when there is no fitting handler and leave
 * the decision to the caller; the require functions end the step instead, after printing the
 * instruction count. Both ACB lookups and the required DCB lookup share findHandler, which checks
 * the handler's type before the cast to the concrete class.
 */
#include "vm/Runtime/HandlerLookup.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/VSAMHandler.h"

namespace tavix::vm {

void endWithInstructionCount(const Logger& logger) {
    std::cout.flush();
    runTimeMessage("EXECUTED INSTRUCTION COUNT = [" + std::to_string(logger.getInstCount()) + "]");
    endStepByFailure();
}

namespace {
IOHandler* findHandler(const Memory& memory, uint64_t blockAddr, IOHandlerType type) {
    IOHandler* handler = IOHandlerFactory::FindIOHandler(IOHandlerFactory::GetBlockPtr(memory, blockAddr));
    // A handler of the other kind is reported and then treated as if none had been found.
    if (handler != nullptr && handler->GetIOHandlerType() != type) {
        ioMessage(VM_IO_INVALID_DCB);
        handler = nullptr;
    }
    return handler;
}

// A request through a block that is not open is the program's error: it ends
// the step as the program's abend, which keeps the outputs.
IOHandler* requireHandler(Memory& memory, const Logger& logger, uint64_t blockAddr, IOHandlerType type) {
    IOHandler* handler = findHandler(memory, blockAddr, type);
    if (handler == nullptr) {
        // The mark has to be set first, because the next call ends the step.
        markStepAbended();
        endWithInstructionCount(logger);
    }
    return handler;
}
} // namespace

NVSAMHandler* requireDcbHandler(Memory& memory, const Logger& logger, uint64_t dcbAddr) {
    return static_cast<NVSAMHandler*>(requireHandler(memory, logger, dcbAddr, IOHANDLER_NVSAM));
}

NVSAMHandler* findOpenDcbHandler(const Memory& memory, uint64_t dcbAddr) {
    // Asks FindRegistered rather than going through findHandler, so a handler of another type
    // gives null without the invalid-DCB message.
    IOHandler* handler = IOHandlerFactory::FindRegistered(IOHandlerFactory::GetBlockPtr(memory, dcbAddr));
    if (handler == nullptr || handler->GetIOHandlerType() != IOHANDLER_NVSAM) return nullptr;
    return static_cast<NVSAMHandler*>(handler);
}

VSAMHandler* findAcbHandler(const Memory& memory, uint64_t acbAddr) {
    return static_cast<VSAMHandler*>(findHandler(memory, acbAddr, IOHANDLER_VSAM));
}

VSAMHandler* requireAcbHandler(Memory& memory, const Logger& logger, uint64_t acbAddr) {
    return static_cast<VSAMHandler*>(requireHandler(memory, logger, acbAddr, IOHANDLER_VSAM));
}

} // namespace tavix::vm
