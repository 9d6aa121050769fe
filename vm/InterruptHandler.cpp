// Program interruptions and the SPIE exits.
#include "vm/InterruptHandler.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/files/StepEnd.h"
#include "vm/Interpreter.h"
#include "vm/ProgramCheck.h"
#include "vm/ProgramInterruption.h"

namespace tavix::vm {

// Keeps one exit address per interruption code and uses it to decide whether a program check
// resumes in the program or ends the step. An instruction that can return calls interrupt, which
// redirects the PSW; a storage accessor throws instead, and Interpreter::run catches that and
// calls interrupt with the same code. The PSW must still point at the failing instruction, because
// endAtInstruction reports its address.
InterruptHandler* InterruptHandler::instance = nullptr;

InterruptHandler::InterruptHandler(Interpreter* interpreter) : interpreter(interpreter), map{} {}

InterruptHandler* InterruptHandler::getInstance(Interpreter* interpreter) {
    if (instance == nullptr) instance = new InterruptHandler(interpreter);
    return instance;
}

void InterruptHandler::set(int num, uint64_t addr) {
    // The code is the index itself, so slot 0 stays unused.
    if (num >= 1 && num <= 15) map[num] = addr;
}

void InterruptHandler::clear() {
    for (auto& exit : map) exit = 0;
}

int InterruptHandler::interrupt(int num, const std::string& what) {
    if (num < 1 || num > 15) {
        std::cout << "TAVIX: interrupt num = [" << num << "]" << std::endl;
        std::cout << "undefined interrunpt number" << std::endl;
        endStepByFailure();
    }
    PSW* psw = interpreter->getPSW();
    if (map[num] != 0) {
        std::cout << "SPIE = [" << map[num] << "], [" << num << "]" << std::endl;
        psw->setPC(static_cast<int64_t>(map[num]));
        // Matches Interpreter::init, which also enters code with its address in register 15.
        interpreter->getRegister(15)->setUInt64Value(map[num]);
        // Under EX the exit stands like a branch of the executed instruction.
        if (interpreter->getExFlag()) interpreter->setExBranchFlag(true);
        return 0;
    }
    endAtInstruction(num, what);
}

void InterruptHandler::endAtInstruction(int num, const std::string& what) const {
    endByProgramCheck(interpreter, static_cast<unsigned>(num), what,
                      static_cast<uint64_t>(interpreter->getPSW()->getPC()));
}

void InterruptHandler::raiseFromAccessor(int num, const std::string& what) const {
    // With an exit set for code 7 but a system routine being served, systemDepth is 1, so the step
    // ends here.
    if (get(num) != 0 && interpreter->isRunning()) throw ProgramInterruption{num, what};
    endAtInstruction(num, what);
}

} // namespace tavix::vm
