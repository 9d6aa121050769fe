#pragma once
// Program interruptions: the SPIE exit of each interruption code, and the
// program's abend S0Cx when no exit is registered.
#include <cstdint>
#include <string>

namespace tavix::vm {

class Interpreter;

class InterruptHandler {
public:
    enum Type : int {
        OPERATION = 1,
        PRIVILEGED_OPERATION = 2,
        EXECUTE = 3,
        PROTECTION = 4,
        ADDRESSING = 5,
        SPECIFICATION = 6,
        DATA = 7,
        FIX_OVERFLOW = 8,
        FIX_DIVIDE = 9,
        DEC_OVERFLOW = 10,
        DEC_DIVIDE = 11,
        EXP_OVERFLOW = 12,
        EXP_UNDERFLOW = 13,
        SIGNIFICANCE = 14,
        FLOAT_DIVIDE = 15,
    };

    // The first call binds the handler to `interpreter`; later calls ignore it.
    static InterruptHandler* getInstance(Interpreter* interpreter);

    // Exit address of code `num` (1 to 15; other codes are ignored); 0 removes it.
    void set(int num, uint64_t addr);
    uint64_t get(int num) const { return num >= 1 && num <= 15 ? map[num] : 0; }
    // Forgets every exit.
    void clear();
    // Raises interruption `num` (1 to 15) for the instruction the PSW points
    // at, the one way every program check of the machine goes: with an exit,
    // PSW and register 15 get the exit address and the call returns 0 (the
    // raiser then ends its instruction at once, storing nothing further);
    // without one the step ends as the program's abend S0C<num>
    // (vm/ProgramCheck.h), `what` saying what the instruction met.
    int interrupt(int num, const std::string& what = {});
    // Ends the step as interruption `num` of the instruction the PSW points at,
    // no exit consulted.
    [[noreturn]] void endAtInstruction(int num, const std::string& what) const;
    // Interruption `num` met inside a storage accessor, which cannot return to
    // its instruction: with an exit and a run going, unwinds to the run
    // (ProgramInterruption), which takes the exit; otherwise endAtInstruction.
    [[noreturn]] void raiseFromAccessor(int num, const std::string& what) const;
    // The handler bound to the interpreter, or null before the first.
    static InterruptHandler* current() { return instance; }

    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    explicit InterruptHandler(Interpreter* interpreter);

    Interpreter* interpreter;
    uint64_t map[16];
    static InterruptHandler* instance;
};

} // namespace tavix::vm
