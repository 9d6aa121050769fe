/*
 * Writes the control block as a fixed run of DC statements: nine from a table, then four more that
 * include the two addresses from the call. The order of the statements is the layout of the block,
 * so none can be moved or resized alone: the nine take 40 bytes, which puts the EODAD address at
 * offset 40 and the SYNAD address at 44.
 */
#include "preprocessor/Resource/SYS/DCBE.h"

namespace tavix::preprocessor {

DCBE::DCBE(MCallInstruction* call) : SystemMacro("DCBE", call) {}

void DCBE::resolveOperand() {
    resolveOperands({{"&EODAD", &kEODAD},
                     {"&GETSIZE", &kGETSIZE},
                     {"&MULTSDN", &kMULTSDN},
                     {"&MULTACC", &kMULTACC},
                     {"&NOVER", &kNOVER},
                     {"&PASTEOD", &kPASTEOD},
                     {"&RMODE31", &kRMODE31},
                     {"&SYNAD", &kSYNAD}},
                    0);
}

void DCBE::createInstructions(Interpreter*) {
    const char* const operands[] = {
        "0F'0',C'DCBE'", "H'56'", "X'0000'", "A(0)", "XL4'0'", "B'0'", "B'0'", "H'0'", "XL20'0'",
    };
    std::string name = LABEL;
    for (const char* operand : operands) {
        addDataInstruction(name, "DC", operand);
        // Only the first statement carries the label; repeating it would define the symbol again.
        name.clear();
    }
    addDataInstruction("", "DC", "A(" + kEODAD + ")");
    addDataInstruction("", "DC", "A(" + kSYNAD + ")");
    addDataInstruction("", "DC", "XL6'0'");
    addDataInstruction("", "DC", "AL1(0)");
}

} // namespace tavix::preprocessor
