// EX: runs the instruction at the second-operand address with its second byte
// ORed with the low byte of R1 (R1 field 0: unchanged), through the ordinary
// single-instruction step. Storage holds the unmodified instruction again
// afterwards. A branch of the executed instruction stands; otherwise the run
// goes on after the EX. Links and the return from a system routine or native
// program reached by the executed instruction point after the EX too
// (returnAddress).
#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"

namespace tavix::vm {

void Interpreter::executeEX(InsnAt<I_INSTR_EX> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint64_t target = static_cast<uint64_t>(resolveAddress(x2, b2, d2));
    if (memory->getUInt8Value(target) == 0x44) {
        interruptHandler->interrupt(InterruptHandler::EXECUTE);
        return;
    }
    const uint8_t saved = memory->getUInt8Value(target + 1);

    // An EX may run inside a run nested in another EX's target (a native
    // program or system routine reached from it): keep that EX's state.
    const bool outerFlag = m_exFlag;
    const bool outerBranch = m_exBranchFlag;
    const uint64_t outerReturn = m_exReturn;
    const uint64_t outerCount = m_exCount;

    psw->setPC(static_cast<int64_t>(target));
    if (r1.getRegNo() != 0) memory->setUInt8Value(target + 1, static_cast<uint8_t>(saved | r1.getUInt8Value()));
    m_exFlag = true;
    m_exBranchFlag = false;
    m_exReturn = pc.next();
    m_exCount = logger->getInstCount() + 1;
    interpretInst();
    m_exFlag = false;
    memory->setUInt8Value(target + 1, saved);

    const bool branched = m_exBranchFlag;
    m_exFlag = outerFlag;
    m_exBranchFlag = outerBranch;
    m_exReturn = outerReturn;
    m_exCount = outerCount;
    if (!branched) nextInstruction(pc);
}

} // namespace tavix::vm
