#pragma once
// The program contexts that EXEC CICS LINK keeps while the linked program
// runs: the COMMAREA, EIB and EXEC interface storage blocks, the general
// registers, the PSW and the HANDLE CONDITION labels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/PSW.h"
#include "vm/Register.h"

namespace tavix::vm {

// One data area: host buffer, length, VM address of its storage copy, and
// the entry run whose prologue took that storage (0: not the prologue).
struct CicsBlock {
    char* ptr = nullptr;
    int32_t len = 0;
    uint64_t addr = 0;
    int run = 0;
};

inline constexpr int kCicsConditions = 128;

class CicsContextHandler {
public:
    struct CicsContext {
        CicsBlock eib, eis, comm;
        Register gpr[16];
        PSW psw;
        uint64_t exitAddr[kCicsConditions] = {};
    };

    // Saves the context and empties the three blocks and the labels, so that
    // the linked program starts without areas or labels of its own.
    void push(CicsBlock* comm, CicsBlock* eib, CicsBlock* eis, Register** gpr, PSW* psw, uint64_t* exitAddr);
    // Restores the last saved context and forgets it; with none saved the run
    // ends ("TAVIX: EXEC CICS LINK & RETURN COUNT DOES NOT MATCH", status 255).
    void pop(CicsBlock* comm, CicsBlock* eib, CicsBlock* eis, Register** gpr, PSW* psw, uint64_t* exitAddr);
    void clear() { contextVector.clear(); }
    std::size_t size() const { return contextVector.size(); }

private:
    std::vector<CicsContext> contextVector;
};

} // namespace tavix::vm
