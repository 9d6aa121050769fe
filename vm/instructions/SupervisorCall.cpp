// SVC: the handler of the number on the supervisor-call service; the PC moves
// past the SVC unless the handler transferred control.
#include <string>

#include "error/TavixErrorHandler.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

void Interpreter::executeSVC(InsnAt<I_INSTR_SVC> pc, int8_t i1) {
    const uint8_t number = static_cast<uint8_t>(i1);
    const SystemCode serving(*this);
    if (!svcRuntime->call(number))
        TavixErrorHandler::getErrorHandler()->assertNow(VM_SVC_NOT_SUPPORTED, 255, std::to_string(number),
                                                        logger->getInstCount());
    if (static_cast<uint64_t>(psw->getPC()) == pc) nextInstruction(pc);
}

} // namespace tavix::vm
