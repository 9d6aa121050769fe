#pragma once
// How a program run by the transaction host ends early. RETURN and XCTL end
// the program's run: its level notes them and EXEC_CICS_CALL tells the virtual
// machine to stop running the program. An ABEND is thrown out of
// EXEC_CICS_CALL through the machine and caught where the transaction started.
#include <string>

namespace tavix::cicstx {

// XCTL: the program's level goes on with another program.
struct ProgramTransfer {
    std::string program;
    std::string commarea;
    bool hasCommarea = false;
};

// ABEND, or a condition left to its default action: the transaction ends.
struct TransactionAbend {
    std::string code;
};

} // namespace tavix::cicstx
