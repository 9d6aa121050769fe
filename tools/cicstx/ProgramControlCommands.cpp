// LINK, XCTL, RETURN, ABEND and HANDLE ABEND.
#include <string>

#include "common/RunTimeMessage.h"
#include "tools/cicstx/CicsCommands.h"
#include "tools/cicstx/ProgramEnd.h"
#include "tools/cicstx/ProgramLevels.h"
#include "vm/VM.h"

namespace tavix::cicstx {

namespace {

constexpr std::size_t kProgramWidth = 8;
constexpr std::size_t kTransidWidth = 4;
constexpr std::size_t kAbcodeWidth = 4;
// The abend of a task that runs without end: here a LINK past the levels the
// machine nests.
constexpr const char* kRunawayAbend = "AICA";

// The COMMAREA option with its LENGTH: area null when there is none; not
// valid (LENGERR) when its LENGTH is missing or outside 0..kMaxCommareaLength.
struct Commarea {
    char* area = nullptr;
    int32_t length = 0;
    bool valid = true;
};

Commarea commareaOf(const CicsRequest& request) {
    Commarea commarea;
    commarea.area = request.area("COMMAREA");
    if (commarea.area == nullptr) return commarea;
    const std::optional<int32_t> length = request.number("LENGTH");
    commarea.valid = length && *length >= 0 && *length <= kMaxCommareaLength;
    commarea.length = commarea.valid ? *length : 0;
    return commarea;
}

// The PROGRAM option, found along STEPLIB; the resource of the command.
std::optional<std::string> programOf(CicsTask& task, const CicsRequest& request) {
    std::optional<std::string> program = request.name("PROGRAM", kProgramWidth);
    if (!program) return std::nullopt;
    task.eib().setResource(*program, false);
    if (!findProgram(*program)) return std::nullopt;
    return program;
}

} // namespace

Response link(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> program = programOf(task, request);
    if (!program) return {RESP_PGMIDERR};
    const Commarea commarea = commareaOf(request);
    if (!commarea.valid) return {RESP_LENGERR};
    // A LINK the machine cannot nest ends the transaction, never the host's process.
    if (const vm::VM* machine = vm::VM::peekVMInstance(); machine != nullptr && !machine->canNestEntry()) {
        runTimeMessage(vm::VM::tooDeepText(*program, *program));
        abendTransaction(task, kRunawayAbend);
    }
    {
        LevelScope scope(task, *program);
        task.lendCommarea(scope.level(), commarea.area, commarea.length);
        runLevel(task, scope.level());
    }
    task.eib().startCommand(request.fn());
    task.eib().setResource(*program, false);
    return {};
}

Response xctl(CicsTask& task, const CicsRequest& request) {
    std::optional<std::string> program = programOf(task, request);
    if (!program) return {RESP_PGMIDERR};
    const Commarea commarea = commareaOf(request);
    if (!commarea.valid) return {RESP_LENGERR};
    ProgramTransfer transfer{std::move(*program), {}, commarea.area != nullptr};
    if (transfer.hasCommarea) transfer.commarea.assign(commarea.area, static_cast<std::size_t>(commarea.length));
    ProgramLevel& level = task.level();
    level.transfer = std::move(transfer);
    level.ended = true;
    return {};
}

// At the top level the COMMAREA and TRANSID are what the transaction leaves;
// a linked program's RETURN goes back to the program that linked to it.
Response returnProgram(CicsTask& task, const CicsRequest& request) {
    if (task.depth() == 1) {
        const Commarea commarea = commareaOf(request);
        if (!commarea.valid) return {RESP_LENGERR};
        if (commarea.area != nullptr)
            task.returnedCommarea.emplace(commarea.area, static_cast<std::size_t>(commarea.length));
        task.nextTransid = request.name("TRANSID", kTransidWidth).value_or("");
    }
    task.level().ended = true;
    return {};
}

Response abend(CicsTask& task, const CicsRequest& request) {
    std::string code = request.name("ABCODE", kAbcodeWidth).value_or("");
    if (code.empty()) code = "????";
    abendTransaction(task, std::move(code), request.has("CANCEL"));
}

// PROGRAM names the program to link to before the transaction ends on an
// abend; LABEL is accepted and not taken; CANCEL and RESET switch the
// level's exit off and on again.
Response handleAbend(CicsTask& task, const CicsRequest& request) {
    ProgramLevel& level = task.level();
    if (request.has("PROGRAM")) {
        const std::optional<std::string> program = programOf(task, request);
        if (!program) return {RESP_PGMIDERR};
        level.abendProgram = *program;
        level.abendActive = true;
    } else if (request.has("CANCEL")) {
        level.abendActive = false;
    } else if (request.has("RESET")) {
        level.abendActive = !level.abendProgram.empty();
    }
    return {};
}

} // namespace tavix::cicstx
