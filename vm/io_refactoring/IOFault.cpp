/*
 * Prints the executed-instruction count and then the caller's text, and ends the step as failed
 * without returning.
 */
#include "vm/io_refactoring/IOFault.h"

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"

namespace tavix::vm {

void ioFatal(const std::string& text) {
    runTimeMessage("EXECUTED INSTRUCTION COUNT = [" + std::to_string(Logger::getInstance()->getInstCount()) + "]");
    runTimeMessage(text);
    endStepByFailure();
}

} // namespace tavix::vm
