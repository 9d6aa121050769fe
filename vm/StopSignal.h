#pragma once
// SIGTERM, SIGINT and SIGHUP end a step like an ABEND: the handler notes the
// signal and breaks the run loop, which then ends the process with a message
// and status 128 + signal, the open data sets closed as at an ABEND. A second
// signal, or a step that does not reach the run loop within a second (blocked
// in a system call), ends at once: the message, the temporaries removed.
#include "vm/PSW.h"

namespace tavix::vm {

// Installs the handlers for the signals whose action is still the default
// (or the temporaries' own handler); `psw` is the run loop's.
void installStopSignals(PSW* psw);

// Ends the process when a stop signal came; called by the run loop.
void endIfStopped();

} // namespace tavix::vm
