// Program interruptions and the SPIE exits.
#include "vm/InterruptHandler.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "common/files/StepEnd.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/ProgramCheck.h"

namespace tavix::vm {

InterruptHandler* InterruptHandler::instance = nullptr;

InterruptHandler::InterruptHandler(Interpreter* interpreter) : interpreter(interpreter), map{} {}

InterruptHandler* InterruptHandler::getInstance(Interpreter* interpreter) {
    if (instance == nullptr) instance = new InterruptHandler(interpreter);
    return instance;
}

void InterruptHandler::set(int num, uint64_t addr) {
    if (num >= 1 && num <= 15) map[num] = addr;
}

void InterruptHandler::clear() {
    for (auto& exit : map) exit = 0;
}

int InterruptHandler::interrupt(int num) {
    if (num < 1 || num > 15) {
        std::cout << "TAVIX: interrupt num = [" << num << "]" << std::endl;
        std::cout << "undefined interrunpt number" << std::endl;
        endStepByFailure();
    }
    PSW* psw = interpreter->getPSW();
    const uint64_t count = interpreter->getLogger()->getInstCount();
    if (map[num] != 0) {
        std::cout << "SPIE = [" << map[num] << "], [" << num << "]" << std::endl;
        psw->setPC(static_cast<int64_t>(map[num]));
        interpreter->getRegister(15)->setUInt64Value(map[num]);
        // Under EX the exit stands like a branch of the executed instruction.
        if (interpreter->getExFlag()) interpreter->setExBranchFlag(true);
        return 0;
    }
    switch (num) {
    case OPERATION: {
        const uint64_t pc = static_cast<uint64_t>(psw->getPC());
        std::ostringstream text;
        text << "PC = [" << pc << "], OPCODE = [0x" << std::hex << interpreter->resolveOpcode(pc) << "] AT "
             << interpreter->getLoader()->describeLocation(pc);
        std::cout.flush();
        endByProgramCheck(VM_OPCODE_NOT_SUPPORTED, text.str(), count);
    }
    case EXECUTE:
        std::cout.flush();
        endByProgramCheck(VM_RECURSIVE_EX, "", count);
    case DATA:
        std::cout.flush();
        endByProgramCheck(VM_PACKED_DATA_EXCEPTION, instructionText(), count);
    default:
        return 0;
    }
}

std::string InterruptHandler::instructionText() const {
    const uint64_t pc = static_cast<uint64_t>(interpreter->getPSW()->getPC());
    return "PC = [" + std::to_string(pc) + "] AT " + interpreter->getLoader()->describeLocation(pc);
}

} // namespace tavix::vm
