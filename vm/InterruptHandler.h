#pragma once
// Program interruptions: the SPIE exit of each interruption code, and the
// coded end of the process when no exit is registered.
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
    // Raises interruption `num`: with an exit, PSW and register 15 get the exit
    // address; without one, codes 1, 3 and 7 end the process with their coded
    // message. Always returns 0.
    int interrupt(int num);
    // "PC = [<address>] AT X'<address>' (<program>+X'<offset>')" of the instruction
    // the PSW points at, for the messages that end the run.
    std::string instructionText() const;

    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    explicit InterruptHandler(Interpreter* interpreter);

    Interpreter* interpreter;
    uint64_t map[16];
    static InterruptHandler* instance;
};

} // namespace tavix::vm
