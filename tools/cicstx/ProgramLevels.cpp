/*
 * Loads programs, runs them at a level and ends the transaction on an abend. runLevel returns to
 * its caller once a program finishes without a transfer; abendTransaction leaves by exception
 * after recording the code, program and exit in the task.
 */
#include "tools/cicstx/ProgramLevels.h"

#include <cstdlib>

#include "tools/cicstx/ProgramEnd.h"
#include "vm/TavixVM.h"

namespace tavix::cicstx {

bool findProgram(const std::string& program) {
    const char* path = std::getenv("STEPLIB");
    if (path == nullptr) path = std::getenv("LD_LIBRARY_PATH");
    return path != nullptr && !program.empty() && TAVIX_VM_LOAD(program.c_str(), path) >= 0;
}

void runLevel(CicsTask& task, ProgramLevel& level) {
    // XCTL loops here rather than nesting, so a chain of transfers stays at one level.
    for (;;) {
        TAVIX_VM_ENTRY(level.program.c_str(), nullptr, 0);
        if (!level.transfer) return;
        ProgramTransfer transfer = std::move(*level.transfer);
        task.restartLevel(level, std::move(transfer.program));
        if (transfer.hasCommarea) task.keepCommarea(level, transfer.commarea);
    }
}

void abendTransaction(CicsTask& task, std::string code, bool cancel) {
    task.abendCode = code;
    task.abendedProgram = task.running() ? task.level().program : std::string();
    task.abendExit.clear();
    // Goes from the innermost level outwards, depth 3 checking 2, 1, 0, and stops at the first
    // active exit program.
    for (std::size_t depth = task.depth(); !cancel && depth-- > 0 && task.abendExit.empty();) {
        const ProgramLevel& level = task.levelAt(depth);
        if (level.abendActive) task.abendExit = level.abendProgram;
    }
    throw TransactionAbend{std::move(code)};
}

} // namespace tavix::cicstx
