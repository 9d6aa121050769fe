#pragma once
// A program check no SPIE exit takes: the program's own abend. The step ends
// as ABEND S0C<code> (S0E0 for the linkage stack, codes X'30' and X'31'): a
// line naming the exception and the instruction's place, the instruction
// count, then the IEF450I line and the abend's status, the outputs kept
// (vm/Runtime/ProgramAbend.h).
// In a CICS transaction the transaction ends instead, with abend code ASRA,
// as an EXEC CICS ABEND ends it; the host's process goes on.
#include <cstdint>
#include <string>

namespace tavix::vm {

class Interpreter;

// Interruption code `code` (1 to 15, X'30', X'31') of the instruction at `pc`;
// `what` says what the instruction met (may be empty). Without an interpreter
// the line names no place.
[[noreturn]] void endByProgramCheck(const Interpreter* interpreter, unsigned code, const std::string& what,
                                    uint64_t pc);

} // namespace tavix::vm
