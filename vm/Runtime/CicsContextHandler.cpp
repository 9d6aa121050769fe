// The context stack of EXEC CICS LINK.
#include "vm/Runtime/CicsContextHandler.h"

#include <algorithm>

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"

namespace tavix::vm {

// Keeps a stack of program contexts, so that nested LINKs return in reverse order. push copies
// blocks, registers, PSW and labels by value and then empties the caller's blocks and labels,
// while registers and PSW keep their values. pop copies the newest context back through the same
// pointers, so each pop needs an earlier push.
void CicsContextHandler::push(CicsBlock* comm, CicsBlock* eib, CicsBlock* eis, Register** gpr, PSW* psw,
                              uint64_t* exitAddr) {
    CicsContext& context = contextVector.emplace_back();
    context.comm = *comm;
    context.eib = *eib;
    context.eis = *eis;
    for (int n = 0; n < 16; ++n) context.gpr[n] = *gpr[n];
    context.psw = *psw;
    std::copy(exitAddr, exitAddr + kCicsConditions, context.exitAddr);

    *comm = CicsBlock{};
    *eib = CicsBlock{};
    *eis = CicsBlock{};
    std::fill(exitAddr, exitAddr + kCicsConditions, uint64_t{0});
}

void CicsContextHandler::pop(CicsBlock* comm, CicsBlock* eib, CicsBlock* eis, Register** gpr, PSW* psw,
                             uint64_t* exitAddr) {
    if (contextVector.empty()) {
        runTimeMessage("TAVIX: EXEC CICS LINK & RETURN COUNT DOES NOT MATCH");
        endStepByFailure();
    }
    // This refers to the element inside the vector, so the entry may be removed only after the
    // last copy out of it.
    const CicsContext& context = contextVector.back();
    *comm = context.comm;
    *eib = context.eib;
    *eis = context.eis;
    for (int n = 0; n < 16; ++n) *gpr[n] = context.gpr[n];
    *psw = context.psw;
    std::copy(context.exitAddr, context.exitAddr + kCicsConditions, exitAddr);
    contextVector.pop_back();
}

} // namespace tavix::vm
