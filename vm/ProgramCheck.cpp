/*
 * Turns an interruption code into the end of the step. The code picks the completion text and the
 * exception name, which share one message line with what the instruction met and where it stands;
 * a nonzero instruction count follows. If a CICS abend routine is linked in, it is called before
 * the step itself is ended.
 */
#include "vm/ProgramCheck.h"

#include <cstdio>
#include <iostream>

#include "common/RunTimeMessage.h"
#include "host/CicsHost.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/Runtime/HexText.h"
#include "vm/Runtime/ProgramAbend.h"

namespace tavix::vm {

namespace {

constexpr unsigned kStackFull = 0x30, kStackEmpty = 0x31;
constexpr uint32_t kLinkageStackAbend = 0x0E0;
constexpr uint32_t kProgramCheckAbend = 0x0C0;

// The exception of each interruption code the machine raises.
const char* exceptionName(unsigned code) {
    // Indexed by the code itself, 0 to 15; entry 0 doubles as the text for a code without a name.
    static const char* const names[16] = {
        "PROGRAM CHECK",
        "OPERATION EXCEPTION",
        "PRIVILEGED-OPERATION EXCEPTION",
        "EXECUTE EXCEPTION",
        "PROTECTION EXCEPTION",
        "ADDRESSING EXCEPTION",
        "SPECIFICATION EXCEPTION",
        "DATA EXCEPTION",
        "FIXED-POINT-OVERFLOW EXCEPTION",
        "FIXED-POINT-DIVIDE EXCEPTION",
        "DECIMAL-OVERFLOW EXCEPTION",
        "DECIMAL-DIVIDE EXCEPTION",
        "EXPONENT-OVERFLOW EXCEPTION",
        "EXPONENT-UNDERFLOW EXCEPTION",
        "SIGNIFICANCE EXCEPTION",
        "FLOATING-POINT-DIVIDE EXCEPTION",
    };
    // X'30' and X'31' lie past the 16 table entries, so they are matched before the index.
    if (code == kStackFull) return "STACK-FULL EXCEPTION";
    if (code == kStackEmpty) return "STACK-EMPTY EXCEPTION";
    return code < 16 ? names[code] : names[0];
}

} // namespace

void endByProgramCheck(const Interpreter* interpreter, unsigned code, const std::string& what, uint64_t pc) {
    // Code 7 gives 0x0C0 + 7, printed as S0C7; both stack codes give S0E0 and differ in the
    // exception name.
    const uint32_t abend = code == kStackFull || code == kStackEmpty ? kLinkageStackAbend : kProgramCheckAbend + code;
    char completion[8];
    std::snprintf(completion, sizeof completion, "S%03X", abend);
    std::string line = std::string("TAVIX: ABEND=") + completion + " program check " + hexText(code, 2) + ": " +
                       exceptionName(code);
    if (!what.empty()) line += ": " + what;
    if (interpreter != nullptr) {
        const uint64_t at = interpreter->maskAddress(pc);
        line += ", at " + interpreter->getLoader()->describeLocation(at);
    }
    std::cout.flush();
    runTimeMessage(line);
    const uint64_t count = interpreter != nullptr ? interpreter->getLogger()->getInstCount() : 0;
    if (count != 0) runTimeMessage("EXECUTED INSTRUCTION COUNT = [" + std::to_string(count) + "]");
    // A transaction's program check ends the transaction, not the host.
    if (&cics_abend != nullptr) cics_abend("ASRA");
    endStepByAbendCode('S', abend, completion);
}

} // namespace tavix::vm
