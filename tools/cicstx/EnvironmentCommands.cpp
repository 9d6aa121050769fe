// ASSIGN, and the commands a batch host accepts without more to do:
// SYNCPOINT [ROLLBACK] (file control commits every request at once), START
// (the transaction is not started), HANDLE AID (there is no terminal).
#include <algorithm>
#include <string>

#include "tools/cicstx/BigEndian.h"
#include "tools/cicstx/CicsCommands.h"

namespace tavix::cicstx {

namespace {

// The program that linked to the running one; empty at the top level.
std::string linkingProgram(const CicsTask& task) {
    return task.depth() > 1 ? task.levelAt(task.depth() - 2).program : std::string();
}

// One ASSIGN option: a text of `width` characters padded with blanks, or a
// halfword (`width` 0) holding `number`.
struct AssignItem {
    std::string_view option;
    std::size_t width;
    std::string (*text)(CicsTask&);
    int32_t number;
};

std::string none(CicsTask&) { return {}; }

const AssignItem kAssignItems[] = {
    {"ABCODE", 4, [](CicsTask& task) { return task.abendCode; }, 0},
    {"APPLID", 8, [](CicsTask&) { return std::string("TAVIX"); }, 0},
    {"CWALENG", 0, none, kCwaLength},
    {"FACILITY", 4, none, 0},
    {"NETNAME", 8, none, 0},
    {"OPID", 3, none, 0},
    {"PROGRAM", 8, [](CicsTask& task) { return task.level().program; }, 0},
    {"SCRNHT", 0, none, 24},
    {"SCRNWD", 0, none, 80},
    {"STARTCODE", 2, [](CicsTask&) { return std::string("TD"); }, 0},
    {"SYSID", 4, [](CicsTask&) { return std::string("TAVX"); }, 0},
    {"TCTUALENG", 0, none, 0},
    {"TERMCODE", 2, none, 0},
    {"TWALENG", 0, none, 0},
    {"USERID", 8, [](CicsTask&) { return std::string("CICSUSER"); }, 0},
    {"INVOKINGPROG", 8, [](CicsTask& task) { return linkingProgram(task); }, 0},
    {"RETURNPROG", 8, [](CicsTask& task) { return linkingProgram(task); }, 0},
    {"USERNAME", 20, [](CicsTask&) { return std::string("CICS USER"); }, 0},
};

} // namespace

Response assign(CicsTask& task, const CicsRequest& request) {
    for (const AssignItem& item : kAssignItems) {
        char* target = request.area(item.option);
        if (target == nullptr) continue;
        if (item.width == 0) {
            putHalfword(target, item.number);
            continue;
        }
        std::string text = item.text(task);
        text.resize(item.width, ' ');
        std::copy(text.begin(), text.end(), target);
    }
    return {};
}

Response syncpoint(CicsTask&, const CicsRequest&) { return {}; }

Response start(CicsTask&, const CicsRequest& request) {
    return request.has("TRANSID") ? Response{} : Response{RESP_INVREQ};
}

Response handleAid(CicsTask&, const CicsRequest&) { return {}; }

} // namespace tavix::cicstx
