#include "vm/Runtime/HandlerLookup.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

void endWithInstructionCount(const Logger& logger) {
    std::cout.flush();
    std::printf("EXECUTED INSTRUCTION COUNT = [%llu]\n", static_cast<unsigned long long>(logger.getInstCount()));
    std::fflush(stdout);
    std::exit(255);
}

NVSAMHandler* requireDcbHandler(Memory& memory, const Logger& logger, uint64_t dcbAddr) {
    IOHandler* handler = IOHandlerFactory::FindIOHandler(IOHandlerFactory::GetBlockPtr(memory, dcbAddr));
    if (handler != nullptr && handler->GetIOHandlerType() != IOHANDLER_NVSAM) {
        ioMessage(VM_IO_INVALID_DCB);
        handler = nullptr;
    }
    if (handler == nullptr) endWithInstructionCount(logger);
    return static_cast<NVSAMHandler*>(handler);
}

} // namespace tavix::vm
