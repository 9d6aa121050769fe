// The CICS host functions the virtual machine calls (host/CicsHost.h), served
// for the task being run. Defined strongly here: this library is the host.
#define TAVIX_HOST_WEAK
#include "host/CicsHost.h"

#include <cstdio>

#include "tools/cicstx/CicsCommands.h"
#include "tools/cicstx/CicsTask.h"
#include "tools/cicstx/ProgramLevels.h"

using tavix::cicstx::CicsTask;

namespace {

// The running task, or a line on standard error when there is none.
CicsTask* runningTask(const char* function) {
    CicsTask* task = CicsTask::current();
    if (task == nullptr || !task->running())
        std::fprintf(stderr, "tavixcics: %s called outside a CICS transaction\n", function);
    // A task with no program level counts as none, since level() takes the last entry of a stack
    // that must not be empty.
    return task != nullptr && task->running() ? task : nullptr;
}

} // namespace

extern "C" {

int EXEC_CICS_CALL(_cics_ecpi_args_t* args) {
    CicsTask* task = runningTask("EXEC_CICS_CALL");
    if (task == nullptr || args == nullptr) return -1;
    tavix::cicstx::performRequest(*task, *args);
    // The command may have changed the level stack, so running() is asked again before level().
    // While ended is not set the answer is 0, even if the command met a condition.
    return task->running() && task->level().ended ? tavix::cics::kEndRun : 0;
}

void cics_abend(const char* code) {
    CicsTask* task = CicsTask::current();
    if (task == nullptr || !task->running() || code == nullptr) return;
    tavix::cicstx::abendTransaction(*task, code);
}

int cics_get_handle_idx(void) {
    CicsTask* task = CicsTask::current();
    // Taking the branch clears it: once 13 is noted, the first call gives 13 and the next gives 0
    // until another is noted.
    return task == nullptr ? 0 : task->takeBranch();
}

int cics_address(int, int area, char** p3, char**, char** p5, char** p6, char** p7, char** p8, char**) {
    CicsTask* task = runningTask("cics_address");
    // A missing COMMAREA is given as the marker kNoCommarea, not null. lendCommarea stores null
    // for length 0, so an empty one gets the marker too.
    char* commarea = task == nullptr || task->level().commarea == nullptr
                         ? reinterpret_cast<char*>(tavix::cics::kNoCommarea)
                         : task->level().commarea;
    // A value outside these cases, such as 5, sets no pointer, and the result is still 0.
    switch (area) {
    case 1: if (p3 != nullptr) *p3 = commarea; break;
    case 4: if (p5 != nullptr) *p5 = task == nullptr ? nullptr : task->cwa(); break;
    case 8: if (p6 != nullptr) *p6 = task == nullptr ? nullptr : task->eib().bytes(); break;
    case 16: if (p7 != nullptr) *p7 = nullptr; break; // no TCTUA
    case 32: if (p8 != nullptr) *p8 = nullptr; break; // no TWA
    default: break;
    }
    return 0;
}

// The CWA is allocated with the task, so no program level is needed here.
int cics_env_cwa_size(void) { return CicsTask::current() == nullptr ? 0 : tavix::cicstx::kCwaLength; }
int cics_env_tctua_size(void) { return 0; }
int cics_env_twa_size(void) { return 0; }

int cics_env_commarea_size(void) {
    CicsTask* task = CicsTask::current();
    return task == nullptr || !task->running() ? 0 : task->level().commareaLength;
}
}
