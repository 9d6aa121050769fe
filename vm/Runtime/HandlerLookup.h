#pragma once
// The data-set handler a system request names by its DCB: the registry's
// handler for the DCB's DD name, or the end of the run.
#include <cstdint>

namespace tavix::vm {

class Memory;
class Logger;
class NVSAMHandler;
class VSAMHandler;

// The non-VSAM handler registered for the DCB at `dcbAddr` (the DCB's range is
// checked first). None, or a VSAM handler: the 4024 message, the
// instruction-count line and status 255, as the program's abend (the outputs kept).
NVSAMHandler* requireDcbHandler(Memory& memory, const Logger& logger, uint64_t dcbAddr);

// The non-VSAM handler registered for the DCB at `dcbAddr` (the DCB's range
// is checked first); none, or an ACB's handler: null, without a message.
NVSAMHandler* findOpenDcbHandler(const Memory& memory, uint64_t dcbAddr);

// The VSAM handler registered for the ACB at `acbAddr` (the ACB's range is
// checked first); none, or a DCB's handler: the 4024 message and null.
VSAMHandler* findAcbHandler(const Memory& memory, uint64_t acbAddr);

// The VSAM handler registered for the ACB at `acbAddr`, with the same ending
// as requireDcbHandler when there is none or it serves a DCB.
VSAMHandler* requireAcbHandler(Memory& memory, const Logger& logger, uint64_t acbAddr);

// The instruction-count line, then status 255.
[[noreturn]] void endWithInstructionCount(const Logger& logger);

} // namespace tavix::vm
