#pragma once
// The instruction interpreter: the run loop, one instruction per interpretInst
// call, the operand decoders, the effective-address rule, the branch routing
// (exit address, native programs, system stubs), the trace lines the dispatch
// writes and the helpers that execute routines share (condition code, next
// instruction).
//
// Instruction families and their rows: see vm/InstructionTable.h.
#include <cstdint>
#include <string>

#include "common/CommDef.h"
#include "common/LibraryLocal.h"
#include "vm/DataArea.h"
#include "vm/InstructionTable.h"
#include "vm/Logger.h"

namespace tavix::vm {

class Loader;
class InterruptHandler;
class CicsRuntime;
class SVCRuntime;
class SystemRuntime;

class Interpreter {
public:
    Interpreter(DataArea* dataArea, Loader* loader, Logger* logger);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Resets the interrupt handler and the services (SPIE exits, CICS,
    // system-routine and supervisor-call state).
    void clear();
    // Registers 13/14/15 and PSW for an entry run at `entryAddr`.
    void init(uint64_t saveArea, uint64_t entryAddr, const std::string& programName);

    // Runs one instruction; returns the PSW's VM-exit flag after it.
    inline bool interpretInst();
    // Runs instructions until the VM-exit flag is set. Instruction address
    // and count are locals of a loop; the loop is chosen by the logger's
    // slow-path flag whenever the PSW asks for a reload (the logger's listener
    // does on every change): the fast one has the handlers that write no trace
    // line inlined; the slow one does the per-instruction bookkeeping and runs
    // the traced handler (slowStep).
    // A program interruption thrown from inside an instruction
    // (ProgramInterruption) takes its SPIE exit there and the run goes on.
    void run();
    // True while a run is going in a program's own instruction (a program interruption has
    // a run to unwind to, and no supervisor call or system routine to unwind through).
    bool isRunning() const { return runDepth != 0 && systemDepth == 0; }
    // Held while a supervisor call or a system routine serves the program.
    struct SystemCode {
        int& depth;
        explicit SystemCode(Interpreter& in) : depth(in.systemDepth) { ++depth; }
        ~SystemCode() { --depth; }
    };
    static uint64_t slowStep(Interpreter& in, uint64_t pc);
    // The PSW's instruction address (what a handler returns).
    uint64_t nextAddress() const { return static_cast<uint64_t>(psw->getPC()); }

    // Operand decoders: one output place per delivered field.
    inline void resolveOperandI(uint64_t pc, int8_t& i1);
    inline void resolveOperandRR(uint64_t pc, Register*& r1, Register*& r2);
    inline void resolveOperandRRE(uint64_t pc, Register*& r1, Register*& r2);
    inline void resolveOperandRX(uint64_t pc, Register*& r1, int64_t& d2, Register*& x2, Register*& b2);
    inline void resolveOperandRXY(uint64_t pc, Register*& r1, int64_t& d2, Register*& x2, Register*& b2);
    inline void resolveOperandRSa(uint64_t pc, Register*& r1, int64_t& d2, Register*& b2, Register*& r3);
    inline void resolveOperandRSY(uint64_t pc, Register*& r1, int64_t& d2, Register*& b2, Register*& r3);
    inline void resolveOperandRSI(uint64_t pc, Register*& r1, Register*& r3, int16_t& i2);
    inline void resolveOperandRSLa(uint64_t pc, int64_t& d1, uint32_t& l1, Register*& b1);
    inline void resolveOperandRI(uint64_t pc, Register*& r1, int16_t& i2);
    inline void resolveOperandRIL(uint64_t pc, Register*& r1, int32_t& i2);
    inline void resolveOperandS(uint64_t pc, int64_t& d2, Register*& b2);
    inline void resolveOperandSI(uint64_t pc, int64_t& d1, Register*& b1, int8_t& i2);
    inline void resolveOperandSIY(uint64_t pc, int64_t& d1, Register*& b1, int8_t& i2);
    inline void resolveOperandSIL(uint64_t pc, int64_t& d1, Register*& b1, int16_t& i2);
    inline void resolveOperandSSa(uint64_t pc, int64_t& d1, uint32_t& l, Register*& b1, int64_t& d2,
                                  Register*& b2);
    inline void resolveOperandSSb(uint64_t pc, int64_t& d1, uint32_t& l1, Register*& b1, int64_t& d2,
                                  uint32_t& l2, Register*& b2);
    inline void resolveOperandSSc(uint64_t pc, int64_t& d1, uint32_t& l1, Register*& b1, int64_t& d2,
                                  Register*& b2, uint8_t& i3);
    inline void resolveOperandSSe(uint64_t pc, Register*& r1, int64_t& d2, Register*& b2, Register*& r3,
                                  int64_t& d4, Register*& b4);
    inline void resolveOperandSSf(uint64_t pc, int64_t& d1, Register*& b1, int64_t& d2, uint32_t& l2,
                                  Register*& b2);
    inline void resolveOperandSSE(uint64_t pc, int64_t& d1, Register*& b1, int64_t& d2, Register*& b2);

    // Effective address: index and base (null or register 0: no contribution)
    // plus displacement, masked by the PSW's addressing mode.
    inline int64_t resolveAddress(const Register* indexReg, const Register* baseReg, int64_t displacement) const;
    inline int64_t resolveAddress(const Register& indexReg, const Register& baseReg, int64_t displacement) const;
    inline int64_t resolveAddress(const Register& baseReg, int64_t displacement) const;
    // An address masked by the PSW's addressing mode (branch targets).
    inline uint64_t maskAddress(uint64_t addr) const;
    // 2 for an instruction whose first byte is X'01', else 1.
    inline uint64_t resolveOpcodeSize(uint64_t addr);
    // The opcode at `addr`: the halfword for X'01', else the first byte.
    inline uint64_t resolveOpcode(uint64_t addr);

    // Taken branch from the instruction at `pc` of length `size` to `addr`:
    // the exit address ends the run, a native program is called, a stub
    // address runs its system routine, any other address is branched to.
    void branchToTargetAddress(uint64_t pc, uint64_t addr, uint64_t size);
    template <InstructionType Type>
    inline void branchToTargetAddress(InsnAt<Type> pc, uint64_t addr);
    // The routing of a masked target that is not a plain branch (or under EX).
    void routeBranch(uint64_t pc, uint64_t virtualAddr, uint64_t size);
    // Runs the system routine of the stub at `address`, branched to from `pc`.
    TAVIX_LIBRARY_LOCAL void callRuntime(uint64_t pc, uint64_t address);
    // callRuntime, then on at `next` unless the routine moved the instruction address.
    // Out of line: takeBranch needs no stack frame on its other paths.
    TAVIX_LIBRARY_LOCAL __attribute__((noinline)) void callRuntimeAndReturn(uint64_t pc, uint64_t address, uint64_t next);
    // Calls the native program at `address` with the parameter list at register 1.
    void callProgramELF(uint64_t address);

    // Helpers of the execute routines.
    void setCC(int cc) { psw->setCC(static_cast<int8_t>(cc)); }
    int getCC() const { return psw->getCC(); }
    // 0 zero, 1 negative, 2 positive (32-bit results sign-extended by the caller).
    void setCCSigned(int64_t result) { setCC(result == 0 ? 0 : (result < 0 ? 1 : 2)); }
    // 3 on overflow, else as setCCSigned.
    void setCCArith(int64_t result, bool overflow) { overflow ? setCC(3) : setCCSigned(result); }
    // 0 equal, 1 first operand low, 2 first operand high (signed or unsigned by type).
    template <typename T>
    void setCCCompare(T first, T second) { setCC(first == second ? 0 : (first < second ? 1 : 2)); }
    // Logical add and subtract: 0/1 zero/nonzero without carry, 2/3 with carry
    // (for subtract, carry means no borrow).
    void setCCLogical(bool nonzero, bool carry) { setCC((nonzero ? 1 : 0) | (carry ? 2 : 0)); }
    // Instruction address after a non-branching instruction.
    template <InstructionType Type>
    void nextInstruction(InsnAt<Type> pc) { psw->setPC(static_cast<int64_t>(pc.next())); }

    // Trace lines (level 3), one per format; registers traced by number. The dispatch
    // writes them (vm/InstructionTable.cpp).
    void traceE(uint64_t pc, const char* text);
    void traceI(uint64_t pc, const char* text, int64_t i);
    void traceRR(uint64_t pc, const char* text, const Register& r1, const Register& r2);
    void traceRRE(uint64_t pc, const char* text, const Register& r1);
    void traceRRE(uint64_t pc, const char* text, const Register& r1, const Register& r2);
    void traceRI(uint64_t pc, const char* text, const Register& r1, int64_t i2);
    void traceRIL(uint64_t pc, const char* text, const Register& r1, int64_t i2);
    void traceRS(uint64_t pc, const char* text, const Register& r1, int64_t d2, const Register& b2,
                 const Register& r3);
    void traceRSY(uint64_t pc, const char* text, const Register& r1, const Register& r3, int64_t d2,
                  const Register& b2);
    void traceRSL(uint64_t pc, const char* text, int64_t d1, int64_t l1, const Register& b1);
    void traceRSI(uint64_t pc, const char* text, const Register& r1, int64_t i2, const Register& r3);
    void traceRX(uint64_t pc, const char* text, const Register& r1, int64_t d2, const Register& x2,
                 const Register& b2);
    void traceRXY(uint64_t pc, const char* text, const Register& r1, int64_t d2, const Register& x2,
                  const Register& b2);
    void traceS(uint64_t pc, const char* text);
    void traceS(uint64_t pc, const char* text, int64_t d2, const Register& b2);
    void traceSI(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t i2);
    void traceSIL(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t i2);
    void traceSIY(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t i2);
    void traceSS(uint64_t pc, const char* text, int64_t d1, int64_t l, const Register& b1, int64_t d2,
                 const Register& b2);
    void traceSS(uint64_t pc, const char* text, int64_t d1, int64_t l1, const Register& b1, int64_t d2,
                 int64_t l2, const Register& b2);
    void traceSSc(uint64_t pc, const char* text, int64_t d1, int64_t l1, const Register& b1, int64_t d2,
                  const Register& b2, int64_t i3);
    void traceSSe(uint64_t pc, const char* text, const Register& r1, const Register& r3, const Register& b2,
                  int64_t d2, const Register& b4, int64_t d4);
    void traceSSE(uint64_t pc, const char* text, int64_t d1, const Register& b1, int64_t d2, const Register& b2);

    // Ends the process: the instruction count line, `text` on its own line, status 255.
    [[noreturn]] void fatal(const std::string& text);

    // The EX state: the target of an EX is executing / that target branched.
    bool getExFlag() const { return m_exFlag; }
    void setExFlag(bool flag) { m_exFlag = flag; }
    bool getExBranchFlag() const { return m_exBranchFlag; }
    void setExBranchFlag(bool flag) { m_exBranchFlag = flag; }

    // execute (EX) helpers: the address after the instruction at `pc` of
    // `length` bytes; for the target of an EX it is the EX's own pc + 4 (not
    // for instructions of a run nested in that target: they count higher).
    uint64_t returnAddress(uint64_t pc, uint64_t length) const {
        if (__builtin_expect(m_exFlag, 0) && logger->getInstCount() == m_exCount) return m_exReturn;
        return pc + length;
    }
    template <InstructionType Type>
    uint64_t returnAddress(InsnAt<Type> pc) const { return returnAddress(pc, pc.length); }

    Loader* getLoader() const { return loader; }
    Logger* getLogger() const { return logger; }
    DataArea* getDataArea() const { return dataArea; }
    Memory* getMemory() const { return memory; }
    PSW* getPSW() const { return psw; }
    Register* getRegister(int n) const { return gpr[n]; }
    Register* const* getRegisters() const { return gpr; }
    InterruptHandler* getInterruptHandler() const { return interruptHandler; }
    CicsRuntime* getCicsRuntime() const { return cicsRuntime; }
    SVCRuntime* getSVCRuntime() const { return svcRuntime; }
    SystemRuntime* getSystemRuntime() const { return systemRuntime; }

    // The execute routine of every instruction row (vm/InstructionTable.h).
#define TAVIX_MACHINE(NAME, OPCODE, VARIANT, SIDES, NOTES) TAVIX_IF_VM(SIDES, TAVIX_INSN_DECLARE(NAME, VARIANT))
#define TAVIX_PSEUDO(NAME, OPCODE, VARIANT, SIDES, NOTES) TAVIX_IF_VM(SIDES, TAVIX_INSN_DECLARE(NAME, VARIANT))
#include "common/MachineInstructions.def"
#undef TAVIX_PSEUDO
#undef TAVIX_MACHINE

    // Operation exception for the instruction at `pc` (no row for its opcode).
    TAVIX_LIBRARY_LOCAL void interpretUnknown(uint64_t pc);

private:
    // branchToTargetAddress inside the library: out of line, so every branch
    // routine stays small enough to inline, and called directly.
    TAVIX_LIBRARY_LOCAL __attribute__((noinline)) void takeBranch(uint64_t pc, uint64_t addr, uint64_t size);
    // The loops of run: until the PSW asks for exit or reload; return the
    // instruction address reached.
    uint64_t runFast(uint64_t pc);
    uint64_t runSlow(uint64_t pc);
    // Label line, count prefix, watches and debug hook (logging, watches or debugger on).
    void beforeInstruction(uint64_t pc);
    // Host pointer to the `length` instruction bytes at `pc` (checked fetch).
    inline const uint8_t* fetch(uint64_t pc, uint64_t length);
    // Register n of the data area's array (no table load on the decode path).
    Register* reg(unsigned n) const { return regs + (n & 15); }
    // What an index or base register adds to an address: 0 for register 0.
    inline uint64_t addressPart(const Register& r) const;

    Loader* loader;
    Logger* logger;
    DataArea* dataArea;
    Memory* memory;
    PSW* psw;
    InterruptHandler* interruptHandler;
    CicsRuntime* cicsRuntime;
    SVCRuntime* svcRuntime;
    SystemRuntime* systemRuntime;
    Register* gpr[16];
    Register* regs;      // the data area's sixteen general registers, in order
    uint8_t* image;      // start of storage (Memory::getBase)
    bool m_exFlag = false;
    bool m_exBranchFlag = false;
    // execute (EX) state: EX's pc + 4 and the instruction count of its target.
    uint64_t m_exReturn = 0;
    uint64_t m_exCount = 0;
    int runDepth = 0; // runs going, nested ones included
    int systemDepth = 0; // supervisor calls and system routines going in the innermost run
};

} // namespace tavix::vm

#include "vm/ResolveInstruction.h"
