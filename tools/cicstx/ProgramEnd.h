#pragma once
// How a program run by the transaction host ends early: thrown out of
// EXEC_CICS_CALL through the virtual machine and caught where the program was
// started (the transaction, a LINK, an XCTL).
#include <string>

namespace tavix::cicstx {

// RETURN: the program's level ends.
struct ProgramReturn {};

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
