/*
 * Carries one program request from its argument record to its outcome. performRequest finds the
 * handler for the function code in a constant table, runs it and writes its response into the EIB.
 * conditionAction then decides whether the program goes on, a branch is noted in the task or the
 * transaction abends. A further command needs a handler declared in the header and one line in the
 * table, whose codes are checked for duplicates while compiling.
 */
#include "tools/cicstx/CicsCommands.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "host/quarn/QuarnCommandTable.h"
#include "tools/cicstx/CicsConditions.h"
#include "tools/cicstx/ProgramLevels.h"

namespace tavix::cicstx {

namespace {

struct CommandEntry {
    uint16_t fn;
    CommandHandler handler;
};

// A command of the translator's table by its words; another does not compile.
consteval CommandEntry served(std::string_view words, CommandHandler handler) {
    return {quarn::quarnFunctionCode(words), handler};
}

constexpr CommandEntry kCommands[] = {
    served("HANDLE CONDITION", handleCondition),
    served("HANDLE AID", handleAid),
    served("ASSIGN", assign),
    served("IGNORE CONDITION", ignoreCondition),
    served("RECEIVE", receive),
    served("SEND", send),
    served("READ", readFile),
    served("WRITE", writeFile),
    served("REWRITE", rewriteFile),
    served("DELETE", deleteRecord),
    served("STARTBR", startBrowse),
    served("READNEXT", readNext),
    served("READPREV", readPrev),
    served("ENDBR", endBrowse),
    served("RESETBR", resetBrowse),
    served("WRITEQ TD", writeqTd),
    served("READQ TD", readqTd),
    served("DELETEQ TD", deleteqTd),
    served("WRITEQ TS", writeqTs),
    served("READQ TS", readqTs),
    served("DELETEQ TS", deleteqTs),
    served("LINK", link),
    served("XCTL", xctl),
    served("RETURN", returnProgram),
    served("ABEND", abend),
    served("HANDLE ABEND", handleAbend),
    served("ASKTIME", asktime),
    served("START", start),
    served("SYNCPOINT", syncpoint),
    served("SEND TEXT", send),
    served("FORMATTIME", formattime),
};

// Compares codes because commandHandler stops at the first match, so a second entry with the same
// code would never be reached. Handlers may repeat: SEND and SEND TEXT share one.
consteval bool eachCommandOnce() {
    for (const CommandEntry& entry : kCommands)
        if (std::count_if(std::begin(kCommands), std::end(kCommands),
                          [&](const CommandEntry& other) { return other.fn == entry.fn; }) != 1)
            return false;
    return true;
}
static_assert(eachCommandOnce());

} // namespace

CommandHandler commandHandler(uint16_t fn) {
    const auto found =
        std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandEntry& entry) { return entry.fn == fn; });
    return found == std::end(kCommands) ? nullptr : found->handler;
}

void performRequest(CicsTask& task, _cics_ecpi_args_t& record) {
    const CicsRequest request(record);
    task.eib().startCommand(request.fn());
    task.takeBranch();
    // A request without a command and a code the table lacks both answer INVREQ, so an unserved
    // command becomes a condition the program can handle.
    const CommandHandler handler = request.command() == nullptr ? nullptr : commandHandler(request.fn());
    const Response response = handler == nullptr ? Response{RESP_INVREQ} : handler(task, request);
    task.takeBranch(); // one a linked program left
    // The EIB is filled before the condition is judged, because an abend leaves by an exception
    // and would otherwise skip it.
    task.eib().setResponse(response.resp, response.resp2);
    switch (conditionAction(response.resp, request.hasResp(), request.noHandle(), task.level().conditions)) {
    case ConditionAction::Continue: break;
    case ConditionAction::Branch: task.noteBranch(response.resp); break;
    case ConditionAction::Abend: abendTransaction(task, std::string(abendCodeOf(response.resp)));
    }
}

} // namespace tavix::cicstx
