// ABEND (SVC 13): the user completion code goes to the host as the step's
// external return code, the console gets the IEF450I line, and the process
// ends with the code as its status. A system ABEND (a request the system
// cannot serve) ends the step the same way.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "common/files/StepEnd.h"
#include "host/HostCall.h"
#include "host/Marl.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/ConsoleMessage.h"
#include "vm/Runtime/ProgramAbend.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
// "hh.mm.ss [JOBID ]IEF450I [JOBNAME ][STEPNAME ]- ABEND=<completion>",
// environment values cut from the end so that the line holds at most 511
// characters.
std::string abendLine(const std::string& completion) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d.%02d.%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string tail = "- ABEND=" + completion;

    const char* names[3] = {"JOBID", "JOBNAME", "STEPNAME"};
    std::string values[3];
    bool present[3] = {};
    std::size_t room = kConsoleLineMax - std::string(clock).size() - std::string("IEF450I ").size() - tail.size();
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(names[i]);
        if (value == nullptr || room == 0) continue;
        present[i] = true;
        --room; // the blank after the value
        values[i] = std::string(value).substr(0, room);
        room -= values[i].size();
    }
    std::string line = clock;
    if (present[0]) line += values[0] + " ";
    line += "IEF450I ";
    for (int i = 1; i < 3; ++i)
        if (present[i]) line += values[i] + " ";
    return line + tail;
}
} // namespace

void SVCRuntime::SVC13() {
    const uint32_t code = gpr[1]->getUInt32Value() & 0xFFFFFFu;
    endByAbend('U', code, "U" + std::to_string(code));
}

void SVCRuntime::systemAbend(uint32_t code) {
    char completion[8];
    std::snprintf(completion, sizeof completion, "S%03X", code & 0xFFFu);
    endByAbend('S', code, completion);
}

void SVCRuntime::endByAbend(char kind, uint32_t code, const std::string& completion) {
    endStepByAbendCode(kind, code, completion);
}

void endStepByAbendCode(char kind, uint32_t code, const std::string& completion) {
    const int rc = TAVIX_HOST_CALL(marl_set_external_rc)(-1, kind, static_cast<int>(code));
    std::cout.flush();
    std::fflush(stdout);
    if (rc < 0) {
        std::fprintf(stderr, "ABEND cannot set external rc.(%d)\n", rc);
        endStepByFailure();
    }
    showConsoleLine(abendLine(completion));
    // The low 8 bits of the code; a code whose low byte is 0 must not end as success.
    const int status = static_cast<int>(code & 0xFF);
    endStepByAbend(status != 0 ? status : 255);
}

void SVCRuntime::abend(uint32_t code) {
    gpr[1]->setUInt64Value(code);
    SVC13();
}

} // namespace tavix::vm
