#include "tools/cicstx/CicsCommands.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "tools/cicstx/CicsConditions.h"
#include "tools/cicstx/ProgramLevels.h"

namespace tavix::cicstx {

namespace {

struct CommandEntry {
    uint16_t fn;
    CommandHandler handler;
};

constexpr CommandEntry kCommands[] = {
    {0x0204, handleCondition}, {0x0206, handleAid},   {0x0208, assign},      {0x020A, ignoreCondition},
    {0x0402, receive},         {0x0404, send},        {0x0602, readFile},    {0x0604, writeFile},
    {0x0606, rewriteFile},     {0x0608, deleteRecord}, {0x060C, startBrowse}, {0x060E, readNext},
    {0x0610, readPrev},        {0x0612, endBrowse},   {0x0614, resetBrowse}, {0x0802, writeqTd},
    {0x0804, readqTd},         {0x0806, deleteqTd},   {0x0A02, writeqTs},    {0x0A04, readqTs},
    {0x0A06, deleteqTs},       {0x0E02, link},        {0x0E04, xctl},        {0x0E08, returnProgram},
    {0x0E0C, abend},           {0x0E0E, handleAbend}, {0x1002, asktime},     {0x1008, start},
    {0x1602, syncpoint},       {0x1806, send},        {0x4A02, formattime}};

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
    const CommandHandler handler = request.command() == nullptr ? nullptr : commandHandler(request.fn());
    const Response response = handler == nullptr ? Response{RESP_INVREQ} : handler(task, request);
    task.takeBranch(); // one a linked program left
    task.eib().setResponse(response.resp, response.resp2);
    switch (conditionAction(response.resp, request.hasResp(), request.noHandle(), task.level().conditions)) {
    case ConditionAction::Continue: break;
    case ConditionAction::Branch: task.noteBranch(response.resp); break;
    case ConditionAction::Abend: abendTransaction(task, std::string(abendCodeOf(response.resp)));
    }
}

} // namespace tavix::cicstx
