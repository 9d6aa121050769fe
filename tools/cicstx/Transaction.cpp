#include "tools/cicstx/Transaction.h"

#include "tools/cicstx/CicsTask.h"
#include "tools/cicstx/ProgramEnd.h"
#include "tools/cicstx/ProgramLevels.h"
#include "vm/TaskScope.h"

namespace tavix::cicstx {

namespace {

// The HANDLE ABEND program runs as a level of its own before the transaction
// ends; what it does cannot undo the abend.
void runAbendExit(CicsTask& task) {
    if (task.abendExit.empty() || !findProgram(task.abendExit)) return;
    try {
        LevelScope scope(task, task.abendExit);
        runLevel(task, scope.level());
    } catch (const TransactionAbend&) {
    }
}

} // namespace

TransactionResult runTransaction(const std::string& program, std::string commarea, std::string transid) {
    TransactionResult result;
    const std::optional<std::size_t> tempStorageLimit = tempStorageLimitSetting(result.message);
    if (!tempStorageLimit) {
        result.status = TransactionStatus::Refused;
        return result;
    }
    if (!findProgram(program)) {
        result.status = TransactionStatus::ProgramNotFound;
        result.message = "program " + program + " not found along STEPLIB";
        return result;
    }
    // One task for the whole transaction, its XCTLs and its abend exit.
    const vm::TaskScope taskScope;
    CicsTask task(transid, *tempStorageLimit);
    try {
        LevelScope scope(task, program);
        if (!commarea.empty()) task.keepCommarea(scope.level(), commarea);
        runLevel(task, scope.level());
    } catch (const TransactionAbend& abend) {
        runAbendExit(task);
        result.status = TransactionStatus::Abend;
        result.abendCode = abend.code;
        result.message =
            "transaction " + transid + " program " + task.abendedProgram + " abended with code " + abend.code;
        return result;
    }
    result.commarea = std::move(task.returnedCommarea);
    result.nextTransid = std::move(task.nextTransid);
    return result;
}

} // namespace tavix::cicstx
