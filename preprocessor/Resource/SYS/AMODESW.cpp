/*
 * Generates code that builds a branch address in a work register, with the new addressing mode in
 * its top bit, and branches through it. resolveOperand copies the operands into fields, and
 * createInstructions checks them before it emits the switch. A refused call therefore leaves at
 * most the DS statement of its label.
 */
#include "preprocessor/Resource/SYS/AMODESW.h"

#include <iostream>
#include <optional>

#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Resource/SYS/RegisterOperand.h"

namespace tavix::preprocessor {

AMODESW::AMODESW(MCallInstruction* call) : SystemMacro("AMODESW", call) {}

void AMODESW::resolveOperand() {
    resolveOperands({{"&SAVE", &kSAVE},
                     {"&REG", &kREG},
                     {"&REGS", &kREGS},
                     {"&ADDRESS", &kADDRESS},
                     {"&AMODE", &kAMODE},
                     {"&WR", &kWR},
                     {"&DAT", &kDAT},
                     {"&ENV", &kENV},
                     {"&TEST", &kTEST},
                     {"&INNER", &kINNER}},
                    1);
    // Stays empty when the call has no positional operand, and the test for SET then refuses the
    // call.
    pSERVICE = p[0];
}

void AMODESW::createInstructions(Interpreter*) {
    if (!LABEL.empty()) {
        addDataInstruction(LABEL, "DS", "0H");
    }
    if (pSERVICE != "SET") {
        std::cout << "TAVIX: ONLY &SERVICE=SET IS SUPPORTED IN AMODESW" << std::endl;
        return;
    }
    if (kENV != "ESA") {
        std::cout << "TAVIX: ONLY &ENV=ESA IS SUPPORTED IN AMODESW" << std::endl;
        return;
    }

    // A register operand must be one register in parentheses.
    auto registerOf = [this](const char* keyword, const std::string& value) {
        std::optional<std::string> reg = registerInParentheses(value);
        if (!reg) {
            reportCallError(std::string(keyword) + "=" + value + " does not name one register");
        }
        return reg;
    };
    // WR=(R3) gives R3, an omitted WR gives 15, and text without parentheses is used as written.
    std::optional<std::string> wreg = isRegisterForm(kWR) ? registerOf("WR", kWR) : kWR.empty() ? "15" : kWR;
    std::optional<std::string> amode = isRegisterForm(kAMODE) ? registerOf("AMODE", kAMODE) : kAMODE;
    // With 0 as its first operand, BSM does not save the current mode.
    std::optional<std::string> save = isRegisterForm(kSAVE) ? registerOf("SAVE", kSAVE) : "0";
    // Tested only after all three are resolved, so one call can report several bad operands.
    if (!wreg || !amode || !save) {
        return;
    }

    // interpret has raised &SYSNDX for this call already, which keeps the label apart from those
    // of other calls: index 0007 gives DMS0007.
    const std::string target = "DMS" + IPPCB::getPCB()->getSYSNDX();
    if (isRegisterForm(kAMODE)) {
        // LR copies the mode so that the work happens in the work register, N keeps just its top
        // bit, and O adds the target address below that bit.
        addInstruction("", "LR", *wreg + "," + *amode);
        addInstruction("", "N", *wreg + ",=XL4'80000000'");
        addInstruction("", "O", *wreg + ",=A(" + target + ")");
    } else {
        // In 24-bit or 31-bit mode LA leaves the top bit zero, which already means mode 24 to BSM.
        addInstruction("", "LA", *wreg + "," + target);
        // Every mode but 24 is taken as 31.
        if (*amode != "24") {
            addInstruction("", "O", *wreg + ",=XL4'80000000'");
        }
    }
    addInstruction("", "BSM", *save + "," + *wreg);
    addInstruction(target, "EQU", "*");
}

} // namespace tavix::preprocessor
