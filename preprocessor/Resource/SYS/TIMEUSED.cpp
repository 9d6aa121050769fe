/*
 * Generates code that finds a service through a chain of control blocks, calls it and stores
 * registers 0 and 1 at the address the caller gave. All operand checks come before the first
 * statement, so a refused call expands to nothing, not even its label.
 */
#include "preprocessor/Resource/SYS/TIMEUSED.h"

#include "preprocessor/Resource/SYS/RegisterOperand.h"

namespace tavix::preprocessor {

TIMEUSED::TIMEUSED(MCallInstruction* call) : SystemMacro("TIMEUSED", call) {}

void TIMEUSED::resolveOperand() {
    resolveOperands({{"&STORADR", &kSTORADR},
                     {"&LINKAGE", &kLINKAGE},
                     {"&CPU", &kCPU},
                     {"&VECTOR", &kVECTOR},
                     {"&RELATED", &kRELATED}},
                    0);
}

void TIMEUSED::createInstructions(Interpreter*) {
    if (kCPU != "TOD") {
        printMNOTE("ONLY &CPU=TOD IS SUPPORTED IN TIMEUSED MACRO");
        return;
    }
    if (kSTORADR.empty()) {
        printMNOTE("&STORADR IS NOT SET IN TIMEUSED MACRO");
        return;
    }
    if (kLINKAGE != "SYSTEM") {
        printMNOTE("ONLY &LINKAGE=SYSTEM IS SUPPORTED IN TIMEUSED MACRO");
        return;
    }
    // STORADR=(R3) passes and (R3,R4) is reported; an operand without a leading parenthesis is
    // taken as it stands.
    if (isRegisterForm(kSTORADR) && !registerInParentheses(kSTORADR)) {
        reportCallError("STORADR=" + kSTORADR + " does not name one register");
        return;
    }

    if (!LABEL.empty()) {
        addDataInstruction(LABEL, "DS", "0H");
    }
    // CVT at 16, its extension at 772, the used-time service's PC number at 244.
    addInstruction("", "L", "14,16(0,0)");
    // Register 14 is both base and target of the loads, so each depends on the one before and
    // their order is fixed.
    addInstruction("", "L", "14,772(14,0)");
    addInstruction("", "L", "14,244(14,0)");
    addInstruction("", "LA", "0,0");
    addInstruction("", "PC", "0(14)");
    // STORADR=(R3) gives "0,1,0((R3))" and STORADR=AREA gives "0,1,AREA"; two registers make the
    // eight bytes stored.
    addInstruction("", "STM", "0,1," + (isRegisterForm(kSTORADR) ? "0(" + kSTORADR + ")" : kSTORADR));
}

} // namespace tavix::preprocessor
