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
        interruptHandler->interrupt(InterruptHandler::EXECUTE, "THE TARGET OF EX IS AN EX");
        return;
    }
    // An EX may run inside a run nested in another EX's target (a native
    // program or system routine reached from it): that EX's state comes back,
    // and so does the target's byte, also when the run leaves by an abend
    // thrown through it (a transaction's ABEND or program check).
    struct Restore {
        Interpreter& in;
        uint64_t target;
        uint8_t saved = in.memory->getUInt8Value(target + 1);
        bool flag = in.m_exFlag, branch = in.m_exBranchFlag;
        uint64_t exReturn = in.m_exReturn, count = in.m_exCount;
        ~Restore() {
            in.memory->setUInt8Value(target + 1, saved);
            in.m_exFlag = flag;
            in.m_exBranchFlag = branch;
            in.m_exReturn = exReturn;
            in.m_exCount = count;
        }
    };
    bool branched = false;
    {
        Restore restore{*this, target};
        psw->setPC(static_cast<int64_t>(target));
        if (r1.getRegNo() != 0)
            memory->setUInt8Value(target + 1, static_cast<uint8_t>(restore.saved | r1.getUInt8Value()));
        m_exFlag = true;
        m_exBranchFlag = false;
        m_exReturn = pc.next();
        m_exCount = logger->getInstCount() + 1;
        interpretInst();
        branched = m_exBranchFlag;
    }
    if (!branched) nextInstruction(pc);
}

} // namespace tavix::vm
